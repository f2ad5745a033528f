// The presentation phases that run on every visit before the player gets
// the map: loading, the stars just earned, a new map piece, the ending when
// it is due, a story break, a new world and the reminders of new quests;
// then the hand-over. Also the ending itself and the answer to the
// special-quest question.
#include "game/worldmap/WorldMapScreen.h"

#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapServices.h"

#include "asset/FScreenRegistry.h"
#include "core/FMemory.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/Quest.h"
#include "game/core/ScreenKind.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

#include <algorithm>

namespace {

// Spoken once per profile, after a revealed map piece. The k_receivedGift flag guards it.
constexpr int32_t k_firstGiftLine = 0x1141;
constexpr int32_t k_mapMusic = 0x1191;
constexpr int32_t k_normalEndingClip = 0x10B0;
constexpr int32_t k_perfectEndingClip = 0x10C3;
constexpr int32_t k_endingSound = 0x1184;
constexpr int32_t k_endingFps = 15;
// The award panel stays 500 ms into the map-piece phase. Then the icon fades out over 500 ms and
// the panel over 700 ms.
constexpr int32_t k_awardHideDelayMs = 500;
constexpr int32_t k_awardIconFadeMs = 500;
constexpr int32_t k_awardPanelFadeMs = 700;
// The award icon by quest type: 1, 2, 3, and every other type.
constexpr int32_t k_awardIconType1 = 0x10B4;
constexpr int32_t k_awardIconType2 = 0x10B5;
constexpr int32_t k_awardIconType3 = 0x10B2;
constexpr int32_t k_awardIconOther = 0x10B3;
// The last story quest.
constexpr int32_t k_lastStoryQuest = 11;

} // namespace

// Records the phase in m_phaseLog and starts it. Each phase either calls endPhase at once or waits
// for updatePhase or a callback. endPhase calls back into this method, so phases with nothing to
// show chain through within a single call.
void WorldMapScreen::beginPhase()
{
    m_phaseLog.push_back(m_phase);
    switch (m_phase) {
    case k_phaseLoading:
        beginLoadingPhase();
        break;
    case k_phaseAward:
        beginAwardPhase();
        break;
    case k_phaseNewMapPiece:
        beginNewMapPiecePhase();
        break;
    case k_phaseGameComplete:
        if (isGameCompleteDue())
            startEnding();
        else
            endPhase();
        break;
    case k_phaseStoryBreak:
        // A fresh entry forces the break even when it is not due. The seen flag is saved before
        // the first clip, so leaving mid-break does not replay it.
        if (isStoryBreakDue() || m_freshEntry) {
            playStoryBreak();
            resetGuide();
            if (PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr) {
                profile->setSeenFlag(m_lastResult.questId);
                services()->saveProfile();
            }
            runPhaseTutorial();
        } else {
            endPhase();
        }
        break;
    case k_phaseNewWorld:
        // Cleared so that updatePhase arms the pause once the opening reveal ends.
        m_phaseTimerArmed = false;
        m_newWorldOpened = openFirstNewWorld();
        if (!m_newWorldOpened) {
            endPhase();
        } else if (!m_guideHasSpoken) {
            runPhaseTutorial();
        }
        break;
    case k_phaseQuestReminders:
        beginReminderPass();
        break;
    case k_phaseDone:
        // Frames the world kept in m_shownNode by endPhase. From here, updatePhase calls handOver
        // on every frame.
        if (m_shownNode.get() != nullptr) {
            if (m_longTrip)
                centerLeftOfLevel(m_shownNode->m_index);
            else
                centerAroundLevel(m_shownNode->m_index);
        }
        break;
    default:
        break;
    }
}

// Fixed order: loading, award, new map piece, game complete, story break, new world, quest
// reminders, done. Some steps tidy up on the way out. The done phase returns without moving on.
void WorldMapScreen::endPhase()
{
    int32_t next = k_phaseDone;
    switch (m_phase) {
    case k_phaseLoading:
        next = k_phaseAward;
        break;
    case k_phaseAward:
        next = k_phaseNewMapPiece;
        break;
    case k_phaseNewMapPiece:
        hideSpeakerPanel(k_speakerB);
        next = k_phaseGameComplete;
        break;
    case k_phaseGameComplete:
        next = k_phaseStoryBreak;
        break;
    case k_phaseStoryBreak:
        if (m_longTrip) hideSpeakerPanel(k_speakerB);
        hideSpeakerPanel(k_speakerA);
        next = k_phaseNewWorld;
        break;
    case k_phaseNewWorld:
        // Clearing the session's new worlds happens only after they have been shown. The world
        // name labels are built after the opening.
        if (GameSession* game = session(); game != nullptr) game->clearNewWorlds();
        createWorldNameLabels();
        next = k_phaseQuestReminders;
        break;
    case k_phaseQuestReminders:
        if (GameSession* game = session(); game != nullptr) game->clearNewQuests();
        // Records the world the reminders ended on, and the done phase centers on it.
        m_shownNode = m_activeNode;
        if (WorldMapServices* host = services(); host != nullptr) {
            host->stopAmbientSound();
            if (!m_longTrip) host->playMusic(asset(k_mapMusic), false);
        }
        next = k_phaseDone;
        break;
    default:
        // The hand-over has no end.
        return;
    }
    m_phase = next;
    beginPhase();
}

