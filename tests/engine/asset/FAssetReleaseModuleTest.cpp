/*
 * Tests the asset-release module, which installs itself as the application's asset-release
 * service. On each tick it calls its listeners and lets the thread pool clean up idle workers. A
 * listener that was removed, or whose target was destroyed, is not called and leaves the count,
 * while one removed and added again before a tick stays. Run on its own thread, the module sweeps
 * once per period of the application clock, at idle priority and off the caller's thread. When the
 * module stops, that lowered thread is not left in the pool.
 */
#include "engine/core/KernelTestSupport.h"
#include "engine/core/RuntimeTestSupport.h"

#include "asset/FAssetReleaseModule.h"
#include "core/FApplication.h"
#include "core/FOperatingSystem.h"
#include "core/FThreadPoolModule.h"
#include "core/FThreadPoolService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Counter
{
    int calls = 0;
    void call() { ++calls; }
};

// Wraps Counter::call in a delegate, builds a callback holder from it, then frees the delegate;
// the test relies on the holder staying usable after that.
FAssetReleaseService::Listener listenerFor(Counter& counter)
{
    FDelegate<void()>* delegate = makeObjectDelegate(&counter, &Counter::call);
    FAssetReleaseService::Listener listener = makeCallbackHolder<void()>(delegate);
    freeAndNull(delegate);
    return listener;
}

TEST(AssetReleaseModuleTest, ListenersAreCalledUntilRemovedOrGone)
{
    FApplication application; // no thread pool: the tick only calls the listeners
    FAssetReleaseModule module;
    EXPECT_EQ(application.service(k_slotAssetRelease), static_cast<FAssetReleaseService*>(&module));
    Counter kept, readded, removed, dead;
    FAssetReleaseService::Listener keptListener = listenerFor(kept);
    FAssetReleaseService::Listener readdedListener = listenerFor(readded);
    FAssetReleaseService::Listener removedListener = listenerFor(removed);
    FAssetReleaseService::Listener deadListener = listenerFor(dead);
    for (auto* l : {&keptListener, &readdedListener, &removedListener, &deadListener})
        module.addListener(*l);
    module.removeListener(readdedListener);
    module.addListener(readdedListener);
    module.removeListener(removedListener);
    // The dead listener's handle stays registered but has no target. The ticks skip it, and only
    // kept and readded remain in the count of 2.
    FRef::destroyTarget(deadListener);

    // Two ticks, so every live listener must show exactly two calls.
    module.tick(100);
    module.tick(100);
    // A caller that ticks the module keeps its own priority.
    EXPECT_FALSE(FOperatingSystem::current().isThreadIdle());
    EXPECT_EQ(kept.calls, 2);
    EXPECT_EQ(readded.calls, 2) << "added, removed and added again before a sweep stays";
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(dead.calls, 0);
    EXPECT_EQ(module.listenerCount(), 2u);
}

// Each tick lets the thread pool delete the workers that have been idle.
TEST(AssetReleaseModuleTest, EveryTickLetsThePoolDeleteItsIdleWorkers)
{
    FApplication application;
    // CountingPool occupies the application's thread-pool slot; it keeps no threads and only
    // counts cleanup calls.
    class CountingPool : public FThreadPoolService
    {
    public:
        using FThreadPoolService::FThreadPoolService;
        int cleanups = 0;
        void addThread(FThread*) override {}
        FThread* takeThread() override { return nullptr; }
        void cleanup() override { ++cleanups; }
    } pool(application.serviceSlot(k_slotThreadPool));
    FAssetReleaseModule module;
    module.tick(100);
    EXPECT_EQ(pool.cleanups, 1);
    module.tick(100);
    EXPECT_EQ(pool.cleanups, 2);
}

// What the module's thread finds in each sweep.
struct SweepProbe
{
    // Atomics, because the module's thread writes these while the test thread polls calls.
    std::atomic<int> calls{0};
    std::atomic<int> idleCalls{0};
    std::atomic<bool> onCallersThread{false};
    std::thread::id caller = std::this_thread::get_id();
    void call()
    {
        if (FOperatingSystem::current().isThreadIdle()) ++idleCalls;
        if (std::this_thread::get_id() == caller) onCallersThread = true;
        ++calls;
    }
};

// If a new thread already starts idle, the idle-priority check could not tell the module's
// lowering apart, so the test is skipped.
bool freshThreadsStartIdle()
{
    bool idle = false;
    std::thread([&] { idle = FOperatingSystem::current().isThreadIdle(); }).join();
    return idle;
}

TEST(AssetReleaseModuleTest, ItsOwnThreadSweepsEveryPeriodAtIdlePriorityAndNeverJoinsThePool)
{
    if (freshThreadsStartIdle()) GTEST_SKIP() << "this process runs at idle priority already";
    FApplication application;
    FakeClock clock(application);
    FThreadPoolModule pool;
    SweepProbe probe;
    FDelegate<void()>* delegate = makeObjectDelegate(&probe, &SweepProbe::call);
    FAssetReleaseService::Listener listener = makeCallbackHolder<void()>(delegate);
    freeAndNull(delegate);
    {
        FAssetReleaseModule module;
        module.addListener(listener);
        module.launch();
        module.run();
        // Period after period, until the sweep has run three times.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each pass advances the fake clock one period and posts an empty action. The loop runs
        // until three sweeps are seen or 20 real seconds pass.
        while (probe.calls < 3 && std::chrono::steady_clock::now() < end) {
            clock.advance(FAssetReleaseModule::k_periodMs);
            module.postAction(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(probe.calls.load(), 3) << "the module stopped ticking";
        // The module must stop and be destroyed inside this scope before the probe and the pool
        // are checked.
        module.requestStop();
        EXPECT_TRUE(module.waitStopped(20000));
    }
    // Every sweep saw idle priority and none ran on the test thread, whose own priority is
    // unchanged.
    EXPECT_EQ(probe.idleCalls.load(), probe.calls.load());
    EXPECT_FALSE(probe.onCallersThread);
    EXPECT_FALSE(FOperatingSystem::current().isThreadIdle());
    // The lowered thread ended with the module: no later task gets it.
    EXPECT_EQ(pool.size(), 0u);
}

} // namespace
