// Plays another copy of the game for the single-instance tests.
//   instance_helper hold-lock        takes the instance lock, prints "locked", waits to be killed
//   instance_helper start ARGS...    starts as the game does with ARGS as its command line;
//                                    ends with 3 when it became the first copy and ran
#include "core/FProcessModule.h"
#include "platform/FInstanceLock.h"
#include "platform/FInstanceNames.h"
#include "platform/FSingleInstance.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int k_ranTheApplication = 3;
}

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
    return 2;
}
