/*
 * Tracks a steady-clock deadline and the application's stop flag, so callers can wait in short
 * slices and check between them.
 */
#include "platform/FStoppableWait.h"

#include "core/FApplication.h"

#include <algorithm>

FStoppableWait::FStoppableWait(int timeoutMs)
    : m_deadline(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0))), m_bounded(timeoutMs >= 0)
{
}

int FStoppableWait::sliceMs() const
{
    if (!m_bounded) return k_sliceMs;
    // Rounded up, so 0.3 ms left gives a 1 ms slice rather than 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, k_sliceMs));
}

FStoppableWait::State FStoppableWait::state() const
{
    if (FApplication::stopAsked()) return State::stopped;
    if (m_bounded && Clock::now() >= m_deadline) return State::timedOut;
    return State::going;
}
