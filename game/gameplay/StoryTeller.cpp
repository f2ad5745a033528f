/*
 * Runs the story steps on the story mode screen. The script hands a ready record to presentRecord,
 * which starts the speaker or the small character talking, shows the panel animation and the art,
 * runs the record's callback, pauses the level timer and starts the screen's shown timer. When
 * that timer ends, onRecordShown allows closing. The close timer's end reaches closeRecord, which
 * either lets the next step follow through the story event or gives the search back to the player.
 * The dialog calls back through the host methods for voices, dimming and voice ends, and bindParts
 * must run first so the dialog and the script have their widgets.
 */
#include "game/gameplay/StoryTeller.h"

#include "core/FMemory.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryPanel.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

namespace {

// Takes the handle's object as an FWidget first, then casts it to the wanted type; dynamic_cast
// yields null when the widget is of another type, so every caller checks the result.
template <class Widget> Widget* tellerWidget(const FRef& handle)
{
    return dynamic_cast<Widget*>(static_cast<FWidget*>(handle.get()));
}

} // namespace

StoryTeller::StoryTeller(StoryModeScreen& screen)
    : m_screen(screen), m_dialog(*this, screen.m_reminderTimer, screen.m_reactionTimer)
{
    // Three completions are wired: the screen's shown timer ends in onRecordShown, its close timer
    // in requestCloseRecord, and the art fade in onArtFadeDone. Each local delegate is released
    // once it has been handed over.
    auto* shown = makeMemberDelegate(this, &StoryTeller::onRecordShown);
    m_screen.m_shownTimer.setCompletion(shown);
    engineFree(shown);
    auto* close = makeMemberDelegate(this, &StoryTeller::requestCloseRecord);
    m_screen.m_closeTimer.setCompletion(close);
    engineFree(close);
    auto* blink = makeMemberDelegate(this, &StoryTeller::onArtFadeDone);
    m_artFade.setCompletion(blink);
    engineFree(blink);
    // The dialog was built on the screen's reminder and reaction timers; its line pools are filled
    // here, before any step can ask for a line.
    m_dialog.fillVessaLinePool();
    // The interrupt line is picked while the script is built.
    m_dialog.fillInterruptLinePool();
}

StoryTeller::~StoryTeller()
{
    // The timers belong to the screen, so their completions are cleared so that a timer still
    // running does not call back into a destroyed teller.
    m_screen.m_shownTimer.setCompletion(nullptr);
    m_screen.m_closeTimer.setCompletion(nullptr);
    m_artFade.setCompletion(nullptr);
    // A line's end call it handed out goes back with the screen's audio.
}

void StoryTeller::bindParts()
{
    // Gathers the screen's widgets for the dialog; the two video sprites come out null when their
    // handles hold another widget type.
    StoryDialog::Parts parts;
    parts.smallFrame = m_screen.m_characterFrame.get();
    parts.smallSprite = tellerWidget<CharacterVideoSprite>(m_screen.m_characterSprite);
    parts.speakerFrame = m_screen.m_speakerFrame.get();
    parts.portrait = m_screen.m_portrait.get();
    parts.talkingVideo = tellerWidget<VideoSprite>(m_screen.m_largeCharacter);
    parts.dimmer = m_screen.m_dimmer.get();
    parts.artImage = m_screen.m_storyArtImage.get();
    parts.reactionLine = m_screen.m_successSound;
    m_dialog.setParts(parts);
    // The panel gets its parts and is handed to the script only when the screen's panel handle
    // really is a StoryPanel; otherwise the script has no panel.
    if (StoryPanel* storyPanel = panel()) {
        storyPanel->setParts(m_screen.m_storyImagePart, FRefT<VideoSprite>(FRef(m_screen.m_storyFirstVideo)),
                             FRefT<VideoSprite>(FRef(m_screen.m_storySecondVideo)), m_screen.m_storyCaption);
        m_script.setPanel(storyPanel);
    }
}

StoryPanel* StoryTeller::panel() const
{
    return tellerWidget<StoryPanel>(m_screen.m_storyPanel);
}

