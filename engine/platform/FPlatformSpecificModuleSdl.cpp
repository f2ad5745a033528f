/*
 * Carries SDL's events on the main thread to the engine's listener services, and carries a second
 * copy's command line to the running copy. The constructor starts SDL video and events and a
 * hand-over listener; its thread boxes each received text and pushes it as a custom SDL event.
 * pumpMessages drains a bounded batch per pass, and windowProc delivers hand-overs at any time but
 * routes window, pointer and key events only once a window host is attached. findRunningInstance
 * is the second copy's side and retries while nobody listens.
 */
#include "platform/FPlatformSpecificModuleSdl.h"

#include "core/FAppEventListener.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "core/FGamePadService.h"
#include "core/FKeyListener.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "core/FPointerButton.h"
#include "core/FProcessService.h"
#include "core/FUtilPlatform.h"
#include "platform/FHandOverRecord.h"
#include "platform/FHandOverSender.h"
#include "platform/FInstanceNames.h"
#include "platform/FKeyboardSdl.h"
#include "platform/FRuntimeFolder.h"
#include "platform/FWindowHost.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace {
// Pairs an SDL button number with the engine's button code and the log lines for its press and
// release.
struct MouseButton
{
    std::uint8_t sdlButton;
    int code;
    const char* downLog;
    const char* upLog;
};

// Only these three buttons are reported; findButton gives null for any other SDL button, and
// onPointerEvent then drops the event.
constexpr MouseButton k_mouseButtons[] = {
    {SDL_BUTTON_LEFT, k_mouseLeft, "Got WM_LBUTTONDOWN message", "Got WM_LBUTTONUP message"},
    {SDL_BUTTON_RIGHT, k_mouseRight, "Got WM_RBUTTONDOWN message", "Got WM_RBUTTONUP message"},
    {SDL_BUTTON_MIDDLE, k_mouseMiddle, "Got WM_MBUTTONDOWN message", "Got WM_MBUTTONUP message"},
};

const MouseButton* findButton(std::uint8_t sdlButton)
{
    for (const MouseButton& button : k_mouseButtons) {
        if (button.sdlButton == sdlButton) return &button;
    }
    return nullptr;
}

// Called on the hand-over listener's thread: queues the text for the main
// thread's pump, which hands it to the UI module.
bool queueHandOver(std::u16string&& text)
{
    // Copying into a shared engine string lets the listener's buffer go; a null result becomes a
    // "not taken" reply to the sender.
    FRefT<FString> commandLine = makeSharedStringCopy(FString(std::u16string_view(text)));
    if (commandLine.isNull()) return false;
    // The reference is boxed on the engine heap because an SDL user event carries only a raw
    // pointer; whoever takes the event out of the queue must engineDelete the box (windowProc or
    // stopHandOver).
    auto* payload = engineNew<FRefT<FString>>(k_memObject, std::move(commandLine));
    if (payload == nullptr) return false;
    SDL_Event event{};
    event.type = FPlatformSpecificModuleSdl::handOverEventType();
    event.user.data1 = payload;
    // SDL_PushEvent returns 1 only when the event was queued; on 0 (filtered) or a negative error,
    // nobody else will see the box, so it is freed here.
    if (SDL_PushEvent(&event) == 1) return true;
    engineDelete(payload);
    return false;
}

FRefT<FString>* handOverPayload(const SDL_Event& event)
{
    return static_cast<FRefT<FString>*>(event.user.data1);
}

// Published by the constructor; the destructor clears it only while it still names that module, so
// a newer module's entry survives an older one ending.
std::atomic<FPlatformSpecificModuleSdl*> s_current{nullptr};
} // namespace

