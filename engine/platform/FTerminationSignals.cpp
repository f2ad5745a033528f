#include "platform/FTerminationSignals.h"

#include "core/FApplication.h"

#include <semaphore.h>
#include <signal.h>

#include <cerrno>
#include <thread>

namespace {

sem_t s_raised;

// sem_post is one of the few calls a signal handler may make.
void onSignal(int)
{
    const int saved = errno;
    sem_post(&s_raised);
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
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    static_cast<void>(s_installed);
}
