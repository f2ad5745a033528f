/*
 * Runs the level-end awards ceremony as a Step state machine that update advances. initialize
 * takes widgets and sounds from the host's Items, lays out the presenter, the banner and one award
 * clip per star on an arc, and picks the success or failure path. On success, update then darkens
 * the backdrop, starts the clips 300 ms apart, fades in the title with the voice, and waits for a
 * click. Completion delegates from the clips, title fade, music, voice and end timer set flags or
 * launch effects that update acts on. One particle pool and group serve both the repeating
 * fireworks and the per-clip bursts.
 */
#include "game/widgets/AwardsViewport.h"

#include "audio/FAudioNode.h"
#include "core/FLogStream.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/SessionOperations.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/SparkleSettings.h"
#include "game/widgets/VideoFrameImage.h"
#include "game/widgets/VideoSprite.h"
#include "game/widgets/WidgetGeometry.h"
#include "image/FImage.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"
#include "video/FVideo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// 83 ms is 1000 / 12 truncated, the frame time that matches 12 frames per second.
constexpr int32_t k_presenterFrameRate = 12;
constexpr int32_t k_presenterFrameTime = 83;
constexpr int32_t k_groupSprites = 64;
constexpr int32_t k_poolParticles = 8;
// The backdrop alpha rises by this much on each update call, so from 0 it reaches k_backdropAlpha
// of 200 after 20 calls.
constexpr int32_t k_darkenStep = 10;
// Three stars or more, or a quest completed before, gives the success path; fewer gives the
// failure presentation.
constexpr int32_t k_starsForSuccess = 3;
// Alpha sits in the top byte, as the >> 24 reads of colours in this file assume.
constexpr uint32_t k_opaqueBlack = 0xFF000000u;

constexpr SparkleSettings k_fireworks{1600, 128, true, 1, 1, 500000, 500000, 1, 1000, 1450, 500, 1, 10, 30};
// The fireworks emitter runs 1500 ms, and updateParticles relaunches it once it stops moving; a
// burst runs 100 ms, one for each finished award clip.
constexpr int32_t k_fireworksMs = 1500;
constexpr SparkleSettings k_burst{15, 500, true, 1, 1, 20000, 20000, 100, 3000, 1500, 100, 40, 20, 20};
constexpr int32_t k_burstMs = 100;

// A fixed-point emitter at `at`, started.
FRefT<ParticleEmitter> launch(int32_t duration, const SparkleSettings& settings, ParticlePool* pool,
                              ParticleGroup* group, const FRefT<FImage>& image, FPointI at)
{
    auto* emitter = engineNew<ParticleEmitter>(k_memObject, duration, pool, group, image, at.x, at.y,
                                               ParticleEmitter::k_point, false, 0);
    applySparkle(*emitter, settings);
    emitter->restart();
    return makeRef(emitter);
}

} // namespace

AwardsViewport::AwardsViewport(FContainer* parent) : AwardsViewport(parent, true) {}

AwardsViewport::AwardsViewport(FContainer* parent, bool addToParent) : FContainer(parent, addToParent)
{
    // Pointer input stays off until initialize turns both settings on.
    setHitTestDisabled(true);
    setHitWholeRect(false);
    auto* shown = makeMemberDelegate(this, &AwardsViewport::onTitleShown);
    m_titleFade.setCompletion(shown);
    engineFree(shown);
}

AwardsViewport::~AwardsViewport()
{
    // The host is asked again: while the screen itself is being destroyed it
    // is no host any more, and its sound channels are not reachable through it.
    auto* host = m_host != nullptr ? dynamic_cast<AwardsHost*>(getScreen()) : nullptr;
    if (host != nullptr) {
        host->clearMusicEndCallback();
        host->setVoiceFinishedCallback(nullptr);
    }
    m_fireworks = {};
    m_bursts.clear();
    m_awardClips.clear();
}

