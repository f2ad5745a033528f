/*
 * Shows stacked prompts one at a time. pushMessage and pushQuestion put the new message at the
 * front of m_queue and show it at once, and the one it covers comes back when the front is popped.
 * Showing sets the captions and the answer settings and opens the panel, either at once or by
 * fading the backdrop in, after which onPanelFadeFinished reveals the parts. A click or Enter
 * closes the panel, and the answer goes out once the panel is gone, right away or at the end of
 * the fade-out. update advances the fade and keeps the prompt widgets in front while open.
 */
#include "game/screenbase/PromptScreen.h"

#include "core/FKeyCode.h"
#include "core/FLogStream.h"
#include "core/FString.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Text that is not an FString gives an empty string, so the label is cleared rather than left with
// old text.
FString stringOf(const FRef& text)
{
    const FString* string = text.as<FString>();
    return string != nullptr ? *string : FString();
}

// Every pointer is dereferenced, so none of the listed widgets may be null.
void setShown(std::initializer_list<FWidget*> widgets, bool shown)
{
    for (FWidget* widget : widgets)
        widget->setVisible(shown);
}

PromptMessage makeMessage(int32_t type, const FRef& text, int32_t kind, bool popOnConfirm, bool fade)
{
    PromptMessage message;
    message.type = type;
    message.text = text;
    message.kind = kind;
    message.popOnConfirm = popOnConfirm;
    message.fade = fade;
    return message;
}

} // namespace

PromptScreen::PromptScreen()
{
    // The fade always acts on the backdrop, and its end goes to onPanelFadeFinished.
    m_panelFade.target = m_backdrop.get();
    m_panelFade.setSpeed(1.0f);
    m_panelFade.easing = 0;
    m_panelFade.delay = 0;
    FTween::Completion* finished = makeMemberDelegate(this, &PromptScreen::onPanelFadeFinished);
    m_panelFade.setCompletion(finished);
    engineFree(finished);
    m_confirmButton->caption().enableWordWrap();
    m_cancelButton->caption().enableWordWrap();
    // The screen starts closed, with every part hidden and the backdrop at alpha 0.
    closePanel();
    resetPanel();
}

PromptScreen::~PromptScreen()
{
    m_queue.clear();
    // Cleared so that a fade still running cannot call back into a destroyed screen.
    m_panelFade.setCompletion(nullptr);
}

// ---- the queue ----

void PromptScreen::pushMessage(const FRef& text, int32_t option, int32_t kind, bool popOnConfirm, bool fade)
{
    // A notice's option picks which buttons show: none, confirm only, or both.
    PromptMessage message = makeMessage(PromptMessage::k_notice, text, kind, popOnConfirm, fade);
    message.option = option;
    push(std::move(message));
}

void PromptScreen::pushQuestion(const FRef& text, const FRef& confirmLabel, const FRef& cancelLabel,
                                int32_t kind, bool popOnConfirm, bool fade)
{
    PromptMessage message = makeMessage(PromptMessage::k_question, text, kind, popOnConfirm, fade);
    message.confirmLabel = confirmLabel;
    message.cancelLabel = cancelLabel;
    push(std::move(message));
}

void PromptScreen::push(PromptMessage message)
{
    // The newest prompt is the one shown; the one it covers waits behind it.
    m_queue.push_front(std::move(message));
    ZIBBO_LOG(k_logDefault, false) << "Message of type " << m_queue.front().type
                                   << " Pushed! New size:" << static_cast<int32_t>(m_queue.size());
    showFront();
}

// 0 also stands for an empty queue, so a kind of 0 and no message look the same.
int32_t PromptScreen::getFrontMessageKind() const
{
    return m_queue.empty() ? 0 : m_queue.front().kind;
}

bool PromptScreen::holdsMessageOfKind(int32_t kind) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [kind](const PromptMessage& message) { return message.kind == kind; });
}

