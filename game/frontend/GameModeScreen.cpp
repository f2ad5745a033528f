/*
 * Runs the prologue as a chain of callbacks. A press, a clip's end, a fade's completion or the
 * flash's end each start the next stage, while update only ticks the widgets, types the caption
 * and counts the leave delay. m_step indexes the captions, the voice lines and the clips alike,
 * and showNextClip advances it. The empty third clip makes the fourth caption follow the third
 * with no clip between them. The destructor unhooks every callback bound to this screen, so
 * nothing calls into it after it is gone.
 */
#include "game/frontend/GameModeScreen.h"

#include "audio/FAudioNode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/GameStructure.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/FrontEndMenus.h"
#include "game/frontend/FrontEndSounds.h"
#include "game/frontend/FrontEndWidgets.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/VideoSprite.h"
#include "ui/FFont.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

#include <stdexcept>

namespace {

constexpr int32_t k_prologueFolder = 13;
constexpr uint32_t k_prologueWhite = 0xFFFFFFFFu;

} // namespace

GameModeScreen::GameModeScreen()
{
    m_clipSprite = frontEndWidgetOf<VideoSprite>(m_clipPlayer, k_prologueFolder, "the clip player");
    m_flash = frontEndWidgetOf<FlashSprite>(m_flashSprite, k_prologueFolder, "the flash");
    m_captions = {m_caption1, m_caption2, m_caption3, m_caption4};
    m_voiceLines = {m_voice1, m_voice2, m_voice3, m_voice4};
    m_clips = {m_firstClip, m_secondClip, FRef(), m_closingClip};
    // The flash is prepared and held once here, and onLastClipFinished only attaches its callback
    // and starts it.
    m_flash->prepare(k_prologueWhite);
    m_flash->setHold(true);
}

GameModeScreen::~GameModeScreen()
{
    // The game module would otherwise call into a screen that is gone; a
    // callback the next screen registered stays.
    FrontEndSounds::releaseCallbacksOf(this);
    // The clip, flash and fade callbacks are also bound to this screen, so each one is cleared
    // too.
    m_clipSprite->setFinishCallback(nullptr);
    m_flash->setOnFinished(nullptr);
    m_clipFade.setCompletion(nullptr);
}

const FString& GameModeScreen::captionText() const
{
    // One shared empty text, so a caption that holds no text still yields a reference that stays
    // valid.
    static const FString empty;
    const FString* text = m_caption.as<FString>();
    return text != nullptr ? *text : empty;
}

void GameModeScreen::centreClip()
{
    // Run again after each setVideo, so that every clip is centred on the screen's own centre.
    m_clipSprite->setWidgetRect(FWidget::centerRectOn(m_clipSprite->rect(), FWidget::getRectCenter(rect())));
}

void GameModeScreen::onActivate()
{
    FrontEndMenus::takeControllers(this);
    m_clipFade.target = m_clipSprite;
    FTween::Completion* faded = makeMemberDelegate(this, &GameModeScreen::onClipFadeDone);
    m_clipFade.setCompletion(faded);
    engineFree(faded);
    m_captionFade.target = m_captionLabel.get();
    VideoSprite::Callback* finished = makeMemberDelegate(this, &GameModeScreen::onClipFinished);
    m_clipSprite->setFinishCallback(finished);
    engineFree(finished);
    m_clipSprite->setWidgetAlpha(0);
    centreClip();
    m_clipSprite->bringToFront();
    FrontEndSounds::playMusic(m_prologueMusic, false);
    startCaption();
    m_captionLabel->setText(FString());
}

