/*
 * Drives what follows a find on the story screen: handing the find to the player's pop, found
 * voices, particle streams toward the timer, the tier sparkle, the hint cursor, the special
 * photo-found clip, the map flip and the random negative power-ups. FoundItemFlow holds a
 * StoryModeScreen reference and reads and writes that screen's members directly. Each particle
 * effect has its own Emitter slot: replaceEmitter stops the old emitter and builds a new one on
 * the screen's timer pool and group, callers tune and restart it, and update steps all slots.
 * playSpecialFoundAnimation stops the level timer and registers a clip callback, and
 * onSpecialFoundAnimationDone restarts the timer and marks the item found.
 */
#include "game/gameplay/FoundItemFlow.h"

#include "core/FMemory.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ActivePowerUp.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/GameShuffle.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/SearchableObject.h"
#include "game/core/StoryEvent.h"
#include "game/core/TaskType.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryAudio.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/SparkleSettings.h"
#include "game/widgets/VideoSprite.h"
#include "game/widgets/WidgetGeometry.h"
#include "game/worlds/NamedRefMap.h"
#include "image/FImage.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

#include <vector>

namespace {

// A quarter turn in radians, passed as the circle angle of the cover stream.
constexpr float k_foundFlowHalfPi = 1.5707964f;

// The entry at rand() % size of a table, in key order; empty for an empty table.
FRef foundFlowRandomLine(const NamedAssetMap& table)
{
    // The empty check also keeps the modulo below from dividing by zero.
    if (table.size() == 0) return FRef();
    auto it = table.entries().begin();
    // With 3 entries and rand() = 7, the iterator moves 7 % 3 = 1 step, to the second key.
    std::advance(it, static_cast<std::size_t>(GameRandom::rand()) % table.size());
    return it->second;
}

void foundFlowPlaySound(const FRef& sound)
{
    // With no module instance the sound is silently skipped. Every sound played through here uses
    // k_soundLevel.
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance())
        module->playSound(sound, FoundItemFlow::k_soundLevel);
}

} // namespace

const std::array<FoundItemFlow::Tier, FoundItemFlow::k_tierCount>& FoundItemFlow::tiers()
{
    // Built once on first use as a function-local static. Row n supplies the per-tier values that
    // playTierEffect reads for tier n.
    static const std::array<Tier, k_tierCount> table{{
        {10, 1, 300, 400, 100, -200, 2, 20, 0xFFFFFFFFu},
        {15, 1, 3000, 500, 200, -300, 3, 20, 0xFFFFFFFFu},
        {20, 1, 4000, 600, 200, -400, 4, 20, 0xFF00B4FFu},
        {25, 1, 5000, 700, 200, -500, 5, 20, 0xFFFFD800u},
        {30, 1000, 6000, 800, 200, -600, 6, 25, 0xFFFF9000u},
        {35, 1000, 7000, 900, 200, -700, 7, 30, 0xFFED0000u},
    }};
    return table;
}

FoundItemFlow::FoundItemFlow(StoryModeScreen& screen) : m_screen(screen) {}

FoundItemFlow::~FoundItemFlow()
{
    // When a special item still waits for its clip, the overlay's finish callback is cleared, so
    // the clip's end no longer calls onSpecialClipFinished on this object.
    if (auto* overlay = dynamic_cast<VideoSprite*>(m_screen.m_overlayVideo.get())) {
        if (m_specialItem != nullptr) overlay->setFinishCallback(nullptr);
    }
}

ParticleEmitter& FoundItemFlow::replaceEmitter(Emitter which, int32_t pathMs, const FRef& image,
                                               FPointI start, int32_t type)
{
    // The old emitter is stopped before its reference is replaced. Every caller tunes the returned
    // emitter and then calls restart.
    if (ParticleEmitter* old = m_emitters[which].get()) old->stop();
    m_emitters[which] = makeRef(engineNew<ParticleEmitter>(
        k_memObject, pathMs, m_screen.m_timerParticlePool.get(), m_screen.m_timerParticleGroup.get(),
        FRefT<FImage>(image), start.x, start.y, type, false, 0));
    return *m_emitters[which];
}

void FoundItemFlow::update(int32_t elapsedMs)
{
    // Empty slots are skipped, so a slot that was never used costs nothing.
    for (const FRefT<ParticleEmitter>& emitter : m_emitters)
        if (emitter.get() != nullptr) emitter->update(elapsedMs);
}