// The world nodes must be built before the quest split and the restores. The voice callback is
// registered here so lines in later phases report their end.
void WorldMapScreen::beginLoadingPhase()
{
    buildWorldNodes();
    splitOpenQuests();
    restoreWorlds();
    restoreQuestTags();
    restoreMapPieces();
    if (m_lastResult.questId != -1) prepareAwardPanel();
    if (WorldMapServices* host = services(); host != nullptr) {
        auto* finished = makeMemberDelegate(this, &WorldMapScreen::onVoiceFinished);
        host->setVoiceFinishedCallback(finished);
        engineFree(finished);
    }
    // One step of the loading phase shows restored tags at their last frame.
    updateNodes(0);
}

// The icon follows the last quest's type. A missing session or quest keeps the catch-all icon. The
// stars start transparent for onAwardStarStep. The marker moves to the last world's tag point only
// for a world index from 0 to k_worldCount - 1.
void WorldMapScreen::prepareAwardPanel()
{
    int32_t icon = k_awardIconOther;
    if (GameSession* game = session(); game != nullptr) {
        if (Quest* quest = game->findQuestByKey(m_lastResult.questId); quest != nullptr) {
            if (quest->questType() == 1) icon = k_awardIconType1;
            if (quest->questType() == 2) icon = k_awardIconType2;
            if (quest->questType() == 3) icon = k_awardIconType3;
        }
    }
    if (m_awardIcon.get() != nullptr) {
        m_awardIcon->setImage(FRefT<FImage>(asset(icon)), false);
        m_awardIcon->setWidgetAlpha(255);
        m_awardIcon->setVisible(true);
        m_awardIcon->bringToFront();
    }
    if (m_awardPanel.get() != nullptr) {
        m_awardPanel->setWidgetAlpha(255);
        m_awardPanel->setVisible(true);
    }
    for (const FRefT<FWidget>& star : m_awardStars) {
        star->setWidgetAlpha(0);
        star->setVisible(true);
        star->bringToFront();
    }
    if (m_awardMarker.get() != nullptr && m_lastResult.world >= 0 && m_lastResult.world < k_worldCount) {
        const FPointI at = node(m_lastResult.world, "the last result").m_tagPoint;
        m_awardMarker->setWidgetPosition(at.x, at.y);
        m_awardMarker->setVisible(true);
    }
}

void WorldMapScreen::beginAwardPhase()
{
    // Without a finished quest there is nothing to award, so the phase ends at once.
    if (m_lastResult.questId == -1) {
        endPhase();
        return;
    }
    m_awardStarIndex = 0;
    if (m_lastResult.world >= 0 && m_lastResult.world < k_worldCount) centerAroundLevel(m_lastResult.world);
    onAwardStarStep();
}

// Each call starts one earned star's fade. Once every earned star has started, the pause timer
// starts, and onAwardTimer ends the phase. For example, state 4 earns 3 stars, so the fourth call
// starts the timer. States 0 and 1 start it on the first call.
void WorldMapScreen::onAwardStarStep()
{
    // A damaged profile may hold a state above six: never more stars than
    // the panel has.
    const int32_t earned = std::clamp(m_lastResult.state - 1, 0, static_cast<int32_t>(m_awardStars.size()));
    if (m_awardStarIndex < earned) {
        m_awardStarFade.target = m_awardStars[static_cast<std::size_t>(m_awardStarIndex)].get();
        startAlphaFade(m_awardStarFade, 255, k_starFadeMs);
        ++m_awardStarIndex;
        return;
    }
    m_awardTimer.start(k_awardPauseMs);
}

void WorldMapScreen::onAwardTimer()
{
    // A timer end that arrives after the phase has moved on is ignored.
    if (m_phase == k_phaseAward) endPhase();
}