int32_t AwardsViewport::currentQuestType() const
{
    // Returns -1 when the host, session or quest is missing, which never matches quest type 1.
    GameSession* session = m_host != nullptr ? m_host->getGameSession() : nullptr;
    Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
    return quest != nullptr ? quest->questType() : -1;
}

uint8_t AwardsViewport::titleAlpha() const
{
    // Reads the alpha from the top byte of the first colour table entry; 0 when there is no title.
    return m_title.get() != nullptr ? static_cast<uint8_t>(m_title->colourTable()[0] >> 24) : 0;
}

// m_active, m_step and m_host are left alone here; initialize sets them itself.
void AwardsViewport::reset()
{
    m_fireworks = {};
    m_bursts.clear();
    m_awardClips.clear();
    m_finished.clear();
    m_titleShown = false;
    m_voiceStarted = false;
    m_voiceEverStarted = false;
    m_loopMusicRequested = false;
    m_musicCallbackCleared = false;
    m_fireworksOn = false;
    m_skipping = false;
    m_failure = false;
    m_clipTimer = 0;
    m_nextClip = 0;
    m_chosenVoice = {};
    m_titleFade.setActive(false);
    m_endTimer.setActive(false);
}

void AwardsViewport::playMusic(const FRefT<FAudioNode>& music, bool loop)
{
    auto* ended = makeMemberDelegate(this, &AwardsViewport::onMusicEnded);
    m_host->playMusic(music, loop, ended);
    engineFree(ended);
}

