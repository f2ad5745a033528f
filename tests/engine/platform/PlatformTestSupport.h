/*
 * Test doubles that take the application's service slots, plus helpers that build SDL input. Each
 * recording listener appends one line per call to a shared CallLog, so a test can compare the
 * whole ordered sequence at once. FakeProcess only notes a quit request, which ends the pump's
 * runOnce loop. FakeWindowHost returns public fields a test can set and counts paints and device
 * resets. HiddenWindow gives a real window id that the sdl* builders address their events to. Each
 * double takes its slot from FApplication::instance() in its constructor.
 */
#pragma once

// Recording stand-ins for the UI module's listeners and the graphics module's
// window, and a hidden SDL window for the window module's tests.

#include "core/FAppEventListener.h"
#include "core/FApplication.h"
#include "core/FKeyListener.h"
#include "core/FPointerListener.h"
#include "core/FProcessService.h"
#include "platform/FWindowHost.h"
#include "support/EnvGuard.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// Every call of the listeners, in order, as one line each.
using CallLog = std::vector<std::string>;

// Pads to at least four uppercase hex digits, so 0x1B gives "001B" and 0x1F600 gives "1F600"; 16
// chars holds any 32-bit value's eight digits.
inline std::string hex(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

inline std::string utf8Of(const FString& text)
{
    return text.toUtf8();
}

// Each call logs its own name, followed by its argument when it has one, such as "minimizeWindow
// <reason>". The log is held by reference, so it must outlive this recorder.
class RecordingAppEvents : public FAppEventListener
{
public:
    explicit RecordingAppEvents(CallLog& log)
        : FAppEventListener(FApplication::instance()->serviceSlot(k_slotAppEvents)), m_log(log)
    {
    }
    void appActivated() override { m_log.push_back("appActivated"); }
    void closeRequested() override { m_log.push_back("closeRequested"); }
    void appDeactivated() override { m_log.push_back("appDeactivated"); }
    void minimizeWindow(const FString& reason) override
    {
        m_log.push_back("minimizeWindow " + utf8Of(reason));
    }
    void restoreWindow(const FString& reason) override { m_log.push_back("restoreWindow " + utf8Of(reason)); }
    // Dereferences the reference it is given, so a test must pass one that holds a string.
    void commandLineReceived(const FRefT<FString>& commandLine) override
    {
        m_log.push_back("commandLineReceived " + utf8Of(*commandLine));
    }
    void systemSuspending() override { m_log.push_back("systemSuspending"); }
    void platformEvent() override { m_log.push_back("platformEvent"); }
    void spareAppEvent() override { m_log.push_back("spareAppEvent"); }
    void deviceEvent7(int value) override { m_log.push_back("deviceEvent7 " + std::to_string(value)); }
    void deviceHook() override { m_log.push_back("deviceHook"); }

private:
    CallLog& m_log;
};

// Lines name the pointer first, then the button where there is one, then the point; pressing
// button 1 of pointer 0 at (10,20) logs "pressed 0 1 (10,20)".
class RecordingPointers : public FPointerListener
{
public:
    explicit RecordingPointers(CallLog& log)
        : FPointerListener(FApplication::instance()->serviceSlot(k_slotPointerEvents)), m_log(log)
    {
    }
    void pointerEntered(int pointer) override { m_log.push_back("entered " + std::to_string(pointer)); }
    void pointerMoved(int pointer, const FPointerPoint& p) override
    {
        m_log.push_back("moved " + std::to_string(pointer) + " " + point(p));
    }
    void pointerLeft(int pointer) override { m_log.push_back("left " + std::to_string(pointer)); }
    void pointerPressed(int pointer, int button, const FPointerPoint& p) override
    {
        m_log.push_back("pressed " + std::to_string(pointer) + " " + std::to_string(button) + " " + point(p));
    }
    void pointerReleased(int pointer, int button, const FPointerPoint& p) override
    {
        m_log.push_back("released " + std::to_string(pointer) + " " + std::to_string(button) + " " +
                        point(p));
    }
    void controllerConnected(int pointer) override
    {
        m_log.push_back("connected " + std::to_string(pointer));
    }
    void controllerLost(int pointer) override { m_log.push_back("lost " + std::to_string(pointer)); }
    void deviceEvent3(int value) override { m_log.push_back("deviceEvent3 " + std::to_string(value)); }
    void deviceEvent4(int value) override { m_log.push_back("deviceEvent4 " + std::to_string(value)); }
    void deviceEvent6(int value) override { m_log.push_back("deviceEvent6 " + std::to_string(value)); }
    void deviceEvent5(int value) override { m_log.push_back("deviceEvent5 " + std::to_string(value)); }

private:
    // Formats as "(x,y)" with no spaces, such as "(10,20)".
    static std::string point(const FPointerPoint& p)
    {
        return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    CallLog& m_log;
};

// Key codes are logged in hex from hex(), so an escape key 0x1B shows as "keyPressed 001B".
class RecordingKeys : public FKeyListener
{
public:
    explicit RecordingKeys(CallLog& log)
        : FKeyListener(FApplication::instance()->serviceSlot(k_slotKeyEvents)), m_log(log)
    {
    }
    void keyPressed(std::uint32_t code) override { m_log.push_back("keyPressed " + hex(code)); }
    void keyReleased(std::uint32_t code) override { m_log.push_back("keyReleased " + hex(code)); }
    void keyRepeated(std::uint32_t code) override { m_log.push_back("keyRepeated " + hex(code)); }

private:
    CallLog& m_log;
};

// Only the quit request matters to the pump.
class FakeProcess : public FProcessService
{
public:
    FakeProcess() : FProcessService(FApplication::instance()->serviceSlot(k_slotProcess)) {}
    void post(FAction*) override {}
    void requestQuitAndCloseWindow() override { quitRequested = true; }
    void requestQuit() override { quitRequested = true; }
    // Reports another pass until a quit is asked for; the argument is ignored, so a loop calling
    // it stops after the first call that follows requestQuit.
    bool runOnce(int) override { return !quitRequested; }
    void processActionsNow() override {}
    const Arguments& arguments() override { return m_arguments; }

    // Set on whichever thread quits (the UI module's, in its tests).
    std::atomic<bool> quitRequested{false};

private:
    Arguments m_arguments;
};

// Tests set these fields directly. Each getter returns a reference to its field, so a later change
// is seen through a reference taken earlier.
class FakeWindowHost : public FWindowHost
{
public:
    const FPointI& getWindowSize() override { return windowSize; }
    const FRectI& getViewportRect() override { return viewport; }
    bool isFullScreen() override { return fullScreen; }
    void onPaint() override { ++paints; }
    void resetDevice() override { ++resets; }

    FPointI windowSize{800, 600};
    FRectI viewport{0, 0, 800, 600};
    bool fullScreen = false;
    int paints = 0;
    int resets = 0;
};

// A hidden window; the events its creation queued are dropped.
class HiddenWindow
{
public:
    // The window is 64x48 at (0,0). Pumping and then flushing every event type empties the queue,
    // so a test sees only the events it pushes afterwards; anything pushed before construction is
    // dropped too.
    HiddenWindow()
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("zibbo test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Destroys the window only if it was made. QuitSubSystem matches the InitSubSystem call, since
    // SDL counts these per subsystem.
    ~HiddenWindow()
    {
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The id to pass to the sdl* builders so the events reach this window.
    std::uint32_t id() const { return SDL_GetWindowID(window); }

    SDL_Window* window = nullptr;
};

// Events of the game window as SDL queues them.
inline SDL_Event sdlWindowEvent(std::uint32_t windowId, SDL_WindowEventID kind)
{
    // Zero-initialized, so fields left unset, such as the timestamp and data1/data2, read as 0.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = windowId;
    return event;
}
// `which` is SDL's button number, where SDL_BUTTON_LEFT is 1; clicks and the event's mouse id stay
// 0.
inline SDL_Event sdlButton(std::uint32_t windowId, bool down, std::uint8_t which, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}
// The key symbol and scancode are set independently, so a test may pair them as it likes;
// modifiers stay 0.
inline SDL_Event sdlKey(std::uint32_t windowId, bool down, SDL_Keycode sym, SDL_Scancode scan,
                        bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scan;
    return event;
}
