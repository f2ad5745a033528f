/*
 * Tests the SDL platform module in two ways. The static mapPointer call is checked directly on
 * window coordinates, a viewport rectangle and a window size. The fixture attaches a hidden window
 * and a fake host, then pushes SDL events into the real queue and runs one pumpMessages pass.
 * Recording listeners share one CallLog, so each test compares the exact order of callbacks.
 * Hand-over tests reach the module through the instance socket, and tracking state carries over
 * from one pass to the next because the module lives for the whole test.
 */
#include "platform/FPlatformSpecificModuleSdl.h"

#include "PlatformTestSupport.h"
#include "core/FDebug.h"
#include "core/FErrorHandler.h"
#include "core/FGamePadService.h"
#include "core/FKeyCode.h"
#include "engine/core/KernelTestSupport.h"
#include "platform/FHandOverRecord.h"
#include "platform/FHandOverSender.h"
#include "platform/FInstanceNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
// Members are built in declaration order, so the log exists before the listeners that write into
// it, and the module is made last, in the constructor body, once the window and host it attaches
// to are ready.
class WindowModuleTest : public testing::Test
{
protected:
    WindowModuleTest()
    {
        module = std::make_unique<FPlatformSpecificModuleSdl>();
        module->attachWindow(window.window, &host);
    }
    // Detaching runs in the destructor body, before any member is destroyed, so the module lets go
    // of the window and host while both still exist.
    ~WindowModuleTest() override { module->attachWindow(nullptr, nullptr); }

    // Queues the events and runs one pass of the pump; returns the calls made.
    CallLog pump(std::initializer_list<SDL_Event> events)
    {
        // Clearing first makes the returned log hold only the calls of this one pass, even though
        // listeners keep appending across passes.
        log.clear();
        for (SDL_Event event : events)
            SDL_PushEvent(&event);
        // The argument is the elapsed milliseconds handed on to the game pads (see
        // PumpPollsTheGamePadsOncePerPass). The result is kept for tests that check it: 0 for an
        // ordinary pass, 1 once a quit has been handled.
        lastPumpResult = module->pumpMessages(1);
        return log;
    }

    SDL_Event windowEvent(SDL_WindowEventID kind) { return sdlWindowEvent(window.id(), kind); }
    SDL_Event button(bool down, std::uint8_t which, int x, int y)
    {
        return sdlButton(window.id(), down, which, x, y);
    }
    SDL_Event motion(int x, int y)
    {
        // Value-initialised so every field the test does not set is zero.
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = window.id();
        event.motion.x = x;
        event.motion.y = y;
        return event;
    }
    SDL_Event key(bool down, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false)
    {
        return sdlKey(window.id(), down, sym, scan, repeat);
    }
    SDL_Event text(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window.id();
        // The event was zeroed and at most size-1 bytes are copied, so the last byte stays zero
        // and the text is always terminated, even for overlong input.
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        return event;
    }

    FApplication application;
    CallLog log;
    // Held by unique_ptr so a test can reset them and leave the module without listeners.
    std::unique_ptr<RecordingAppEvents> appEvents = std::make_unique<RecordingAppEvents>(log);
    std::unique_ptr<RecordingPointers> pointers = std::make_unique<RecordingPointers>(log);
    std::unique_ptr<RecordingKeys> keys = std::make_unique<RecordingKeys>(log);
    FakeProcess process;
    FakeWindowHost host;
    HiddenWindow window;
    std::unique_ptr<FPlatformSpecificModuleSdl> module;
    // Stays -1 until the first pump.
    int lastPumpResult = -1;
};
} // namespace