FPlatformSpecificModuleSdl::FPlatformSpecificModuleSdl()
    : m_service(findServiceSlot(k_slotPlatform), *this), m_keyboard(std::make_unique<FKeyboardSdl>()),
      m_handOver(&queueHandOver)
{
    // Closing the window asks the UI module first; SDL must not turn it into
    // a quit on its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    FRuntimeFolder::prepareOnce();
    const std::string runtimeNote = FRuntimeFolder::takeReport();
    if (!runtimeNote.empty()) {
        ZIBBO_LOG(k_logRelease, false) << runtimeNote.c_str();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        ZIBBO_FAIL(msgSystemError, "SDL_InitSubSystem (" << SDL_GetError() << ")");
    m_videoStarted = true;
    s_current = this;
    // The screen saver is switched back on at destruction only when it was on at start, leaving
    // the player's own setting as found.
    if (SDL_IsScreenSaverEnabled()) {
        m_screenSaverWasActive = true;
        SDL_DisableScreenSaver();
    }
    // A second copy started before the window exists still finds this one.
    if (!m_handOver.start(FInstanceNames::fromEnvironment().socketPath)) {
        // start fails when another copy already listens there or the socket file cannot be made;
        // the game then runs without taking hand-overs.
        ZIBBO_LOG(k_logWarn, false) << "Another copy answers on the hand-over socket";
    }
}

FPlatformSpecificModuleSdl::~FPlatformSpecificModuleSdl()
{
    FPlatformSpecificModuleSdl* self = this;
    s_current.compare_exchange_strong(self, nullptr);
    // The listener stops before SDL's event subsystem is shut down, so no thread pushes a
    // hand-over after the queue has been drained of them.
    stopHandOver();
    if (m_screenSaverWasActive) SDL_EnableScreenSaver();
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_trackedWindows.clear();
}

FPlatformSpecificModuleSdl* FPlatformSpecificModuleSdl::current()
{
    return s_current.load();
}

std::uint32_t FPlatformSpecificModuleSdl::handOverEventType()
{
    // The type is registered once, on the first call from any thread; every later call returns the
    // same number.
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

void FPlatformSpecificModuleSdl::attachWindow(SDL_Window* window, FWindowHost* host)
{
    m_window = window;
    // A host is kept only alongside a window: attaching a null window also drops the host, and
    // windowProc then ignores everything but hand-overs.
    m_host = window == nullptr ? nullptr : host;
}

void FPlatformSpecificModuleSdl::stopHandOver()
{
    m_handOver.stop();
    // Texts queued but never handled still own their strings.
    SDL_Event event;
    // Giving the hand-over type as both ends of the range removes only those events; all others
    // stay queued.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, handOverEventType(), handOverEventType()) == 1)
        engineDelete(handOverPayload(event));
}

int FPlatformSpecificModuleSdl::pumpMessages(unsigned elapsedMs)
{
    SDL_PumpEvents();
    // What arrives while these are handled waits for the next pass, so a busy
    // queue cannot hold up the main loop.
    int budget = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The budget is the count queued at the start, at least 2: with 0 queued two gets are still
    // tried, and with 40 queued the pass stops after 40 even if more arrive meanwhile.
    if (budget < 2) budget = 2;
    SDL_Event event;
    for (int i = 0; i < budget; ++i) {
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) break;
        // A quit ends the pass at once: the rest stays queued, and neither the host tick nor the
        // pad poll runs this time.
        if (event.type == SDL_QUIT) {
            ZIBBO_LOG(k_logEvent, false) << "GetMessage got a WM_QUIT message result";
            return requestQuit();
        }
        windowProc(event);
    }
    if (m_host != nullptr) m_host->onProcessTick(static_cast<int32_t>(elapsedMs));
    if (auto* pads = findService<FGamePadService>(k_slotGamePads)) pads->poll(elapsedMs, 1);
    return 0;
}

void FPlatformSpecificModuleSdl::windowProc(const SDL_Event& event)
{
    // Hand-overs are handled before the host check, so a command line reaches the UI module even
    // before a window is attached.
    if (event.type == handOverEventType()) {
        FRefT<FString>* payload = handOverPayload(event);
        onHandOver(*payload);
        engineDelete(payload);
        return;
    }
    // Without the graphics module there is no picture to map into and no
    // window to manage.
    if (m_host == nullptr) return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        onWindowEvent(event.window);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        onPointerEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        onKeyEvent(event);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        ZIBBO_LOG(k_logEvent, false) << "Got WM_POWERBROADCAST message";
        if (auto* events = findService<FAppEventListener>(k_slotAppEvents)) events->systemSuspending();
        break;
    default:
        break;
    }
}

