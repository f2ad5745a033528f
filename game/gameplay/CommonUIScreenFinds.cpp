// The players' cursor effects of a click and a find: the click marker, the
// found marker and effect with the find's commit at its end, the found
// report through the pop, and the fly particles toward the strip.
#include "game/gameplay/CommonUIScreen.h"

#include "core/FMemory.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/SearchableObject.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/SparkleSettings.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "video/FVideo.h"

int32_t CommonUIScreen::playerOfSprite(const VideoSprite& sprite,
                                       const std::array<FRefT<VideoSprite>, k_playerCount>& sprites) const
{
    for (int32_t player = 0; player < k_playerCount; ++player) {
        if (sprites[static_cast<std::size_t>(player)].get() == &sprite) return player;
    }
    return -1;
}

void CommonUIScreen::placePlayerCursor(int32_t player, FPointI point)
{
    // Clicks are ignored outside a running level and for out-of-range players, and a player slot
    // with no marker does nothing.
    if (!isLevelRunning() || player < 0 || player >= k_playerCount) return;
    VideoSprite* marker = m_clickMarkers[static_cast<std::size_t>(player)].get();
    if (marker == nullptr) return;
    // The marker is centred on the click point. For example, a 40x40 marker at (100,60) gets its
    // top-left at (80,40). It is shown again on every click and hidden by onClickMarkerFinished.
    marker->setWidgetPosition(point.x - marker->width() / 2, point.y - marker->height() / 2);
    marker->setVisible(true);
    marker->bringToFront();
    marker->play(false);
}

void CommonUIScreen::onClickMarkerFinished(VideoSprite& sprite)
{
    // playerOfSprite returns -1 for any sprite that is not one of the click markers, so only a
    // click marker is hidden here.
    if (playerOfSprite(sprite, m_clickMarkers) >= 0) sprite.setVisible(false);
}

void CommonUIScreen::commitLastFind(int32_t player)
{
    // The player is not range-checked here. Both callers pass only a valid index: playFoundEffect
    // checks the range, and onFoundEffectFinished gets it from playerOfSprite.
    const auto p = static_cast<std::size_t>(player);
    SearchableObject* item = m_lastFoundItems[p];
    // Once only: a second commit would count the find twice in its list.
    m_lastFoundItems[p] = nullptr;
    // Dropping the handle means lastFoundSprite returns nothing for this player once the find is
    // committed.
    m_lastFoundSprites[p].release();
    // The item is kept in a local and the slot is already empty when markFound runs. Anything
    // markFound triggers that reaches commitLastFind again therefore finds nothing to commit.
    if (item != nullptr) item->markFound(player);
}

void CommonUIScreen::playFoundEffect(int32_t player, int32_t kind, SearchableSprite& sprite)
{
    if (player < 0 || player >= k_playerCount) return;
    const auto p = static_cast<std::size_t>(player);
    VideoSprite* marker = m_foundMarkers[p].get();
    VideoSprite* effect = m_foundEffects[p].get();
    // A marker still showing or an effect still playing means the previous find is not yet
    // committed. It is committed here before the slots below are overwritten; otherwise that find
    // would never be marked.
    if ((marker != nullptr && marker->isVisible()) || plays(effect)) commitLastFind(player);
    m_lastFoundSprites[p] = sprite.weakHandle();
    m_lastFoundItems[p] = sprite.item();
    m_lastFoundPlayer = player;
    if (marker != nullptr) {
        marker->setVisible(true);
        marker->bringToFront();
        VideoSprite::Callback* ended = makeMemberDelegate(this, &CommonUIScreen::onFoundMarkerFinished);
        marker->setFinishCallback(ended);
        freeAndNull(ended);
        marker->play(false);
    }
    if (effect == nullptr) return;
    // A sprite without an item gives character 0. That picks no clip for kinds 5 and 6, and
    // placeFoundEffect then stretches the effect over the map unless kind is 0.
    const int32_t character = sprite.item() != nullptr ? sprite.item()->character() : 0;
    const FRef* clip = nullptr;
    // Kinds 0 and 3 share a clip, and kinds 1, 2 and 4 each have their own. Kinds 5 and 6 choose
    // by character, and any other kind leaves the clip null.
    switch (kind) {
    case 0:
    case 3:
        clip = &m_zibboFoundClip;
        break;
    case 1:
        clip = &m_starmantleFoundClip;
        break;
    case 2:
        clip = &m_vessaFoundClip;
        break;
    case 4:
        clip = &m_photoFoundClip;
        break;
    case 5:
    case 6: {
        // Slot 0 is null so the table is indexed by character directly. For example, character 3
        // gives the starmantle clip and character 4 the drabb clip.
        const FRef* byCharacter[] = {nullptr, &m_zibboFoundClip, &m_vessaFoundClip, &m_starmantleFoundClip,
                                     &m_drabbFoundClip};
        if (character >= 1 && character <= 4) clip = byCharacter[character];
        break;
    }
    default:
        break;
    }
    if (kind == 0) m_startWait = false;
    effect->setVideo(clip != nullptr ? FRefT<FVideo>(*clip) : FRefT<FVideo>(), true);
    // Loops are 1 for kind 0 or character 1 and 0 otherwise. For example, kind 6 with character 1
    // gets 1, and kind 2 with character 3 gets 0. onFoundEffectFinished sets it back to 0.
    effect->setLoops(kind == 0 || character == 1 ? 1 : 0);
    placeFoundEffect(*effect, kind, character);
    effect->setVisible(true);
    effect->bringToFront();
    effect->play(false);
    // The hold is taken only for kind 5 and only when there is a session with a level timer.
    // onFoundEffectFinished releases it.
    if (kind == 5 && m_session.get() != nullptr) {
        if (LevelTimer* timer = m_session->getLevelTimer()) timer->hold(LevelTimer::k_holdFoundEffect);
    }
    // Without a clip there is no clip end to wait for: the find would never
    // be marked and a held level time never run again.
    if (clip == nullptr || clip->get() == nullptr) onFoundEffectFinished(*effect);
}

