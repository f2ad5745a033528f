/*
 * Keeps a level's clock in milliseconds. update moves the star marks to the fraction of time used
 * and adds to the clock only while it is started, enabled, not stopped and under no hold. It also
 * runs the combo window that onItemFound opens or restarts, and at combo level 1 a find takes the
 * quest's time reward off the elapsed time. pauseFor takes the refill-pause hold, and update lets
 * it go once the count runs out.
 */
#include "game/core/LevelTimer.h"

#include "game/core/GameSession.h"
#include "game/core/Quest.h"

#include "core/FMemory.h"

#include <cmath>

// The tuning values are truncated to whole milliseconds, e.g. 2500.9 becomes 2500.
LevelTimer::LevelTimer(GameSession* owner, double comboTime, double comboWarning) noexcept
    : m_owner(owner), m_comboTime(static_cast<std::int32_t>(comboTime)),
      m_comboWarning(static_cast<std::int32_t>(comboWarning))
{
}

void LevelTimer::pauseFor(std::int32_t ms) noexcept
{
    // Nothing would ever end a pause of no time.
    if (ms <= 0) return;
    hold(k_holdRefillPause);
    m_pauseLeft = ms;
}

void LevelTimer::update(std::int32_t elapsedMs)
{
    if (m_pauseLeft > 0) {
        // An overshoot is clamped to zero, and the hold is let go only on the frame the count
        // crosses zero.
        m_pauseLeft -= elapsedMs;
        if (m_pauseLeft <= 0) {
            m_pauseLeft = 0;
            release(k_holdRefillPause);
        }
    }
    // A level without a time limit has no fraction to place the marks by.
    if (m_total > 0) {
        const double f = static_cast<double>(m_elapsed) / static_cast<double>(m_total);
        for (const FRefT<StarMarker>& star : m_stars) {
            star->update(f);
        }
    }
    // The clock stops adding once elapsed passes total, so it can pass total by at most one
    // frame's step.
    if (started && !isHeld() && enabled && !stopped && m_elapsed <= m_total) {
        m_elapsed += elapsedMs;
    }
    if (m_comboActive && !isHeld(k_holdPauseOverlay)) {
        m_comboElapsed += elapsedMs;
        if (m_comboElapsed > m_comboTime) {
            m_comboLevel = 1;
            m_comboElapsed = 0;
            m_comboActive = false;
        }
        // Example: combo time 3000, warning 1000, combo elapsed 2100 leaves 900, so the warning
        // shows.
        m_comboWarningShown = m_comboTime - m_comboElapsed <= m_comboWarning;
    }
}

void LevelTimer::onItemFound()
{
    if (m_comboActive) {
        if (m_comboLevel == 1 || m_comboLevel == 2) {
            m_comboLevel = 1;
        }
        m_comboElapsed = 0;
    } else {
        m_comboLevel = 1;
        m_comboActive = true;
    }
    double reward = 0.0;
    if (m_comboLevel == 1 && m_owner != nullptr && m_owner->currentQuest() != nullptr) {
        reward = m_owner->currentQuest()->timeReward(m_owner->isNormalDifficulty());
    }
    // Example: total 60000, elapsed 30000, reward 0.1 gives 30000 - 6000 = 24000; a reward larger
    // than the elapsed share clamps to 0.
    const double elapsed = std::trunc(static_cast<double>(m_elapsed) - reward * static_cast<double>(m_total));
    m_elapsed = elapsed < 0.0 ? 0 : static_cast<std::int32_t>(elapsed);
}

void LevelTimer::addComboStep() noexcept
{
    if (m_comboLevel < k_maxComboLevel) ++m_comboLevel;
}

void LevelTimer::addStar(double position)
{
    m_stars.push_back(makeRef(engineNew<StarMarker>(k_memObject, position)));
}

std::int32_t LevelTimer::countStarsLeft() const
{
    std::int32_t count = 0;
    for (const FRefT<StarMarker>& star : m_stars) {
        if (star->state() == StarMarker::k_ahead || star->state() == StarMarker::k_warning) {
            ++count;
        }
    }
    return count;
}