TEST(FPlatformSpecificModuleSdlMapping, PointsMapFromViewportToWindowSize)
{
    const FPointI windowSize{800, 600};
    // FRectI reads as left, top, right, bottom: 500-100 by 350-50 gives a picture of 400 by 300,
    // and 800/400 = 600/300 = 2. For example, (300,200) becomes ((300-100)*2, (200-50)*2) =
    // (400,300).
    const FRectI viewport{100, 50, 500, 350}; // 400 x 300, scale 2
    struct Case
    {
        int x, y;
        FPointerPoint expected;
    };
    const Case cases[] = {
        {100, 50, {0, 0}},      // top-left corner of the picture
        {500, 350, {800, 600}}, // right and bottom edge give the window size
        {300, 200, {400, 300}}, {101, 51, {2, 2}}, {99, 49, {-2, -2}}, // left of the picture: negative
        {0, 0, {-200, -100}},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a successful mapping wrote both coordinates.
        FPointerPoint point{-999, -999};
        ASSERT_TRUE(FPlatformSpecificModuleSdl::mapPointer(c.x, c.y, windowSize, viewport, point));
        EXPECT_EQ(point, c.expected) << c.x << "," << c.y;
    }
    // Truncation toward zero on both sides of the origin.
    FPointerPoint point;
    // 1*10/3 = 3.33 becomes 3, and -1*10/3 = -3.33 becomes -3 rather than -4, so the division
    // truncates and does not floor.
    ASSERT_TRUE(FPlatformSpecificModuleSdl::mapPointer(1, -1, {10, 10}, {0, 0, 3, 3}, point));
    EXPECT_EQ(point, (FPointerPoint{3, -3}));
    // A picture without area (minimised window) maps nothing.
    for (const FRectI& empty :
         {FRectI{0, 0, 0, 0}, FRectI{0, 0, 800, 0}, FRectI{0, 0, 0, 600}, FRectI{10, 10, 5, 20}})
        EXPECT_FALSE(FPlatformSpecificModuleSdl::mapPointer(1, 1, windowSize, empty, point));
}

TEST_F(WindowModuleTest, MouseButtonsArePointerZeroAtMappedPoint)
{
    host.viewport = {100, 50, 500, 350};
    // Left, right and middle become codes 8, 9 and 10 on pointer 0. The X1 press produces no call
    // at all, which is why the log ends at six entries.
    EXPECT_EQ(pump({button(true, SDL_BUTTON_LEFT, 100, 50), button(false, SDL_BUTTON_LEFT, 500, 350),
                    button(true, SDL_BUTTON_RIGHT, 300, 200), button(false, SDL_BUTTON_RIGHT, 300, 200),
                    button(true, SDL_BUTTON_MIDDLE, 300, 200), button(false, SDL_BUTTON_MIDDLE, 300, 200),
                    button(true, SDL_BUTTON_X1, 300, 200)}),
              (CallLog{"pressed 0 8 (0,0)", "released 0 8 (800,600)", "pressed 0 9 (400,300)",
                       "released 0 9 (400,300)", "pressed 0 10 (400,300)", "released 0 10 (400,300)"}));
}

TEST_F(WindowModuleTest, FirstMoveEntersAndLeaveEndsTracking)
{
    // The first motion is reported before the entry. After a leave, the next motion enters again
    // in a later pass, so tracking state survives between pumps.
    EXPECT_EQ(pump({motion(10, 20), motion(11, 21)}),
              (CallLog{"moved 0 (10,20)", "entered 0", "moved 0 (11,21)"}));
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_LEAVE), motion(5, 5)}),
              (CallLog{"left 0", "moved 0 (5,5)", "entered 0"}));
}

TEST_F(WindowModuleTest, PointerWithoutPictureSendsNothing)
{
    // An empty viewport makes mapPointer fail, and motion and buttons are then dropped rather than
    // reported at some default point.
    host.viewport = {0, 0, 0, 0};
    EXPECT_EQ(
        pump({motion(10, 20), button(true, SDL_BUTTON_LEFT, 1, 1), button(false, SDL_BUTTON_LEFT, 1, 1)}),
        CallLog{});
}