void FPlatformSpecificModuleSdl::onWindowEvent(const SDL_WindowEvent& event)
{
    auto* events = findService<FAppEventListener>(k_slotAppEvents);
    switch (event.event) {
    // Without an app-event listener the close becomes a queued SDL_QUIT, which a later
    // pumpMessages turns into a quit request.
    case SDL_WINDOWEVENT_CLOSE:
        ZIBBO_LOG(k_logEvent, false) << "Got WM_CLOSE message";
        if (events != nullptr) {
            events->closeRequested();
        } else {
            ZIBBO_LOG(k_logWarn, false) << "WM_CLOSE got no one to send to (no FAppUserInterfaceModule)";
            // Nobody can ask the player: end the run as a destroyed window would.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        onSizeEvent(event.event);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        onActivation(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        onActivation(false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // m_host is non-null here and in the handlers below, since windowProc returns before its
        // switch when no host is attached.
        m_host->onPaint();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        ZIBBO_LOG(k_logEvent, false) << "Got WM_MOUSELEAVE message";
        if (auto* pointers = findService<FPointerListener>(k_slotPointerEvents))
            pointers->pointerLeft(k_mousePointer);
        // Forgetting the window lets the next motion inside it count as an entry again.
        forgetTrackedWindow(event.windowID);
        break;
    default:
        break;
    }
}

void FPlatformSpecificModuleSdl::onSizeEvent(std::uint8_t kind)
{
    auto* events = findService<FAppEventListener>(k_slotAppEvents);
    // Minimising is reported at once; the other kinds read the window's size, and a zero height
    // (or no window) ignores them.
    if (kind == SDL_WINDOWEVENT_MINIMIZED) {
        if (events != nullptr) events->minimizeWindow(FString("WM_SIZE: SIZE_MINIMIZED"));
        m_windowMinimized = true;
        m_windowMaximized = false;
        return;
    }
    int width = 0;
    int height = 0;
    if (m_window != nullptr) SDL_GetWindowSize(m_window, &width, &height);
    if (height == 0) return;
    if (kind == SDL_WINDOWEVENT_MAXIMIZED) {
        // Maximising a minimised window reports a restore; maximising a normal one only records
        // the state, and restoring from maximised only clears that flag.
        if (m_windowMinimized) {
            if (events != nullptr) events->restoreWindow(FString("WM_SIZE: SIZE_MAXIMIZED"));
            m_windowMinimized = false;
        }
        m_windowMaximized = true;
    } else if (m_windowMaximized) {
        m_windowMaximized = false;
    } else if (m_windowMinimized) {
        if (events != nullptr) events->restoreWindow(FString("WM_SIZE: SIZE_RESTORED"));
        m_windowMinimized = false;
    }
}

void FPlatformSpecificModuleSdl::onActivation(bool active)
{
    ZIBBO_LOG(k_logDefault, false) << "WM_ACTIVATEAPP: " << (active ? 1 : 0);
    auto* events = findService<FAppEventListener>(k_slotAppEvents);
    if (active) {
        // The m_appActive guard ignores repeated focus events, so listeners hear only real
        // changes.
        if (m_appActive) return;
        m_appActive = true;
        // A full-screen window that lost focus was reported minimised, so regaining focus reports
        // a restore and resets the host's device instead of appActivated.
        if (m_minimizedOnDeactivate) {
            m_minimizedOnDeactivate = false;
            if (events != nullptr) events->restoreWindow(FString("WM_ACTIVATEAPP activate"));
            m_host->resetDevice();
        } else if (events != nullptr) {
            events->appActivated();
        }
        return;
    }
    if (!m_appActive) return;
    m_appActive = false;
    if (m_host->isFullScreen()) {
        m_minimizedOnDeactivate = true;
        if (events != nullptr) events->minimizeWindow(FString("WM_ACTIVATEAPP deactivate"));
    } else if (events != nullptr) {
        events->appDeactivated();
    }
}

bool FPlatformSpecificModuleSdl::mapPointer(int x, int y, const FPointI& windowSize, const FRectI& viewport,
                                            FPointerPoint& out)
{
    // Widths are taken in 64 bits so neither the subtraction nor the product overflows; e.g.
    // viewport left 100, right 900 (width 800) and window width 1600 map x = 500 to 1600 * 400 /
    // 800 = 800.
    const std::int64_t width = static_cast<std::int64_t>(viewport.right) - viewport.left;
    const std::int64_t height = static_cast<std::int64_t>(viewport.bottom) - viewport.top;
    if (width <= 0 || height <= 0) return false;
    out.x = static_cast<std::int32_t>(windowSize.x * (static_cast<std::int64_t>(x) - viewport.left) / width);
    out.y = static_cast<std::int32_t>(windowSize.y * (static_cast<std::int64_t>(y) - viewport.top) / height);
    return true;
}

void FPlatformSpecificModuleSdl::onPointerEvent(const SDL_Event& event)
{
    auto* pointers = findService<FPointerListener>(k_slotPointerEvents);
    if (pointers == nullptr) return;
    const bool motion = event.type == SDL_MOUSEMOTION;
    const int x = motion ? event.motion.x : event.button.x;
    const int y = motion ? event.motion.y : event.button.y;
    FPointerPoint point;
    // Positions that cannot be mapped are dropped, so no pointer event is sent while the picture
    // has no area.
    if (!mapPointer(x, y, m_host->getWindowSize(), m_host->getViewportRect(), point)) return;
    if (motion) {
        ZIBBO_LOG(k_logEvent, false) << "Got WM_MOUSEMOVE message";
        pointers->pointerMoved(k_mousePointer, point);
        // trackMouseLeave is true only for the first motion in a window since its last leave, so
        // that motion also reports an entry.
        if (trackMouseLeave(event.motion.windowID)) pointers->pointerEntered(k_mousePointer);
        return;
    }
    const MouseButton* button = findButton(event.button.button);
    if (button == nullptr) return;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        ZIBBO_LOG(k_logEvent, false) << button->downLog;
        pointers->pointerPressed(k_mousePointer, button->code, point);
    } else {
        ZIBBO_LOG(k_logEvent, false) << button->upLog;
        pointers->pointerReleased(k_mousePointer, button->code, point);
    }
}