// The stars hide at once and the panel fade is delayed. The guide speaks only for a five-star
// result whose map piece revealResultMapPiece actually opened.
void WorldMapScreen::beginNewMapPiecePhase()
{
    if (m_lastResult.questId == -1) {
        endPhase();
        return;
    }
    m_phaseTimerArmed = false;
    for (const FRefT<FWidget>& star : m_awardStars)
        star->setVisible(false);
    m_awardHideDelay.start(k_awardHideDelayMs);
    if (m_lastResult.state == k_fiveStars && revealResultMapPiece()) runPhaseTutorial();
}

// The last story quest wins when its ending is unseen, so a perfect total reached on that quest
// still gives the normal ending first. Only the all-stars case sets m_perfectEnding, which
// startEnding and the ending handlers use.
bool WorldMapScreen::isGameCompleteDue()
{
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    if (profile == nullptr) return false;
    if (m_lastResult.questId == k_lastStoryQuest && !profile->flag(PlayerProfile::k_seenEndGame)) return true;
    if (profile->getTotalStars() == k_allStars) {
        m_perfectEnding = true;
        return true;
    }
    return false;
}

// Presents one quest per call. It runs at the start of the phase and again from updatePhase each
// time tag animations stop. For example, with [world 2, no world, world 5] and index 0, the calls
// present world 2 (index 1), then skip to world 5 (index 3), then end the phase.
void WorldMapScreen::beginReminderPass()
{
    GameSession* game = session();
    const QuestProgress* presented = nullptr;
    QuestProgress newWorldQuest{};
    if (m_newWorldOpened) {
        m_newWorldOpened = false;
        // The new world's first type-0 quest; it leaves the list, so that
        // the walk below does not present it again.
        for (auto it = m_newOpenQuests.begin(); it != m_newOpenQuests.end(); ++it) {
            Quest* quest = game != nullptr ? game->findQuestByKey(it->questId) : nullptr;
            if (quest != nullptr && quest->questType() == 0 && it->world != k_noWorld) {
                // Copied out before erase, because erase invalidates the iterator and any
                // reference into the list.
                newWorldQuest = *it;
                presented = &newWorldQuest;
                m_newOpenQuests.erase(it);
                break;
            }
        }
    }
    // The reminder index is the one owner of the walk: it moves on only here,
    // when a reminder is presented. A quest of no world has no place on the
    // map to point at: it is passed over, as the restores pass it over.
    if (presented == nullptr) {
        const auto count = static_cast<int32_t>(m_newOpenQuests.size());
        while (m_reminderIndex >= 0 && m_reminderIndex < count &&
               m_newOpenQuests[static_cast<std::size_t>(m_reminderIndex)].world == k_noWorld)
            ++m_reminderIndex;
        if (m_reminderIndex < 0 || m_reminderIndex >= count) {
            endPhaseTutorial();
            endPhase();
            return;
        }
        presented = &m_newOpenQuests[static_cast<std::size_t>(m_reminderIndex)];
        ++m_reminderIndex;
    }
    Quest* quest = game != nullptr ? game->findQuestByKey(presented->questId) : nullptr;
    // An unknown quest gives type -1. pickReminderLine returns an empty line for that type, and
    // the empty line ends on the next frame.
    m_reminderType = quest != nullptr ? quest->questType() : -1;
    // A record of a world outside the map is a failure report naming it.
    const int32_t world = presented->world;
    WorldMapNode& target = node(world, "the new quests");
    target.playTagAnimation(m_reminderType);
    // A type-3 reminder runs the long trip, which speaks its own line later.
    if (m_reminderType == 3) startLongTrip(world);
    if (m_activeNode.get() != nullptr) m_activeNode->m_isActive = false;
    m_activeNode = m_worldNodes[static_cast<std::size_t>(world)];
    if (!m_guideHasSpoken) runPhaseTutorial();
}

// Runs on every frame of the done phase. It falls back to the first world when none is active and
// gives the map to browse mode.
void WorldMapScreen::handOver()
{
    if (m_activeNode.get() == nullptr && !m_worldNodes.empty()) m_activeNode = m_worldNodes[0];
    m_mode = k_modeBrowse;
    if (!m_menuButton->isVisible()) m_menuButton->setVisible(true);
}

