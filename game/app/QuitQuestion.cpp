/*
 * Implements the quit question: ask pushes it on a prompt screen, saves copies of the prompt's
 * confirm and cancel handlers and installs the module's own; withdraw restores those copies when
 * the same screen is still current, and forget only drops them. Either one ends the ask.
 */
#include "game/app/QuitQuestion.h"

#include "game/screenbase/PromptScreen.h"

QuitQuestion::~QuitQuestion()
{
    releaseSaved();
}

bool QuitQuestion::ask(const FRefT<FScreen>& screen, const FButton::ClickCallback& confirm,
                       const FButton::ClickCallback& cancel)
{
    auto* prompt = dynamic_cast<PromptScreen*>(screen.get());
    // The screen must be a PromptScreen, or nothing is pushed and m_screen keeps its old value.
    if (prompt == nullptr) return false;
    m_screen = prompt;
    prompt->pushQuestion(prompt->m_quitQuestion, prompt->m_confirmLabel, prompt->m_cancelLabel, k_messageKind,
                         true, true);
    // Copies left by an earlier ask that was never withdrawn or forgotten are freed before new
    // copies are taken.
    releaseSaved();
    // The copies are taken before setOnClick replaces the handlers they come from.
    cloneDelegate(m_savedConfirmHandler, prompt->m_confirmButton->onClick());
    cloneDelegate(m_savedCancelHandler, prompt->m_cancelButton->onClick());
    prompt->m_confirmButton->setOnClick(&confirm);
    prompt->m_cancelButton->setOnClick(&cancel);
    return true;
}

void QuitQuestion::withdraw(const FRefT<FScreen>& current)
{
    auto* prompt = dynamic_cast<PromptScreen*>(current.get());
    // The asked screen is matched by pointer, so a prompt that replaced it gets no handlers that
    // belong to another screen.
    if (prompt != nullptr && prompt == m_screen) {
        // With neither flag set the close only pops the question.
        prompt->clearAnswer();
        prompt->closePanel();
        prompt->m_confirmButton->setOnClick(m_savedConfirmHandler);
        prompt->m_cancelButton->setOnClick(m_savedCancelHandler);
    }
    // The copies are freed even when no screen matched.
    releaseSaved();
    m_screen = nullptr;
}

void QuitQuestion::forget()
{
    releaseSaved();
    m_screen = nullptr;
    m_pending = false;
}

void QuitQuestion::releaseSaved()
{
    freeAndNull(m_savedConfirmHandler);
    freeAndNull(m_savedCancelHandler);
}
