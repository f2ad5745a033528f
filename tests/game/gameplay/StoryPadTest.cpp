// A game pad in a level: an SDL virtual joystick read by the real pad module,
// its events queued through the UI module's pointer interface and handed on
// by the game module to the story screen. The pad plays on pointer 0, the
// mouse's pointer, at (0, 0): in a level the game module passes every button
// of that pointer, and the story screen takes a pad's release as it takes the
// mouse's release outside the strip and the pause button.

#include "game/gameplay/StoryScreenTestSupport.h"

#include "engine/platform/VirtualPad.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryModeScreen.h"
#include "platform/FGamePadModuleSdl.h"

#include <gtest/gtest.h>

namespace {

class StoryPadTest : public testing::Test, protected storytest::StoryScreenLevel<StoryModeScreen>
{
protected:
    // One pass of the pump and the UI queue.
    void pumpPass()
    {
        pollPadsAsThePump();
        module.drain();
    }

    VirtualPad pad;
    FGamePadModuleSdl pads;
};

TEST_F(StoryPadTest, APadReleaseEndsAVoiceStepAsTheMouseReleaseDoes)
{
    start({k_taskVoiceThenSearch});
    ASSERT_TRUE(pads.hasController());
    StoryModeScreen& s = screen();
    // The press alone moves the story on by nothing.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pumpPass();
    EXPECT_FALSE(s.m_type15Handled);
    EXPECT_FALSE(s.m_closeRequest);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    pumpPass();
    EXPECT_TRUE(s.m_type15Handled);
}

} // namespace
