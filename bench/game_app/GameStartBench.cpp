// The whole game started as the program starts it (the real module list and
// game module over the demo kit, the offscreen video and dummy audio drivers):
// the time from the start to the splash screen's ready label, the peak
// resident memory of the run and the size of the demo kit. One run a
// process: the modules start once.

#include "app/PlatformBackends.h"
#include "core/FApplication.h"
#include "core/FProcessService.h"
#include "core/FServiceSlots.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/ZibboSplashScreen.h"
#include "game/playthrough/PlaythroughSupport.h"
#include "platform/FDurableStoragePosix.h"
#include "platform/FOperatingSystemLinux.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using StartClock = std::chrono::steady_clock;

// Hands the check to playthrough::onUi and returns its result: true only when an interface exists,
// its current screen is a splash screen and that screen reports ready.
bool splashReady()
{
    return playthrough::onUi([] {
        ZibboUserInterface* ui = ZibboUserInterface::getInstance();
        auto* splash = ui != nullptr ? dynamic_cast<ZibboSplashScreen*>(ui->currentScreen().get()) : nullptr;
        return splash != nullptr && splash->isReady();
    });
}

void gameStartToSplashReady(benchmark::State& state)
{
    // Returns before any environment or folder change, so there is nothing to clean up.
    if (!std::filesystem::exists(DEMO_KIT)) {
        state.SkipWithError("the demo kit is not built");
        return;
    }
    FOperatingSystemLinux::install();
    FDurableStoragePosix::install();
    ::setenv("ZIBBO_HEADLESS", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The process id in the name keeps concurrent runs from sharing a folder; data/ becomes the
    // data home.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zibbo-start-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    // Owner-only access, as the XDG base directory rules require of a runtime directory, which
    // this folder becomes.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(DEMO_KIT, folder / "Zibbo.zip");
    // Kept so the working directory can be restored after the run.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("ZIBBO_INSTANCE", ("start-bench-" + std::to_string(::getpid())).c_str(), 1);

    for (auto _ : state) {
        // Stays -1 unless the watcher sees the ready label; atomic because the watcher writes it
        // and this thread reads it after the join.
        std::atomic<double> readyMs{-1.0};
        const auto begin = StartClock::now();
        // The game runs on this thread inside runGameApplication, so this thread polls every 5 ms
        // for up to 120 s and then asks the game to quit.
        std::thread watcher([&readyMs, begin] {
            const auto limit = begin + std::chrono::seconds(120);
            while (StartClock::now() < limit) {
                // The instance check avoids calling onUi before an interface exists.
                if (ZibboUserInterface::getInstance() != nullptr && splashReady()) {
                    readyMs = std::chrono::duration<double, std::milli>(StartClock::now() - begin).count();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Waits up to 500 times 10 ms, 5 s, for the process service after the ready label or
            // the time limit.
            for (int wait = 0; wait < 500 && findService<FProcessService>(k_slotProcess) == nullptr; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuit();
        });
        const int result = runGameApplication(platformBackends(), makeSharedStringCopy(FString("")),
                                              &createZibboUserInterface);
        watcher.join();
        // A nonzero exit or a readyMs still at -1 marks the run failed.
        if (result != 0 || readyMs < 0) state.SkipWithError("the splash screen's ready label never came");
        // With manual time, a 850 ms start becomes an iteration of 0.85 s.
        state.SetIterationTime(readyMs / 1000.0);
        state.counters["start_to_ready_ms"] = readyMs.load();
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is in kilobytes: 204800 becomes 200 MB, the peak of the whole process.
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["kit_bytes"] = static_cast<double>(std::filesystem::file_size(DEMO_KIT));

    // The error_code overloads keep cleanup from throwing.
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("ZIBBO_INSTANCE");
}
// A single iteration, since the modules start only once in a process.
BENCHMARK(gameStartToSplashReady)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
