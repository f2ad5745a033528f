// The whole game played through by a scripted player: the real module list
// and game module over the demo kit, on this (main) thread as the program runs
// them, and input pushed as SDL events through the platform layer under the
// offscreen video and dummy audio drivers. The player finds every target in
// the live widget tree of the current screen, on the UI thread, and clicks
// its centre. The route goes from the intro chain through a new profile
// (name, face, difficulty) and the prologue, pressed through, to the loading
// screen and the first level, which the player plays to its end (each listed
// item clicked where a press reaches it, out-of-sight items brought out by
// their strip entries, the guide's steps pressed on), through the award
// ceremony and the loading screen to the world map, whose phases run; there
// it closes the window, which ends the program. The profile the first quest
// saved is then read back by the game's own loader.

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

TEST(PlayedThroughTest, FromTheIntroThroughANewProfileAndTheFirstLevelToTheWorldMapAndTheSavedResult)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch;
    std::filesystem::create_symlink(DEMO_KIT, scratch.path() / "Zibbo.zip");
    std::filesystem::create_directories(scratch.path() / "data");
    ::setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
    // A private runtime folder, as a session's is.
    std::filesystem::create_directories(scratch.path() / "runtime");
    std::filesystem::permissions(scratch.path() / "runtime", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (scratch.path() / "runtime").c_str(), 1);
    ::setenv("ZIBBO_INSTANCE", ("played-through-" + std::to_string(::getpid())).c_str(), 1);

    ScriptedPlayer player;
    std::thread watcher([&player] { player.watchKinds(); });
    // The UI thread's waits are sampled while the player plays; the
    // sampling ends before the window closes.
    ThreadWaitProbe uiWaits;
    uiWaits.start([](FAction* action) {
        ZibboUserInterface* ui = ZibboUserInterface::getInstance();
        if (ui == nullptr) {
            engineDelete(action);
            return false;
        }
        ui->postAction(action);
        return true;
    });
    player.m_beforeClose = [&uiWaits] { uiWaits.stop(); };
    bool finished = false;
    std::thread script([&player, &finished] {
        finished = player.play();
        if (!finished) {
            // End the run so the test can report where it stopped.
            for (int wait = 0; wait < 500 && findService<FProcessService>(k_slotProcess) == nullptr; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuit();
        }
    });
    const auto begin = Clock::now();
    int result = -1;
    std::string errors;
    {
        playthrough::CapturedErrors captured((scratch.path() / "stderr.txt").string());
        try {
            result = runGameApplication(platformBackends(), makeSharedStringCopy(FString("")),
                                        &createZibboUserInterface);
        } catch (...) {
            result = -2;
        }
        errors = captured.restore();
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - begin).count();
    script.join();
    player.stopWatching();
    watcher.join();
    uiWaits.stop();
    // Figures for the notes, not checked: how long the UI thread kept a
    // posted probe waiting (its frames come every 20 ms), and the peak
    // resident memory of the whole run.
    std::printf("UI thread waits: %s\n", waitFigures(uiWaits.waitsMs(), 20.0).c_str());
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld MB\n", usage.ru_maxrss / 1024);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("ZIBBO_INSTANCE");

    std::string visited;
    for (int32_t kind : player.kinds())
        visited += std::to_string(kind) + " ";
    EXPECT_TRUE(finished) << player.failure << "\nvisited: " << visited << "\n" << errors;
    EXPECT_EQ(result, 0) << errors;
    EXPECT_EQ(FApplication::instance(), nullptr);
    // Nothing was reported on standard error, where every channel's
    // failures and the process log go.
    EXPECT_EQ(errors, "");
    EXPECT_LT(seconds, 180);

    // The route's screens, in this order (others, such as the loading
    // screen's neighbours, may come between).
    const std::vector<int32_t> route = {k_introScreen,       k_splashScreen,    k_mainMenuScreen,
                                        k_profileScreen,     k_nameEntryScreen, k_avatarSelectScreen,
                                        k_profileMenuScreen, k_gameModeScreen,  k_loadingScreen,
                                        k_storyModeScreen,   k_loadingScreen,   k_worldMapScreen};
    // How far the scripted player got in the first level.
    std::printf("first level: %d item presses, %d strip presses, %d story presses, %d items found\n",
                player.m_itemPresses, player.m_entryPresses, player.m_storyPresses, player.m_itemsFound);
    const std::vector<int32_t> kinds = player.kinds();
    auto at = kinds.begin();
    for (int32_t kind : route) {
        at = std::find(at, kinds.end(), kind);
        ASSERT_NE(at, kinds.end()) << "screen kind " << kind << " missing from " << visited;
        ++at;
    }

    expectStopOrder(player.m_stopOrder);

    // The world map ran its phases after the first quest, the award among
    // them, and let the player browse.
    ASSERT_FALSE(player.m_mapPhases.empty());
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
    const std::filesystem::path saves = scratch.path() / "data" / "Nuvant" / "Zibbo";
    EXPECT_TRUE(std::filesystem::exists(saves / "Pdl_0.p")) << saves;
    EXPECT_TRUE(std::filesystem::exists(saves / "Pdl_0.p.crc")) << saves;
    SaveManager manager;
    manager.attachDefaultFileSystem();
    PlayerProfile profile(FString("<>"));
    const FRefT<FInStream> stream = manager.loadData(ProfileManager::fileNameOf(0));
    ASSERT_NE(waitForRefTarget(stream), nullptr) << "the profile failed its check";
    ASSERT_TRUE(profile.load(stream));
    EXPECT_EQ(profile.name().toUtf8(), "BOB");
    int completed = 0;
    for (const QuestProgress& quest : profile.copyQuests())
        if (quest.state > QuestProgress::k_open) ++completed;
    EXPECT_EQ(completed, 1);
    // A finished quest is recorded with three stars or more.
    EXPECT_GE(profile.getTotalStars(), 3);
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