LevelTimer* StoryTeller::levelTimer() const
{
    GameSession* play = m_screen.session();
    // Null when no session is running; every caller checks before touching the timer.
    return play != nullptr ? play->getLevelTimer() : nullptr;
}

FRef StoryTeller::storyVoice(const std::string& id)
{
    const FRef* voice = m_screen.m_voiceSamples.find(id);
    // An unknown id gives an empty handle rather than a null pointer, so callers can pass the
    // result on.
    return voice != nullptr ? *voice : FRef();
}

FRef StoryTeller::storyInterruptLine()
{
    return m_dialog.pickInterruptLine();
}

int32_t StoryTeller::storyQuestType() const
{
    GameSession* play = m_screen.session();
    // -1 stands for no session, so no quest type compares equal.
    return play != nullptr ? play->currentQuestType() : -1;
}

void StoryTeller::onStoryLevelReady(bool playStoryTrack)
{
    if (!playStoryTrack) return;
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    // The track plays only when it was asked for and the module, its sounds and the track all
    // exist.
    if (module != nullptr && module->sounds() != nullptr && m_screen.m_storyTrack.get() != nullptr)
        module->sounds()->playMusic(FRefT<FAudioNode>(m_screen.m_storyTrack), false);
}

void StoryTeller::presentRecord(StoryTaskRecord& record)
{
    // A video record swaps the large character's clip before the speaker starts, so the speaker
    // talks in the new clip.
    if (record.m_video) {
        if (auto* talking = tellerWidget<VideoSprite>(m_screen.m_largeCharacter))
            talking->setVideo(FRefT<FVideo>(m_screen.m_speakerAClip2), false);
    }
    if (record.m_speaker) {
        m_dialog.speakWithSpeaker(record.getVoice());
    } else {
        // A step without the speaker gives the map its input back while the small character talks.
        if (MapView* map = m_screen.mapView()) map->setInputBlocked(false);
        m_dialog.speakWithSmallCharacter();
    }
    StoryPanel* storyPanel = panel();
    // The animation plays in the panel at the record's x and y, then the panel is shown and
    // centred; with no animation or no panel this is skipped.
    if (record.getAnimation().get() != nullptr && storyPanel != nullptr) {
        storyPanel->setAnimation(FRefT<FVideo>(record.getAnimation()), record.m_x, record.m_y);
        storyPanel->show();
        storyPanel->centre();
    }
    if (record.m_reminder) m_dialog.rememberReminder(record.getVoice());
    runCallback(record.m_callback);
    // showStoryArt undims the screen when it shows a picture, so the dim below applies only to a
    // speaker step with no picture up; picture and dimmer are never set up together here.
    showStoryArt(record.m_artKind, true);
    if (record.m_speaker &&
        (m_screen.m_storyArtImage.get() == nullptr || !m_screen.m_storyArtImage->isVisible()))
        setStoryDimmed(true);
    // The search pauses while the step plays.
    if (LevelTimer* timer = levelTimer()) timer->started = false;
    // After k_shownMs (1000 ms) onRecordShown lets the player close the step.
    m_screen.m_shownTimer.start(k_shownMs);
}

