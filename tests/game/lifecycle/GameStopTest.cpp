// The whole game asked to stop at seeded moments of its start, while its
// modules start, while the intro screens run and the splash screen is built:
// in this process, through the window's quit event (what a termination signal
// becomes), and as the real program sent SIGTERM. Every stop ends soon, with
// the run's normal result.

#include "app/PlatformBackends.h"
#include "core/FApplication.h"
#include "engine/core/KernelTestSupport.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameApplication.h"
#include "support/DemoKit.h"
#include "support/GameProcess.h"
#include "support/GameRunFolders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The moments are drawn from one seed, so that a failing moment comes back.
constexpr unsigned k_seed = 51;
// A stop in this process that takes longer than this has hung: far beyond
// what a loaded machine takes.
constexpr double k_stopLimitSeconds = 60 * gameprocess::k_slowdown;
// The real program signalled: how many times and how many copies run at
// once. A signal during the start ends it at its next step, but a step
// under way goes on: on a loaded machine the window's drawing context alone
// takes seconds to make, and the sanitizers' builds run the whole program
// (and their exit checks) a few times slower. How long the stop takes is a
// figure of the machine, printed and not checked; a copy that is still
// running this long after its signal has hung (copies on a machine loaded
// a hundred times over its processors ended within 12 s), and is killed.
constexpr int k_signals = 36;
constexpr int k_copiesAtOnce = 6;
constexpr int k_hangWaitMs = static_cast<int>(60000 * gameprocess::k_slowdown);

double secondsSince(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without the application's notices of a module that outlasts its
// group's stop wait (5 s of real time), which are moved to `notices`. The
// asset release thread runs at the system's idle priority, and a machine
// busy with other work gives it the processor only now and then: on a
// loaded machine it may outlast that wait with nothing wrong. What stays
// (a failure report) is the stop's fault.
std::string withoutStopNotices(std::string text, std::vector<std::string>& notices)
{
    const std::string notice = " still runs after the stop; waiting for it";
    for (std::size_t at = text.find(notice); at != std::string::npos; at = text.find(notice)) {
        const std::size_t begin = text.rfind('\n', at);
        const std::size_t end = text.find('\n', at);
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        notices.push_back(text.substr(from, end - from));
        text.erase(from, end == std::string::npos ? std::string::npos : end + 1 - from);
    }
    return text;
}

// Moments in milliseconds: `early` of them while the modules start (the
// first few hundred milliseconds of a run), `late` more up to `lastMs`,
// while the intro screens run and the next ones are built.
std::vector<int> seededMoments(int early, int late, int lastMs)
{
    constexpr int k_modulesStartMs = 300;
    std::mt19937 random(k_seed);
    std::uniform_int_distribution<int> whileStarting(0, k_modulesStartMs);
    std::uniform_int_distribution<int> afterwards(k_modulesStartMs, lastMs);
    std::vector<int> moments;
    for (int i = 0; i < early; ++i)
        moments.push_back(whileStarting(random));
    for (int i = 0; i < late; ++i)
        moments.push_back(afterwards(random));
    return moments;
}

// Asks the running game to quit the way a termination signal does: SDL turns
// the signal into its quit event, which the main thread's pump (or, while the
// modules start, the pump between screen records) hands to the main loop.
// Before SDL's events exist the request waits for them.
// `startState` receives how far the start was (FApplication::StartState).
void pushQuitWhenPossible(const std::atomic<bool>& ended, Clock::time_point& asked, int& startState)
{
    while (!ended) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PushEvent(&quit) == 1) {
            asked = Clock::now();
            if (FApplication* application = FApplication::instance()) startState = application->startState();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(GameStopTest, TheGameInThisProcessStopsWhenAskedAtAnyMomentOfItsStart)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    const std::vector<int> moments = seededMoments(4, 4, 3000);
    for (const int atMs : moments) {
        SCOPED_TRACE("quit asked " + std::to_string(atMs) + " ms into the start (seed " +
                     std::to_string(k_seed) + ")");
        ScratchFolder scratch;
        const GameRunFolders folders(scratch.path(), DEMO_KIT, "game-stop");
        std::atomic<bool> ended{false};
        Clock::time_point asked{};
        int startState = -1;
        const Clock::time_point begin = Clock::now();
        std::thread requester([&] {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(atMs));
            pushQuitWhenPossible(ended, asked, startState);
        });
        int status = -1;
        try {
            status = runGameApplication(platformBackends(), makeSharedStringCopy(FString("")),
                                        &createZibboUserInterface);
        } catch (...) {
            status = -2;
        }
        ended = true;
        requester.join();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(FApplication::instance(), nullptr);
        ASSERT_NE(asked, Clock::time_point{}) << "the run ended before the quit was asked";
        const double stopSeconds = secondsSince(asked);
        std::printf("quit at %d ms (%s): the run ended %.2f s later\n", atMs,
                    startState == FApplication::k_started ? "modules started" : "modules starting",
                    stopSeconds);
        EXPECT_LT(stopSeconds, k_stopLimitSeconds);
    }
}

