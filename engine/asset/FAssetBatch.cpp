#include "asset/FAssetBatch.h"

#include "asset/FAsset.h"
#include "core/FThread.h"
#include "core/FThreadTask.h"
#include "core/FUtilPlatform.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// The assets not yet taken; every thread takes the next one until none is left.
struct Shared
{
    const std::vector<FAsset*>& assets;
    std::atomic<std::size_t> next{0};

    void drain()
    {
        for (std::size_t at = next++; at < assets.size(); at = next++)
            if (FAsset* asset = assets[at]) asset->complete();
    }
};

class Helper : public FThreadTask
{
public:
    explicit Helper(Shared& shared) : FThreadTask(k_pooledOrNew), m_shared(shared) {}
    ~Helper() override { waitDone(); }

    void main() override { m_shared.drain(); }

    void waitDone()
    {
        while (state() == k_running && worker() != nullptr && worker()->isAlive() &&
               !worker()->waitIdle(FUtilPlatform::k_infinite, false)) {
        }
    }

private:
    Shared& m_shared;
};

} // namespace

int FAssetBatch::helpersFor(std::size_t count)
{
    if (count < 2) return 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<std::size_t>({cores - 1, count - 1, k_maxHelpers}));
}

void FAssetBatch::completeAll(const std::vector<FAsset*>& assets)
{
    Shared shared{assets};
    std::vector<std::unique_ptr<Helper>> helpers;
    const int count = helpersFor(assets.size());
    for (int i = 0; i < count; ++i) {
        helpers.push_back(std::make_unique<Helper>(shared));
        helpers.back()->start();
    }
    shared.drain();
    // A helper that got no worker never ran; the others end with the last asset.
    for (auto& helper : helpers)
        helper->waitDone();
}
