// Dropping the game module's queued background loads: what waits is
// forgotten, a load already running on its worker finishes, and loads
// queued afterwards run as before. Time passes only through the test's ticks.

#include "asset/FAsset.h"
#include "engine/ui/module/UiModuleTestSupport.h"
#include "game/FakeCursorDevice.h"
#include "game/app/InlineGameModule.h"
#include "game/app/ZibboUserInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// An asset whose load notes its start, then waits for the gate to open
// before it notes its end.
class GatedAsset : public FAsset
{
public:
    GatedAsset(int32_t id, SharedLog& log, std::atomic<bool>& gate) : m_log(log), m_gate(gate) { setId(id); }
    void loadContent() override
    {
        m_log.add("start " + std::to_string(id()));
        for (int spin = 0; spin < 50000 && !m_gate.load(); ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        m_log.add("end " + std::to_string(id()));
    }

private:
    SharedLog& m_log;
    std::atomic<bool>& m_gate;
};

class AssetLoadDropTest : public testing::Test
{
protected:
    AssetLoadDropTest() { module.run(); }

    FRef queue(int32_t id)
    {
        FRef asset = FAsset::handleFor(engineNew<GatedAsset>(k_memObject, id, loads, gate));
        module.queueAssetLoad(asset);
        return asset;
    }
    // Ticks until no load runs and none waits, at most `frames` frames.
    void runLoads(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            module.tick(20);
            for (int spin = 0; spin < 10000 && module.isAssetLoadRunning(); ++spin)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (module.queuedAssetLoads() == 0 && !module.isAssetLoadRunning()) return;
        }
    }

    FApplication application;
    RecordingErrorHandler failures;
    SharedLog log;
    FakeScreenFactory factory{log, {}};
    FakeCursorDevice cursorDevice;
    InlineGameModule module{&factory, cursorDevice};
    SharedLog loads;
    std::atomic<bool> gate{false};
};

TEST_F(AssetLoadDropTest, DroppingForgetsTheWaitingLoadsAndLetsTheRunningOneFinish)
{
    std::vector<FRef> assets;
    for (int32_t id = 0; id < 4; ++id)
        assets.push_back(queue(id));
    // The first frame starts the first load, which waits at its gate.
    module.tick(20);
    for (int spin = 0; spin < 10000 && loads.take().empty(); ++spin)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_TRUE(module.isAssetLoadRunning());
    EXPECT_EQ(module.queuedAssetLoads(), 3u);

    module.dropPendingAssetRequests();
    EXPECT_EQ(module.queuedAssetLoads(), 0u);
    EXPECT_TRUE(module.isAssetLoadRunning());
    // Dropping twice, or with nothing queued, changes nothing.
    module.dropPendingAssetRequests();
    EXPECT_EQ(module.queuedAssetLoads(), 0u);

    gate = true;
    runLoads(20);
    EXPECT_EQ(loads.take(), (std::vector<std::string>{"end 0"}));
    EXPECT_TRUE(assets[0].as<FAsset>()->isLoaded());
    for (std::size_t i = 1; i < assets.size(); ++i)
        EXPECT_FALSE(assets[i].as<FAsset>()->isLoaded()) << i;

    // A load queued after the drop runs as any other.
    FRef later = queue(7);
    runLoads(20);
    EXPECT_EQ(loads.take(), (std::vector<std::string>{"start 7", "end 7"}));
    EXPECT_TRUE(later.as<FAsset>()->isLoaded());
    EXPECT_TRUE(failures.texts.empty());
}

} // namespace