void PromptScreen::popMessage()
{
    // Popping an empty queue does nothing. After a pop the next message is shown again with its
    // own settings, and when the queue empties the panel stays closed.
    if (m_queue.empty()) return;
    const int32_t type = m_queue.front().type;
    m_queue.pop_front();
    ZIBBO_LOG(k_logDefault, false) << "Message of type " << type << " Popped! New Size"
                                   << static_cast<int32_t>(m_queue.size());
    if (!m_queue.empty()) showFront();
}

// ---- showing ----

void PromptScreen::showFront()
{
    // Requires a message in the queue; both callers check or have just pushed one.
    const PromptMessage& message = m_queue.front();
    if (message.type == PromptMessage::k_question)
        showQuestion(message);
    else
        showNotice(message);
}

void PromptScreen::showNotice(const PromptMessage& message)
{
    m_confirmButton->setEnabled(true);
    applyButtonStyle(message.option);
    m_messageLabel->setText(stringOf(message.text));
    m_popOnConfirm = message.popOnConfirm;
    // A notice never fades, whatever it asked for.
    m_fade = false;
    openPanel();
}

void PromptScreen::showQuestion(const PromptMessage& message)
{
    m_confirmButton->setEnabled(true);
    // The default captions are set first, and the question's own labels then replace them.
    applyButtonStyle(PromptMessage::k_confirmAndCancel);
    m_messageLabel->setText(stringOf(message.text));
    m_confirmButton->caption().setText(stringOf(message.confirmLabel));
    m_cancelButton->caption().setText(stringOf(message.cancelLabel));
    m_popOnConfirm = message.popOnConfirm;
    m_fade = message.fade;
    openPanel();
}

void PromptScreen::applyButtonStyle(int32_t option)
{
    m_option = option;
    m_confirmButton->caption().setText(
        stringOf(option == PromptMessage::k_confirmOnly ? m_confirmAloneCaption : m_confirmCaption));
    m_cancelButton->caption().setText(stringOf(m_cancelCaption));
}

void PromptScreen::openPanel()
{
    m_open = true;
    // With a fade the backdrop goes to k_backdropAlpha over m_fadeDuration, and the panel's parts
    // appear when the fade ends. Without one they appear now.
    if (m_fade) {
        startAlphaFade(m_panelFade, k_backdropAlpha, m_fadeDuration);
    } else {
        m_backdrop->setWidgetAlpha(k_backdropAlpha);
        setShown({m_panelTop.get(), m_panelMiddle.get(), m_panelBottom.get()}, true);
    }
    refreshPromptWidgets();
    m_backdrop->setVisible(true);
    // While the backdrop fades in only the backdrop shows.
    m_messageLabel->setVisible(!m_fade);
    m_confirmButton->setVisible(!m_fade && m_option != PromptMessage::k_noButtons);
    m_cancelButton->setVisible(!m_fade && m_option == PromptMessage::k_confirmAndCancel);
    setShown({m_editBox.get(), m_editFrame.get(), m_secondLabel.get()}, false);
    // The screen takes the keys, so that Enter answers.
    setFocus(nullptr);
}

void PromptScreen::showPanelParts(bool shown)
{
    // At the end of a fade: shown reveals the panel and its buttons for the current option, and
    // hidden hides them all. The edit parts stay hidden either way.
    setShown(
        {m_backdrop.get(), m_panelTop.get(), m_panelMiddle.get(), m_panelBottom.get(), m_messageLabel.get()},
        shown);
    m_confirmButton->setVisible(shown && m_option != PromptMessage::k_noButtons);
    m_cancelButton->setVisible(shown && m_option == PromptMessage::k_confirmAndCancel);
    setShown({m_secondLabel.get(), m_editFrame.get(), m_editBox.get()}, false);
}

// ---- closing and answering ----