void WorldMapScreen::updatePhase(int32_t elapsed)
{
    // The award fades keep running into the map-piece phase, which starts the panel's hide delay.
    if (m_phase == k_phaseAward || m_phase == k_phaseNewMapPiece) {
        if (m_awardStarFade.isActive()) m_awardStarFade.update(elapsed);
        if (m_awardTimer.isActive()) m_awardTimer.update(elapsed);
        if (m_awardHideDelay.isActive()) {
            m_awardHideDelay.update(elapsed);
            if (!m_awardHideDelay.isActive()) {
                m_awardIconFade.target = m_awardIcon.get();
                m_awardPanelFade.target = m_awardPanel.get();
                startAlphaFade(m_awardIconFade, 0, k_awardIconFadeMs);
                startAlphaFade(m_awardPanelFade, 0, k_awardPanelFadeMs);
            }
        }
        if (m_awardIconFade.isActive()) m_awardIconFade.update(elapsed);
        if (m_awardPanelFade.isActive()) m_awardPanelFade.update(elapsed);
    }
    switch (m_phase) {
    // Loading ends when no restored tag is still animating.
    case k_phaseLoading: {
        const bool animating = std::any_of(m_worldNodes.begin(), m_worldNodes.end(),
                                           [](const FRefT<WorldMapNode>& n) { return n->m_tagAnimating; });
        if (!animating) endPhase();
        break;
    }
    case k_phaseNewMapPiece: {
        const bool revealing = std::any_of(m_worldNodes.begin(), m_worldNodes.end(),
                                           [](const FRefT<WorldMapNode>& n) { return n->m_pieceRevealing; });
        // The phase waits for reveals, any line and the gift. m_phaseTimerArmed keeps the pause
        // timer from restarting on every frame.
        if (revealing || m_voicePlaying || m_giftVoice || m_phaseTimerArmed) break;
        PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
        // The gift line plays once per profile, and the saved flag keeps it from repeating.
        // m_dropFirstClip tells playStoryBreak to skip the break's opening line. onVoiceFinished
        // ends this phase when the gift line stops.
        if (m_mapPieceRevealed && profile != nullptr && !profile->flag(PlayerProfile::k_receivedGift)) {
            showSpeakerPanel(k_speakerB);
            profile->setFlag(PlayerProfile::k_receivedGift, true);
            services()->saveProfile();
            speakAs(k_speakerB, asset(k_firstGiftLine));
            m_giftVoice = true;
            m_dropFirstClip = true;
        } else {
            m_phaseTimerArmed = true;
            m_phaseTimer.start(k_phasePauseMs);
        }
        break;
    }
    case k_phaseStoryBreak:
        // The clip just spoken is popped only after onVoiceFinished reports it. runPhaseTutorial
        // then idles for the next clip or ends the break.
        if (m_clipDone) {
            m_clipDone = false;
            if (!m_storyClips.empty()) {
                m_storyClips.pop_back();
                m_storySpeakers.pop_back();
            }
            runPhaseTutorial();
        }
        break;
    case k_phaseNewWorld: {
        if (m_openTimer.isActive()) m_openTimer.update(elapsed);
        const bool opening = std::any_of(m_worldNodes.begin(), m_worldNodes.end(),
                                         [](const FRefT<WorldMapNode>& n) { return n->m_openReveal; });
        if (!opening && !m_phaseTimerArmed) {
            m_phaseTimerArmed = true;
            m_phaseTimer.start(k_phasePauseMs);
        }
        break;
    }
    case k_phaseQuestReminders: {
        const bool animating = std::any_of(m_worldNodes.begin(), m_worldNodes.end(),
                                           [](const FRefT<WorldMapNode>& n) { return n->m_tagAnimating; });
        // Each time the tag animations stop, beginPhase runs beginReminderPass again for the next
        // quest. beginPhase also logs the phase again.
        if (!animating) beginPhase();
        break;
    }
    case k_phaseDone:
        handOver();
        break;
    default:
        break;
    }
}

void WorldMapScreen::onPhaseTimer()
{
    // Only these two phases arm m_phaseTimer.
    if (m_phase == k_phaseNewMapPiece || m_phase == k_phaseNewWorld) endPhase();
}

// ---- the ending ----

void WorldMapScreen::startEnding()
{
    // A missing profile, or an ending of this kind already seen, skips straight to the next phase.
    // Otherwise the panel fades in, and onEndingFadeDone takes over.
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    const bool seen =
        profile == nullptr || (m_perfectEnding ? profile->flag(PlayerProfile::k_seenPerfectEndGame)
                                               : profile->flag(PlayerProfile::k_seenEndGame));
    if (seen) {
        endPhase();
        return;
    }
    m_endingPanel->setWidgetAlpha(0);
    m_endingPanel->bringToFront();
    m_endingPanel->setVisible(true);
    startAlphaFade(m_endingFade, 255, k_endingFadeMs);
}

