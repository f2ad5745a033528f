// A game pad on the main menu: an SDL virtual joystick read by the real pad
// module, whose presses go through the UI module's pointer interface to the
// game module and the menu built from the front-end screen files, as in the
// running game. The pad reports its stick and its buttons on pointer 0 at
// (0, 0); the game module hands a menu screen only the left button and the
// confirm code, so the pad neither moves the focus nor presses a button
// there, and the mouse, through the same interface, still leaves the menu.

#include "game/frontend/MenuTestSupport.h"

#include "core/FPointerButton.h"
#include "core/FPointerListener.h"
#include "engine/platform/VirtualPad.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/MainMenuScreen.h"
#include "platform/FGamePadModuleSdl.h"
#include "tools/imagewriters/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace frontendtest;

namespace {

class PadPlayTest : public testing::Test, protected MenuFixture
{
protected:
    PadPlayTest()
    {
        // Faces of the menu buttons' size: the skin's insets are pixels of
        // its face, so a stand-in of one pixel would move the buttons' hit
        // areas out of reach.
        const std::vector<uint8_t> face =
            writePng(PngPicture::rgba(240, 64, std::vector<uint8_t>(240 * 64 * 4, 200)));
        for (const char* name : {"001465_0.png", "001466_0.png"})
            std::ofstream(scratch.path() / "018" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(face.data()), static_cast<std::streamsize>(face.size()));
        menu = &show<MainMenuScreen>(k_mainMenuScreen);
        settle();
        module.screens.clear();
    }

    // One pass of the main loop's pump: the pad is read once, then a UI frame
    // runs. Returns how many events the read queued for the UI thread.
    std::size_t pumpPass()
    {
        const std::size_t before = module.queue().size();
        pollPadsAsThePump(k_stepMs);
        const std::size_t queued = module.queue().size() - before;
        advance(k_stepMs);
        return queued;
    }
    static FPointerListener& pointers() { return *findService<FPointerListener>(k_slotPointerEvents); }
    FPointerPoint centreOf(FWidget& widget)
    {
        const FPointI origin = widget.getAbsolutePosition();
        return {origin.x + widget.width() / 2, origin.y + widget.height() / 2};
    }
    // The mouse through the pointer interface, as the window module sends it.
    void mouse(int button, const FPointerPoint& down, const FPointerPoint& up)
    {
        pointers().pointerMoved(0, down);
        pointers().pointerPressed(0, button, down);
        advance(k_stepMs);
        pointers().pointerMoved(0, up);
        pointers().pointerReleased(0, button, up);
        advance(k_stepMs);
    }
    int32_t requests(int32_t kind) const
    {
        return static_cast<int32_t>(std::count(module.screens.begin(), module.screens.end(), kind));
    }

    MainMenuScreen* menu = nullptr;
    VirtualPad pad;
    FGamePadModuleSdl pads;
};

TEST_F(PadPlayTest, ThePadMovesAndClicksNothingOnTheMenuWhileTheMouseStillLeavesIt)
{
    ASSERT_TRUE(pad.isValid());
    ASSERT_TRUE(pads.hasController());
    FButton& play = *menu->m_playClickArea;
    // A press on the play button that the mouse takes back outside it: the
    // button holds the focus, and nothing was clicked.
    mouse(k_mouseLeft, centreOf(play), {1, 1});
    ASSERT_EQ(menu->focus(), &play);
    ASSERT_FALSE(play.isPressed());
    ASSERT_EQ(requests(k_profileScreen), 0);

    struct Input
    {
        const char* name;
        std::function<void(bool)> set;
    };
    const auto stick = [this](int x, int y) {
        return [this, x, y](bool held) { pad.stick(held ? x : 0, held ? y : 0); };
    };
    const auto button = [this](SDL_GameControllerButton which) {
        return [this, which](bool held) { pad.button(which, held); };
    };
    const Input inputs[] = {
        {"stick left", stick(-32768, 0)},
        {"stick right", stick(32767, 0)},
        {"stick up", stick(0, -32768)},
        {"stick down", stick(0, 32767)},
        {"button A", button(SDL_CONTROLLER_BUTTON_A)},
        {"button B", button(SDL_CONTROLLER_BUTTON_B)},
        {"button X", button(SDL_CONTROLLER_BUTTON_X)},
        {"button Y", button(SDL_CONTROLLER_BUTTON_Y)},
        {"left shoulder", button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
        {"right shoulder", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},
    };
    for (const Input& input : inputs) {
        for (bool held : {true, false}) {
            input.set(held);
            // Each change reaches the game module as one press or release.
            EXPECT_EQ(pumpPass(), 1u) << input.name << (held ? " held" : " let go");
            EXPECT_EQ(pumpPass(), 0u) << input.name << " unchanged";
            EXPECT_EQ(menu->focus(), &play) << input.name;
            EXPECT_FALSE(play.isPressed()) << input.name;
            EXPECT_EQ(menu->capture(0), nullptr) << input.name;
            EXPECT_EQ(module.currentKind(), k_mainMenuScreen) << input.name;
        }
    }
    advance(3000);
    EXPECT_TRUE(module.screens.empty());

    // The mouse clicks the same button through the same interface.
    mouse(k_mouseLeft, centreOf(play), centreOf(play));
    advance(3000);
    EXPECT_EQ(requests(k_profileScreen), 1);
}

} // namespace
