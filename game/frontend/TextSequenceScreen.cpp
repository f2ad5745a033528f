/*
 * Types out a short list of text lines one character at a time, each with its voice line, and
 * after each line can show a picture video before the next one. When the lines run out, a black
 * flash covers the screen and, once the animation screen has loaded, the game switches to it.
 * update drives the typewriter, the fades and the timers. A line moves on only when its text is
 * complete and its voice is done; after a line pause advanceEntry shows that entry's picture or
 * goes straight to the next line. m_index indexes texts, voices and pictures alike, and a pointer
 * press completes the typing or cuts the voice.
 */
#include "game/frontend/TextSequenceScreen.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/FrontEndSounds.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/VideoSprite.h"
#include "ui/FFont.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

#include <string_view>

TextSequenceScreen::TextSequenceScreen()
{
    m_label = dynamic_cast<FLabel*>(m_textLabel.get());
    m_picture = dynamic_cast<VideoSprite*>(m_pictureSprite.get());
    m_flash = dynamic_cast<FlashSprite*>(m_flashSprite.get());
    if (m_label == nullptr || m_picture == nullptr || m_flash == nullptr)
        ZIBBO_FAIL(msgIllegalOperation, "folder 22 lacks its text label, picture sprite or flash sprite");
    // The typewriter breaks lines itself; the label keeps its breaks.
    m_label->enableWordWrap();
    m_texts = {m_sequenceText1, m_sequenceText2};
    m_voices = {m_voiceLine1, m_voiceLine2};
    // Both picture entries are empty, so advanceEntry takes its no-picture branch and goes
    // straight to the next line.
    m_pictures = {FRef(), FRef()};
    // The flash is readied in black and holds at its end, so the cover stays until the screen
    // switches.
    m_flash->prepare(k_black);
    m_flash->setHold(true);
}

TextSequenceScreen::~TextSequenceScreen()
{
    // Every callback into the screen is unbound before it goes.
    m_pictureFade.setCompletion(nullptr);
    m_voiceGraceTimer.setCompletion(nullptr);
    m_linePauseTimer.setCompletion(nullptr);
    m_picture->setFinishCallback(nullptr);
    m_flash->setOnFinished(nullptr);
    // A voice that ends after the screen went must not reach it; a callback
    // the next screen registered already stays.
    FrontEndSounds::releaseCallbacksOf(this);
}

void TextSequenceScreen::onActivate()
{
    FrontEndSounds::takeControllers(this);
    m_pictureFade.target = m_picture;
    FTween::Completion* faded = makeMemberDelegate(this, &TextSequenceScreen::onPictureFadeDone);
    m_pictureFade.setCompletion(faded);
    engineFree(faded);
    m_textFade.target = m_label;
    VideoSprite::Callback* played = makeMemberDelegate(this, &TextSequenceScreen::onPictureVideoDone);
    m_picture->setFinishCallback(played);
    engineFree(played);
    m_picture->setWidgetAlpha(0);
    centrePicture();
    // Brought to the front of its parent, so the picture draws over its siblings.
    if (FContainer* parent = m_picture->parent()) parent->bringChildToFront(m_picture);
    FTween::Completion* voiceDone = makeMemberDelegate(this, &TextSequenceScreen::onVoiceDone);
    m_voiceGraceTimer.setCompletion(voiceDone);
    engineFree(voiceDone);
    FTween::Completion* advance = makeMemberDelegate(this, &TextSequenceScreen::advanceEntry);
    m_linePauseTimer.setCompletion(advance);
    engineFree(advance);
    FrontEndSounds::playMusic(m_sequenceMusic, false);
    // Starts the first entry: its voice plays and the typewriter begins on the next update.
    showNextString();
    m_label->setText(FString());
}

void TextSequenceScreen::centrePicture()
{
    m_picture->setWidgetRect(FWidget::centerRectOn(m_picture->rect(), {width() / 2, height() / 2}));
}