void FoundItemFlow::queueCursorReaction()
{
    // Only a cursor that is a QueuedVideoSprite gets the idle clip queued. Any other cursor gets
    // no reaction.
    if (auto* cursor = dynamic_cast<QueuedVideoSprite*>(m_screen.m_cursorSprite.get()))
        cursor->queueClip(FRefT<FVideo>(m_screen.m_idleClip), true, true);
}

void FoundItemFlow::reportSpriteFound(int32_t player, SearchableSprite& sprite)
{
    // Cleared for every find, so the next sendTimerParticles may send one timer stream again.
    m_timerStreamSent = false;
    // The find is committed by the player's pop when it ends (marking the
    // item found runs the search's progress check and fires a power-up
    // riding on it); a find still popping is committed at once first.
    FoundItemPop* pop = m_screen.foundItemPop(player);
    if (pop == nullptr) {
        // No pop to show it in: the find must still count.
        m_screen.commitFind(player, sprite);
    } else {
        // A pop still running from an earlier find is finished at once, which commits that find,
        // and its burst is rewound before the new find starts.
        if (pop->isRunning()) {
            pop->finishNow();
            pop->rewindBurst();
        }
        GameSession* play = m_screen.session();
        // A difference is shown across both views: the pop (as large as the
        // map view, which the differences lay out on the map area) stands
        // from the middle of the area.
        const FWidget* area = m_screen.m_mapArea.get();
        const bool difference = m_screen.currentTaskType() == FoundItemPop::k_photoTaskType &&
                                play != nullptr && play->currentQuest() != nullptr;
        if (difference) {
            FRefT<SearchListGenerator> generator = play->getSearchListGenerator();
            // In a difference task the pop shows the photo numbered by the generator's remaining
            // count.
            if (generator.get() != nullptr) pop->setPhotoNumber(generator->getRemainingCount());
        }
        LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr;
        pop->setItemPicture(sprite.getKindEffect());
        // The timer's combo level is passed as the pop's tier; with no timer the tier is 0.
        pop->start(sprite.item(), player, timer != nullptr ? timer->comboLevel() : 0);
        // This comes after start, because start places the pop itself; here a difference pop is
        // moved to the horizontal middle of the map area, at its top.
        if (difference && area != nullptr)
            pop->setWidgetPosition(area->rect().left + area->width() / 2, area->rect().top);
    }
    queueCursorReaction();
    if (m_screen.currentTaskType() == k_taskFindStarmantle && m_screen.questType() == 6)
        m_screen.cancelReminderVoice();
    // The find clears m_startWait on the screen whether or not a pop was shown.
    m_screen.m_startWait = false;
}

void FoundItemFlow::sendTimerParticles(int32_t x, int32_t y, int32_t voiceKind)
{
    // The found sound plays on every call, before the branch on task type.
    foundFlowPlaySound(m_screen.m_foundSound);
    const int32_t type = m_screen.currentTaskType();
    if (type >= k_taskFindZibbo && type <= k_taskFindZibboSecondForm) {
        // The first Zibbo task, or voice kind 1, takes a Zibbo line. Kind 2 takes a random line
        // from the Vessa pool, skipped when the pool is empty. Any other kind takes a Starmantle
        // line.
        if (type == k_taskFindZibbo || voiceKind == 1) {
            StoryAudio::playVoice(foundFlowRandomLine(m_screen.m_zibboFoundVoices));
        } else if (voiceKind == 2) {
            const std::vector<FRef>& pool = m_screen.vessaLinePool();
            if (!pool.empty())
                StoryAudio::playVoice(pool[static_cast<std::size_t>(GameRandom::rand()) % pool.size()]);
        } else {
            StoryAudio::playVoice(foundFlowRandomLine(m_screen.m_starmantleFoundVoices));
            // The character holds pose 1 while the Starmantle line plays; the voice-finished
            // callback onVoiceEnded brings it back to pose 0.
            if (CharacterVideoSprite* character = m_screen.characterSprite()) character->playPose(1, true);
            auto* ended = makeMemberDelegate(this, &FoundItemFlow::onVoiceEnded);
            m_screen.storyAudio().setVoiceFinishedCallback(ended);
            engineFree(ended);
        }
    } else if (!m_timerStreamSent && !m_screen.m_interruptRunning) {
        m_timerStreamSent = true;
        FPointI target{0, 0};
        if (FWidget* cap = m_screen.m_timerEndCap.get()) {
            target = cap->getWidgetCenter();
            if (FContainer* parent = cap->parent()) {
                // The cap's centre is shifted by its parent's absolute position to get screen
                // coordinates: a centre of (20, 10) in a parent at (600, 40) gives (620, 50). With
                // no cap the stream aims at (0, 0).
                const FPointI origin = parent->getAbsolutePosition();
                target = {target.x + origin.x, target.y + origin.y};
            }
        }
        ParticleEmitter& stream = replaceEmitter(k_timerStream, k_timerStreamMs, m_screen.m_timerSparkle,
                                                 {x, y}, ParticleEmitter::k_line);
        stream.endX = target.x;
        stream.endY = target.y;
        applySparkle(stream,
                     {k_timerStreamMs, 200, true, 1, 1, 500000, 500000, 1, 1000, 1000, 200, 1, 7, 20});
        stream.restart();
    }
    // In every branch, the timer particles' layer is raised last, so it stays above whatever this
    // call brought forward.
    if (ParticleGroup* group = m_screen.m_timerParticleGroup.get();
        group != nullptr && group->layer() != nullptr)
        group->layer()->bringToFront();
}

