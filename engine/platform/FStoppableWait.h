#pragma once

#include <chrono>

// A wait with a bound that a stop asked meanwhile (FApplication::askToStop,
// which a termination signal makes) ends as well. Some system calls cannot
// be woken by the stop (a look-up, a connect to a local socket whose queue
// is full), and a signal reaches whichever thread the system picks: the
// caller waits in short slices, and asks between them whether to go on.
class FStoppableWait
{
public:
    enum class State {
        going,
        timedOut,
        stopped,
    };

    // A stop is noticed within this long.
    static constexpr int k_sliceMs = 50;

    // `timeoutMs` negative: only a stop ends the wait.
    explicit FStoppableWait(int timeoutMs);

    // How long the next slice may last: at most k_sliceMs, 0 once the time
    // is up (a last look).
    int sliceMs() const;
    // Whether the wait goes on; a stop asked wins over the time being up.
    State state() const;

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point m_deadline;
    bool m_bounded;
};
