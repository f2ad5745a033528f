// A level of the first world from the demo kit on the story mode screen: the
// request of screen kind 15 to its first update, which the loading screen
// gives 750 ms; and a level frame (update of 20 ms and drawing of the whole
// screen through OpenGL, read back included), against the 20 ms UI tick, with
// the pixels its shapes cover (overlaps counted as often as they are drawn)
// against the 800 x 600 window. Needs the kit (make kit).
//
// As in the game, the kit is mounted as an archive (its members inflated when
// read), and the level is asked for in the background: a loader worker builds
// the screen (construction, binding of its folders and parts) while this
// thread, standing for the UI thread, waits on its queue; the set-up on
// activation and the first update run here.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"
#include "support/DrawnArea.h"

#include "core/FServiceSlots.h"
#include "core/FSystemLocale.h"
#include "game/core/ScreenKind.h"
#include "game/gameplay/StoryModeScreen.h"
#include "graphics/FDrawContext.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "video/FVideoLoaderModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The story level fixture over the mounted kit, opened for drawing.
class BenchLevel : public storytest::StoryScreenLevel<StoryModeScreen>
{
public:
    bool open()
    {
        if (!std::filesystem::exists(DEMO_KIT)) return false;
        // The game's folders hold no loose screen files: the fixture's own
        // (and its world tables) would be found before the kit's members.
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            if (entry.path().filename() != "userdata") std::filesystem::remove_all(entry.path());
        // The game finds its kit by name in its folders and mounts it.
        std::filesystem::create_symlink(DEMO_KIT, scratch.path() / "Zibbo.zip");
        FSystemLocale english;
        english.language = 0;
        english.variant = FSystemLocale::k_englishVariant;
        this->screens.loadAssetKits(english);
        FLocalizedMessages::setLanguage(0);
        graph.createWindowAndDevice({800, 600}, {800, 600}, FGraph::k_modeFixedWindow);
        return graph.hasWindow() && loadQuest({6, 18});
    }

    // Asks for the level as the loading screen does and runs this thread's
    // queue until the level is shown; the time this thread spent in the
    // queue's actions (the set-up on activation) goes to `uiMs`.
    void request(double& uiMs)
    {
        module.setScreen(k_storyModeScreen, true);
        while (module.currentKind() != k_storyModeScreen) {
            if (module.queue().size() == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const Clock::time_point begin = Clock::now();
            module.drain();
            uiMs += msSince(begin);
        }
        module.take();
    }

    void request()
    {
        double uiMs = 0.0;
        request(uiMs);
        module.frameConsumed();
        module.drain();
        module.framePresented();
        module.drain();
    }

    StoryModeScreen& level() { return screen(); }

    // Records one frame of the level without painting it.
    void record()
    {
        FDrawContext& context = graph.beginFrameRecording();
        level().draw(context);
        graph.endFrameRecording();
    }

    // Opens the level and shows it for `frames` frames; false (the run
    // marked skipped) without the kit or a window.
    bool started(benchmark::State& state, int frames)
    {
        if (!open()) {
            state.SkipWithError("no demo kit (make kit) or no window");
            return false;
        }
        request();
        for (int i = 0; i < frames; ++i)
            frame();
        return true;
    }

    // Updates and draws one frame; its records, kept until the next frame.
    const FDrawCommandBuffer* frame()
    {
        level().update(20);
        const FDrawCommandBuffer* records = nullptr;
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) {
            level().draw(context);
            records = context.buffer();
        });
        return records;
    }

private:
    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{application.serviceSlot(k_slotInvalidation), graph};
};

// The wall time from the request to the end of the first update; ui_ms is
// the UI thread's part of it (the set-up and the update), the rest the
// build on the worker.
void BM_LevelRequestToFirstUpdate(benchmark::State& state)
{
    double uiMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchLevel>();
        if (!bench->open()) {
            state.SkipWithError("no demo kit (make kit) or no window");
            return;
        }
        state.ResumeTiming();
        bench->request(uiMs);
        if (!bench->level().isLevelSetUp()) {
            state.SkipWithError("the level was shown without its set-up");
            return;
        }
        const Clock::time_point begin = Clock::now();
        bench->level().update(20);
        uiMs += msSince(begin);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["ui_ms"] = uiMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelRequestToFirstUpdate)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LevelFrame(benchmark::State& state)
{
    BenchLevel bench;
    if (!bench.started(state, 10)) return;
    std::vector<double> frameMs;
    double drawn = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const FDrawCommandBuffer* records = bench.frame();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        if (records != nullptr) drawn += drawnarea::ofFrame(*records);
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (frameMs.empty()) return;
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p99_ms"] = frameMs[frameMs.size() * 99 / 100];
    state.counters["max_ms"] = frameMs.back();
    const double perFrame = drawn / static_cast<double>(frameMs.size());
    state.counters["drawn_px"] = perFrame;
    state.counters["drawn_per_window"] = perFrame / (800.0 * 600.0);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The drawing alone, recorded but not painted: the UI thread's share of a
// frame.
void BM_LevelRecord(benchmark::State& state)
{
    BenchLevel bench;
    if (!bench.started(state, 10)) return;
    for (auto _ : state)
        bench.record();
}
BENCHMARK(BM_LevelRecord)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The update alone (no drawing): the level's own share of the UI tick.
void BM_LevelUpdate(benchmark::State& state)
{
    BenchLevel bench;
    if (!bench.started(state, 0)) return;
    for (auto _ : state)
        bench.level().update(20);
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