TEST_F(WindowModuleTest, KeysPressRepeatAndRelease)
{
    const SDL_Scancode a = SDL_SCANCODE_A;
    // A press takes its code from the text event that follows it. Repeat-flagged presses become
    // keyRepeated, and the release repeats the code of the press.
    EXPECT_EQ(pump({key(true, SDLK_a, a), text("a"), key(true, SDLK_a, a, true), text("a"),
                    key(true, SDLK_a, a, true), text("a"), key(false, SDLK_a, a)}),
              (CallLog{"keyPressed 0061", "keyRepeated 0061", "keyRepeated 0061", "keyReleased 0061"}));
    // The release reports what the press typed, whatever the modifiers do meanwhile.
    EXPECT_EQ(pump({key(true, SDLK_a, a), text("A"), key(false, SDLK_a, a)}),
              (CallLog{"keyPressed 0041", "keyReleased 0041"}));
    // A release of a key never seen down is ignored.
    EXPECT_EQ(pump({key(false, SDLK_b, SDL_SCANCODE_B)}), CallLog{});
}

TEST_F(WindowModuleTest, KeyCodesOfKeysWithoutText)
{
    struct Case
    {
        SDL_Keycode sym;
        SDL_Scancode scan;
        std::uint16_t code;
    };
    // Only press and release are pushed, with no text events, so each code here comes from the key
    // alone. The function keys are consecutive: F1 is 0xE00F, F5 is 0xE00F+4 and F12 is 0xE00F+11.
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, FKeyCode::k_enter},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, FKeyCode::k_enter},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, FKeyCode::k_escape},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, FKeyCode::k_left},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, FKeyCode::k_right},
        {SDLK_UP, SDL_SCANCODE_UP, FKeyCode::k_up},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, FKeyCode::k_down},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, FKeyCode::k_pageUp},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, FKeyCode::k_pageDown},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, FKeyCode::k_backspace},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, FKeyCode::k_delete},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, FKeyCode::k_insert},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, FKeyCode::k_shift},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, FKeyCode::k_control},
        {SDLK_RALT, SDL_SCANCODE_RALT, FKeyCode::k_alt},
        {SDLK_F1, SDL_SCANCODE_F1, 0xE00F},
        {SDLK_F5, SDL_SCANCODE_F5, 0xE013},
        {SDLK_F12, SDL_SCANCODE_F12, 0xE01A},
        {SDLK_TAB, SDL_SCANCODE_TAB, FKeyCode::k_tab},
        // A key that types nothing (and a dead key) reports 0.
        {SDLK_HOME, SDL_SCANCODE_HOME, 0},
    };
    // The key name is streamed into the failure message, so a failing case identifies itself.
    for (const Case& c : cases) {
        EXPECT_EQ(pump({key(true, c.sym, c.scan), key(false, c.sym, c.scan)}),
                  (CallLog{"keyPressed " + hex(c.code), "keyReleased " + hex(c.code)}))
            << SDL_GetKeyName(c.sym);
    }
}

TEST_F(WindowModuleTest, LeftShiftTurnsTabIntoBackwardTab)
{
    // Left shift itself reports E00C. Tab pressed while it is held reports E022 instead of Tab's
    // plain E021, and the Tab release repeats E022 because releases echo their press.
    EXPECT_EQ(pump({key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), key(true, SDLK_TAB, SDL_SCANCODE_TAB),
                    key(false, SDLK_TAB, SDL_SCANCODE_TAB), key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT),
                    key(true, SDLK_TAB, SDL_SCANCODE_TAB), key(false, SDLK_TAB, SDL_SCANCODE_TAB)}),
              (CallLog{"keyPressed E00C", "keyPressed E022", "keyReleased E022", "keyReleased E00C",
                       "keyPressed E021", "keyReleased E021"}));
    // The right shift key leaves Tab as it is.
    EXPECT_EQ(pump({key(true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), key(true, SDLK_TAB, SDL_SCANCODE_TAB),
                    key(false, SDLK_TAB, SDL_SCANCODE_TAB), key(false, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT)}),
              (CallLog{"keyPressed E00C", "keyPressed E021", "keyReleased E021", "keyReleased E00C"}));
}