void StoryTeller::runCallback(StoryCallback callback)
{
    GameSession* play = m_screen.session();
    LevelTimer* timer = levelTimer();
    // Applies the record's effect on the play; k_none does nothing.
    switch (callback) {
    case StoryCallback::k_none:
        break;
    case StoryCallback::k_tutorialStart:
        // The tutorial start marks the script to check the search on close, blocks map input,
        // stops the level timer and turns penalties off.
        m_script.setSearchCheckOnClose(true);
        if (MapView* map = m_screen.mapView()) map->setInputBlocked(true);
        if (timer != nullptr) timer->stopped = true;
        if (play != nullptr) play->setPenaltyEnabled(false);
        break;
    case StoryCallback::k_resumeTimerAndCancelReminder:
        m_screen.m_reminderCancel = true;
        // Cancelling the reminder also resumes the timer.
        [[fallthrough]];
    case StoryCallback::k_resumeTimer:
        if (timer != nullptr) timer->stopped = false;
        break;
    case StoryCallback::k_penaltyOn:
        if (play != nullptr) play->setPenaltyEnabled(true);
        break;
    case StoryCallback::k_hintSprites: {
        m_screen.levelItems().createHintSearchableSprites();
        for (const FRef& sprite : *m_screen.getHintSprites())
            if (auto* hint = tellerWidget<FWidget>(sprite)) hint->setVisible(true);
        SearchListGenerator* generator = play != nullptr ? play->getSearchListGenerator().get() : nullptr;
        // Adds k_hintsAdded hints, one at a time, never past k_hintStockLimit: 3 becomes 5, 8
        // becomes 9, 9 stays 9. With no generator none are added.
        for (int32_t i = 0; i < k_hintsAdded && generator != nullptr; ++i) {
            if (generator->hintCounter().hints < k_hintStockLimit) ++generator->hintCounter().hints;
        }
        break;
    }
    case StoryCallback::k_cursorClip:
        if (auto* cursor = tellerWidget<QueuedVideoSprite>(m_screen.m_cursorSprite))
            cursor->queueClip(FRefT<FVideo>(m_screen.m_specialClip), false, true);
        if (ZibboUserInterface* module = ZibboUserInterface::getInstance())
            module->playSound(m_screen.m_comboSound2, k_cursorSoundLevel);
        break;
    }
}

void StoryTeller::onRecordShown()
{
    // Closing is allowed from now until closeRecord clears it again.
    m_screen.m_closeAllowed = true;
    GameSession* play = m_screen.session();
    // Only in the k_tutorialQuest quest of world 0 is the front task sprite unlocked, so the first
    // item can be pressed while the step is up.
    if (play == nullptr || play->currentQuestType() != k_tutorialQuest || play->currentWorldIndex() != 0)
        return;
    std::deque<FRefT<SearchableSprite>>& items = *m_screen.getTaskSprites();
    if (!items.empty() && items.front().get() != nullptr) items.front()->setLocked(false);
}

void StoryTeller::requestCloseRecord()
{
    closeRecord(true);
}

void StoryTeller::closeRecord(bool chain)
{
    // Closing is refused again until the next step's shown timer ends.
    m_screen.m_closeAllowed = false;
    stopStoryVoice();
    // The script reports whether the closed step was the final one and which art kind it used; the
    // final step marks the tutorial as seen in the profile.
    const StoryScript::Closed closed = m_script.closeRunning();
    if (closed.final) markTutorialSeen();
    if (auto* character = tellerWidget<CharacterVideoSprite>(m_screen.m_characterSprite))
        character->playPose(StoryDialog::k_idlePose, true);
    MapView* map = m_screen.mapView();
    if (StoryPanel* storyPanel = panel(); storyPanel != nullptr && storyPanel->isShown()) {
        storyPanel->hide();
        if (map != nullptr) map->setInputBlocked(false);
    }
    FWidget* speakerFrame = m_screen.m_speakerFrame.get();
    // Read before the story event is raised, so the later choice rests on the closed step's state.
    const bool speakerShown = speakerFrame != nullptr && speakerFrame->isVisible();
    // Through the common screen: the event reaches the story screen's own handling.
    if (chain && static_cast<CommonUIScreen&>(m_screen).raiseStoryEvent(k_eventStoryRecordClosed) &&
        m_script.runningRecord() != nullptr) {
        // A next step is running: the closed picture is hidden only when the next step uses
        // another kind. For example, closed kind 6 and next kind 6 keeps it up, while next kind 7
        // hides it. The speaker is hidden only when the next step has none.
        const StoryTaskRecord& next = *m_script.runningRecord();
        if (next.m_artKind != closed.artKind) showStoryArt(closed.artKind, false);
        if (!next.m_speaker && speakerShown) m_dialog.hideSpeaker();
    } else {
        // No step follows, so the search timer runs again.
        if (LevelTimer* timer = levelTimer()) timer->started = true;
        // After the tutorial start the session checks the search progress. Otherwise the screen is
        // undimmed and every task sprite is unlocked.
        if (m_script.takeSearchCheckOnClose()) {
            if (GameSession* play = m_screen.session()) play->checkSearchProgress();
        } else {
            setStoryDimmed(false);
            for (const FRefT<SearchableSprite>& item : *m_screen.getTaskSprites())
                if (item.get() != nullptr) item->setLocked(false);
        }
        // The first world's tutorial keeps its first picture up.
        GameSession* play = m_screen.session();
        const bool keepArt = artShowsFirstKind() && play != nullptr && play->currentWorldIndex() == 0;
        if (!keepArt) {
            showStoryArt(closed.artKind, false);
        } else if (m_screen.m_storyArtImage.get() != nullptr && m_screen.m_storyArtOverlay.get() != nullptr) {
            // Kept up over the middle of the map, the picture must not take
            // the presses meant for the items under it: the scene never
            // scrolls by hand, so an item there could not be found.
            m_screen.m_storyArtImage->setHitTestDisabled(true);
            m_screen.m_storyArtOverlay->setHitTestDisabled(true);
        }
        if (speakerShown) m_dialog.hideSpeaker();
    }
    // Runs on both branches, after each close.
    m_screen.bringInterruptItem();
}

