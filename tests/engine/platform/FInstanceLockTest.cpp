/*
 * Tests FInstanceLock, the lock a running copy holds on a file, and where FInstanceNames puts the
 * lock and socket files. A second lock on the same path is refused until the first is released, a
 * holder killed in a child process leaves the lock free, and a path in a missing folder is
 * unavailable. The names are checked to lie only in a folder private to the user, with variables
 * set through EnvGuard.
 */
#include "platform/FInstanceLock.h"

#include "PlatformTestSupport.h"
#include "platform/FInstanceNames.h"
#include "platform/FRuntimeFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string tempLockPath(const char* name)
{
    // The process id keeps the lock files of test processes running at once apart.
    return (std::filesystem::temp_directory_path() /
            ("zibbo-test-" + std::to_string(getpid()) + "-" + name + ".lock"))
        .string();
}

} // namespace

TEST(FInstanceLock, SecondHolderIsRefusedUntilRelease)
{
    const std::string path = tempLockPath("second");
    FInstanceLock first(path);
    FInstanceLock second(path);
    ASSERT_EQ(first.tryAcquire(), FInstanceLock::Result::acquired);
    EXPECT_EQ(second.tryAcquire(), FInstanceLock::Result::heldElsewhere);
    // A refused attempt leaves the lock not held.
    EXPECT_FALSE(second.isHeld());
    first.release();
    EXPECT_EQ(second.tryAcquire(), FInstanceLock::Result::acquired);
    second.release();
    std::filesystem::remove(path);
}

TEST(FInstanceLock, KilledHolderLeavesNoStaleLock)
{
    const std::string path = tempLockPath("killed");
    // The child writes one byte once it has tried the lock, so the parent tests only after the
    // child holds it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FInstanceLock lock(path);
        const char ok = lock.tryAcquire() == FInstanceLock::Result::acquired ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // The child never returns into the test; it keeps the lock until it is killed.
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');

    FInstanceLock lock(path);
    EXPECT_EQ(lock.tryAcquire(), FInstanceLock::Result::heldElsewhere);
    // SIGKILL gives the child no chance to release. waitpid makes sure it is gone before the
    // retry, so the lock is shown to end with the process.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(lock.tryAcquire(), FInstanceLock::Result::acquired);
    lock.release();
    std::filesystem::remove(path);
}

TEST(FInstanceLock, UnopenableFileIsUnavailable)
{
    FInstanceLock lock("/nonexistent-folder-of-zibbo/x.lock");
    // A file that cannot be opened is unavailable, not held elsewhere.
    EXPECT_EQ(lock.tryAcquire(), FInstanceLock::Result::unavailable);
    EXPECT_FALSE(lock.isHeld());
}

// Both names lie in the user's runtime folder: the one XDG_RUNTIME_DIR names
// when it is private, else the stand-in in the cache folder; never anywhere
// another user could put something first.
TEST(FInstanceNames, LieInAPrivateFolderOfTheUser)
{
    const fs::path scratch = fs::temp_directory_path() / ("zibbo-names-test-" + std::to_string(getpid()));
    fs::create_directories(scratch / "runtime");
    // The runtime folder is the owner's alone, and the shared one is open to everyone.
    fs::permissions(scratch / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(scratch / "shared");
    fs::permissions(scratch / "shared", fs::perms::all, fs::perm_options::replace);
    EnvGuard cache("XDG_CACHE_HOME", (scratch / "cache").c_str());
    const std::string standIn = (scratch / "cache" / FRuntimeFolder::k_fallbackName).string();

    const struct
    {
        const char* runtime; // null: unset
        const char* instance;
        std::string stem;
    } cases[] = {
        {"runtime", nullptr, (scratch / "runtime" / "zibbo").string()},
        {"runtime", "t/1", (scratch / "runtime" / "zibbo-t_1").string()},
        {nullptr, nullptr, standIn + "/zibbo"},
        {nullptr, "t/1", standIn + "/zibbo-t_1"},
        // A folder everyone may write to is not the user's.
        {"shared", "t/1", standIn + "/zibbo-t_1"},
    };
    for (const auto& c : cases) {
        const std::string runtime = c.runtime == nullptr ? std::string() : (scratch / c.runtime).string();
        SCOPED_TRACE(runtime + " " + (c.instance ? c.instance : "-"));
        EnvGuard runtimeVariable("XDG_RUNTIME_DIR", c.runtime == nullptr ? nullptr : runtime.c_str());
        EnvGuard instance("ZIBBO_INSTANCE", c.instance);
        const FInstanceNames names = FInstanceNames::fromEnvironment();
        EXPECT_EQ(names.lockPath, c.stem + ".lock");
        EXPECT_EQ(names.socketPath, c.stem + ".socket");
    }
    EXPECT_TRUE(FRuntimeFolder::isUsable(standIn));

    // A stand-in that another user made first (or that others may enter) is
    // not taken: there are no names then, and the game does not start.
    {
        EnvGuard runtimeVariable("XDG_RUNTIME_DIR", nullptr);
        EnvGuard instance("ZIBBO_INSTANCE", nullptr);
        fs::permissions(standIn, fs::perms::owner_all | fs::perms::others_all, fs::perm_options::replace);
        EXPECT_EQ(FInstanceNames::fromEnvironment().lockPath, "");
        fs::permissions(standIn, fs::perms::owner_all, fs::perm_options::replace);
        EXPECT_NE(FInstanceNames::fromEnvironment().lockPath, "");
        // Only the superuser can hand a folder to another user.
        if (getuid() == 0) {
            ASSERT_EQ(chown(standIn.c_str(), getuid() + 1, static_cast<gid_t>(-1)), 0);
            EXPECT_EQ(FInstanceNames::fromEnvironment().socketPath, "");
        }
    }
    fs::remove_all(scratch);
}
