// The frame and the input: the penalty timers, the power-up views, the
// Shower's catch test, the particles and each player's sprites; the
// pointer's moves over the map, the strip and a Splat, and the keys.
#include "game/gameplay/CommonUIScreen.h"

#include "core/FKeyCode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ActivePowerUp.h"
#include "game/core/GameSession.h"
#include "game/core/PowerUpKind.h"
#include "game/gameplay/CatchZone.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/gameplay/PowerUpView.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/VideoSprite.h"

#include <algorithm>

void CommonUIScreen::update(int32_t ms)
{
    // The base screen and the task label fade advance first, even on a paused frame; everything
    // after the pause check is frozen while the game module reports a pause.
    PauseHostScreen::update(ms);
    m_taskLabelFade.update(ms);
    ZibboUserInterface* module = gameModule();
    // A pause is requested only if pause is not blocked and none is already requested, so calling
    // this every paused frame does not pile up requests.
    if (module != nullptr && module->isGamePaused()) {
        if (!isPauseBlocked() && !module->isPauseRequested()) requestPause();
        return;
    }
    // While m_forcedClickStep is set, only the penalty timers stop; power-up views, particles and
    // sprites keep running.
    if (!m_forcedClickStep) {
        for (FTimerTween& timer : m_penaltyTimers)
            timer.update(ms);
    }
    updatePowerUpViews(ms);
    runCatchTest();
    // The pool and the group must both exist. The pool is stepped against the group, then the
    // group advances, and its records are applied last, so this frame's step is what gets applied.
    if (m_particlePool.get() != nullptr && m_particleGroup.get() != nullptr) {
        m_particlePool->update(ms, *m_particleGroup);
        m_particleGroup->update(ms);
        m_particleGroup->applyRecords();
    }
    for (int32_t player = 0; player < k_playerCount; ++player)
        updatePlayerSprites(player, ms);
    // Each tween is stepped only while active, so a finished quake or dim is not advanced again.
    if (m_quakeTimer.isActive()) m_quakeTimer.update(ms);
    if (m_dimmerFade.isActive()) m_dimmerFade.update(ms);
}

void CommonUIScreen::updatePowerUpViews(int32_t ms)
{
    // A view may remove itself or another view while it updates, so no
    // position in the queue is trusted across an update: each round takes the
    // first view that has not run this frame. Every view runs once a frame,
    // none is passed over when the one before it goes.
    std::vector<const PowerUpView*> updated;
    for (;;) {
        // A set m_viewsChanged ends this frame's round early and is cleared. Views not yet reached
        // wait for the next frame instead of running against a queue that was just altered.
        if (m_viewsChanged) {
            m_viewsChanged = false;
            break;
        }
        // The next view is the first in the queue whose pointer is not in updated. For example,
        // with A, B, C where A removes B, the next round skips A and takes C.
        const auto next =
            std::find_if(m_powerUpViews.begin(), m_powerUpViews.end(), [&](const PowerUpView* view) {
                return std::find(updated.begin(), updated.end(), view) == updated.end();
            });
        if (next == m_powerUpViews.end()) break;
        PowerUpView* view = *next;
        updated.push_back(view);
        view->update(ms);
    }
}

void CommonUIScreen::runCatchTest()
{
    // Only pointer 0's point is tested. For a y outside [1, screenHeight) nothing is caught, for
    // example y = 0.
    const FPointI point = m_pointerPoints[0];
    if (m_catchList.empty() || point.y < 1 || point.y >= screenHeight()) return;
    // Every catch sprite under the point is handed on by its index, so two sprites hit in one
    // frame give two catchSprite calls, one per index.
    for (std::size_t i = 0; i < m_catchList.size(); ++i) {
        const VideoSprite* sprite = m_catchList[i].get();
        if (sprite == nullptr || !isInCatchZone(sprite->rect(), point)) continue;
        // The catch always goes to the view of the power-up in slot 0. Without a session, a record
        // or a matching view, the hit is dropped.
        const ActivePowerUp* record = m_session.get() != nullptr ? m_session->powerUpSlot(0) : nullptr;
        PowerUpView* view = record != nullptr ? getPowerUpViewByUniqueId(record->uniqueId()) : nullptr;
        if (view != nullptr) view->catchSprite(static_cast<int32_t>(i));
    }
}

