// The wrong-hit penalty: the stunned player's penalty cursor and particles,
// its timed end and the pieces that fly off when it ends.
#include "game/gameplay/CommonUIScreen.h"

#include "core/FMemory.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameCursors.h"
#include "game/gameplay/CommonUIScreenHelpers.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/SparkleSettings.h"
#include "game/widgets/VideoSprite.h"

#include <algorithm>

namespace {

using CommonUIScreenHelpers::commonShowSystemCursor;

} // namespace

// Stunned means the penalty cursor is playing; m_penaltyFlags is not read here.
bool CommonUIScreen::isStunned(int32_t player) const
{
    if (player < 0 || player >= k_playerCount) return false;
    return plays(m_penaltyCursors[static_cast<std::size_t>(player)].get());
}

void CommonUIScreen::playWrongHitPenalty(std::int32_t player)
{
    if (!isLevelRunning() || player < 0 || player >= k_playerCount) return;
    const auto p = static_cast<std::size_t>(player);
    VideoSprite* cursor = m_penaltyCursors[p].get();
    // A player who is already stunned is not stunned again, so wrong hits during a penalty do
    // nothing.
    if (cursor == nullptr || isStunned(player)) return;
    if (FRefT<MapView> map = getMapView(player); map.get() != nullptr) {
        map->startHintCursorClip();
        // Map input stays blocked until endWrongHitPenalty unblocks it.
        map->setInputBlocked(true);
    }
    playScreenSound(m_penaltySound);
    startPenaltyParticles(player);
    const FPointI point = m_pointerPoints[p];
    // The cursor is centred on the player's last pointer point, the same way as the click marker.
    cursor->setWidgetPosition(point.x - cursor->width() / 2, point.y - cursor->height() / 2);
    cursor->setVisible(true);
    cursor->play(false);
    cursor->bringToFront();
    // Without auto-end no timer runs, and the penalty ends only through playShakeEffect or another
    // call to endWrongHitPenalty.
    if (m_penaltyAutoEnd != 0) m_penaltyTimers[p].start(k_penaltyMs);
    m_penaltyFlags[p] = true;
}

void CommonUIScreen::startPenaltyParticles(int32_t player)
{
    if (player < 0 || player >= k_playerCount) return;
    const auto p = static_cast<std::size_t>(player);
    ParticleEmitter* emitter =
        makeCursorEmitter(m_penaltyEmitters[p], k_penaltyParticleMs, ParticleEmitter::k_point, {0, 0});
    if (emitter == nullptr) return;
    // Blend mode 1; the emission lasts the emitter's run and 100 ms more.
    applySparkle(*emitter,
                 {k_penaltyParticleMs + 100, 500, true, 25, 25, 2000, 1000, 500, 300, 1500, 100, 0, 8, 10});
    emitter->follow(m_penaltyCursors[p].get(), 0, 0, false);
}

void CommonUIScreen::endWrongHitPenalty(int32_t player)
{
    // Unless the cursor still plays, this returns, so a second end call does nothing.
    if (!isStunned(player)) return;
    const auto p = static_cast<std::size_t>(player);
    if (ZibboUserInterface* module = gameModule(); module != nullptr && module->cursors() != nullptr)
        module->cursors()->setDefaultCursor(player);
    commonShowSystemCursor(true);
    if (FRefT<MapView> map = getMapView(player); map.get() != nullptr) {
        map->setInputBlocked(false);
        map->stopHintCursorClip();
    }
    m_penaltyFlags[p] = false;
    VideoSprite* cursor = m_penaltyCursors[p].get();
    cursor->setPlaying(false);
    cursor->setVisible(false);
    if (m_penaltyEmitters[p].get() != nullptr) m_penaltyEmitters[p]->stop();
    std::deque<FRefT<VideoSprite>>& pieces = m_penaltyPieces[p];
    std::deque<FMoveTween>& flights = m_pieceFlights[p];
    // Only the last flight gets the completion. All pieces fly for k_pieceFlightMs together, and
    // at its end hidePenaltyPieces hides them.
    if (!flights.empty()) {
        FTween::Completion* landed = makeMemberDelegate(this, &CommonUIScreen::hidePenaltyPieces);
        flights.back().setCompletion(landed);
        freeAndNull(landed);
    }
    // Only as many pieces fly as there are pieces, flights and exit points. For example, 3 pieces,
    // 3 flights and 4 exit points make 3 flights.
    const std::size_t paired = std::min({pieces.size(), flights.size(), m_exitPoints.size()});
    for (std::size_t n = 0; n < paired; ++n) {
        VideoSprite* piece = pieces[n].get();
        if (piece == nullptr) continue;
        // Pieces start at the cursor's top-left and land centred on their exit point.
        piece->setWidgetPosition(cursor->rect().left, cursor->rect().top);
        piece->setVisible(true);
        piece->bringToFront();
        piece->play(false);
        flights[n].setTarget(piece);
        flights[n].start({m_exitPoints[n].x - piece->width() / 2, m_exitPoints[n].y - piece->height() / 2},
                         k_pieceFlightMs);
    }
}

void CommonUIScreen::hidePenaltyPieces()
{
    for (std::deque<FRefT<VideoSprite>>& pieces : m_penaltyPieces) {
        // A player's pieces are skipped when their first piece is not playing.
        if (pieces.empty() || !plays(pieces.front().get())) continue;
        for (FRefT<VideoSprite>& piece : pieces) {
            if (piece.get() == nullptr) continue;
            piece->setPlaying(false);
            piece->setVisible(false);
        }
    }
}

void CommonUIScreen::onPenaltyTimerFinished()
{
    for (int32_t player = 0; player < k_playerCount; ++player) {
        // A player whose timer has stopped while still stunned goes through playShakeEffect. That
        // ends the penalty through a held Stun power-up if there is one.
        if (!m_penaltyTimers[static_cast<std::size_t>(player)].isActive() && isStunned(player))
            playShakeEffect(player);
    }
}