TEST(GameStopTest, TheProgramEndsSoonAfterATerminationSignalAtAnyMomentOfItsStart)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    // Many copies, a few at a time, each in a folder of its own, each
    // signalled at its own moment once it handles the signal (from the
    // first moments of its main on; before that the signal's default ends
    // it, which is no stop of the game's). A hang that comes once in a few
    // dozen signals shows here.
    const std::vector<int> moments = seededMoments(k_signals / 2, k_signals - k_signals / 2, 6000);
    ScratchFolder scratch;
    // Under the leak checker a copy that drew its window ends with the blocks
    // SDL's video driver keeps until the process goes: the library's, not
    // the game's.
    std::ofstream(scratch.path() / "sdl-leaks.supp") << "leak:libSDL2\n";
    struct Outcome
    {
        bool signalled = false;
        int exitCode = -1;
        double stopSeconds = 0;
        // The single running copy's socket files still in the copy's
        // runtime folder after it ended.
        std::vector<std::string> socketsLeft;
    };
    std::vector<Outcome> outcomes(moments.size());
    // The working folder is the process's: one copy is started at a time.
    std::mutex starting;
    std::atomic<std::size_t> next{0};
    auto runCopies = [&] {
        for (std::size_t i = next++; i < moments.size(); i = next++) {
            const std::filesystem::path folder = scratch.path() / std::to_string(i);
            std::filesystem::create_directories(folder / "home");
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            std::filesystem::create_symlink(DEMO_KIT, folder / "Zibbo.zip");
            const std::vector<std::string> settings{
                "HOME=" + (folder / "home").string(), "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=" + folder.string(),
                "LSAN_OPTIONS=suppressions=" + (scratch.path() / "sdl-leaks.supp").string()};
            pid_t game = -1;
            {
                const std::lock_guard<std::mutex> lock(starting);
                std::filesystem::current_path(folder);
                game = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-signal-" + std::to_string(i),
                                          (folder / "stderr.txt").string(), settings);
                std::filesystem::current_path(scratch.path());
            }
            if (game <= 0) continue;
            if (!gameprocess::catchesSignal(game, SIGTERM, 30000)) {
                gameprocess::waitForExit(game, 0);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(moments[i]));
            const Clock::time_point signalled = Clock::now();
            ::kill(game, SIGTERM);
            outcomes[i].signalled = true;
            outcomes[i].exitCode = gameprocess::waitForExit(game, k_hangWaitMs);
            outcomes[i].stopSeconds = secondsSince(signalled);
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".socket")
                    outcomes[i].socketsLeft.push_back(entry.path().filename().string());
        }
    };
    std::vector<std::thread> runners;
    for (int i = 0; i < k_copiesAtOnce; ++i)
        runners.emplace_back(runCopies);
    for (std::thread& runner : runners)
        runner.join();
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const std::string errors = readFile(scratch.path() / std::to_string(i) / "stderr.txt");
        SCOPED_TRACE("SIGTERM " + std::to_string(moments[i]) + " ms after it handles it (seed " +
                     std::to_string(k_seed) + ")");
        ASSERT_TRUE(outcomes[i].signalled) << errors;
        // Ended by the game's own stop, as after a quit: the normal run's
        // result, nothing reported, and the socket that takes a second
        // start's command line gone with it. -1: still running at the hang
        // bound (then killed).
        EXPECT_EQ(outcomes[i].exitCode, 0)
            << (outcomes[i].exitCode == -1
                    ? "hung: still running " + std::to_string(k_hangWaitMs / 1000) + " s after its signal\n"
                    : std::string())
            << errors;
        std::vector<std::string> notices;
        EXPECT_EQ(withoutStopNotices(errors, notices), "");
        for (const std::string& line : notices)
            std::printf("  a module outlasted its stop wait: %s\n", line.c_str());
        EXPECT_TRUE(outcomes[i].socketsLeft.empty())
            << "left behind: " << outcomes[i].socketsLeft.front() << "\n"
            << errors;
        std::printf("SIGTERM at %d ms: the program ended %.2f s later\n", moments[i],
                    outcomes[i].stopSeconds);
    }
}

} // namespace