void StoryTeller::dropTutorialArtForHint()
{
    GameSession* play = m_screen.session();
    // Only in the picture search of world 0, while the kind 1 picture is up.
    if (play == nullptr || play->getCurrentTaskType() != k_taskPictureSearch ||
        play->currentWorldIndex() != 0 || !artShowsFirstKind())
        return;
    const StoryTaskRecord* running = m_script.runningRecord();
    // Hides the picture; passing the running record's kind 1 also restarts the level timer in
    // showStoryArt, while with no running record kind 0 leaves the timer alone.
    showStoryArt(running != nullptr ? running->m_artKind : 0, false);
}

bool StoryTeller::showsPressCard() const
{
    const FImageWidget* art = m_screen.m_storyArtImage.get();
    // True only while the kind 1 picture is visible.
    return art != nullptr && art->isVisible() && artShowsFirstKind();
}

bool StoryTeller::artShowsFirstKind() const
{
    FImageWidget* art = m_screen.m_storyArtImage.get();
    // Compares the widget's image with m_artImage1 by pointer; an empty widget image never
    // matches.
    return art != nullptr && art->getImage().get() != nullptr &&
           art->getImage().get() == FRefT<FImage>(m_screen.m_artImage1).get();
}

void StoryTeller::showStoryArt(int32_t artKind, bool show)
{
    FImageWidget* art = m_screen.m_storyArtImage.get();
    FImageWidget* overlay = m_screen.m_storyArtOverlay.get();
    // Without both the art and its overlay nothing changes.
    if (art == nullptr || overlay == nullptr) return;
    // Hiding the kept kind 1 picture while it is still visible starts the level timer again, both
    // unstopped and started.
    if (artKind == 1 && !show && artShowsFirstKind() && art->isVisible()) {
        if (LevelTimer* timer = levelTimer()) {
            timer->stopped = false;
            timer->started = true;
        }
    }
    if (!show) {
        art->setVisible(false);
        overlay->setVisible(false);
        // Hiding also stops the blink, so onArtFadeDone is not reached again.
        m_artFade.setActive(false);
        return;
    }
    const FRef* pairs[][2] = {{&m_screen.m_artImage1, &m_screen.m_artOverlay1},
                              {&m_screen.m_artImage6, &m_screen.m_artOverlay6},
                              {&m_screen.m_artImage7, &m_screen.m_artOverlay7}};
    // Kinds 1, 6 and 7 select pairs 0, 1 and 2; any other kind, 0 for one, hides both widgets.
    const int32_t index = artKind == 1 ? 0 : artKind == 6 ? 1 : artKind == 7 ? 2 : -1;
    if (index < 0) {
        art->setVisible(false);
        overlay->setVisible(false);
        return;
    }
    art->setVisible(true);
    overlay->setVisible(true);
    // While its step runs, a press on the picture goes to the step.
    art->setHitTestDisabled(false);
    overlay->setHitTestDisabled(false);
    art->setImage(FRefT<FImage>(*pairs[index][0]), false);
    overlay->setImage(FRefT<FImage>(*pairs[index][1]), false);
    // The overlay starts transparent and fades to 255 over k_artFadeMs; its end starts the blink
    // in onArtFadeDone.
    setFadedAlpha(*overlay, 0);
    m_artFade.target = overlay;
    m_artFade.delay = 0;
    m_artFade.start(255, k_artFadeMs);
    // A visible dimmer is lifted so the picture is not shown under it.
    if (FWidget* dimmer = m_screen.m_dimmer.get(); dimmer != nullptr && dimmer->isVisible())
        setStoryDimmed(false);
}

