/*
 * Tests FOperatingSystemLinux: folders from the XDG and home variables with their fallbacks,
 * environment look-ups, version text, memory use, and lowering one thread to idle priority. It
 * also checks that the test main installed it as the current system, and that a plain
 * FOperatingSystem lowers no thread. Each EnvGuard sets or unsets a variable for its scope.
 */
#include "support/EnvGuard.h"

#include "platform/FOperatingSystemLinux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The XDG and home variables a case sets; null unsets one.
struct Variables
{
    const char* dataDirs;
    const char* dataHome;
    const char* home;
    const char* configDirs;
    const char* tmpDir;
};

TEST(FOperatingSystemLinuxTest, FolderKindsFollowTheEnvironmentAndFallBackWhenItIsUnsetOrEmpty)
{
    using OS = FOperatingSystem;
    struct Case
    {
        // The first case shows that only the first entry of a list counts: "/a/share:/b/share"
        // gives "/a/share".
        Variables set;
        std::string sharedData, userData, sharedConfig, temp;
    } cases[] = {
        {{"/a/share:/b/share", "/u/data", "/home/t", "/cfg:/etc/xdg", "/scratch"},
         "/a/share",
         "/u/data",
         "/cfg",
         "/scratch"},
        {{nullptr, nullptr, "/home/t", nullptr, nullptr},
         "/usr/local/share",
         "/home/t/.local/share",
         "/etc/xdg",
         "/tmp"},
        {{nullptr, nullptr, nullptr, nullptr, nullptr},
         "/usr/local/share",
         "/.local/share",
         "/etc/xdg",
         "/tmp"},
        // An empty value or an empty first entry counts as unset.
        {{":/b/share", "", "", ":/etc/xdg", ""}, "/usr/local/share", "/.local/share", "/etc/xdg", "/tmp"},
    };
    FOperatingSystemLinux system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharedData + " " + c.userData);
        const EnvGuard dataDirs("XDG_DATA_DIRS", c.set.dataDirs);
        const EnvGuard dataHome("XDG_DATA_HOME", c.set.dataHome);
        const EnvGuard home("HOME", c.set.home);
        const EnvGuard configDirs("XDG_CONFIG_DIRS", c.set.configDirs);
        const EnvGuard tmpDir("TMPDIR", c.set.tmpDir);
        // Without HOME the user folder is "/.local/share", the fallback joined to an empty home.
        EXPECT_EQ(system.folder(OS::k_sharedDataFolder), c.sharedData);
        EXPECT_EQ(system.folder(OS::k_userDataFolder), c.userData);
        EXPECT_EQ(system.folder(OS::k_sharedConfigFolder), c.sharedConfig);
        EXPECT_EQ(system.folder(OS::k_tempFolder), c.temp);
        // The shared files folder is "/usr/share" whatever the variables say.
        EXPECT_EQ(system.folder(OS::k_sharedFilesFolder), "/usr/share");
    }
    // The program's own folder is the one this test binary lies in.
    const std::filesystem::path executable = system.folder(OS::k_executableFolder);
    EXPECT_TRUE(std::filesystem::exists(executable / "platform_tests")) << executable;
}

TEST(FOperatingSystemLinuxTest, VariablesVersionAndMemoryComeFromTheSystem)
{
    FOperatingSystemLinux system;
    {
        const EnvGuard set("ZIBBO_TEST_VARIABLE", "a value");
        EXPECT_EQ(system.environment("ZIBBO_TEST_VARIABLE"), "a value");
    }
    // Once the guard's scope ends the variable is unset again, and an unset variable reads as
    // empty.
    EXPECT_EQ(system.environment("ZIBBO_TEST_VARIABLE"), "");
    const std::string version = system.version();
    // rfind with start 0 equal to 0 means the version begins with "Linux ".
    EXPECT_EQ(version.rfind("Linux ", 0), 0u) << version;
    EXPECT_EQ(version.find("unknown"), std::string::npos) << version;
    // A megabyte held and touched shows in the peak.
    uint32_t resident = 0, peak = 0;
    // One megabyte filled with 'x', so its pages are touched and counted.
    const auto block = std::make_unique<std::vector<char>>(1 << 20, 'x');
    ASSERT_TRUE(system.memoryUse(resident, peak));
    EXPECT_GT(resident, 1024u);
    EXPECT_GE(peak, resident);
}

TEST(FOperatingSystemLinuxTest, TheTestMainInstalledIt)
{
    const EnvGuard set("ZIBBO_TEST_VARIABLE", "installed");
    EXPECT_EQ(FOperatingSystem::current().environment("ZIBBO_TEST_VARIABLE"), "installed");
    EXPECT_NE(dynamic_cast<const FOperatingSystemLinux*>(&FOperatingSystem::current()), nullptr);
}

TEST(FOperatingSystemLinuxTest, AThreadLowersItselfToIdleAndNoOtherThreadWithIt)
{
    const FOperatingSystemLinux system;
    ASSERT_FALSE(system.isThreadIdle()) << "this process runs at idle priority already";
    std::promise<pid_t> lowered;
    std::promise<void> checked;
    bool before = true, granted = false, after = false;
    std::thread background([&] {
        before = system.isThreadIdle();
        granted = system.lowerThreadToIdle();
        after = system.isThreadIdle();
        // The thread hands back its id, then waits on checked, so it is still alive while its
        // priority is read from outside.
        lowered.set_value(gettid());
        checked.get_future().wait();
    });
    const pid_t tid = lowered.get_future().get();
    // Read from outside, as the scheduler sees the thread.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    const bool seenIdle = sched_getscheduler(tid) == SCHED_IDLE || (errno == 0 && nice == 19);
    checked.set_value();
    background.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(granted);
    EXPECT_TRUE(after);
    EXPECT_TRUE(seenIdle);
    // The thread that did not lower itself stays at its priority, and so does a new thread started
    // afterwards.
    EXPECT_FALSE(system.isThreadIdle()) << "the whole process was lowered";
    bool sibling = true;
    std::thread([&] { sibling = system.isThreadIdle(); }).join();
    EXPECT_FALSE(sibling);
}

TEST(FOperatingSystemLinuxTest, WithoutASystemNoThreadIsLowered)
{
    // A plain FOperatingSystem, with no system behind it: it grants no lowering and reports no
    // thread as idle.
    const FOperatingSystem unknown;
    bool granted = true, idle = true;
    std::thread([&] {
        granted = unknown.lowerThreadToIdle();
        idle = unknown.isThreadIdle();
    }).join();
    EXPECT_FALSE(granted);
    EXPECT_FALSE(idle);
}

} // namespace
