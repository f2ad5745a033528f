// A profile save (serialize, digest, write, flush, rename) and a profile load
// (verify, parse) in a scratch data folder, against the UI thread's 20 ms
// tick: the counter "tick_share" is the part of one tick an operation takes
// (time per operation / 20 ms).
//
// BM_SaveRequestOnTheUiThread sets the UI thread's time per save request with
// the files written by the asking thread (before) side by side with the same
// request handed to the save worker (after), interleaved in every iteration;
// run it pinned, with repetitions, for instance
//   taskset -c 6,7 build/bench/game/bench_game --benchmark_filter=SaveRequest
//   --benchmark_repetitions=5 --benchmark_counters_tabular=true
#include "core/FApplication.h"
#include "core/FThreadPoolModule.h"
#include "core/FUtilPlatform.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "io/FMemoryOutStreambuf.h"
#include "platform/FDurableStoragePosix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

constexpr double k_tickSeconds = 0.020;

// A data folder of this run, removed at the end.
struct ScratchData
{
    ScratchData()
    {
        folder = std::filesystem::temp_directory_path() / "zibbo-bench-saves";
        std::filesystem::remove_all(folder);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        manager.attachDefaultFileSystem();
    }
    ~ScratchData() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    FDurableStoragePosix storage;
    SaveManager manager{&storage};
};

// A profile well into the game: half the quests played.
void play(PlayerProfile& profile)
{
    for (int32_t q = 0; q < PlayerProfile::k_questCount / 2; ++q) {
        profile.unlockQuest(q, q / 4);
        profile.setQuestResult(q, q % 6);
    }
}

void tickShare(benchmark::State& state)
{
    state.counters["tick_share"] = benchmark::Counter(
        k_tickSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProfileSave(benchmark::State& state)
{
    ScratchData data;
    ProfileManager profiles(data.manager);
    PlayerProfile* profile = profiles.getProfile(0);
    profile->setName(FString("Benchmark"));
    play(*profile);
    int16_t avatar = 0;
    for (auto _ : state) {
        profile->setAvatar(++avatar); // a change, so the save is not skipped
        if (!profiles.saveProfile(0)) state.SkipWithError("save failed");
    }
    tickShare(state);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The part of a save that does not wait for the disk.
void BM_ProfileSerializeAndDigest(benchmark::State& state)
{
    PlayerProfile profile(FString("Benchmark"));
    play(profile);
    for (auto _ : state) {
        FMemoryOutStreambuf* buffer =
            engineNew<FMemoryOutStreambuf>(k_memObject, ProfileManager::k_allowedBytes);
        profile.save(FOutStream::make(buffer));
        benchmark::DoNotOptimize(SaveManager::digestOf(buffer->bytes()));
    }
    tickShare(state);
}
BENCHMARK(BM_ProfileSerializeAndDigest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProfileLoad(benchmark::State& state)
{
    ScratchData data;
    ProfileManager profiles(data.manager);
    play(*profiles.getProfile(0));
    if (!profiles.saveProfile(0)) state.SkipWithError("save failed");
    const FString name = ProfileManager::fileNameOf(0);
    PlayerProfile profile(FString("<>"));
    for (auto _ : state) {
        if (!profile.load(data.manager.loadData(name))) state.SkipWithError("load failed");
    }
    tickShare(state);
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// CPU time of the calling thread in microseconds: on a busy machine, the time
// the thread waited for a core is left out.
double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

// Counters: "before_us" and "after_us" the asking thread's wall time per save
// request, "ratio" before / after; "before_cpu_us" and "after_cpu_us" its CPU
// time per request; "landed_us" the time until a handed-over save was on the
// disk. The iteration time is the asking thread's wall time of both requests.
void BM_SaveRequestOnTheUiThread(benchmark::State& state)
{
    ScratchData data;
    // The game's save worker comes from the engine's thread pool.
    FApplication application;
    FThreadPoolModule threadPool;
    SaveManager background{&data.storage};
    background.attachDefaultFileSystem();
    background.startBackgroundWrites();
    // Each its own profile file, so that neither writes over the other's.
    ProfileManager before(data.manager);
    ProfileManager after(background);
    play(*before.getProfile(0));
    play(*after.getProfile(1));
    double beforeSum = 0;
    double afterSum = 0;
    double beforeCpuSum = 0;
    double afterCpuSum = 0;
    double landedSum = 0;
    int16_t avatar = 0;
    for (auto _ : state) {
        ++avatar; // a change, so that neither save is skipped
        before.getProfile(0)->setAvatar(avatar);
        double cpu = threadCpuMicros();
        Clock::time_point start = Clock::now();
        if (!before.saveProfile(0)) state.SkipWithError("save failed");
        const double beforeMicros = microsSince(start);
        beforeCpuSum += threadCpuMicros() - cpu;

        after.getProfile(1)->setAvatar(avatar);
        cpu = threadCpuMicros();
        start = Clock::now();
        after.saveProfile(1);
        const double afterMicros = microsSince(start);
        afterCpuSum += threadCpuMicros() - cpu;
        // The next request starts on a quiet disk, as the first did.
        if (!background.waitForPendingSaves(FUtilPlatform::k_infinite) || background.hasFailedSaves())
            state.SkipWithError("background save failed");
        landedSum += microsSince(start);

        beforeSum += beforeMicros;
        afterSum += afterMicros;
        state.SetIterationTime((beforeMicros + afterMicros) * 1e-6);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["before_us"] = beforeSum / iterations;
    state.counters["after_us"] = afterSum / iterations;
    state.counters["ratio"] = afterSum > 0 ? beforeSum / afterSum : 0;
    state.counters["before_cpu_us"] = beforeCpuSum / iterations;
    state.counters["after_cpu_us"] = afterCpuSum / iterations;
    state.counters["landed_us"] = landedSum / iterations;
}
BENCHMARK(BM_SaveRequestOnTheUiThread)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
