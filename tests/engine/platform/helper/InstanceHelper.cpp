// Plays another copy of the game for the single-instance and signal tests.
//   instance_helper hold-lock        takes the instance lock, prints "locked", waits to be killed
//   instance_helper start ARGS...    starts as the game does with ARGS as its command line;
//                                    ends with 3 when it became the first copy and ran
//   instance_helper stuck-stop       takes the termination signals as the game does, runs a
//                                    task that says "running" on standard error and gets stuck
//                                    in a blocking call; once a stop is asked says "stopping"
//                                    and waits for the task, which never ends
#include "core/FApplication.h"
#include "core/FProcessModule.h"
#include "core/FThreadTask.h"
#include "platform/FInstanceLock.h"
#include "platform/FInstanceNames.h"
#include "platform/FSingleInstance.h"
#include "platform/FTerminationSignals.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int k_ranTheApplication = 3;

void say(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

// Reads from a pipe nobody writes to: a body that never returns by itself.
// Says "running" as it starts to read.
class StuckTask : public FThreadTask
{
public:
    StuckTask()
    {
        if (pipe(m_never) != 0) m_never[0] = m_never[1] = -1;
    }
    // The body reads a member: it must be gone before the members are.
    ~StuckTask() override { awaitBody(); }
    void main() override
    {
        say("running");
        char byte;
        static_cast<void>(read(m_never[0], &byte, 1));
    }

private:
    int m_never[2];
};
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold-lock") {
        FInstanceLock lock(FInstanceNames::fromEnvironment().lockPath);
        if (lock.tryAcquire() != FInstanceLock::Result::acquired) return 2;
        std::puts("locked");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (mode == "start") {
        // The command line as the game makes it from its arguments.
        const std::vector<std::string> words(argv + 2, argv + argc);
        return runSingleInstance(FProcessModule::commandLineOf(words),
                                 [](FRefT<FString>) { std::_Exit(k_ranTheApplication); });
    }
    if (mode == "stuck-stop") {
        FTerminationSignals::install();
        FApplication application;
        StuckTask task;
        task.start();
        while (!FApplication::stopAsked())
            usleep(1000);
        say("stopping");
        // The task's end waits for its body, for ever.
        return 0;
    }
    return 2;
}