// The two-byte UTF-8 sequence gives 00E9 as a press and release of its own. The four-byte sequence
// needs a UTF-16 surrogate pair, and only its low unit, DE00, is reported.
TEST_F(WindowModuleTest, TextWithoutKeyAndCharactersBeyondOneUnit)
{
    // Text an input method commits later arrives without its key.
    EXPECT_EQ(pump({text("\xC3\xA9")}), (CallLog{"keyPressed 00E9", "keyReleased 00E9"}));
    // A character beyond 16 bits reports its last UTF-16 unit.
    EXPECT_EQ(pump({key(true, SDLK_a, SDL_SCANCODE_A), text("\xF0\x9F\x98\x80"),
                    key(false, SDLK_a, SDL_SCANCODE_A)}),
              (CallLog{"keyPressed DE00", "keyReleased DE00"}));
    // Text behind a key without text is not that key's.
    EXPECT_EQ(pump({key(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), text("x")}),
              (CallLog{"keyPressed E002", "keyPressed 0078", "keyReleased 0078"}));
}

TEST_F(WindowModuleTest, ActivationInAWindow)
{
    // Repeated focus events of the same kind are collapsed, so each change is reported once. In a
    // window the host is never reset.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}),
              (CallLog{"appActivated", "appDeactivated"}));
    EXPECT_EQ(host.resets, 0);
}

TEST_F(WindowModuleTest, ActivationInFullScreenMinimisesAndRestores)
{
    // In full screen the first gain only activates, and the loss and regain become a minimise and
    // a restore. The host sees one reset across that pair.
    host.fullScreen = true;
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}),
              (CallLog{"appActivated", "minimizeWindow WM_ACTIVATEAPP deactivate",
                       "restoreWindow WM_ACTIVATEAPP activate"}));
    EXPECT_EQ(host.resets, 1);
    // Back in a window, a later loss of focus no longer minimises.
    host.fullScreen = false;
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}),
              (CallLog{"appDeactivated", "appActivated"}));
    EXPECT_EQ(host.resets, 1);
}

TEST_F(WindowModuleTest, MinimiseAndRestoreAreReportedOnce)
{
    // A second RESTORED is dropped. Maximise followed by restore reports nothing because the
    // window was never minimised, while a minimised window brought back maximised counts as a
    // restore.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
                    windowEvent(SDL_WINDOWEVENT_RESTORED)}),
              (CallLog{"minimizeWindow WM_SIZE: SIZE_MINIMIZED", "restoreWindow WM_SIZE: SIZE_RESTORED"}));
    // Maximised and restored again: no event.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_MAXIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)}),
              CallLog{});
    // Minimised, then brought back maximised.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_MAXIMIZED)}),
              (CallLog{"minimizeWindow WM_SIZE: SIZE_MINIMIZED", "restoreWindow WM_SIZE: SIZE_MAXIMIZED"}));
}

TEST_F(WindowModuleTest, CloseAsksTheUiModule)
{
    // The close goes to the listener. The pass still returns 0 and asks the process for nothing.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_CLOSE)}), CallLog{"closeRequested"});
    EXPECT_EQ(lastPumpResult, 0);
    EXPECT_FALSE(process.quitRequested);
}

