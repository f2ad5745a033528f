#include "platform/FRuntimeFolder.h"

#include "PlatformTestSupport.h"
#include "platform/FInstanceLock.h"
#include "platform/FInstanceNames.h"
#include "platform/FOperatingSystemLinux.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Another copy of the game, started with this process's environment, that
// holds the instance lock where it finds it until it is killed.
class LockHoldingCopy
{
public:
    LockHoldingCopy()
    {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = ZIBBO_INSTANCE_HELPER;
        char mode[] = "hold-lock";
        char* argv[] = {program, mode, nullptr};
        if (posix_spawn(&m_pid, program, &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // It says "locked" once it holds the lock, and ends without a word
        // when it cannot take it.
        std::string said;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            said.push_back(c);
        close(out[0]);
        m_locked = said == "locked";
    }
    ~LockHoldingCopy()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    LockHoldingCopy(const LockHoldingCopy&) = delete;
    LockHoldingCopy& operator=(const LockHoldingCopy&) = delete;

    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

// A usable XDG_RUNTIME_DIR holds the game's lock and socket; for anything
// else a private folder in the user's cache folder stands in, and that is
// reported. The variable itself is never changed (the libraries under SDL
// read it, and other threads may read the environment meanwhile), and every
// copy of the game started with the same variable finds the same names.
TEST(FRuntimeFolder, KeepsAPrivateFolderAndFallsBackOtherwise)
{
    const fs::path scratch = fs::temp_directory_path() / ("zibbo-runtime-test-" + std::to_string(getpid()));
    fs::create_directories(scratch / "private");
    fs::permissions(scratch / "private", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(scratch / "open");
    fs::permissions(scratch / "open",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    fs::create_directory_symlink(scratch / "private", scratch / "link");
    std::ofstream(scratch / "file") << "x";
    // The cache folder is made too when it is missing.
    EnvGuard cache("XDG_CACHE_HOME", (scratch / "cache" / "deeper").c_str());
    const std::string fallback = (scratch / "cache" / "deeper" / "zibbo-runtime").string();

    const struct
    {
        const char* what;
        const char* value; // null: unset
        bool belowScratch; // the value names an entry of the scratch folder
        bool kept;
        const char* report;
    } cases[] = {
        {"private folder", "private", true, true, ""},
        {"unset", nullptr, false, false, "XDG_RUNTIME_DIR is not set"},
        {"empty", "", false, false, "XDG_RUNTIME_DIR names no private folder"},
        {"relative", "private", false, false, "XDG_RUNTIME_DIR names no private folder"},
        {"folder others may enter", "open", true, false, "XDG_RUNTIME_DIR names no private folder"},
        {"link to a private folder", "link", true, false, "XDG_RUNTIME_DIR names no private folder"},
        {"a file", "file", true, false, "XDG_RUNTIME_DIR names no private folder"},
        {"missing", "missing", true, false, "XDG_RUNTIME_DIR names no private folder"},
    };
    const std::string instance = "zibbo-" + FOperatingSystemLinux::variable("ZIBBO_INSTANCE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string value = c.value == nullptr ? ""
                                  : c.belowScratch   ? (scratch / c.value).string()
                                                     : c.value;
        EnvGuard runtime("XDG_RUNTIME_DIR", c.value == nullptr ? nullptr : value.c_str());
        const std::string report = FRuntimeFolder::prepare();
        EXPECT_EQ(report,
                  c.kept ? std::string()
                         : std::string(c.report) + "; the game keeps its lock and socket in " + fallback);
        if (c.value == nullptr)
            EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        else
            EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), value.c_str());

        const std::string folder = c.kept ? value : fallback;
        const FInstanceNames names = FInstanceNames::fromEnvironment();
        EXPECT_EQ(names.lockPath, folder + "/" + instance + ".lock");
        EXPECT_EQ(names.socketPath, folder + "/" + instance + ".socket");
        // A copy started before holds the lock where this one looks for it.
        const LockHoldingCopy first;
        ASSERT_TRUE(first.locked());
        FInstanceLock second(names.lockPath);
        EXPECT_EQ(second.tryAcquire(), FInstanceLock::Result::heldElsewhere);
    }

    // Without XDG_CACHE_HOME the cache folder is the home folder's ".cache".
    {
        EnvGuard noCache("XDG_CACHE_HOME", nullptr);
        EnvGuard home("HOME", (scratch / "home").c_str());
        fs::create_directories(scratch / "home");
        EXPECT_EQ(FRuntimeFolder::fallback(), (scratch / "home" / ".cache" / "zibbo-runtime").string());
    }

    // A fallback folder that others may enter (someone else's, or tampered
    // with), or one in a cache folder that others may change, is not taken:
    // there is nothing to report, and no names.
    const struct
    {
        const char* what;
        fs::path folder;
        fs::perms rights;
    } refused[] = {
        {"fallback others may enter", fallback, fs::perms::owner_all | fs::perms::others_all},
        {"cache folder others may change", scratch / "cache" / "deeper", fs::perms::all},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        fs::permissions(c.folder, c.rights, fs::perm_options::replace);
        EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(FRuntimeFolder::prepare(), "");
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ(FInstanceNames::fromEnvironment().lockPath, "");
        fs::permissions(c.folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::remove_all(scratch);
}

} // namespace