void AwardsViewport::initialize(int32_t stars)
{
    bringToFront();
    setHitTestDisabled(false);
    setHitWholeRect(true);
    FScreen* screen = getScreen();
    m_host = dynamic_cast<AwardsHost*>(screen);
    // When the screen is no AwardsHost, nothing is set up and m_active keeps its value, so update
    // stays idle on a fresh viewport.
    if (m_host == nullptr) {
        ZIBBO_LOG(k_logWarn, false) << "awards viewport outside its story screen";
        return;
    }
    reset();
    const AwardsHost::Items& items = m_host->getAwardsItems();
    GameSession* session = m_host->getGameSession();
    // The level timer stops while the ceremony shows.
    if (LevelTimer* timer = session != nullptr ? session->getLevelTimer() : nullptr) timer->stopped = true;
    setWidgetSize(screen->width(), screen->height());
    items.hiddenLabel->bringToFront();
    items.hiddenLabel->setVisible(false);

    m_backdrop = items.darkening;
    m_title = items.title;
    m_presenter = items.presenter;
    m_titleFade.target = m_title.get();
    // The arc centre lies half the width across and a 3.3rd of the height down, truncated: a
    // height of 720 gives y = 218.
    m_arcCentre = {screen->width() / 2, static_cast<int32_t>(std::trunc(screen->height() / 3.3))};

    const int32_t questType = currentQuestType();
    // Quest type 1 has its own presenter video and, below, a named voice line.
    m_presenter->setVideo(questType == 1 ? items.presenterVideoQuestType1 : items.presenterVideo, true);
    m_presenter->setAnimationFrameRate(k_presenterFrameRate);
    m_presenter->setFrameTime(k_presenterFrameTime);
    m_presenter->setLoops(-1);
    m_presenter->centerWidgetOnPoint(m_arcCentre);
    // The presenter moves down by 5% of its height, truncated: 10 pixels at a height of 200.
    m_presenter->moveWidgetBy(0, static_cast<int32_t>(std::trunc(m_presenter->height() * 0.05)));

    const FRectI& presenter = m_presenter->rect();
    items.banner->centerWidgetOnPoint(m_arcCentre);
    // top - bottom is minus the presenter's height when top lies above bottom, so the banner moves
    // by 4% of that height: -8 pixels for a presenter 200 tall.
    items.banner->moveWidgetBy(0,
                               static_cast<int32_t>(std::trunc((presenter.top - presenter.bottom) * 0.04)));

    m_backdrop->setVisible(true);
    // The backdrop starts clear, and the k_darken step raises its alpha.
    m_backdrop->setWidgetAlpha(0);
    sendToBack(*m_backdrop);
    m_backdrop->setHitTestDisabled(true);

    Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
    const int32_t questId = quest != nullptr ? quest->questId() : -1;
    if (stars >= k_starsForSuccess || m_host->isQuestCompleted(questId)) {
        items.failureButton->setVisible(false);
        m_host->stopAmbientSound();
        playMusic(items.jingle, false);
    } else {
        m_failure = true;
        items.failureButton->caption().setText(items.failureCaption);
        m_presenter->setVideo(FRefT<FVideo>(), false);
        m_presenter->setImage(items.failurePicture, true);
        // On failure the backdrop is black at 150 at once, and the darken step never runs, because
        // skipToEnd below jumps straight to k_skipping.
        m_backdrop->setWidgetColour(k_opaqueBlack);
        m_backdrop->setWidgetAlpha(k_failureBackdropAlpha);
        items.failureButton->setVisible(true);
        m_host->stopAllSounds();
        m_host->playSound(items.failureSound, k_failureSoundVolume);
    }

    // A star count outside the titles falls back to the first title: 5 stars with four titles, or
    // a negative count, shows titles[0].
    const bool titled = stars >= 0 && stars < static_cast<int32_t>(items.titles.size());
    m_title->setText(items.titles[titled ? static_cast<std::size_t>(stars) : 0]);
    m_title->setFont(items.titleFont);
    const FPointI size = m_title->measureText();
    m_title->setWidgetSize(size.x, size.y);
    // The title starts invisible; m_titleFade brings it to 255 over 700 ms and then calls
    // onTitleShown.
    m_title->setAlpha(0);

    m_step = k_darken;
    auto* finished = makeMemberDelegate(this, &AwardsViewport::onAwardClipFinished);
    // One clip is made per star. With zero or negative stars there are none, m_finished is empty,
    // and allClipsFinished holds at once.
    for (int32_t n = 0; n < stars; ++n) {
        FRefT<VideoSprite> clip = makeRef(engineNew<VideoSprite>(k_memObject, this, true));
        clip->setVideo(items.awardClip, true);
        clip->setFinishCallback(finished);
        clip->setVisible(false);
        m_awardClips.push_back(clip);
    }
    engineFree(finished);
    arrangeAwardClips();
    m_nextClip = 0;

    // The named voice is picked here; startVoice only reads m_chosenVoice.
    if (questType == 1) pickNamedVoice();
    m_host->returnToRestPosition(0);

    m_active = true;
    m_bursts.clear();
    // Pool and group are made anew for every ceremony and are shared by the fireworks and the
    // bursts.
    m_group = makeRef(engineNew<ParticleGroup>(k_memObject, k_groupSprites, this));
    m_pool = makeRef(engineNew<ParticlePool>(k_memObject, k_poolParticles));
    // Loaded ahead of use, since onMusicEnded asks for it when the jingle ends.
    if (items.loopMusic.get() != nullptr) items.loopMusic->ensureLoaded();

    auto* endTimer = makeMemberDelegate(this, &AwardsViewport::onEndTimer);
    m_endTimer.setCompletion(endTimer);
    engineFree(endTimer);

    // The failure path starts skipped: skipToEnd starts the clips, the title fade and startVoice
    // at once, but startVoice stops early on m_failure.
    if (m_failure) {
        skipToEnd();
        m_title->setWidgetWidth(m_title->width() + m_title->width() / 4);
        m_title->setText(items.failureTitle);
        m_title->setFont(items.failureTitleFont);
        // The width becomes two thirds of the failure text's measured width, 400 for a text 600
        // pixels wide, and word wrap spreads the text over lines.
        m_title->setWidgetWidth(2 * m_title->measureText().x / 3);
        m_title->enableWordWrap();
    }
}

