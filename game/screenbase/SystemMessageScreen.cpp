/*
 * Turns device and save events into prompts on the PromptScreen queue, and turns the answers into
 * calls on the host, which is the user interface module seen as a SystemMessageHost. Each event
 * pushes its prompt and pauses audio and cursor. The first push of a series records the queue size
 * in m_queueBase through markQueueBase, and dismissing a controller prompt resumes only once the
 * queue is back at that size. A confirmed save error or warning leads to a further question whose
 * confirmation disables saving. Cancelling the error or the warning instead asks the host to
 * rebuild the save data or to return to the system menu.
 */
#include "game/screenbase/SystemMessageScreen.h"

#include "core/FLogStream.h"
#include "core/FString.h"
#include "game/screenbase/SystemMessageHost.h"
#include "ui/FAppUserInterfaceModule.h"

#include <string>

namespace {

// A prompt's own copy of a text of the screen files; the empty text when the
// files lack it.
FRef systemPromptTextCopy(const FRef& text)
{
    // A text that is no FString yields a copy of an empty FString, so a prompt always gets a
    // string of its own.
    const FString* string = text.as<FString>();
    return makeSharedStringCopy(string != nullptr ? *string : FString());
}

// A copy of `pattern` with its first "<X>" replaced by `value` (unchanged
// when it has none).
FRef systemPromptFilledIn(const FRef& pattern, std::u16string_view value)
{
    const FString* string = pattern.as<FString>();
    std::u16string text(string != nullptr ? string->view() : std::u16string_view());
    // Only the first marker is replaced, and 3 is its length: a pattern "Free <X> more" with value
    // "2" becomes "Free 2 more".
    if (const std::size_t at = text.find(u"<X>"); at != std::u16string::npos) text.replace(at, 3, value);
    return makeSharedStringCopy(FString(std::u16string_view(text)));
}

} // namespace

SystemMessageScreen::SystemMessageScreen() = default;

SystemMessageScreen::~SystemMessageScreen() = default;

SystemMessageHost* SystemMessageScreen::host()
{
    // Null when the module is no SystemMessageHost; every caller checks for that before using it.
    return dynamic_cast<SystemMessageHost*>(FAppUserInterfaceModule::instance());
}

void SystemMessageScreen::pause()
{
    if (SystemMessageHost* game = host()) game->pauseAudioAndCursor(false);
}

void SystemMessageScreen::resume()
{
    if (SystemMessageHost* game = host()) game->resumeAudioAndCursor(false);
}

void SystemMessageScreen::markQueueBase()
{
    // Only the first push after a resume records the base. Later pushes of the same series, such
    // as the no-saves question that follows a save prompt, keep it, and m_ready is set again only
    // when dismissControllerPrompt resumes.
    if (!m_ready) return;
    m_ready = false;
    m_queueBase = static_cast<int32_t>(queueSize());
}

void SystemMessageScreen::pushNoSavesConfirmation()
{
    markQueueBase();
    pushMessage(systemPromptTextCopy(m_noSavesText), PromptMessage::k_confirmAndCancel, k_noSavesConfirmation,
                false, true);
    pause();
}

// ---- device events ----

void SystemMessageScreen::pushControllerPrompt(int32_t kind)
{
    markQueueBase();
    // With no text and no buttons the prompt waits for dismissControllerPrompt, and popOnConfirm
    // lets that close remove it.
    pushMessage(FRef(), PromptMessage::k_noButtons, kind, true, true);
    pause();
}

void SystemMessageScreen::onControllerLost(int32_t)
{
    pushControllerPrompt(k_controllerLost);
}

void SystemMessageScreen::pushControllerNotice(int32_t)
{
    pushControllerPrompt(k_controllerNotice);
}

void SystemMessageScreen::onBatteryLow(int32_t controller)
{
    ZIBBO_LOG(k_logDefault, false) << "Controller[" << controller << "]'s battery charge is low.";
}

void SystemMessageScreen::dismissControllerPrompt(int32_t, bool resumeSeries)
{
    const int32_t kind = getFrontMessageKind();
    // A lost-controller prompt counts as shown whenever it is at the front; a notice counts only
    // once its panel top is visible.
    const bool shown = kind == k_controllerLost || (kind == k_controllerNotice && m_panelTop->isVisible());
    if (!shown) return;
    // With neither flag set the close only pops the prompt.
    clearAnswer();
    closePanel();
    // Audio and cursor come back only at the end of a series, when the queue size has returned to
    // the base recorded by markQueueBase.
    if (resumeSeries && static_cast<int32_t>(queueSize()) == m_queueBase) {
        resume();
        m_ready = true;
    }
}

