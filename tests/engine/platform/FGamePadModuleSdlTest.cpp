/*
 * Tests that the SDL game pad module turns a virtual controller's stick, buttons, battery reports
 * and plugging in or out into calls on the recording pointers, one poll at a time. Each test
 * changes the pad, polls once through the game pad service as the pump does, and compares the
 * calls logged by that poll alone. GamePadTest holds the application and the pointers that write
 * into one shared log. PluggedPadTest adds a pad that exists before its module is built, so the
 * module starts with a controller.
 */
#include "platform/FGamePadModuleSdl.h"

#include "PlatformTestSupport.h"
#include "VirtualPad.h"
#include "core/FGamePadService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class GamePadTest : public testing::Test
{
protected:
    // One poll through the service, as the pump does it; returns the calls made.
    CallLog poll()
    {
        // Cleared first, so the returned log holds only what this one poll caused and nothing left
        // from earlier polls.
        log.clear();
        pollPadsAsThePump();
        return log;
    }

    FApplication application;
    CallLog log;
    // Declared after log, so the log already exists when the pointers that write into it are
    // built.
    RecordingPointers pointers{log};
};

class PluggedPadTest : public GamePadTest
{
protected:
    // Declared before module, so the pad is built first and destroyed last; the module then has a
    // controller from the start, as the tests assert.
    VirtualPad pad;
    FGamePadModuleSdl module;
};
} // namespace

TEST_F(PluggedPadTest, StickDirectionsBeyondHalfWay)
{
    ASSERT_TRUE(pad.isValid());
    ASSERT_TRUE(module.hasController());
    // 16711 scales to 50 (still centred), 16712 to 51.
    struct Step
    {
        int x, y;
        CallLog expected;
    };
    // Expected calls are only the changes since the previous step: 32767 after 16712 adds nothing
    // because direction 1 is already held. Leaving a held direction is released before a new one
    // is pressed, as the seventh step shows.
    const Step steps[] = {
        {16711, -16711, {}},
        {16712, 0, {"pressed 0 1 (0,0)"}},
        {32767, 0, {}},
        {0, 0, {"released 0 1 (0,0)"}},
        {-16712, 0, {"pressed 0 0 (0,0)"}},
        {-16712, 16712, {"pressed 0 3 (0,0)"}},
        {0, -32768, {"released 0 0 (0,0)", "released 0 3 (0,0)", "pressed 0 2 (0,0)"}},
        {0, 0, {"released 0 2 (0,0)"}},
    };
    for (const Step& step : steps) {
        pad.stick(step.x, step.y);
        EXPECT_EQ(poll(), step.expected) << step.x << "," << step.y;
    }
}

TEST_F(PluggedPadTest, JumpAcrossTheStickReleasesTheOldSideFirst)
{
    pad.stick(-32768, 0);
    EXPECT_EQ(poll(), CallLog{"pressed 0 0 (0,0)"});
    pad.stick(32767, 0);
    EXPECT_EQ(poll(), (CallLog{"released 0 0 (0,0)", "pressed 0 1 (0,0)"}));
    // Two moves before one poll: only the last position is seen, so 3 is never pressed and 1 stays
    // held, leaving only the press of 2.
    pad.stick(32767, 32767);
    pad.stick(32767, -32768);
    EXPECT_EQ(poll(), CallLog{"pressed 0 2 (0,0)"});
    pad.stick(32767, 32767);
    EXPECT_EQ(poll(), (CallLog{"released 0 2 (0,0)", "pressed 0 3 (0,0)"}));
}

TEST_F(PluggedPadTest, FirstSixButtonsAndNoOthers)
{
    const struct
    {
        SDL_GameControllerButton button;
        int code;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 13},
        {SDL_CONTROLLER_BUTTON_B, 14},
        {SDL_CONTROLLER_BUTTON_X, 11},
        {SDL_CONTROLLER_BUTTON_Y, 12},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 15},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 16},
    };
    // Each button is pressed once, polled again while held, then released, and gives exactly one
    // press and one release with its own code.
    for (const auto& b : buttons) {
        pad.button(b.button, true);
        EXPECT_EQ(poll(), CallLog{"pressed 0 " + std::to_string(b.code) + " (0,0)"});
        // Held: nothing more until it is let go.
        EXPECT_EQ(poll(), CallLog{});
        pad.button(b.button, false);
        EXPECT_EQ(poll(), CallLog{"released 0 " + std::to_string(b.code) + " (0,0)"});
    }
    // Start, back, the pad's cross and the stick's click send nothing either way.
    for (SDL_GameControllerButton other : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                                           SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_LEFTSTICK}) {
        pad.button(other, true);
        EXPECT_EQ(poll(), CallLog{});
        pad.button(other, false);
        EXPECT_EQ(poll(), CallLog{});
    }
}