std::vector<FPointI> AwardsViewport::arcOffsets(int32_t n)
{
    std::vector<FPointI> offsets;
    // The arc is centred: the first clip sits (n - 1) / 2 steps of 45 degrees before the middle,
    // and each next clip is rotated one step further about the centre.
    const float a0 = static_cast<float>(-(n - 1) * k_arcStep * 0.5);
    const float sinStep = std::sin(k_arcStep);
    const float cosStep = std::cos(k_arcStep);
    auto dx = static_cast<int32_t>(std::trunc(-static_cast<float>(k_arcRadius) * std::sin(a0)));
    auto dy = static_cast<int32_t>(std::trunc(static_cast<float>(k_arcRadius) * std::cos(a0)));
    // Each rotation truncates, so the radius shrinks: n = 3 gives (98, 98), (0, 138) and (-97,
    // 97), all with positive y offsets.
    for (int32_t i = 0; i < n; ++i) {
        offsets.push_back({dx, dy});
        const auto fx = static_cast<float>(dx);
        const auto fy = static_cast<float>(dy);
        // fx and fy hold the old point, so the order of the two updates does not matter.
        dy = static_cast<int32_t>(std::trunc(fx * sinStep + fy * cosStep));
        dx = static_cast<int32_t>(std::trunc(fx * cosStep - fy * sinStep));
    }
    return offsets;
}

void AwardsViewport::arrangeAwardClips()
{
    const std::vector<FPointI> offsets = arcOffsets(static_cast<int32_t>(m_awardClips.size()));
    // Every clip starts unfinished, and onAwardClipFinished sets its flag.
    m_finished.assign(m_awardClips.size(), false);
    for (std::size_t i = 0; i < m_awardClips.size(); ++i) {
        VideoSprite& clip = *m_awardClips[i];
        const FPointI centre{m_arcCentre.x + offsets[i].x, m_arcCentre.y + offsets[i].y};
        // Each clip is centred on its arc point.
        clip.setWidgetPosition(centre.x - clip.width() / 2, centre.y - clip.height() / 2);
        clip.bringToFront();
    }
}

void AwardsViewport::pickNamedVoice()
{
    // One of the seven names is taken at random. A missing name leaves m_chosenVoice empty, so no
    // voice plays, but the fireworks still start.
    const char* name = k_namedVoices[GameRandom::rand() % 7];
    const auto& voices = m_host->getAwardsItems().namedVoices;
    const auto found = voices.find(name);
    if (found == voices.end()) {
        // The ceremony goes on without a voice line.
        ZIBBO_LOG(k_logWarn, false) << "awards voice missing: " << name;
        return;
    }
    m_chosenVoice = found->second;
}

