// The whole game played through by a scripted player: the real module list
// and game module over the demo kit, on this (main) thread as the program runs
// them, and input pushed as SDL events through the platform layer under the
// offscreen video and dummy audio drivers. The player finds every target in
// the live widget tree of the current screen, on the UI thread, and clicks
// its centre. The route goes from the intro chain through a new profile
// (name, face, difficulty) and the prologue, pressed through, to the loading
// screen and the first level, which the player plays to its end (each listed
// item clicked where a press reaches it, out-of-sight items brought out by
// their strip entries, the story's steps pressed on where the screen says
// that a press goes on), through the award ceremony and the loading screen
// to the world map, whose phases run; then the first world's next quest, its
// level paused and left for the world map, the main menu, and its quit
// question confirmed, which ends the program. On the way every caption shown
// fits its frame, each task's strip shows what it asks for, and no step
// stands still long with nothing saying that a press goes on. The profile
// the first quest saved is then read back by the game's own loader.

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
#include "game/worldmap/WorldMapScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The whole game runs in this process over SDL's real video driver, which
// keeps a few small blocks of its own until the process ends; the leak check
// at exit is told about them, and about nothing of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n";
}

namespace {

using namespace playthrough;

TEST(PlayedThroughTest, FromTheIntroThroughANewProfileTheFirstLevelAndTheNextQuestToTheQuitQuestion)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch;
    const GameRunFolders folders(scratch.path(), DEMO_KIT, "played-through");

    ScriptedPlayer player;
    // The UI and main threads' waits are sampled while the player plays;
    // the sampling ends before the quit question is confirmed.
    GameThreadWaits waits;
    waits.start();
    player.m_beforeTheEnd = [&waits] { waits.stop(); };
    const GameRun run =
        runGameWhilePlaying(player, scratch.path() / "stderr.txt", [&player] { return player.play(); });
    waits.stop();
    // Figures for the notes, not checked: how long the UI and main threads
    // kept a posted probe waiting, the time on each screen, and the peak
    // resident memory of the whole run.
    waits.print();
    printScreenTimes(player, run.seconds);
    std::printf("from the player's last act to the program's end: %.1f s\n", run.stopSeconds);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld MB\n", usage.ru_maxrss / 1024);

    expectTheRunEndedCleanly(run, player);
    expectWhatThePlayerMetReads(player);

    // How far the scripted player got in the first level.
    std::printf("first level: %d item presses, %d strip presses, %d presses on scene pictures over items, "
                "%d items found; %d presses on the world map guide's lines\n",
                player.m_itemPresses, player.m_entryPresses, player.m_storyPresses, player.m_itemsFound,
                player.m_linePresses);
    const std::vector<int32_t> kinds = player.kinds();
    const std::string visited = kindList(kinds);
    ASSERT_NO_FATAL_FAILURE(expectKindsInOrder(
        kinds, {k_introScreen, k_splashScreen, k_mainMenuScreen, k_profileScreen, k_nameEntryScreen,
                k_avatarSelectScreen, k_profileMenuScreen, k_gameModeScreen, k_loadingScreen,
                k_storyModeScreen, k_loadingScreen, k_worldMapScreen, k_loadingScreen, k_storyModeScreen,
                k_loadingScreen, k_worldMapScreen, k_loadingScreen, k_mainMenuScreen}));
    // The run ended on the main menu's question.
    EXPECT_EQ(kinds.back(), k_mainMenuScreen) << visited;

    expectStopOrder(player.m_stopOrder);

    // The world map ran its phases after the first quest, the award among
    // them, and let the player browse; and again after the next quest was
    // left.
    ASSERT_EQ(player.m_mapPhases.size(), 2u);
    const std::vector<int32_t>& phases = player.m_mapPhases.front();
    std::string phaseList;
    for (int32_t phase : phases)
        phaseList += std::to_string(phase) + " ";
    std::printf("world map phases: %s\n", phaseList.c_str());
    EXPECT_NE(std::find(phases.begin(), phases.end(), WorldMapScreen::k_phaseAward), phases.end())
        << phaseList;
    EXPECT_EQ(phases.back(), WorldMapScreen::k_phaseDone) << phaseList;

    // The new profile and its checksum side file are on the disk, and the
    // game's own loader reads back the first quest's result from them.
    const std::filesystem::path saves = folders.saves();
    EXPECT_TRUE(std::filesystem::exists(saves / "Pdl_0.p")) << saves;
    EXPECT_TRUE(std::filesystem::exists(saves / "Pdl_0.p.crc")) << saves;
    SaveManager manager;
    manager.attachDefaultFileSystem();
    PlayerProfile profile(FString("<>"));
    const FRefT<FInStream> stream = manager.loadData(ProfileManager::fileNameOf(0));
    ASSERT_NE(waitForRefTarget(stream), nullptr) << "the profile failed its check";
    ASSERT_TRUE(profile.load(stream));
    EXPECT_EQ(profile.name().toUtf8(), "BOB");
    // Only the first quest is finished: the next one, left from the pause
    // overlay, took nothing from it and added nothing.
    int completed = 0;
    for (const QuestProgress& quest : profile.copyQuests())
        if (quest.state > QuestProgress::k_open) ++completed;
    EXPECT_EQ(completed, 1);
    EXPECT_GT(profile.getQuestState(0), QuestProgress::k_open);
    // A finished quest is recorded with three stars or more.
    EXPECT_GE(profile.getTotalStars(), 3);
}

} // namespace