void FoundItemFlow::onVoiceEnded()
{
    if (CharacterVideoSprite* character = m_screen.characterSprite()) character->playPose(0, true);
}

void FoundItemFlow::releaseTierParticle()
{
    // The screen's tier slot is cleared in all cases, even when there was no live particle or no
    // pool or group to release it to.
    ParticleRecord* particle = m_screen.liveTierParticle();
    ParticlePool* pool = m_screen.m_tierPool.get();
    ParticleGroup* group = m_screen.m_tierGroup.get();
    if (particle != nullptr && pool != nullptr && group != nullptr) {
        // The tint goes on before the release: once released the record may
        // be lent to another effect, which must not be written to.
        particle->useColour = true;
        particle->colour = k_tierOffColour;
        pool->release(*group, particle);
    }
    m_screen.setTierParticle(nullptr);
}

void FoundItemFlow::playTierEffect(int32_t tier)
{
    // An out-of-range tier, such as -1 or k_tierCount, only clears the current tier effect.
    if (tier < 0 || tier >= k_tierCount) {
        releaseTierParticle();
        return;
    }
    releaseTierParticle();
    ParticlePool* pool = m_screen.m_tierPool.get();
    // When the pool has no free record, the screen's tier slot stays null and no tier effect
    // shows.
    ParticleRecord* particle = pool != nullptr ? pool->take() : nullptr;
    m_screen.setTierParticle(particle);
    if (particle == nullptr) return;
    const Tier& row = tiers()[static_cast<std::size_t>(tier)];
    // Duration, image, spin, X acceleration and X velocity spread are the same for every tier. The
    // other settings come from the tier's row.
    particle->emitDuration = k_tierDurationMs;
    particle->image = FRefT<FImage>(m_screen.m_tierSparkle);
    particle->spin = 0.0f;
    particle->accelerationX = k_tierAccelerationX;
    particle->rate = row.rate;
    particle->spreadWidth = row.spread;
    particle->spreadHeight = row.spread;
    particle->velocitySpreadX = k_tierVelocitySpreadX;
    particle->velocitySpreadY = row.velocitySpreadY;
    particle->lifetimeRange = row.lifetimeRange;
    particle->lifetimeMin = row.lifetimeMin;
    particle->accelerationY = row.accelerationY;
    particle->sizeBase = row.sizeBase;
    particle->sizeGrowth = row.sizeGrowth;
    particle->useColour = true;
    particle->colour = row.colour;
}

void FoundItemFlow::setHintCursor(bool on)
{
    // m_event19 is set only on an on-to-off change. Turning it off while already off leaves that
    // flag alone.
    if (!on && m_screen.m_hintCursor) m_screen.m_event19 = true;
    m_screen.m_hintCursor = on;
    // Turning the hint cursor on only stores the flag. Turning it off also drops the tier sparkle,
    // deselects the picture entries and queues the cursor's idle clip.
    if (on) return;
    releaseTierParticle();
    if (auto* panel = dynamic_cast<HudPanel*>(m_screen.m_hudPanel.get())) panel->deselectPictureEntries();
    queueCursorReaction();
    queueCursorReaction();
}

void FoundItemFlow::setPanelPassThrough(bool on)
{
    m_screen.m_panelPassThrough = on;
    // Either change of pass-through also drops the tier sparkle.
    releaseTierParticle();
}