void AwardsViewport::update(int32_t elapsed)
{
    // Stays idle until a successful initialize.
    if (!m_active) return;
    const AwardsHost::Items& items = m_host->getAwardsItems();
    // The backdrop is pushed back every frame, so it stays under everything else in the viewport.
    sendToBack(*m_backdrop);
    items.banner->setVisible(true);
    m_presenter->update(elapsed);
    m_titleFade.update(elapsed);
    m_endTimer.update(elapsed);
    // The loop music starts here rather than inside onMusicEnded, on the first update after the
    // jingle ends.
    if (m_loopMusicRequested) {
        playMusic(items.loopMusic, true);
        m_loopMusicRequested = false;
    }
    switch (m_step) {
    case k_darken: {
        // The current alpha comes from the backdrop colour's top byte: 190 + 10 reaches 200, which
        // is clamped and ends the step.
        const int32_t alpha = static_cast<int32_t>(m_backdrop->widgetColour() >> 24) + k_darkenStep;
        if (alpha >= k_backdropAlpha) {
            m_backdrop->setWidgetAlpha(k_backdropAlpha);
            m_step = k_darkened;
        } else {
            m_backdrop->setWidgetAlpha(static_cast<uint8_t>(alpha));
        }
        break;
    }
    case k_darkened:
        // One frame passes at full darkness before the clips begin.
        m_step = k_awardClips;
        break;
    case k_awardClips:
        updateAwardClips(elapsed);
        // Clips start k_clipGapMs apart: at 16 ms per frame the timer reaches 304 after 19 frames
        // and moves on to the next clip. After the last clip, the step waits for all the finished
        // flags.
        if (m_nextClip < m_awardClips.size()) {
            VideoSprite& clip = *m_awardClips[m_nextClip];
            if (!isFlagSetAndNotCleared(clip)) showAndPlay(clip);
            m_clipTimer += elapsed;
            if (m_clipTimer >= k_clipGapMs) {
                ++m_nextClip;
                m_clipTimer = 0;
            }
        } else if (allClipsFinished()) {
            m_step = k_titleAndVoice;
        }
        break;
    case k_titleAndVoice:
        // The fade and the voice start only once, because m_voiceEverStarted stays set.
        if (!m_voiceStarted && !m_voiceEverStarted) {
            startAlphaTween(m_titleFade, 255, k_titleFadeMs);
            startVoice();
        }
        if (m_titleShown) m_step = k_waiting;
        break;
    case k_waiting:
        // Clearing m_voiceStarted leaves m_voiceEverStarted set, so the voice still never
        // restarts.
        m_voiceStarted = false;
        break;
    case k_endRequested:
        // The music end callback is cleared once, so the end of the music no longer requests the
        // loop.
        if (!m_musicCallbackCleared) {
            m_host->clearMusicEndCallback();
            m_musicCallbackCleared = true;
        }
        // The 500 ms end timer later runs onEndTimer; k_ending itself does nothing.
        m_endTimer.start(k_endDelayMs);
        m_step = k_ending;
        break;
    case k_skipping:
        updateAwardClips(elapsed);
        // Skipping ends in k_waiting once every clip has finished, the presenter has stopped, and
        // the title has been fully shown.
        if (isSequenceDone()) {
            m_voiceStarted = false;
            m_step = k_waiting;
        }
        break;
    default:
        break;
    }
    updateParticles(elapsed);
}

void AwardsViewport::updateAwardClips(int32_t elapsed)
{
    for (const FRefT<VideoSprite>& clip : m_awardClips) {
        clip->update(elapsed);
        clip->bringToFront();
    }
}

void AwardsViewport::updateParticles(int32_t elapsed)
{
    // The pool updates into the group before the group updates and applies its records.
    m_pool->update(elapsed, *m_group);
    m_group->update(elapsed);
    m_group->applyRecords();
    // The raise order sets the stacking: particles first, the presenter over them, then each clip
    // whose index has a burst over the presenter.
    m_group->layer()->bringToFront();
    m_presenter->bringToFront();
    for (std::size_t i = 0; i < m_bursts.size(); ++i) {
        m_bursts[i]->update(elapsed);
        if (i < m_awardClips.size()) m_awardClips[i]->bringToFront();
    }
    if (m_fireworks.get() != nullptr) m_fireworks->update(elapsed);
    // The fireworks repeat while they are on.
    if (m_fireworksOn && !m_fireworks->isMoving()) startFireworks();
}

void AwardsViewport::showAndPlay(VideoSprite& clip)
{
    clip.setVisible(true);
    clip.play(false);
}

void AwardsViewport::startVoice()
{
    m_voiceStarted = true;
    m_voiceEverStarted = true;
    const AwardsHost::Items& items = m_host->getAwardsItems();
    FRefT<FAudioNode> voice;
    if (currentQuestType() == 1) {
        // For quest type 1 the voice is the one pickNamedVoice chose; otherwise it is a random
        // entry of the general voices.
        voice = m_chosenVoice;
    } else if (!items.generalVoices.empty()) {
        auto entry = items.generalVoices.begin();
        // std::advance walks the map to a random index below its size.
        std::advance(entry, GameRandom::rand() % static_cast<int32_t>(items.generalVoices.size()));
        voice = entry->second;
    } else {
        ZIBBO_LOG(k_logWarn, false) << "awards voice table empty";
    }
    // On failure the flags are set, but neither the voice nor the fireworks start.
    if (m_failure) return;
    if (voice.get() != nullptr) {
        auto* ended = makeMemberDelegate(this, &AwardsViewport::onVoiceEnded);
        // The finished callback is registered before playback starts.
        m_host->setVoiceFinishedCallback(ended);
        engineFree(ended);
        m_host->playVoice(voice);
        // Without a voice line the presenter has nothing to speak.
        m_presenter->play(false);
    }
    startFireworks();
}