// ---- save events ----

void SystemMessageScreen::onSaveGameError(int32_t id)
{
    switch (id) {
    // Ids in this group push no prompt and only log; pause below still runs for them, as it does
    // for ids no case names.
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onSaveError() - This error needs to be handled by the engine...";
        break;
    case 2:
    case 4:
    case 5:
    case 18:
    case 19:
        // A damaged file was put aside and replaced (4: a file that could
        // not be read was left as it is): the player is told, and the OK
        // button (or Enter) leads on to the offer to play on without saving.
        markQueueBase();
        pushMessage(systemPromptTextCopy(id == 4 ? m_saveWarningText : m_saveDamagedText),
                    PromptMessage::k_confirmOnly, k_saveGameError, true, true);
        break;
    case 3:
    case 6:
        // Nothing can be written: play on (without saving, once confirmed)
        // or try again with the save data made anew.
        markQueueBase();
        pushQuestion(systemPromptTextCopy(m_saveFailedText), systemPromptTextCopy(m_playOnCaption),
                     systemPromptTextCopy(m_tryAgainCaption), k_saveGameError, false, true);
        break;
    default:
        break;
    }
    pause();
    ZIBBO_LOG(k_logDefault, false) << "SystemMessageScreen::onSaveGameError() - Error id:" << id;
}

void SystemMessageScreen::onSaveGameWarning(int32_t id, int32_t)
{
    if (id == 1 || id == 2) {
        // Warning 1 fills the space text's marker with "2", and warning 2 reuses the plain warning
        // text. Other ids push nothing but still pause.
        const FRef text = id == 1 ? systemPromptFilledIn(m_saveSpaceWarning, u"2")
                                  : systemPromptTextCopy(m_saveWarningText);
        markQueueBase();
        pushQuestion(text, systemPromptTextCopy(m_playOnCaption), systemPromptTextCopy(m_keepSavingCaption),
                     k_saveGameWarning, false, true);
    }
    pause();
    ZIBBO_LOG(k_logDefault, false) << "SystemMessageScreen::onSaveGameWarning() - Warning id:" << id;
}

// ---- answers ----

void SystemMessageScreen::onConfirmMessage(int32_t kind)
{
    switch (kind) {
    case k_saveGameError:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onConfirmMessage() k_saveGameError - Confirmation no saves!";
        // markQueueBase does nothing here while the series runs, so the base stays the one
        // recorded for the first save prompt.
        pushNoSavesConfirmation();
        break;
    case k_saveGameWarning:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onConfirmMessage() k_saveGameWarning - Confirmation no saves!";
        pushNoSavesConfirmation();
        break;
    case k_noSavesConfirmation:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onConfirmMessage() k_noSavesConfirmation - Disabled all saves!";
        // Saving is switched off, audio resumes, and every remaining prompt is dropped unshown.
        if (SystemMessageHost* game = host()) game->disableSaving();
        resume();
        clearQueue();
        break;
    case k_controllerMissing:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onConfirmMessage() k_controllerMissing - Confirmation no saves!";
        resume();
        break;
    default:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onConfirmMessage() k_null - Confirmation no saves!";
        PromptScreen::onConfirmMessage(kind);
        break;
    }
}

void SystemMessageScreen::onCancel()
{
    // Branches on the front kind rather than on a passed kind, as onConfirmMessage does.
    switch (getFrontMessageKind()) {
    case k_saveGameError:
        ZIBBO_LOG(k_logDefault, false) << "SystemMessageScreen::onCancel() k_saveGameError - Deleting file!";
        // Every queued prompt is dropped unshown before the host rebuilds the save data.
        clearQueue();
        if (SystemMessageHost* game = host()) game->rebuildSaveData();
        resume();
        break;
    case k_saveGameWarning:
        ZIBBO_LOG(k_logDefault, false)
            << "SystemMessageScreen::onCancel() k_saveGameWarning - returning to the machine's own menu!";
        clearQueue();
        // Unlike the error branch, no resume call follows here.
        if (SystemMessageHost* game = host()) game->returnToSystemMenu();
        break;
    case k_noSavesConfirmation:
        // Declining the no-saves question keeps saving on and only resumes; the queued prompts
        // stay.
        resume();
        break;
    default:
        ZIBBO_LOG(k_logDefault, false) << "SystemMessageScreen::onCancel() Calls inherited!";
        PromptScreen::onCancel();
        break;
    }
}
