#include "engine/asset/AssetTestSupport.h"

#include "asset/FAssetBatch.h"
#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FThreadAlert.h"
#include "core/FThreadPoolModule.h"
#include "core/FUtilPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace assettest;

namespace {

// Records the threads it decodes on; with `meet`, the first decode waits (up
// to 10 s) until a second thread is decoding too.
class MeetingLoader : public CountingLoader
{
public:
    void load(FAsset& asset) override
    {
        if (std::this_thread::get_id() == caller && onCallerLoad) onCallerLoad();
        {
            std::unique_lock lock(m_mutex);
            threads.insert(std::this_thread::get_id());
            m_changed.notify_all();
            if (meet) m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() > 1; });
        }
        if (std::this_thread::get_id() != caller) {
            std::unique_lock lock(m_mutex);
            ++held;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !hold; });
            ++elsewhere;
        }
        CountingLoader::load(asset);
    }

    // Holds every decode on another thread than `caller` until let go.
    void holdWorkers(bool on)
    {
        std::lock_guard lock(m_mutex);
        hold = on;
        m_changed.notify_all();
    }

    // Waits until `count` decodes are held.
    void awaitHeld(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return held >= count; });
    }

    bool meet = false;
    // Runs as a decode on the calling thread begins.
    std::function<void()> onCallerLoad;
    std::set<std::thread::id> threads;
    // Decodes on threads other than `caller`.
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    int held = 0;

private:
    bool hold = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class AssetBatchTest : public ::testing::Test
{
protected:
    // Assets that decode when first completed, with the given contents.
    std::vector<FAsset*> make(const std::vector<std::string>& contents)
    {
        std::vector<FAsset*> assets;
        for (const std::string& content : contents) {
            FRef handle = FAsset::emptyHandle();
            FAsset* asset = engineNew<CountingAsset>(k_memObject);
            handle.setTarget(asset);
            asset->setEntryFlags(FAsset::k_flagLoadOnUse);
            asset->setLoader(&loader);
            asset->setSource(memoryStream(content));
            handles.push_back(handle);
            assets.push_back(asset);
        }
        return assets;
    }

    RecordingErrorHandler handler;
    FApplication application;
    FThreadPoolModule threadPool;
    MeetingLoader loader;
    std::vector<FRef> handles;
};

// Every asset of the list is decoded once, a broken one is left failed with
// its report, gaps in the list are passed over, and the others still load.
TEST_F(AssetBatchTest, EveryAssetIsCompletedOnceAndAFailureStaysItsOwn)
{
    struct Case
    {
        int count;
        int broken; // index of the asset whose content fails, or -1
        bool gap;   // a null entry in the list
    };
    const Case cases[] = {{0, -1, false}, {1, -1, false}, {1, 0, false}, {2, 1, true}, {40, 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " broken " << c.broken);
        handles.clear();
        handler.texts.clear();
        loader.loads = 0;
        std::vector<std::string> contents;
        for (int i = 0; i < c.count; ++i)
            contents.push_back(i == c.broken ? "X" + std::to_string(i) : "picture " + std::to_string(i));
        make(contents);
        ASSERT_EQ(loader.loads, 0);
        std::vector<FRef> list = handles;
        if (c.gap) list.insert(list.begin() + c.count / 2, FRef());
        FAssetBatch::Background(std::move(list)).finish();
        EXPECT_EQ(loader.loads, c.count);
        EXPECT_EQ(handler.texts.size(), c.broken < 0 ? 0u : 1u);
        for (int i = 0; i < c.count; ++i) {
            auto* asset = handles[static_cast<size_t>(i)].as<CountingAsset>();
            if (i == c.broken) {
                EXPECT_TRUE(asset->hasFailed()) << i;
                EXPECT_TRUE(asset->content.empty()) << i;
            } else {
                EXPECT_TRUE(asset->isLoaded()) << i;
                EXPECT_EQ(asset->content, contents[static_cast<size_t>(i)]) << i;
            }
        }
    }
}

// With more than one core the decodes run on more than one thread at once:
// the first decode waits until another thread decodes too.
TEST_F(AssetBatchTest, DecodesRunOnSeveralThreadsAtOnce)
{
    if (FAssetBatch::helpersFor(8) == 0) GTEST_SKIP() << "one core: the calling thread decodes alone";
    loader.meet = true;
    make(std::vector<std::string>(8, "tile"));
    FAssetBatch::Background(handles).finish();
    EXPECT_GT(loader.threads.size(), 1u);
    EXPECT_EQ(loader.loads, 8);
}

