// The hints a level starts with: the quest's starting hints, except in a
// spot-the-differences quest, which is played without any. A hint asked of
// the strip there is refused and spends nothing.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "game/core/GameSession.h"
#include "game/core/HintCounter.h"
#include "game/core/SearchListGenerator.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"

#include <gtest/gtest.h>

namespace {

struct QuestHintsCase
{
    int questType;
    // What the counter holds once the level is set up: the test data's
    // "StartHints" is 2.
    int32_t hints;
};

class StoryQuestHintsTest : public testing::TestWithParam<QuestHintsCase>,
                            protected storytest::StoryScreenLevel<StoryModeScreen>
{
};

TEST_P(StoryQuestHintsTest, TheLevelStartsWithTheQuestsHintsButADifferencesQuestWithNone)
{
    const QuestHintsCase c = GetParam();
    start({0}, c.questType);
    StoryModeScreen& s = screen();
    ASSERT_TRUE(s.isLevelSetUp());
    SearchListGenerator* generator = session().getSearchListGenerator().get();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->hintCounter().hints, c.hints);
    // The first frames (the task's start among them) give none back.
    for (int i = 0; i < 5; ++i)
        s.update(16);
    EXPECT_EQ(generator->hintCounter().hints, c.hints);

    // A hint asked of the strip: granted while one is left, refused without.
    HudPanel* panel = s.hudPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->entryCount(), 0);
    FRefT<HudPanelEntry> entry = panel->entryAt(0);
    ASSERT_NE(entry.get(), nullptr);
    EXPECT_EQ(storyHudHandleEntryEvent(*entry), c.hints > 0);
    EXPECT_EQ(generator->hintCounter().hints, c.hints > 0 ? c.hints - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(QuestTypes, StoryQuestHintsTest,
                         testing::Values(QuestHintsCase{1, 2}, QuestHintsCase{2, 0}, QuestHintsCase{3, 2}),
                         [](const testing::TestParamInfo<QuestHintsCase>& info) {
                             return "QuestType" + std::to_string(info.param.questType);
                         });

} // namespace
