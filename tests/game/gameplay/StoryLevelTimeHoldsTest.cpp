// The things that hold the level time in a search: a story step while it
// plays, the pause overlay, the found effect of Zibbo's second form and the
// pause after a refill of the time bar. Each is begun and ended by its own
// owner on the story screen; whichever of two ends last, the time stands
// still until then.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/SearchableObject.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskRecord.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

enum class Hold { k_storyStep, k_pauseOverlay, k_foundEffect, k_refillPause };

const char* holdName(Hold hold)
{
    switch (hold) {
    case Hold::k_storyStep:
        return "story step";
    case Hold::k_pauseOverlay:
        return "pause overlay";
    case Hold::k_foundEffect:
        return "found effect";
    case Hold::k_refillPause:
        return "refill pause";
    }
    return "?";
}

constexpr int32_t k_refillPauseMs = 10000;
constexpr int32_t k_frameMs = 100;

class LevelTimeHolds : public storytest::StoryScreenLevel<StoryModeScreen>
{
protected:
    // A picture search whose clock runs.
    void startSearch()
    {
        start({k_taskPictureSearch});
        for (int32_t i = 0; i < 20 && !timer().started; ++i)
            screen().update(50);
        ASSERT_TRUE(timer().started);
        timer().setTotal(100 * 60 * 1000);
        ASSERT_FALSE(screen().getTaskSprites()->empty());
    }

    LevelTimer& timer() { return *session().getLevelTimer(); }

    void begin(Hold hold)
    {
        StoryModeScreen& s = screen();
        switch (hold) {
        case Hold::k_storyStep:
            s.storyTeller()->presentRecord(m_step);
            break;
        case Hold::k_pauseOverlay:
            s.setPauseOverlayShown(true);
            break;
        case Hold::k_foundEffect: {
            // Vessa's clip: the one of the task's first item.
            SearchableSprite& sprite = *s.getTaskSprites()->front();
            sprite.item()->setCharacter(2);
            s.CommonUIScreen::playFoundEffect(0, 5, sprite);
            ASSERT_TRUE(s.foundEffect(0)->isVisible());
        } break;
        case Hold::k_refillPause:
            timer().pauseFor(k_refillPauseMs);
            break;
        }
    }

    void end(Hold hold)
    {
        StoryModeScreen& s = screen();
        switch (hold) {
        case Hold::k_storyStep:
            s.storyTeller()->closeRecord(false);
            break;
        case Hold::k_pauseOverlay:
            s.setPauseOverlayShown(false);
            break;
        case Hold::k_foundEffect:
            s.onFoundEffectFinished(*s.foundEffect(0));
            break;
        case Hold::k_refillPause:
            // The pause runs out on the clock of the frames.
            timer().update(k_refillPauseMs);
            break;
        }
    }

    // Whether the level time moves in one frame of the level timer.
    bool timeRuns()
    {
        const int32_t before = timer().elapsed();
        timer().update(k_frameMs);
        return timer().elapsed() != before;
    }

    StoryTaskRecord m_step;
};

struct HoldPair
{
    Hold first;
    Hold second;
};

class StoryLevelTimeHoldsTest : public testing::TestWithParam<HoldPair>, protected LevelTimeHolds
{
};

// Begin the first, begin the second, end the first: still held; end the
// second: the time runs.
TEST_P(StoryLevelTimeHoldsTest, WhicheverOfTwoHoldsEndsLastTheTimeStandsStillUntilThen)
{
    const HoldPair pair = GetParam();
    ASSERT_NO_FATAL_FAILURE(startSearch());
    ASSERT_TRUE(timeRuns());
    begin(pair.first);
    EXPECT_FALSE(timeRuns()) << holdName(pair.first) << " alone";
    begin(pair.second);
    end(pair.first);
    EXPECT_FALSE(timeRuns());
    EXPECT_FALSE(timeRuns()) << "a frame later";
    end(pair.second);
    EXPECT_TRUE(timeRuns());
}

std::vector<HoldPair> everyPairInBothOrders()
{
    const Hold holds[] = {Hold::k_storyStep, Hold::k_pauseOverlay, Hold::k_foundEffect, Hold::k_refillPause};
    std::vector<HoldPair> pairs;
    for (Hold first : holds)
        for (Hold second : holds)
            if (first != second) pairs.push_back({first, second});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Pairs, StoryLevelTimeHoldsTest, testing::ValuesIn(everyPairInBothOrders()),
                         [](const testing::TestParamInfo<HoldPair>& info) {
                             std::string name = std::string(holdName(info.param.first)) + " ends before " +
                                                holdName(info.param.second);
                             std::string out;
                             bool upper = true;
                             for (char c : name) {
                                 if (c == ' ') {
                                     upper = true;
                                     continue;
                                 }
                                 out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                              : c;
                                 upper = false;
                             }
                             return out;
                         });

} // namespace