void TextSequenceScreen::listenForVoiceEnd()
{
    // update calls this every frame while a complete line waits for its voice, keeping the
    // screen's callback in place.
    FDelegate<void()>* ended = makeMemberDelegate(this, &TextSequenceScreen::onVoiceDone);
    FrontEndSounds::setVoiceFinishedCallback(ended);
    engineFree(ended);
}

void TextSequenceScreen::showNextString()
{
    // Past the last text the sequence ends: the label hides, the voice stops and the flash starts.
    if (m_index == m_texts.size()) {
        ZIBBO_LOG(k_logDefault, false) << "done with strings!";
        m_finished = true;
        m_typing = false;
        m_label->setVisible(false);
        FrontEndSounds::stopVoice();
        finishSequence();
        return;
    }
    ZIBBO_LOG(k_logDefault, false) << "going to string at " << static_cast<int32_t>(m_index);
    m_label->setText(FString());
    m_label->setAlpha(255);
    m_typing = true;
    const FString* text = m_texts[m_index].as<FString>();
    m_currentText = text != nullptr ? *text : FString();
    m_currentVoice = m_voices[m_index];
    // A grace time left from the entry before belongs to that entry.
    m_voiceGraceTimer.setActive(false);
    listenForVoiceEnd();
    // Without a voice channel there is no voice to wait for.
    if (!FrontEndSounds::playVoice(m_currentVoice)) m_voiceDone = true;
    // The typewriter starts at the first character with no word measured yet.
    m_typedCount = 0;
    m_wordEnd = 0;
}

int32_t TextSequenceScreen::widthOf(const FString& text) const
{
    FFont* font = m_label->font().get();
    // With no font every width is 0, so no line break is ever inserted.
    return font != nullptr ? font->measureString(text).x : 0;
}

void TextSequenceScreen::typeCharacters()
{
    const auto length = static_cast<uint32_t>(m_currentText.length());
    // Types one character per k_characterMs of stored time and carries the rest; e.g. 100 ms
    // stored with a 40 ms step types two characters and keeps 20.
    while (m_typingTime >= k_characterMs) {
        m_typingTime -= k_characterMs;
        // Once every character is typed, the loop only marks the text complete and sets the full
        // text, using up the time left.
        if (m_typedCount >= length) {
            m_textComplete = true;
            m_label->setText(m_currentText);
            continue;
        }
        FString typed = m_label->text();
        const std::u16string_view text = m_currentText.view();
        // At each word start, the word up to the next space is measured against the label's last
        // line; at a space the word is empty, so only the line itself is measured.
        if (m_typedCount >= m_wordEnd) {
            const std::size_t space = text.find(u' ', m_typedCount);
            m_wordEnd = space == std::u16string_view::npos ? length : static_cast<uint32_t>(space);
            const FString word(text.substr(m_typedCount, m_wordEnd - m_typedCount));
            const std::size_t lines = m_label->lineCount();
            const FString lastLine =
                lines == 0 ? m_label->text() : m_label->getLine(static_cast<int32_t>(lines) - 1);
            // A line break goes in when the word would overflow, e.g. a 250-wide last line plus a
            // 60-wide word in a 300-wide label.
            if (widthOf(lastLine) + widthOf(word) > m_label->width()) typed += u'\n';
        }
        typed += text[m_typedCount];
        m_label->setText(typed);
        ++m_typedCount;
    }
}

