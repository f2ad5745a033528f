// A program that takes the termination signals as the game does, whose
// orderly stop waits for a task stuck in a blocking call: the first signal
// starts that stop and leaves the program running; the second, of either
// kind, ends it at once with that signal's own action.

#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

TEST(FTerminationSignals, ASecondSignalEndsAStopThatWaitsForAStuckTask)
{
    const struct
    {
        int first;
        int second;
    } cases[] = {
        {SIGTERM, SIGTERM},
        {SIGINT, SIGINT},
        {SIGTERM, SIGINT},
        {SIGINT, SIGTERM},
    };
    const std::string output =
        (std::filesystem::temp_directory_path() / ("zibbo-signals-" + std::to_string(::getpid()))).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        const pid_t helper = gameprocess::start(ZIBBO_INSTANCE_HELPER, {"stuck-stop"}, "signals", output);
        ASSERT_GT(helper, 0);
        const bool running = gameprocess::waitForText(output, "running", 20000);
        ::kill(helper, c.first);
        const bool stopping = gameprocess::waitForText(output, "stopping", 20000);
        // The first signal does not end it: its stop waits for the task.
        int status = 0;
        const bool aliveAfterFirst = ::waitpid(helper, &status, WNOHANG) == 0;
        ::kill(helper, c.second);
        const int ended = gameprocess::waitForExit(helper, 20000);
        const std::string said = gameprocess::readFile(output);
        std::remove(output.c_str());
        EXPECT_TRUE(running) << said;
        EXPECT_TRUE(stopping) << said;
        EXPECT_TRUE(aliveAfterFirst) << said;
        // -1: still running (then killed).
        EXPECT_EQ(ended, 128 + c.second) << said;
    }
}

} // namespace