void StoryTeller::onArtFadeDone()
{
    // The overlay blinks until the art is hidden.
    FWidget* overlay = m_artFade.target;
    if (overlay == nullptr || !overlay->isVisible()) return;
    // Alternates the overlay's alpha each k_artBlinkMs: above 0 fades to 0, at 0 fades back to
    // 255.
    m_artFade.start(fadedAlpha(*overlay) > 0 ? 0 : 255, k_artBlinkMs);
}

void StoryTeller::markTutorialSeen()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    ProfileManager* profiles = module != nullptr ? module->profileManager() : nullptr;
    PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    // Without a module, manager or current profile nothing is recorded.
    if (profile == nullptr) return;
    profile->setFlag(PlayerProfile::k_seenNomblersTutorial, true);
    // The profile is marked changed so the flag is written on its next save.
    profile->setChanged();
}

void StoryTeller::update(int32_t elapsedMs)
{
    if (StoryPanel* storyPanel = panel()) storyPanel->update(elapsedMs);
    // Advances the panel's videos and the art's fade or blink by the frame's time.
    m_artFade.update(elapsedMs);
}

void StoryTeller::playStoryVoice(const FRef& sample, StoryVoiceEnd end)
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    // When anything is missing nothing plays and the previous voice end stays in place.
    if (module == nullptr || module->sounds() == nullptr || sample.get() == nullptr) return;
    module->sounds()->playVoice(FRefT<FAudioNode>(sample), false);
    setStoryVoiceEnd(end);
}

void StoryTeller::setStoryVoiceEnd(StoryVoiceEnd end)
{
    m_voiceEnd = end;
    auto* ended = makeMemberDelegate(this, &StoryTeller::onVoiceEnded);
    // k_none removes the callback; any other end installs onVoiceEnded and keeps the end to act
    // on.
    m_screen.storyAudio().setVoiceFinishedCallback(end == StoryVoiceEnd::k_none ? nullptr : ended);
    engineFree(ended);
}

void StoryTeller::onVoiceEnded()
{
    const StoryVoiceEnd end = m_voiceEnd;
    // Cleared before acting, so an end handler that starts a new line and sets a new end keeps it.
    m_voiceEnd = StoryVoiceEnd::k_none;
    if (end == StoryVoiceEnd::k_voiceDone)
        m_screen.onVoiceDone();
    else if (end == StoryVoiceEnd::k_idlePose)
        m_dialog.playIdlePose();
}

void StoryTeller::stopStoryVoice()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    if (module != nullptr && module->sounds() != nullptr) module->sounds()->stopVoice();
}

void StoryTeller::playCommonVoiceLine(const FRef& sample)
{
    // The qualified call runs the common screen's version directly, not an override in the story
    // screen.
    m_screen.CommonUIScreen::playVoiceLine(sample);
}

void StoryTeller::setStoryDimmed(bool dimmed)
{
    m_screen.setDimmed(dimmed, 0);
}

void StoryTeller::shakeForSpeaker()
{
    m_screen.playShakeEffect(0);
}

void StoryTeller::onFirstDifferenceLineDone()
{
    m_screen.startSwapAnimation();
    // The swap animation starts and the level timer runs again together.
    if (LevelTimer* timer = levelTimer()) timer->stopped = false;
}

void StoryTeller::clearClickToContinue()
{
    // Only clears the screen's flag; nothing here acts on it.
    m_screen.m_forcedClickStep = false;
}

void StoryTeller::requestTaskStep()
{
    m_screen.m_taskStepRequest = true;
}