TEST_F(WindowModuleTest, PaintAndSuspendAndQuit)
{
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    // EXPOSED reaches the host as a paint rather than a logged call.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_EXPOSED), background}), CallLog{"systemSuspending"});
    EXPECT_EQ(host.paints, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_QUIT is the event that makes the pass return 1 and marks the process's quit request.
    pump({quit});
    EXPECT_EQ(lastPumpResult, 1);
    EXPECT_TRUE(process.quitRequested);
}

TEST_F(WindowModuleTest, PumpPollsTheGamePadsOncePerPass)
{
    class CountingPads : public FGamePadService
    {
    public:
        // The constructor places the service in the application's game-pad slot, which is where
        // the module finds it.
        CountingPads() : FGamePadService(FApplication::instance()->serviceSlot(k_slotGamePads)) {}
        bool isValidController(int) override { return false; }
        int connectionStatus() override { return 0; }
        void rumble(int, int) override {}
        void poll(unsigned elapsedMs, int flag) override
        {
            ++polls;
            lastElapsed = elapsedMs;
            lastFlag = flag;
        }
        void controllerConnected(int, bool) override {}
        void acquire() override {}
        void unacquire() override {}
        int polls = 0;
        unsigned lastElapsed = 0;
        int lastFlag = 0;
    } pads;
    // No events are queued, so the polls come from the pass itself. The last poll sees the 3 ms of
    // the second call, with flag 1.
    module->pumpMessages(7);
    module->pumpMessages(3);
    EXPECT_EQ(pads.polls, 2);
    EXPECT_EQ(pads.lastElapsed, 3u);
    EXPECT_EQ(pads.lastFlag, 1);
}

TEST_F(WindowModuleTest, HandOverReachesTheUiModule)
{
    std::int32_t reply = -1;
    // The sender already has a reply before any pump, so the module answers the socket outside
    // pumpMessages. Delivery to the listener waits for the next pass and arrives as UTF-8.
    ASSERT_EQ(FHandOverSender::send(FInstanceNames::fromEnvironment().socketPath,
                                    FHandOverRecord::encodeCommandLine(u"/level:2 \u00e9t\u00e9"), reply),
              FHandOverSender::Result::replied);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(pump({}), CallLog{"commandLineReceived /level:2 \xC3\xA9t\xC3\xA9"});
}

// The module answers second copies from its start on: the window may come
// much later, or never.
TEST_F(WindowModuleTest, HandOverNeedsNoWindow)
{
    // With the window detached, the window events, keys, text and button below are dropped, while
    // the hand-over still gets through.
    module->attachWindow(nullptr, nullptr);
    std::int32_t reply = -1;
    EXPECT_EQ(FHandOverSender::send(FInstanceNames::fromEnvironment().socketPath,
                                    FHandOverRecord::encodeCommandLine(u"x"), reply),
              FHandOverSender::Result::replied);
    EXPECT_EQ(reply, 0);
    // Without the window only the command line reaches the listeners.
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_CLOSE), key(true, SDLK_a, SDL_SCANCODE_A), text("a"),
                    button(true, SDL_BUTTON_LEFT, 1, 1)}),
              CallLog{"commandLineReceived x"});
}

TEST_F(WindowModuleTest, WithoutUiModuleEventsDropAndCloseEndsTheRun)
{
    // With every listener gone, events are discarded. A close then queues an SDL quit instead of
    // asking the interface.
    appEvents.reset();
    pointers.reset();
    keys.reset();
    EXPECT_EQ(pump({windowEvent(SDL_WINDOWEVENT_CLOSE), key(true, SDLK_a, SDL_SCANCODE_A), text("a"),
                    button(true, SDL_BUTTON_LEFT, 1, 1), windowEvent(SDL_WINDOWEVENT_MINIMIZED)}),
              CallLog{});
    // The close queued a quit behind the events of this pass; the next pass
    // turns it into the process's quit request.
    EXPECT_EQ(lastPumpResult, 0);
    EXPECT_FALSE(process.quitRequested);
    // This pass handles the queued quit, returns 1 and marks the process's quit request.
    pump({});
    EXPECT_EQ(lastPumpResult, 1);
    EXPECT_TRUE(process.quitRequested);
}

TEST(FPlatformSpecificModuleSdlStart, VideoThatCannotStartIsAFailure)
{
    FApplication application;
    RecordingErrorHandler handler;
    {
        // The guard restores the variable when this scope ends, before the checks below run.
        EnvGuard driver("SDL_VIDEODRIVER", "no-such-driver");
        EXPECT_THROW(FPlatformSpecificModuleSdl module, FDebug::VellumcoreException);
    }

    // The failure is reported through the error handler once, and the text names both the SDL call
    // and the module's source.
    ASSERT_EQ(handler.texts.size(), 1u);
    const std::string text = utf8(handler.texts[0]);
    EXPECT_NE(text.find("SDL_InitSubSystem ("), std::string::npos) << text;
    EXPECT_NE(text.find("platform/FPlatformSpecificModuleSdl ("), std::string::npos) << text;
    // The failed module left no service behind.
    EXPECT_EQ(application.service(k_slotPlatform), nullptr);
}