void AwardsViewport::startFireworks()
{
    m_fireworksOn = true;
    // The old emitter is released before the next one is launched at the presenter's centre.
    m_fireworks = {};
    m_fireworks = launch(k_fireworksMs, k_fireworks, m_pool.get(), m_group.get(),
                         m_host->getAwardsItems().particleImage, m_presenter->getWidgetCenter());
    m_presenter->bringToFront();
}

void AwardsViewport::onAwardClipFinished(VideoSprite& sprite)
{
    // Ignored before initialize, and when the ceremony has no clips.
    if (m_finished.empty()) return;
    for (std::size_t i = 0; i < m_awardClips.size(); ++i) {
        if (m_awardClips[i].get() == &sprite) m_finished[i] = true;
    }
    const FRectI& r = sprite.rect();
    // The burst sits at the clip's centre, moved left by a seventh of its width: left 100 and
    // width 140 give x = 100 + 70 - 20 = 150.
    const FPointI at{r.left + sprite.width() / 2 - sprite.width() / 7, r.top + sprite.height() / 2};
    m_bursts.push_back(
        launch(k_burstMs, k_burst, m_pool.get(), m_group.get(), m_host->getAwardsItems().particleImage, at));
}

void AwardsViewport::skipToEnd()
{
    // Runs once per ceremony; reset clears m_skipping.
    if (m_skipping) return;
    m_skipping = true;
    for (std::size_t i = 0; i < m_awardClips.size(); ++i) {
        VideoSprite& clip = *m_awardClips[i];
        // Starts each unfinished clip for which isFlagSetAndNotCleared is false, so the remaining
        // clips all play together.
        if (!isFlagSetAndNotCleared(clip) && !m_finished[i]) showAndPlay(clip);
    }
    if (!m_titleFade.isActive() && titleAlpha() < 255) startAlphaTween(m_titleFade, 255, k_titleFadeMs);
    if (!m_voiceStarted && !m_voiceEverStarted) startVoice();
    m_step = k_skipping;
}

bool AwardsViewport::allClipsFinished() const
{
    return std::find(m_finished.begin(), m_finished.end(), false) == m_finished.end();
}

bool AwardsViewport::isSequenceDone() const
{
    return allClipsFinished() && !m_presenter->isPlaying() && m_titleShown;
}

void AwardsViewport::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    FContainer::onPointerUp(pointer, button, point);
    // A failure never reacts to this click and waits on its own button instead; clicks during
    // k_darken and k_darkened do nothing.
    if (!m_active || m_failure) return;
    switch (m_step) {
    // Once the title stage is reached, a click requests the end; during the clips, a click skips
    // ahead instead.
    case k_titleAndVoice:
    case k_waiting:
    case k_skipping:
        m_step = k_endRequested;
        break;
    case k_awardClips:
    case k_endRequested:
    case k_ending:
        skipToEnd();
        break;
    default:
        break;
    }
}

void AwardsViewport::onTitleShown()
{
    m_titleShown = true;
}

void AwardsViewport::onMusicEnded()
{
    // Only up to k_waiting does the end of the jingle start the loop music, and update plays it.
    if (m_step <= k_waiting) m_loopMusicRequested = true;
}

void AwardsViewport::onVoiceEnded()
{
    VideoFrameImage* frames = m_presenter->frameImage().get();
    if (frames != nullptr) {
        // For a clip of unknown length the count is the end marker: the seek
        // then stops where the player reports the end.
        m_presenter->seekAndShow(frames->frameCount() - 1);
    }
    // The presenter then stops on the frame it was sought to.
    m_presenter->setPlaying(false);
}

void AwardsViewport::onEndTimer()
{
    // Only the success path hands back to the host's task here.
    if (!m_failure && m_host != nullptr) m_host->endTask();
}