void PromptScreen::closePanel()
{
    m_open = false;
    // Closed already, or still fading in: there is nothing to answer.
    if (!m_panelTop->isVisible()) return;
    setFocus(nullptr);
    // With a fade the backdrop stays up to fade out, and the answer waits for onPanelFadeFinished.
    // Without one it is answered now.
    m_backdrop->setVisible(m_fade);
    setShown({m_panelTop.get(), m_panelMiddle.get(), m_panelBottom.get(), m_messageLabel.get(),
              m_spareWidget.get(), m_secondLabel.get(), m_editFrame.get(), m_editBox.get(),
              m_confirmButton.get(), m_cancelButton.get()},
             false);
    if (m_fade) {
        startAlphaFade(m_panelFade, 0, m_fadeDuration);
    } else {
        m_backdrop->setWidgetAlpha(0);
        dispatchAnswer();
    }
}

void PromptScreen::onPanelFadeFinished()
{
    // The colour's top byte is its alpha, so a nonzero value means the fade was opening the panel
    // and zero means it closed it; for example 0x80FFFFFF gives 0x80, which counts as shown.
    const bool shown = (m_backdrop->widgetColour() >> 24) != 0;
    showPanelParts(shown);
    if (!shown) dispatchAnswer();
}

void PromptScreen::dispatchAnswer()
{
    // A confirm pops the message only when it asked for that, so a message that stays can be
    // answered again.
    if (m_confirmed) {
        // The kind is read before the message may leave the queue.
        const int32_t kind = getFrontMessageKind();
        if (m_popOnConfirm) popMessage();
        onConfirmMessage(kind);
        return;
    }
    // The cancel handler still sees the answered message at the front.
    if (m_cancelRequested) onCancel();
    // Any answer that was not a confirm removes the message, whether or not cancel was pressed.
    popMessage();
}

void PromptScreen::onConfirmMessage(int32_t)
{
    // The base answers only log.
    ZIBBO_LOG(k_logDefault, false) << "PromptScreen::onConfirmMessage() Unhandled screen event!";
}

void PromptScreen::onCancel()
{
    ZIBBO_LOG(k_logDefault, false) << "PromptScreen::onCancel() Unhandled screen event!";
}

void PromptScreen::resetPanel()
{
    m_editBox->setText(FString());
    m_backdrop->setWidgetAlpha(0);
    requestRedraw();
    setShown({m_cancelButton.get(), m_confirmButton.get(), m_editBox.get(), m_messageLabel.get(),
              m_spareWidget.get(), m_secondLabel.get(), m_backdrop.get(), m_editFrame.get(),
              m_panelBottom.get(), m_panelMiddle.get(), m_panelTop.get()},
             false);
}

// ---- input and frames ----

void PromptScreen::onConfirmClicked(FLayoutButton&)
{
    m_confirmed = true;
    closePanel();
}

void PromptScreen::onCancelClicked(FLayoutButton&)
{
    m_confirmed = false;
    m_cancelRequested = true;
    closePanel();
}

void PromptScreen::onKeyDown(uint32_t key)
{
    if (key != FKeyCode::k_enter) return;
    // Enter answers as the confirm button does, shown or not, open or not:
    // through the button's current handler, so that a question which put its
    // own handlers on the buttons is answered by Enter as by a click.
    FButton& confirm = *m_confirmButton;
    if (FButton::ClickCallback* handler = confirm.onClick())
        (*handler)(confirm);
    else
        onConfirmClicked(confirm);
}

void PromptScreen::update(int32_t ms)
{
    // The fade advances only for a prompt that asked to fade.
    if (m_fade) m_panelFade.update(ms);
    if (m_open) refreshPromptWidgets();
}

void PromptScreen::refreshPromptWidgets()
{
    // Raised in list order on each frame while open, so the later widgets end up above the earlier
    // ones and the prompt stays over anything shown after it.
    for (FWidget* widget : std::initializer_list<FWidget*>{
             m_backdrop.get(), m_panelTop.get(), m_panelMiddle.get(), m_panelBottom.get(),
             m_messageLabel.get(), m_secondLabel.get(), m_editFrame.get(), m_editBox.get(),
             m_confirmButton.get(), m_cancelButton.get()})
        widget->bringToFront();
}