// A background batch decodes on workers while its maker goes on: a decode
// starts on another thread before finish is called, and finish leaves every
// asset decoded exactly once.
TEST_F(AssetBatchTest, InTheBackgroundWorkersDecodeWhileTheMakerGoesOn)
{
    if (FAssetBatch::helpersFor(8) == 0) GTEST_SKIP() << "one core: no worker is taken";
    std::vector<FAsset*> assets = make(std::vector<std::string>(6, "tile"));
    {
        FAssetBatch::Background batch(handles);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loader.elsewhere == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(loader.elsewhere, 0);
        batch.finish();
        EXPECT_EQ(loader.loads, 6);
    }
    EXPECT_EQ(loader.loads, 6);
    for (FAsset* asset : assets)
        EXPECT_TRUE(asset->isLoaded());
    // Nothing to decode: no worker is asked for, and finishing returns.
    FAssetBatch::Background empty({});
    empty.finish();
}

// A batch given up (its screen gone before it was shown, and maybe its
// loaders with it) decodes nothing more on the thread that ends it: the
// workers end the assets under way, the others stay as they were.
TEST_F(AssetBatchTest, ABatchGivenUpEndsOnlyTheDecodesUnderWay)
{
    const int helpers = FAssetBatch::helpersFor(7);
    if (helpers == 0) GTEST_SKIP() << "one core: no worker is taken";
    std::vector<FAsset*> assets = make(std::vector<std::string>(6, "tile"));
    loader.holdWorkers(true);
    std::thread letGo;
    {
        FAssetBatch::Background batch(handles);
        loader.awaitHeld(helpers);
        ASSERT_EQ(loader.held, helpers);
        letGo = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            loader.holdWorkers(false);
        });
    }
    letGo.join();
    EXPECT_EQ(loader.loads, helpers);
    EXPECT_EQ(loader.elsewhere, helpers) << "the ending thread decoded";
    int loaded = 0;
    for (FAsset* asset : assets) {
        EXPECT_FALSE(asset->hasFailed());
        loaded += asset->isLoaded() ? 1 : 0;
    }
    EXPECT_EQ(loaded, helpers);
}

// How the run ends while a batch decodes, and when: before the calling
// thread finishes the batch, or while it decodes an asset of its own.
struct RunEnd
{
    const char* what;
    void (*end)(FApplication& application);
    bool duringOwnDecode;
};

void PrintTo(const RunEnd& end, std::ostream* out)
{
    *out << end.what;
}

void askToStop(FApplication&)
{
    FApplication::askToStop();
}

void unwindWaits(FApplication& application)
{
    application.platformUtilities()->unwindWaits();
}

class AssetBatchEndTest : public AssetBatchTest, public ::testing::WithParamInterface<RunEnd>
{
protected:
    void TearDown() override
    {
        FApplication::forgetStopRequest();
        FThreadAlert::current()->dropQueuedCalls();
    }
};

// A decode may take seconds, and a screen's batch holds dozens: once the run
// ends, the batch ends with the assets in hand (the workers' and the calling
// thread's), no thread takes another, and finishing it unwinds as a wait
// would, rather than leaving its caller to decode the rest one by one.
TEST_P(AssetBatchEndTest, TheRunsEndLeavesEveryAssetNotInHand)
{
    const RunEnd& c = GetParam();
    const int helpers = FAssetBatch::helpersFor(7);
    std::vector<FAsset*> assets = make(std::vector<std::string>(6, "tile"));
    // Each worker holds its first asset until the run has ended.
    loader.holdWorkers(true);
    auto endRun = [&] {
        c.end(application);
        loader.holdWorkers(false);
    };
    if (c.duringOwnDecode) loader.onCallerLoad = endRun;
    FAssetBatch::Background batch(handles);
    loader.awaitHeld(helpers);
    ASSERT_EQ(loader.held, helpers);
    if (!c.duringOwnDecode) endRun();
    EXPECT_THROW(batch.finish(), FDebug::TreatedException);

    // The assets in hand are done with (once every wait unwinds, their own
    // waits unwind too and leave them failed); the others are as they were.
    const int inHand = helpers + (c.duringOwnDecode ? 1 : 0);
    EXPECT_EQ(loader.loads, inHand);
    int done = 0;
    for (FAsset* asset : assets)
        done += asset->isLoaded() || asset->hasFailed() ? 1 : 0;
    EXPECT_EQ(done, inHand);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AssetBatchEndTest,
    ::testing::Values(RunEnd{"a stop asked before the batch is finished", &askToStop, false},
                      RunEnd{"a stop asked during the caller's own decode", &askToStop, true},
                      RunEnd{"every wait unwound", &unwindWaits, false}),
    [](const ::testing::TestParamInfo<RunEnd>& info) { return std::to_string(info.index); });

} // namespace