void FoundItemFlow::playSpecialFoundAnimation(SearchableSprite& sprite)
{
    m_specialFind = FRefT<SearchableSprite>();
    // m_specialFind keeps the screen's own reference to the sprite, found by pointer. It stays
    // empty if the sprite is not among the task sprites.
    for (const FRefT<SearchableSprite>& held : m_screen.m_taskSprites)
        if (held.get() == &sprite) m_specialFind = held;
    m_specialItem = sprite.item();
    if (FContainer* frame = m_screen.m_overlayContainer.get()) {
        frame->setVisible(true);
        frame->bringToFront();
    }
    for (FImageWidget* extra : {m_screen.m_overlayExtra1.get(), m_screen.m_overlayExtra2.get()})
        if (extra != nullptr) extra->setVisible(true);
    foundFlowPlaySound(m_screen.m_successSound);
    m_screen.m_clipSoundPlayed = false;
    if (auto* overlay = dynamic_cast<VideoSprite*>(m_screen.m_overlayVideo.get())) {
        // The photo-found clip is set, placed, timed and given its finish callback before it is
        // shown and played.
        overlay->setVideo(FRefT<FVideo>(m_screen.m_photoFoundClip), true);
        // The clip plays over the overlay's panel, its sibling.
        overlay->bringToFront();
        overlay->setWidgetPosition(k_specialFindOrigin.x, k_specialFindOrigin.y);
        overlay->setFrameRate(k_specialFindFps);
        overlay->setFrameTime(k_specialFindFrameMs);
        auto* done = makeMemberDelegate(this, &FoundItemFlow::onSpecialClipFinished);
        overlay->setFinishCallback(done);
        engineFree(done);
        overlay->setVisible(true);
        overlay->play(false);
    }
    GameSession* play = m_screen.session();
    // The level timer is stopped for the whole clip; onSpecialFoundAnimationDone starts it again.
    if (LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr) timer->started = false;
}

void FoundItemFlow::onSpecialClipFinished(VideoSprite&)
{
    onSpecialFoundAnimationDone();
}

void FoundItemFlow::onSpecialFoundAnimationDone()
{
    if (FContainer* frame = m_screen.m_overlayContainer.get()) {
        frame->setVisible(false);
        sendToBack(*frame);
    }
    GameSession* play = m_screen.session();
    if (LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr) timer->started = true;
    if (CharacterVideoSprite* character = m_screen.characterSprite()) character->playPose(0, false);
    // The pending item is taken out before markFound runs. Anything that markFound sets off then
    // sees no special item, and the destructor leaves the callback alone.
    SearchableObject* item = m_specialItem;
    m_specialItem = nullptr;
    m_specialFind = FRefT<SearchableSprite>();
    // The special find is always marked for player 0.
    if (item != nullptr) item->markFound(0);
}

void FoundItemFlow::onGameReady()
{
    // The search progress is checked here only when no story handler takes the level-ready event.
    if (!m_screen.raiseStoryEvent(k_eventLevelReady)) {
        if (GameSession* play = m_screen.session()) play->checkSearchProgress();
    }
}

void FoundItemFlow::endWrongHitPenalty(int32_t player)
{
    // The common penalty end runs first, then the story event is raised.
    m_screen.CommonUIScreen::endWrongHitPenalty(player);
    m_screen.raiseStoryEvent(k_eventPenaltyEnded);
}

void FoundItemFlow::toggleFlip()
{
    MapView* map = m_screen.mapView();
    // From upright, the pivot is set to the visible middle: for an 800 by 600 map scrolled by
    // (100, 0), the pivot is (500, 300).
    if (m_screen.m_flipState == StoryModeScreen::k_flipUpright) {
        if (map != nullptr) {
            const FPointI scroll = map->scrollOffset();
            map->setPivot({map->width() / 2 + scroll.x, map->height() / 2 + scroll.y});
        }
        m_screen.m_flipState = StoryModeScreen::k_flipTurning;
    } else if (m_screen.m_flipState == StoryModeScreen::k_flipUpsideDown) {
        m_screen.m_flipState = StoryModeScreen::k_flipTurningBack;
    } else {
        // Mid-turn: the map turns the other way once this turn is over (a
        // Flip that ends while its map still turns over must still bring it
        // back); a second call cancels the first.
        m_screen.m_flipPending = !m_screen.m_flipPending;
    }
}