bool CommonUIScreen::plays(const VideoSprite* sprite)
{
    // A null, stopped or paused sprite counts as not playing, so callers skip its update rather
    // than advance a frozen clip.
    return sprite != nullptr && sprite->isPlaying() && !sprite->isPaused();
}

void CommonUIScreen::updatePlayerSprites(int32_t player, int32_t ms)
{
    if (plays(m_penaltyCursors[player].get())) m_penaltyCursors[player]->update(ms);
    if (m_penaltyEmitters[player].get() != nullptr) m_penaltyEmitters[player]->update(ms);
    std::deque<FRefT<VideoSprite>>& pieces = m_penaltyPieces[player];
    std::deque<FMoveTween>& flights = m_pieceFlights[player];
    // Pieces and flights are paired by index. A piece with no flight at its index still animates,
    // and a flight past the last piece is not stepped.
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        if (plays(pieces[n].get())) pieces[n]->update(ms);
        if (n < flights.size() && flights[n].isActive()) flights[n].update(ms);
    }
    for (VideoSprite* sprite :
         {m_clickMarkers[player].get(), m_foundMarkers[player].get(), m_foundEffects[player].get()}) {
        if (plays(sprite)) sprite->update(ms);
    }
    if (m_foundFlashes[player].get() != nullptr) m_foundFlashes[player]->update(ms);
    if (FoundItemPop* pop = m_foundItemPops[player].get()) {
        pop->update(ms);
        // isBright holds from the pop's step 7 until its last step, so launchFlyParticles is
        // called on every frame of that phase.
        if (pop->isBright()) launchFlyParticles(player);
    }
    if (ParticleEmitter* fly = m_flyEmitters[player].get(); fly != nullptr && fly->isEnabled())
        fly->update(ms);
    // A visible message icon is raised every frame, so widgets raised earlier in the frame do not
    // cover it.
    if (FWidget* icon = m_messageIcons[player].as<FWidget>(); icon != nullptr && icon->isVisible())
        icon->bringToFront();
}

void CommonUIScreen::onPointerMove(int32_t pointer, const FPointI& point)
{
    // Pointer 0 always reaches the base handler; other pointers reach it only while the pause
    // screen is closed.
    if (pointer == 0 || !m_pauseOpen) OptionsHostScreen::onPointerMove(pointer, point);
    // Pointer indexes outside [0, k_playerCount) stop here, so they never index the per-player
    // arrays below.
    if (pointer < 0 || pointer >= k_playerCount) return;
    m_pointerPoints[pointer] = point;
    if (isHintCursorOn()) {
        if (FRefT<MapView> map = getMapView(0); map.get() != nullptr) {
            const FRectI& r = map->rect();
            // The map rect is half-open: with left 100 and right 300, x = 300 counts as outside
            // and starts the hint cursor clip.
            const bool inside =
                point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
            m_pointerInMap = inside;
            if (inside)
                map->stopHintCursorClip();
            else
                map->startHintCursorClip();
        }
    }
    HudEntryPanel* panel = getPlayerPanel(0);
    for (int32_t slot = 0; slot < k_playerCount && panel != nullptr; ++slot) {
        const ActivePowerUp* record = m_session.get() != nullptr ? m_session->powerUpSlot(slot) : nullptr;
        // For each slot holding a Splat, a point at or above player 0's panel top wipes that view.
        // A point with y greater than the panel's y leaves the view alone.
        if (record == nullptr || record->kind() != k_powerUpSplat || point.y > panel->panelPosition().y)
            continue;
        if (PowerUpView* view = getPowerUpViewByUniqueId(record->uniqueId())) view->wipe();
    }
    // The penalty cursor is centred on the point: a 40 px wide cursor at x = 200 is placed with
    // its left at 180.
    if (VideoSprite* cursor = m_penaltyCursors[pointer].get(); cursor != nullptr && cursor->isVisible())
        cursor->setWidgetPosition(point.x - cursor->width() / 2, point.y - cursor->height() / 2);
}

void CommonUIScreen::onKeyDown(uint32_t key)
{
    // Enter goes straight to PromptScreen's handler, Escape asks for a pause, and any other key is
    // ignored.
    if (key == FKeyCode::k_enter)
        PromptScreen::onKeyDown(key);
    else if (key == FKeyCode::k_escape)
        requestPause();
}