void GameModeScreen::startCaption()
{
    // The interval starts at 75, so the first caption types at 72 ms a character, and each later
    // caption types 3 ms faster.
    m_typeInterval -= 3;
    FLabel& label = *m_captionLabel;
    label.setText(FString());
    label.setAlpha(255);
    m_typing = true;
    m_captionComplete = false;
    // showNextClip has already moved m_step past the clip just shown, so this picks the caption
    // that follows that clip.
    m_caption = m_captions[static_cast<size_t>(m_step)];
    if (!m_voiceLines.empty()) {
        m_voiceLine = m_voiceLines[static_cast<size_t>(m_step)];
        ZibboUserInterface* game = ZibboUserInterface::getInstance();
        // Without channels or a voice line the caption still types, and only the voice and its
        // callback are skipped.
        if (game != nullptr && game->sounds() != nullptr && m_voiceLine.get() != nullptr) {
            game->sounds()->playVoice(FRefT<FAudioNode>(m_voiceLine), true);
            GameSoundChannels::Callback* voiced = makeMemberDelegate(this, &GameModeScreen::onVoiceFinished);
            game->sounds()->setVoiceFinishedCallback(voiced);
            engineFree(voiced);
        }
    }
    m_charsShown = 0;
    m_wordEnd = 0;
}

void GameModeScreen::update(int32_t elapsed)
{
    SystemMessageScreen::update(elapsed);
    // While the game is paused nothing advances, not even the leave delay.
    if (FrontEndSounds::isGamePaused()) return;
    m_clipSprite->update(elapsed);
    m_flash->update(elapsed);
    m_clipFade.update(elapsed);
    m_captionFade.update(elapsed);
    if (m_typing) {
        m_typeElapsed += elapsed;
        typeCaption();
    }
    if (m_done) {
        // The delay must be strictly above 350. With 16 ms frames it reads 352 on the 23rd frame,
        // counting the frame the flash ended in, and that frame switches screens. Clearing m_done
        // makes the switch happen once.
        if (m_leaveDelay > k_leaveAfterMs) {
            m_done = false;
            if (ZibboUserInterface* game = ZibboUserInterface::getInstance())
                game->setScreen(k_loadingScreen, false);
        } else {
            m_leaveDelay += elapsed;
        }
    }
}

void GameModeScreen::typeCaption()
{
    FLabel& label = *m_captionLabel;
    // One character is typed for each whole interval, so a long frame can type several. The
    // interval > 0 test keeps the loop finite.
    while (m_typeElapsed >= m_typeInterval && m_typeInterval > 0) {
        m_typeElapsed -= m_typeInterval;
        const FString& caption = captionText();
        const std::u16string_view full = caption.view();
        // Once all characters are shown the caption is marked complete, but m_typing stays true,
        // so later ticks keep setting the whole text.
        if (m_charsShown >= full.size()) {
            m_captionComplete = true;
            label.setText(caption);
            continue;
        }
        std::u16string shown(label.text().view());
        // A word is measured only when the cursor reaches the end of the last one. For "go on", at
        // 0 the word is "go", at 2 (the space) it is empty, and at 3 it is "on".
        if (m_charsShown >= m_wordEnd) {
            const size_t space = full.find(u' ', m_charsShown);
            // With no space left the rest counts as one word, and k_noWordEnd keeps this branch
            // from running again for that caption.
            m_wordEnd = space == std::u16string_view::npos ? k_noWordEnd : static_cast<uint32_t>(space);
            const FString word(full.substr(m_charsShown, m_wordEnd == k_noWordEnd
                                                             ? std::u16string_view::npos
                                                             : m_wordEnd - m_charsShown));
            FFont* font = label.font().get();
            if (font != nullptr) {
                const FString lastLine = label.lineCount() > 0
                                             ? label.getLine(static_cast<int32_t>(label.lineCount()) - 1)
                                             : FString();
                const int32_t width =
                    font->measureString(word, false).x + font->measureString(lastLine, false).x;
                // The line break goes before the word's first character when the word would not
                // fit after the label's current last line.
                if (width > label.width()) shown.push_back(u'\n');
            }
        }
        shown.push_back(full[m_charsShown]);
        label.setText(FString(shown));
        ++m_charsShown;
    }
}

