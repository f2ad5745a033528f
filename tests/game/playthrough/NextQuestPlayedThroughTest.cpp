// The route of a returning player, played through on the real game as the
// first run is: a profile whose first quest is done, written by the game's
// own profile and save code and read from the disk when the game starts,
// chosen from the main menu; the world map; the first world's next quest
// started; the level paused with Escape and left for the world map; the main
// menu, where the window is closed and the quit question it asks is
// confirmed, which ends the program with status 0. On the way every caption
// shown fits its frame and the next quest's strip shows what its task asks
// for.

#include "game/playthrough/ScriptedPlayer.h"

#include "app/PlatformBackends.h"
#include "core/FApplication.h"
#include "core/FProcessService.h"
#include "engine/core/KernelTestSupport.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "support/DemoKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace playthrough;

// The first world's story quest (id 0) finished with `stars`, as the game
// records it: the world and its quests open, the next world's story quest
// open, the result kept; the profile in slot 0 named "BOB".
void saveAProfileWithTheFirstQuestDone(int32_t stars)
{
    saveAProfileInSlot0([stars](PlayerProfile& profile) {
        profile.unlockWorld(0);
        for (int32_t quest = 0; quest < 4; ++quest)
            profile.unlockQuest(quest, 0);
        profile.unlockWorld(1);
        profile.unlockQuest(4, 1);
        ASSERT_NE(profile.setQuestResult(0, stars), nullptr);
    });
}

TEST(PlayedThroughTest,
     AReturningPlayerStartsTheNextQuestPausesItQuitsToTheMapAndClosesTheWindowOnTheMainMenu)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch;
    const GameRunFolders folders(scratch.path(), DEMO_KIT, "next-quest");
    ASSERT_NO_FATAL_FAILURE(saveAProfileWithTheFirstQuestDone(5));

    ScriptedPlayer player;
    GameThreadWaits waits;
    waits.start();
    player.m_beforeTheEnd = [&waits] { waits.stop(); };
    const GameRun run = runGameWhilePlaying(player, scratch.path() / "stderr.txt",
                                            [&player] { return player.playTheNextQuest(0); });
    waits.stop();
    waits.print();
    printScreenTimes(player, run.seconds);
    std::printf("from the player's last act to the program's end: %.1f s\n", run.stopSeconds);
    // The quest left from the pause overlay took nothing from the saved
    // result of the first: the game's own loader reads it back.
    int32_t firstQuestState = -1;
    if (const std::optional<PlayerProfile> profile = theSavedProfile(0)) {
        EXPECT_EQ(profile->name().toUtf8(), "BOB");
        firstQuestState = profile->getQuestState(0);
    }
    EXPECT_TRUE(firstQuestState > QuestProgress::k_open) << firstQuestState;

    const std::string visited = kindList(player.kinds());
    std::printf("visited: %s(%lld s)\n", visited.c_str(), run.seconds);
    expectTheRunEndedCleanly(run, player);
    expectWhatThePlayerMetReads(player);

    const std::vector<int32_t> kinds = player.kinds();
    ASSERT_NO_FATAL_FAILURE(
        expectKindsInOrder(kinds, {k_splashScreen, k_mainMenuScreen, k_profileScreen, k_loadingScreen,
                                   k_worldMapScreen, k_loadingScreen, k_storyModeScreen, k_loadingScreen,
                                   k_worldMapScreen, k_loadingScreen, k_mainMenuScreen}));
    // The run ended on the main menu, with the question the closed window
    // asked.
    EXPECT_EQ(kinds.back(), k_mainMenuScreen) << visited;

    expectStopOrder(player.m_stopOrder);
}

} // namespace