void FoundItemFlow::addComboStep()
{
    GameSession* play = m_screen.session();
    if (LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr) timer->addComboStep();
    const FRef* sounds[] = {&m_screen.m_comboSound1, &m_screen.m_comboSound2, &m_screen.m_comboSound3};
    // One of the three combo sounds is picked by rand() % 3, whether or not a timer took the step.
    foundFlowPlaySound(*sounds[GameRandom::rand() % 3]);
}

void FoundItemFlow::startImpactBurst(int32_t x, int32_t y)
{
    ParticleEmitter& burst =
        replaceEmitter(k_impact, 1000, m_screen.m_impactSparkle, {x, y}, ParticleEmitter::k_point);
    applySparkle(burst,
                 {burst.emitDuration, 100, true, 1, 1, 2000000, 2000000, 1000, 1000, 50, 50, 4, 30, 50});
    burst.restart();
}

void FoundItemFlow::startCoverStream()
{
    MapView* map = m_screen.mapView();
    FPointI start{0, 0};
    int32_t height = 0;
    if (map != nullptr) {
        const FPointI centre = map->getWidgetCenter();
        // The start is the map's centre moved up and left by 15% of its size: an 800 by 600 map
        // centred at (400, 300) starts at (280, 210).
        start = {centre.x - static_cast<int32_t>(0.15 * map->width()),
                 centre.y - static_cast<int32_t>(0.15 * map->height())};
        height = map->height();
    }
    ParticleEmitter& stream =
        replaceEmitter(k_cover, 2000, m_screen.m_swapSparkle, start, ParticleEmitter::k_circle);
    applySparkle(stream, {stream.emitDuration, 100, true, 1, 1, 1, 1, 1, 1, 1000, 100, 2, 15, 200});
    // The circle radius is a third of the map height, 200 for a 600 px map. With no map the height
    // is 0, the circle is not set, and the stream starts at (0, 0).
    if (height / 3 > 0) stream.setCircle(height / 3, k_foundFlowHalfPi);
    stream.restart();
}

void FoundItemFlow::startCaughtBurst(int32_t x, int32_t y)
{
    // A caught burst that is still moving is left to finish. No new burst starts and no sound
    // plays.
    if (ParticleEmitter* running = m_emitters[k_caught].get(); running != nullptr && running->isMoving())
        return;
    foundFlowPlaySound(m_screen.m_caughtSound);
    ParticleEmitter& burst =
        replaceEmitter(k_caught, 200, m_screen.m_impactSparkle, {x, y + 10}, ParticleEmitter::k_point);
    applySparkle(burst, {burst.emitDuration, burst.rate, burst.additiveBlend, 35, 35, 1, 1, 0, 80000, 150,
                         100, 0, 2, 15});
    burst.restart();
}

void FoundItemFlow::startSwapSparkles()
{
    auto* swap = dynamic_cast<FadeSwapWidget*>(m_screen.m_fadeSwap.get());
    // Without a FadeSwapWidget there are no anchors, and no sparkles start.
    if (swap == nullptr) return;
    const FPointI left = swap->getLeftAnchor();
    const FPointI right = swap->getRightAnchor();
    ParticleEmitter& sparkles =
        replaceEmitter(k_swap, 200, m_screen.m_swapSparkle, left, ParticleEmitter::k_line);
    sparkles.endX = right.x;
    sparkles.endY = right.y;
    applySparkle(sparkles,
                 {sparkles.emitDuration, 500, true, 1, 11, 200000, 3000, 10, -500, 1500, 100, 6, 1, 20});
    sparkles.restart();
}

void FoundItemFlow::grantRandomNegativePowerUp()
{
    GameSession* play = m_screen.session();
    if (play == nullptr) return;
    std::vector<int32_t> kinds;
    play->copyNegativePowerUps(kinds);
    // A game without negative power-ups has none to deal.
    if (kinds.empty()) return;
    // The kinds are shuffled and the first is taken, so each negative kind the session lists can
    // be dealt.
    gameShuffle(kinds);
    // The screen's views are flagged as changed before the new view is added.
    m_screen.setViewsChanged(true);
    ActivePowerUp* powerUp = play->addActivePowerUp(kinds.front());
    if (powerUp == nullptr) return;
    m_screen.addIndividualPowerUpView(*powerUp);
    powerUp->setState(ActivePowerUp::k_stateUsed);
    // The new power-up is marked used and placed in its slot right away.
    play->setPowerUpSlot(powerUp, true);
}