TEST_F(PluggedPadTest, UnacquiredPadSendsNothing)
{
    auto* service = findService<FGamePadService>(k_slotGamePads);
    ASSERT_NE(service, nullptr);
    // While unacquired, the held A sends nothing; after acquiring again, the next poll reports it
    // as pressed.
    service->unacquire();
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(poll(), CallLog{});
    service->acquire();
    EXPECT_EQ(poll(), CallLog{"pressed 0 13 (0,0)"});
}

TEST_F(PluggedPadTest, ABatteryRunningLowIsTheFifthDeviceEventOfThePadsPointerOnce)
{
    ASSERT_TRUE(module.hasController());
    // An opening poll, so that the cases below see only the calls their own report causes.
    poll();
    const struct
    {
        SDL_JoystickPowerLevel level;
        CallLog expected;
    } cases[] = {
        {SDL_JOYSTICK_POWER_LOW, {"deviceEvent5 0"}},
        {SDL_JOYSTICK_POWER_EMPTY, {"deviceEvent5 0"}},
        {SDL_JOYSTICK_POWER_MEDIUM, {}},
        {SDL_JOYSTICK_POWER_FULL, {}},
        {SDL_JOYSTICK_POWER_WIRED, {}},
        {SDL_JOYSTICK_POWER_UNKNOWN, {}},
    };
    // Only low and empty give the event. The second poll shows that one report gives the event
    // once, not once per poll.
    for (const auto& c : cases) {
        VirtualPad::reportBattery(pad.id(), c.level);
        EXPECT_EQ(poll(), c.expected) << c.level;
        EXPECT_EQ(poll(), CallLog{}) << c.level;
    }
    // Another joystick's battery is not the pad's.
    VirtualPad::reportBattery(pad.id() + 1, SDL_JOYSTICK_POWER_LOW);
    EXPECT_EQ(poll(), CallLog{});
    // Nor is a report that the pad took with it when it went.
    VirtualPad::reportBattery(pad.id(), SDL_JOYSTICK_POWER_LOW);
    // The low report queued before the unplug gives no event: the poll shows only the loss.
    pad.unplug();
    EXPECT_EQ(poll(), CallLog{"lost 0"});
    // A new pad plugged in takes index 0 again and connects without the stale report reaching it.
    const VirtualPad next;
    EXPECT_EQ(poll(), CallLog{"connected 0"});
    EXPECT_EQ(poll(), CallLog{});
}

TEST_F(GamePadTest, PadsPluggedInAndOutDuringTheRun)
{
    // Built with no pad plugged in, so it starts without a controller and a poll sends nothing.
    auto module = std::make_unique<FGamePadModuleSdl>();
    EXPECT_FALSE(module->hasController());
    EXPECT_EQ(poll(), CallLog{});

    // The pad is given a held button and a pushed stick before any poll, so the first poll shows
    // them right after it connects.
    auto pad = std::make_unique<VirtualPad>();
    pad->button(SDL_CONTROLLER_BUTTON_B, true);
    pad->stick(32767, 0);
    // SDL's device event makes the next poll open the pad: its pointer's
    // controller is connected, then what it holds is pressed.
    EXPECT_EQ(poll(), (CallLog{"connected 0", "pressed 0 1 (0,0)", "pressed 0 14 (0,0)"}));
    EXPECT_TRUE(module->hasController());

    // A pad pulled out lets go of what it held, then is lost.
    pad->unplug();
    EXPECT_EQ(poll(), (CallLog{"released 0 1 (0,0)", "released 0 14 (0,0)", "lost 0"}));
    EXPECT_FALSE(module->hasController());
    EXPECT_EQ(poll(), CallLog{});

    // Destroying the module takes its service out of the slot.
    module.reset();
    EXPECT_EQ(findService<FGamePadService>(k_slotGamePads), nullptr);
}

TEST_F(GamePadTest, ADeviceEventWithoutAControllerBehindItConnectsNothing)
{
    FGamePadModuleSdl module;
    ASSERT_FALSE(module.hasController());
    // An added event naming device 7, behind which no controller stands.
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 7;
    ASSERT_EQ(SDL_PushEvent(&added), 1);
    EXPECT_EQ(poll(), CallLog{});
    EXPECT_FALSE(module.hasController());
    // Clears whatever is still queued, so that later tests do not get this event.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
