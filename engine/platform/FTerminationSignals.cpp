#include "platform/FTerminationSignals.h"

#include "core/FApplication.h"

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

sem_t s_raised;

// How many termination signals came. Lock-free, so the handler may count.
std::atomic<int> s_taken{0};
static_assert(std::atomic<int>::is_always_lock_free);

// sem_post, sigaction and raise are among the few calls a signal handler may
// make.
void onSignal(int signal)
{
    const int saved = errno;
    if (s_taken.fetch_add(1) == 0) {
        sem_post(&s_raised);
    } else {
        // The first signal asked for the orderly stop, which waits for every
        // thread: one stuck in a blocking call would leave only SIGKILL. By
        // convention the next one ends the process at once, by the signal's
        // own action: held back while this handler runs, it is taken as the
        // handler returns. The handler stays in place until then, so that
        // nothing else (SDL's events) takes the signals over meanwhile.
        struct sigaction ending = {};
        ending.sa_handler = SIG_DFL;
        sigemptyset(&ending.sa_mask);
        sigaction(signal, &ending, nullptr);
        raise(signal);
    }
    errno = saved;
}

// Lives as long as the process.
void askOnSignal()
{
    for (;;) {
        if (sem_wait(&s_raised) == 0) FApplication::askToStop();
    }
}

} // namespace

void FTerminationSignals::install()
{
    static const bool s_installed = [] {
        if (sem_init(&s_raised, 0, 0) != 0) return false;
        std::thread(&askOnSignal).detach();
        struct sigaction action = {};
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGINT);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    static_cast<void>(s_installed);
}