void GameModeScreen::completeCaption()
{
    if (m_captionLabel->text() != captionText()) m_captionLabel->setText(captionText());
    // Stops typeCaption until startCaption turns typing on again.
    m_typing = false;
    m_captionComplete = true;
}

void GameModeScreen::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    // While a quit is pending, the press goes to the base FScreen handler instead.
    if (game != nullptr && game->isQuitPending()) {
        FScreen::onPointerDown(pointer, button, point);
        return;
    }
    // A press during typing only shows the whole caption, and a later press advances the prologue.
    if (!m_captionComplete) {
        FrontEndMenus::playSound(m_confirmSound);
        completeCaption();
        return;
    }
    // Presses are ignored while a clip fades or plays unpaused.
    if (m_clipFade.isActive() || (m_clipSprite->isPlaying() && !m_clipSprite->isPaused())) return;
    FrontEndMenus::playSound(m_confirmSound);
    if (game != nullptr && game->sounds() != nullptr) game->sounds()->stopVoice();
    showNextClip();
}

void GameModeScreen::showNextClip()
{
    // After the closing clip, m_step equals the clip count, so further presses do nothing.
    if (m_step == static_cast<int32_t>(m_clips.size())) return;
    const FRef clip = m_clips[static_cast<size_t>(m_step)];
    // An empty slot moves straight on to the next caption. onClipFadeDone finds the clip sprite
    // faded out after the previous clip, so it starts the caption.
    if (clip.get() == nullptr) {
        ++m_step;
        m_captionComplete = false;
        onClipFadeDone();
        return;
    }
    m_clipSprite->setVideo(FRefT<FVideo>(clip), true);
    centreClip();
    // The closing clip fades in over 160 ms and the other clips over 800 ms, while the caption
    // fades out over 160 ms.
    m_clipFade.start(255, clip.get() == m_closingClip.get() ? k_closingFadeMs : k_clipFadeMs);
    m_captionFade.start(0, k_captionFadeMs);
    ++m_step;
}

void GameModeScreen::onClipFadeDone()
{
    // A fade that ended at 255 was a fade-in and starts the clip, and any other alpha marks a
    // fade-out and starts the next caption.
    if (fadedAlpha(*static_cast<FWidget*>(m_clipSprite)) == 255) {
        m_clipSprite->play(false);
        return;
    }
    startCaption();
    m_captionLabel->setText(FString());
}

void GameModeScreen::onClipFinished(VideoSprite&)
{
    if (m_step < static_cast<int32_t>(m_clips.size())) {
        m_clipFade.start(0, k_clipFadeMs);
        // m_step was advanced before the clip played, so a value of 2 means the second clip has
        // just ended.
        if (m_step == 2) FrontEndSounds::playMusic(m_musicTrack1, false);
        return;
    }
    onLastClipFinished();
}

void GameModeScreen::onLastClipFinished()
{
    FlashSprite::Callback* flashed = makeMemberDelegate(this, &GameModeScreen::onFlashDone);
    m_flash->setOnFinished(flashed);
    engineFree(flashed);
    m_flash->start();
    m_clipSprite->setVisible(false);
}

void GameModeScreen::onFlashDone(FlashSprite&)
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    const FRefT<GameSession> session = game != nullptr ? game->getGameSession() : FRefT<GameSession>();
    if (!session.isNull()) {
        std::deque<World>& worlds = session->structure().worlds();
        // An empty structure throws here rather than pointing the session at no world.
        if (worlds.empty()) throw std::out_of_range("the game structure holds no world");
        session->setCurrentWorld(0, &worlds.front());
        session->selectQuest(GameStructure::k_specialQuestType);
        // The level reads the flag to run the tutorial's story steps; without
        // them nothing lifts the dimmer the level starts under.
        session->setSpecialQuest(true);
        if (ProfileManager* profiles = session->profiles())
            if (PlayerProfile* profile = profiles->getCurrentProfile()) profile->newWorlds().clear();
    }
    // Set even without a session, so the screen still leaves for the loading screen.
    m_done = true;
}
