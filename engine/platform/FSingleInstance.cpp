/*
 * Decides whether this process runs the game or hands its command line to a copy that already
 * runs. The lock path comes from the instance names, and the lock is tried up to
 * k_instanceAttempts times. Each time someone else holds it, the SDL module looks for the running
 * copy and tries the hand-over. A run or a delivered hand-over ends the loop with its exit code.
 * `failure` and `hopeless` are filled by findRunningInstance and carry the last look-up's outcome
 * across attempts.
 */
#include "platform/FSingleInstance.h"

#include "core/FFatalMessageBox.h"
#include "platform/FInstanceLock.h"
#include "platform/FInstanceNames.h"
#include "platform/FOperatingSystemLinux.h"
#include "platform/FPlatformSpecificModuleSdl.h"
#include "platform/FRuntimeFolder.h"

#include <cstdio>
#include <string>

namespace {

// Appends `why` to the fixed sentence of the fatal message and yields the exit code kept for an
// unusable lock, so each caller can return its result directly.
int refuseToStart(const std::string& why)
{
    FFatalMessageBox::current().show(
        FString("Zibbo"),
        FString(
            ("The game cannot start: it cannot make sure that no other copy of it runs over the same saved "
             "games. " +
             why)
                .c_str()));
    return k_noInstanceLockExit;
}

} // namespace

int runSingleInstance(FRefT<FString> commandLine, const FApplicationRunner& runApplication,
                      const FUnixSocket::PeerUserLookup& peerUser,
                      const std::function<void(unsigned milliseconds)>& lookUpPause)
{
    const FInstanceNames names = FInstanceNames::fromEnvironment();
    // An empty lock path is taken as no private folder to put the lock in, and the game refuses to
    // start rather than run with no lock at all.
    if (names.lockPath.empty())
        return refuseToStart(
            std::string("It needs a folder that only you can write to: XDG_RUNTIME_DIR names "
                        "none, and \"") +
            FRuntimeFolder::k_fallbackName + "\" in your cache folder could not be made for you alone.");
    FInstanceLock lock(names.lockPath);
    std::string failure;
    // A held lock with no copy found may belong to a copy that is starting or ending, so the lock
    // is tried again; there are at most five rounds, each with one look-up.
    for (int attempt = 0; attempt < k_instanceAttempts; ++attempt) {
        const FInstanceLock::Result locked = lock.tryAcquire();
        if (locked == FInstanceLock::Result::unavailable)
            return refuseToStart("Its lock file " + names.lockPath + " cannot be used (" + lock.failure() +
                                 "). Remove what is there and start the game again.");
        if (locked == FInstanceLock::Result::acquired) {
            try {
                runApplication(commandLine);
            } catch (...) {
                lock.release();
                return 1;
            }
            // The lock is released on both ends of the run, whether it returned or threw.
            lock.release();
            return 0;
        }
        bool hopeless = false;
        try {
            // Exceptions from the look-up or the hand-over end the process with exit code 1, as
            // the header gives.
            if (FPlatformSpecificModuleSdl::findRunningInstance(commandLine, failure, hopeless, peerUser,
                                                                lookUpPause)) {
                // Without a window nothing shows that the running copy took it.
                if (FOperatingSystemLinux::variable("ZIBBO_HEADLESS") == "1")
                    std::fprintf(stderr,
                                 "The command line was handed over to the copy of the game that runs\n");
                return 0;
            }
        } catch (...) {
            return 1;
        }
        // Once the look-up marks the failure as hopeless, further rounds cannot help.
        if (hopeless) break;
    }
    // Reached after the last round or a hopeless one, with `failure` holding the reason from the
    // last look-up.
    std::fprintf(stderr,
                 "Another copy of the game is running, but the command line could not be handed to it: %s\n",
                 failure.c_str());
    return k_handOverFailedExit;
}