// Kind 0 or character 1 uses anchor A whatever the kind; character 2 uses B and character 3 uses
// C. Any other character, such as 4 or 0, fills the map.
void CommonUIScreen::placeFoundEffect(VideoSprite& effect, int32_t kind, int32_t character)
{
    const FWidget* anchor = nullptr;
    if (kind == 0 || character == 1)
        anchor = m_foundAnchorA.get();
    else if (character == 2)
        anchor = m_foundAnchorB.get();
    else if (character == 3)
        anchor = m_foundAnchorC.get();
    else {
        // The full-map case always sizes from player 0's map, whichever player made the find.
        FRefT<MapView> map = getMapView(0);
        if (map.get() != nullptr) effect.setWidgetSize(map->width(), map->height());
        effect.setWidgetPosition(0, 0);
        return;
    }
    // Only the top-left moves, and a missing anchor leaves the effect where it was.
    if (anchor != nullptr) effect.setWidgetPosition(anchor->rect().left, anchor->rect().top);
}

void CommonUIScreen::onFoundMarkerFinished(VideoSprite& sprite)
{
    sprite.setVisible(false);
}

void CommonUIScreen::onFoundEffectFinished(VideoSprite& sprite)
{
    // Effects that are not in m_foundEffects are ignored.
    const int32_t player = playerOfSprite(sprite, m_foundEffects);
    if (player < 0) return;
    const auto p = static_cast<std::size_t>(player);
    sprite.setLoops(0);
    sprite.setVisible(false);
    if (VideoSprite* marker = m_foundMarkers[p].get()) marker->setVisible(false);
    if (FlashSprite* flash = m_foundFlashes[p].get()) flash->start();
    // A find is marked found here, at its effect's end, or earlier in playFoundEffect when a newer
    // find interrupts it.
    commitLastFind(player);
    // Only a kind-5 effect holds the clock. Its hold goes with its clip, also
    // when the find it commits has ended the task: left behind, it would keep
    // the level time still for the rest of the level.
    if (m_session.get() != nullptr) {
        if (LevelTimer* timer = m_session->getLevelTimer()) timer->release(LevelTimer::k_holdFoundEffect);
    }
}

void CommonUIScreen::reportSpriteFound(int32_t player, SearchableSprite& sprite)
{
    if (player < 0 || player >= k_playerCount) return;
    FoundItemPop* pop = m_foundItemPops[static_cast<std::size_t>(player)].get();
    if (pop == nullptr) return;
    // A pop still running from an earlier find is finished and rewound so the new find starts it
    // from the beginning.
    if (pop->isRunning()) {
        pop->finishNow();
        pop->rewindBurst();
    }
    pop->setItemPicture(sprite.getKindEffect());
    pop->start(sprite.item(), player, 0);
}

// Any held emitter is stopped and released first. The new emitter uses the shared pool and group
// and always the timer sparkle image. It returns null and leaves the holder empty when the pool or
// group is missing.
ParticleEmitter* CommonUIScreen::makeCursorEmitter(FRefT<ParticleEmitter>& holder, int32_t runMs,
                                                   int32_t type, FPointI start)
{
    if (holder.get() != nullptr) holder->stop();
    // The old emitter gives its particle back before the new one takes one.
    holder.release();
    if (m_particlePool.get() == nullptr || m_particleGroup.get() == nullptr) return nullptr;
    holder =
        makeRef(engineNew<ParticleEmitter>(k_memObject, runMs, m_particlePool.get(), m_particleGroup.get(),
                                           FRefT<FImage>(m_timerSparkle), start.x, start.y, type, false, 0));
    return holder.get();
}

void CommonUIScreen::launchFlyParticles(int32_t player)
{
    if (player < 0 || player >= k_playerCount) return;
    const auto p = static_cast<std::size_t>(player);
    const FPointI target = m_flyTargets[p];
    // The value (-1,-1) means no flight is pending, and either coordinate being -1 is enough to
    // skip.
    if (target.x == -1 || target.y == -1) return;
    if (m_particleGroup.get() != nullptr) {
        if (FContainer* layer = m_particleGroup->layer()) layer->bringToFront();
    }
    FPointI start{0, 0};
    // The flight starts at the centre of the player's map: a 400x300 map at left 100, top 50
    // starts at (300,200). Without a map it starts at (0,0).
    if (FRefT<MapView> map = getMapView(player); map.get() != nullptr)
        start = {map->rect().left + map->width() / 2, map->rect().top + map->height() / 2};
    // The target is cleared before the emitter is made, so each setFlyTarget launches at most one
    // flight, even when no emitter can be made.
    m_flyTargets[p] = {-1, -1};
    ParticleEmitter* emitter =
        makeCursorEmitter(m_flyEmitters[p], k_flyRunMs, ParticleEmitter::k_line, start);
    if (emitter == nullptr) return;
    // Blend mode 1.
    applySparkle(*emitter, {k_flyRunMs, 200, true, 1, 1, 500000, 500000, 1, 1000, 1000, 200, 1, 7, 20});
    // The end point is set after applySparkle and before restart.
    emitter->endX = target.x;
    emitter->endY = target.y;
    emitter->restart();
}
