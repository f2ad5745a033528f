// Putting a fired power-up into its player's slot: in the picture-search mode
// (and only when the caller does not keep the others) it also ends the
// power-ups of the other player's slot; the same player's records, such as a
// second item's attached power-up still waiting to be found, stay listed.
#include "GameDataTestSupport.h"

#include "game/core/ActivePowerUp.h"
#include "game/core/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct SlotModeCase
{
    const char* name;
    bool pictureSearch;
    bool keepOthers;
    bool otherPlayersKept;
};

class PowerUpSlotModeTest : public testing::TestWithParam<SlotModeCase>
{
};

TEST_P(PowerUpSlotModeTest, OnlyTheOtherPlayersPowerUpsEndInThePictureSearch)
{
    const SlotModeCase& c = GetParam();
    RecordingScreen screen;
    screen.pictureSearchMode = c.pictureSearch;
    GameSession session(nullptr, {});
    session.setMode(0);
    session.startLevel(&screen);

    ActivePowerUp* fired = session.addActivePowerUp(4);
    ActivePowerUp* waiting = session.addActivePowerUp(5);
    ActivePowerUp* otherPlayers = session.addActivePowerUp(6);
    otherPlayers->setSlot(1);
    session.setPowerUpSlot(otherPlayers, true);
    ASSERT_EQ(session.powerUpSlot(1), otherPlayers);

    session.setPowerUpSlot(fired, c.keepOthers);
    EXPECT_EQ(session.powerUpSlot(0), fired);
    std::vector<ActivePowerUp*> listed;
    session.copyActivePowerUps(listed);
    const auto isListed = [&](const ActivePowerUp* record) {
        return std::find(listed.begin(), listed.end(), record) != listed.end();
    };
    EXPECT_TRUE(isListed(fired));
    EXPECT_TRUE(isListed(waiting)) << "the same player's waiting record stays";
    EXPECT_EQ(isListed(otherPlayers), c.otherPlayersKept);
    EXPECT_EQ(session.powerUpSlot(1) != nullptr, c.otherPlayersKept);
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerUpSlotModeTest,
                         testing::Values(SlotModeCase{"PictureSearch", true, false, false},
                                         SlotModeCase{"PictureSearchKeepingOthers", true, true, true},
                                         SlotModeCase{"StoryTasks", false, false, true}),
                         [](const testing::TestParamInfo<SlotModeCase>& info) { return info.param.name; });

} // namespace
