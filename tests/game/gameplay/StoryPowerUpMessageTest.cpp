// A power-up message over a level: hiding it frees the strip and, until the
// level's interrupt has ended, brings the strip's entries back under their
// rule with none selected (the first five places in play, the rest waiting).
#include "game/gameplay/StoryScreenTestSupport.h"

#include "game/core/PowerUpKind.h"
#include "game/core/StoryTaskStepper.h"
#include "game/gameplay/HudEntryRefresh.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "ui/FLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class StoryPowerUpMessageTest : public testing::Test, protected storytest::StoryScreenLevel<StoryModeScreen>
{
protected:
    // The active entries as a string of 0 and 1 by index.
    static std::string active(const HudPanel& panel)
    {
        std::string out;
        for (int32_t k = 0; k < panel.entryCount(); ++k)
            out += panel.entryAt(k)->isActive() ? '1' : '0';
        return out;
    }
};

TEST_F(StoryPowerUpMessageTest, HidingTheMessageBringsTheStripBackUnderItsRuleUntilTheInterruptEnded)
{
    struct Case
    {
        int32_t interruptStep;
        bool refreshed;
    };
    // -1: no interrupt yet; 0: the interrupt has ended and the common
    // screen's operation runs alone.
    for (const Case c : {Case{-1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.interruptStep);
        if (module.currentScreen().get() == nullptr) start({6});
        StoryModeScreen& s = screen();
        s.update(16);
        HudPanel* panel = s.hudPanel();
        ASSERT_NE(panel, nullptr);
        const int32_t entries = panel->entryCount();
        // More entries than the strip's five places, so that the rule has
        // some to leave waiting.
        ASSERT_GT(entries, HudEntryRefresh::k_places);
        ASSERT_NE(s.m_listener, nullptr);
        s.m_listener->step = c.interruptStep;

        // The strip as the message found it: nothing in play.
        s.showPowerUpMessage(k_powerUpCover, 0);
        FLabel* label = s.m_messageLabels[0].get();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        for (int32_t k = 0; k < entries; ++k)
            panel->entryAt(k)->setActive(false);

        s.hidePowerUpMessage(0);
        EXPECT_FALSE(label->isVisible());
        // The first entries that fit the five places (a vignette takes two).
        const int32_t inPlay =
            c.refreshed ? HudEntryRefresh::countEntries(HudEntryRefresh::k_noSelection, *panel).visible : 0;
        if (c.refreshed) {
            EXPECT_GE(inPlay, 3);
        }
        EXPECT_EQ(active(*panel), std::string(inPlay, '1') + std::string(entries - inPlay, '0'));
    }
}

} // namespace
