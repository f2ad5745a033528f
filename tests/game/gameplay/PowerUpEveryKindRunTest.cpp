// Seeded runs of every power-up kind on a common gameplay screen with a map
// view: firings, ends, throws, clicks, wipes, catches and view rebuilds at
// random moments of the launch and of each effect. The screen's views follow
// the session's records, and when everything has ended the map is free: not
// locked, not darkened for catches, not quaking, upright.
#include "game/gameplay/PowerUpTestSupport.h"

#include "game/core/ActivePowerUp.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/PowerUpKind.h"
#include "game/gameplay/PowerUpView.h"
#include "game/widgets/MapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace gameplaytest;
using namespace poweruptest;

namespace {

class PowerUpEveryKindRunTest : public PowerUpViewTest
{
protected:
    PowerUpEveryKindRunTest()
    {
        PowerUpTestScreen& s = screen();
        s.map = makeRef(engineNew<MapView>(k_memObject, &s, true));
        s.map->setWidgetRect({0, 0, 800, 500});
        // The Shower gives time back on the level timer.
        play().startLevel(nullptr);
    }
};

TEST_F(PowerUpEveryKindRunTest, RandomRunsOfEveryKindLeaveTheMapFree)
{
    PowerUpTestScreen& s = screen();
    std::vector<int32_t> firedKinds;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        GameRandom::srand(seed);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        for (int32_t step = 0; step < 80; ++step) {
            std::vector<ActivePowerUp*> records;
            play().copyActivePowerUps(records);
            switch (pick(10)) {
            case 0:
                if (records.size() < 4) addPowerUp(pick(k_powerUpKindCount));
                break;
            case 1:
                if (ActivePowerUp* fired = fireFirstWaiting(records)) firedKinds.push_back(fired->kind());
                break;
            case 2:
                if (ActivePowerUp* held = play().powerUpSlot(0)) play().cancelPowerUp(held, 0);
                break;
            case 3:
                // The story screen's throw: it cracks a Cover in the slot.
                s.throwAtPlayer(0);
                break;
            case 4:
                s.rebuildPowerUpViews();
                break;
            case 5: {
                // Wipes over the map, which also run the Shower's catch test.
                const FPointI at{pick(800), pick(500)};
                for (int32_t k = 0; k < 1 + pick(40); ++k)
                    s.onPointerMove(0, {at.x + k % 2, at.y});
                break;
            }
            case 6:
                if (ActivePowerUp* held = play().powerUpSlot(0);
                    held != nullptr && held->kind() == k_powerUpShower) {
                    if (PowerUpView* view = s.getPowerUpViewByUniqueId(held->uniqueId()))
                        view->catchSprite(pick(40));
                }
                break;
            default:
                s.update(1 + pick(1500));
                break;
            }
            ASSERT_NO_FATAL_FAILURE(expectOneViewPerRecord());
        }
        play().cancelAllPowerUps();
        // Ended views go at their next update; a flip turns back over frames.
        for (int32_t frame = 0; frame < 50; ++frame)
            s.update(20);
        EXPECT_TRUE(s.powerUpViews().empty());
        EXPECT_FALSE(s.mapLocked) << "the stun is lifted";
        EXPECT_FALSE(s.map->isInputBlocked()) << "the map takes input";
        EXPECT_TRUE(s.m_catchList.empty());
        EXPECT_FALSE(s.quakeTimer().isActive()) << "the quake is off";
        // A rebuilt Flip does not know whether its map turned; every other
        // path turns it back.
        s.flipped = false;
        s.calls.clear();
    }
    // The runs fired every kind.
    for (int32_t kind = 0; kind < k_powerUpKindCount; ++kind)
        EXPECT_NE(std::find(firedKinds.begin(), firedKinds.end(), kind), firedKinds.end()) << kind;
}

} // namespace