void TextSequenceScreen::update(int32_t elapsed)
{
    SystemMessageScreen::update(elapsed);
    if (FrontEndSounds::isGamePaused()) return;
    m_picture->update(elapsed);
    m_flash->update(elapsed);
    if (m_textComplete && !m_voiceDone) listenForVoiceEnd();
    // The text and the voice must both be done; clearing the flags makes the pause start once, and
    // after k_linePauseMs advanceEntry moves on.
    if (m_textComplete && m_voiceDone) {
        m_textComplete = false;
        m_voiceDone = false;
        if (!m_linePauseTimer.isActive()) m_linePauseTimer.start(k_linePauseMs);
    }
    // After the finish no fade, timer or typing advances.
    if (!m_finished) {
        m_pictureFade.update(elapsed);
        m_textFade.update(elapsed);
        m_voiceGraceTimer.update(elapsed);
        m_linePauseTimer.update(elapsed);
        if (m_typing) {
            m_typingTime += elapsed;
            typeCharacters();
        }
    }
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    // The animation screen is asked to load once, on the first update, so it can be ready when the
    // flash ends.
    if (!m_preloadRequested) {
        m_preloadRequested = true;
        if (game != nullptr) game->loadScreen(k_animationScreen);
    }
    // The switch waits for both the end of the flash and the loaded animation screen, whichever
    // comes later.
    if (m_flashDone && game != nullptr && !game->getCachedScreen(k_animationScreen).isNull()) {
        m_flashDone = false;
        game->setScreen(k_animationScreen, false);
    }
}

void TextSequenceScreen::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    if (ZibboUserInterface* game = ZibboUserInterface::getInstance()) game->playSound(m_confirmSound, 63);
    if (FrontEndSounds::isQuitPending()) {
        FScreen::onPointerDown(pointer, button, point);
        return;
    }
    // A press while typing completes the line; a press after that stops the voice, so the line
    // pause can start.
    if (m_typing) {
        completeLine();
        return;
    }
    FrontEndSounds::stopVoice();
    m_voiceDone = true;
}

void TextSequenceScreen::completeLine()
{
    // Also when the typewriter already showed the whole text: the press cuts
    // the voice and the sequence goes on, it never starts the entry again.
    m_label->setText(m_currentText);
    // The grace timer later marks the voice done, even if no voice-end callback comes.
    if (!m_voiceGraceTimer.isActive()) m_voiceGraceTimer.start(k_voiceGraceMs);
    m_typing = false;
    m_textComplete = true;
    FrontEndSounds::stopVoice();
}

void TextSequenceScreen::onVoiceDone()
{
    m_voiceDone = true;
}

void TextSequenceScreen::advanceEntry()
{
    // After the last entry nothing further happens here.
    if (m_index == m_pictures.size()) return;
    if (m_pictures[m_index].get() != nullptr) {
        m_picture->setVideo(FRefT<FVideo>(m_pictures[m_index]), true);
        centrePicture();
        // The picture fades in while the text fades out; the fade's completion then plays the
        // video.
        startAlphaFade(m_pictureFade, 255, k_pictureFadeMs);
        startAlphaTween(m_textFade, 0, k_textFadeMs);
        ++m_index;
        return;
    }
    // Without a picture the next line starts at once: the picture is not at full alpha, so
    // onPictureFadeDone shows the next string.
    ++m_index;
    onPictureFadeDone();
}

void TextSequenceScreen::onPictureFadeDone()
{
    // Full alpha ends a fade-in and plays the video; any other alpha ends a fade-out and starts
    // the next line.
    if (fadedAlpha(static_cast<FWidget&>(*m_picture)) == 255) {
        m_picture->play(false);
        return;
    }
    showNextString();
    m_label->setText(FString());
}

void TextSequenceScreen::onPictureVideoDone(VideoSprite&)
{
    // While entries remain, the picture fades out, which leads to the next line; after the last
    // entry the sequence finishes.
    if (m_index < m_pictures.size()) {
        startAlphaFade(m_pictureFade, 0, k_pictureFadeMs);
        return;
    }
    finishSequence();
}

void TextSequenceScreen::finishSequence()
{
    m_flash->start();
    FlashSprite::Callback* done = makeMemberDelegate(this, &TextSequenceScreen::onFlashDone);
    m_flash->setOnFinished(done);
    engineFree(done);
    m_picture->setVisible(false);
}

void TextSequenceScreen::onFlashDone(FlashSprite&)
{
    // The black stays over everything until the switch.
    if (FContainer* parent = m_flash->parent()) parent->bringChildToFront(m_flash);
    m_flashDone = true;
}