VideoSprite* WorldMapScreen::endingSprite() const
{
    return dynamic_cast<VideoSprite*>(m_endingSprite.get());
}

void WorldMapScreen::onEndingShown()
{
    // The trip cover and then the sprite come to the front, so the clip ends up above everything.
    if (m_tripCover.get() != nullptr) m_tripCover->bringToFront();
    VideoSprite* sprite = endingSprite();
    if (sprite != nullptr) sprite->bringToFront();
    m_closeScrollButton->setVisible(false);
    if (PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr) {
        // Saved before the clip: leaving during it still counts as seen.
        profile->setFlag(m_perfectEnding ? PlayerProfile::k_seenPerfectEndGame : PlayerProfile::k_seenEndGame,
                         true);
        profile->setChanged();
        services()->saveProfile();
    }
    playSound(asset(k_endingSound));
    if (sprite == nullptr) return;
    sprite->setVideo(FRefT<FVideo>(asset(m_perfectEnding ? k_perfectEndingClip : k_normalEndingClip)), false);
    sprite->setAnimationFrameRate(k_endingFps);
    sprite->setLoops(0);
    const FPointI size = screenSize();
    // The clip is stretched to the screen's size from its current top-left corner.
    sprite->setWidgetRect(
        {sprite->rect().left, sprite->rect().top, sprite->rect().left + size.x, sprite->rect().top + size.y});
    auto* finished = makeMemberDelegate(this, &WorldMapScreen::onEndingClipFinished);
    sprite->setFinishCallback(finished);
    engineFree(finished);
    sprite->setVisible(true);
    sprite->play(false);
    if (m_endingEmblem.get() != nullptr) {
        // The emblem waits at scale 0 (nothing grows it).
        m_endingEmblem->setWidgetAlpha(0);
        m_endingEmblem->setVisible(true);
    }
}

void WorldMapScreen::onEndingClipFinished(VideoSprite&)
{
    // After the normal ending, the screen leaves: the text sequence is queued and the loading
    // screen comes up. m_leaving stops onPointerUp from touching the drag state afterwards.
    if (!m_perfectEnding) {
        if (WorldMapServices* host = services(); host != nullptr) {
            host->setPendingScreen(k_textSequenceScreen);
            host->setScreen(k_loadingScreen, false);
        }
        m_leaving = true;
        return;
    }
    // After the perfect ending's clip, the panel fades out, and onEndingHidden ends the phase.
    if (VideoSprite* sprite = endingSprite(); sprite != nullptr) sprite->setVisible(false);
    m_endingPanel->bringToFront();
    startAlphaFade(m_endingFade, 0, k_endingFadeMs);
}

void WorldMapScreen::onEndingFadeDone()
{
    // The same fade shows the panel and, after the perfect ending's clip,
    // hides it again.
    if ((m_endingPanel->widgetColour() >> 24) == 255)
        onEndingShown();
    else
        onEndingHidden();
}

void WorldMapScreen::onEndingHidden()
{
    m_endingPanel->setVisible(false);
    // Guarded so that a hide finishing outside the game-complete phase does not move the chain on.
    if (m_phase == k_phaseGameComplete) endPhase();
}

// ---- the special-quest question ----

void WorldMapScreen::askSpecialQuestQuestion()
{
    // The answer arrives through onConfirmMessage or onCancel under k_specialQuestQuestion.
    pushQuestion(m_specialQuestQuestion, m_confirmLabel, m_cancelLabel, k_specialQuestQuestion, true, true);
}

void WorldMapScreen::onConfirmMessage(int32_t kind)
{
    // Other message kinds go to the base class unchanged.
    if (kind != k_specialQuestQuestion) {
        ScreenLayout14::onConfirmMessage(kind);
        return;
    }
    if (GameSession* game = session(); game != nullptr) {
        game->setSpecialQuest(true);
        // The special quest type is selected only when no quest is already current.
        if (game->currentQuest() == nullptr) game->selectQuest(GameStructure::k_specialQuestType);
    }
    m_mode = k_modeLaunch;
}

void WorldMapScreen::onCancel()
{
    // onCancel receives no kind, so the front message decides whether the cancel belongs to this
    // question. A cancel still launches, just without the special quest.
    if (getFrontMessageKind() != k_specialQuestQuestion) {
        ScreenLayout14::onCancel();
        return;
    }
    if (GameSession* game = session(); game != nullptr) game->setSpecialQuest(false);
    m_mode = k_modeLaunch;
}