void FPlatformSpecificModuleSdl::onKeyEvent(const SDL_Event& event)
{
    auto* keys = findService<FKeyListener>(k_slotKeyEvents);
    if (keys == nullptr) return;
    if (event.type == SDL_TEXTINPUT) {
        m_keyboard->text(event.text.text, *keys);
        return;
    }
    if (event.type == SDL_KEYUP) {
        ZIBBO_LOG(k_logEvent, false) << "Got WM_KEYUP message";
        m_keyboard->keyUp(event.key, *keys);
        return;
    }
    ZIBBO_LOG(k_logEvent, false) << "Got WM_KEYDOWN message";
    // SDL queues the text a key typed right behind the key's own event.
    SDL_Event typed;
    // The peek requires the very next queued event to be text before taking any, so text of a
    // later key is not consumed; the typed get then takes that same front event.
    const bool hasText = m_keyboard->wantsText(event.key) &&
                         SDL_PeepEvents(&typed, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                         typed.type == SDL_TEXTINPUT &&
                         SDL_PeepEvents(&typed, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
    m_keyboard->keyDown(event.key, hasText ? typed.text.text : nullptr, *keys);
}

void FPlatformSpecificModuleSdl::onHandOver(const FRefT<FString>& commandLine)
{
    ZIBBO_LOG(k_logEvent, false) << "Got WM_COPYDATA message";
    auto* events = findService<FAppEventListener>(k_slotAppEvents);
    if (events == nullptr) return;
    events->commandLineReceived(commandLine);
    if (m_window == nullptr) return;
    // Bring the game to the player, but leave a maximised window maximised.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

bool FPlatformSpecificModuleSdl::trackMouseLeave(std::uint32_t windowId)
{
    return m_trackedWindows.insert(windowId).second;
}

void FPlatformSpecificModuleSdl::forgetTrackedWindow(std::uint32_t windowId)
{
    m_trackedWindows.erase(windowId);
}

bool FPlatformSpecificModuleSdl::findRunningInstance(FRefT<FString> commandLine, std::string& failure,
                                                     bool& hopeless,
                                                     const FUnixSocket::PeerUserLookup& peerUser,
                                                     const LookUpPause& pause)
{
    hopeless = false;
    // Logging and the platform wait need an application object.
    FApplication application;
    const std::u16string text(commandLine.isNull() || commandLine.get() == nullptr ? std::u16string_view()
                                                                                   : commandLine->view());
    const std::vector<std::uint8_t> record = FHandOverRecord::encodeCommandLine(text);
    const std::string socketPath = FInstanceNames::fromEnvironment().socketPath;
    // Only nobodyListening loops, up to six tries with a 200 ms pause after each, the last one
    // included; every other result returns at once.
    for (int lookUp = 0; lookUp < k_instanceLookUps; ++lookUp) {
        std::int32_t reply = -1;
        switch (FHandOverSender::send(socketPath, record, reply, peerUser)) {
        case FHandOverSender::Result::replied:
            // Any reply other than 0 is a refusal; hopeless stays false, so trying again is left
            // to the caller.
            if (reply == 0) return true;
            failure = "the running copy did not take the command line";
            return false;
        case FHandOverSender::Result::noReply:
            failure = "the running copy did not answer within " +
                      std::to_string(FHandOverSender::k_replyTimeoutMs / 1000) + " s";
            hopeless = true;
            return false;
        case FHandOverSender::Result::foreignListener:
            failure = "the hand-over socket belongs to another user";
            return false;
        case FHandOverSender::Result::notAccepted:
            failure = "the running copy did not take the connection within " +
                      std::to_string(FHandOverSender::k_connectTimeoutMs / 1000) + " s";
            hopeless = true;
            return false;
        case FHandOverSender::Result::stopped:
            failure = "the game was asked to stop while it waited for the running copy";
            hopeless = true;
            return false;
        case FHandOverSender::Result::nobodyListening:
            failure = "no running copy answers on the hand-over socket";
            if (pause)
                pause(k_instanceLookUpPauseMs);
            else
                FUtilPlatform::wait(nullptr, k_instanceLookUpPauseMs);
            break;
        }
    }
    return false;
}

int FPlatformSpecificModuleSdl::requestQuit()
{
    // The process service is asked to quit if present; the 1 is pumpMessages' nonzero quit result.
    if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuit();
    return 1;
}
