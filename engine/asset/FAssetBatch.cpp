#include "asset/FAssetBatch.h"

#include "asset/FAsset.h"
#include "core/FDebug.h"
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
    explicit Shared(std::vector<FAsset*> list) : assets(std::move(list)) {}

    const std::vector<FAsset*> assets;
    std::atomic<std::size_t> next{0};
    // The run's end left assets that no thread took.
    std::atomic<bool> cutShort{false};

    // Each asset may take seconds to decode, and the run may end meanwhile:
    // the stop is looked at before each one, so that it waits at most for
    // the assets in hand.
    void drain()
    {
        for (;;) {
            if (FUtilPlatform::runEnding()) {
                if (next.exchange(assets.size()) < assets.size()) cutShort = true;
                return;
            }
            const std::size_t at = next++;
            if (at >= assets.size()) return;
            if (FAsset* asset = assets[at]) asset->complete();
        }
    }
};

class Helper : public FThreadTask
{
public:
    explicit Helper(Shared& shared) : FThreadTask(k_pooledOrNew), m_shared(shared) {}
    ~Helper() override { waitDone(); }

    void main() override { m_shared.drain(); }

    void waitDone() { awaitBody(); }

private:
    Shared& m_shared;
};

// The shared list and the helpers working on it.
class Run
{
public:
    explicit Run(std::vector<FAsset*> assets) : m_shared(std::move(assets)) {}
    ~Run() { stop(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void start(int helpers)
    {
        for (int i = 0; i < helpers; ++i) {
            m_helpers.push_back(std::make_unique<Helper>(m_shared));
            m_helpers.back()->start();
        }
    }

    // The calling thread takes what is left, then waits for the helpers (a
    // helper that got no worker never ran; the others end with the last asset).
    // A batch that the run's end cut short unwinds its caller, as a wait
    // does: the assets it left must not be decoded one by one afterwards.
    void finish()
    {
        m_shared.drain();
        waitForHelpers();
        if (m_shared.cutShort) throw FDebug::TreatedException();
    }

    // Leaves what no thread has taken yet and waits for the assets under
    // way: a batch given up (its screen gone before it was shown) must not
    // decode anything more, as the loaders may be gone with the screen.
    void stop()
    {
        m_shared.next = m_shared.assets.size();
        waitForHelpers();
    }

private:
    void waitForHelpers()
    {
        for (auto& helper : m_helpers)
            helper->waitDone();
        m_helpers.clear();
    }

    Shared m_shared;
    std::vector<std::unique_ptr<Helper>> m_helpers;
};

std::vector<FAsset*> pointersOf(const std::vector<FRef>& handles)
{
    std::vector<FAsset*> assets;
    assets.reserve(handles.size());
    for (const FRef& handle : handles)
        assets.push_back(handle.as<FAsset>());
    return assets;
}

} // namespace

struct FAssetBatch::Background::State
{
    explicit State(std::vector<FRef> held) : handles(std::move(held)), run(pointersOf(handles)) {}

    std::vector<FRef> handles;
    Run run;
};

int FAssetBatch::helpersFor(std::size_t count)
{
    if (count < 2) return 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<std::size_t>({cores - 1, count - 1, k_maxHelpers}));
}

FAssetBatch::Background::Background(std::vector<FRef> assets)
    : m_state(std::make_unique<State>(std::move(assets)))
{
    // The calling thread works on meanwhile: one more helper than a batch
    // the caller shares.
    const std::size_t count = m_state->handles.size();
    m_state->run.start(count == 0 ? 0 : helpersFor(count + 1));
}

FAssetBatch::Background::~Background()
{
    m_state->run.stop();
}

void FAssetBatch::Background::finish()
{
    m_state->run.finish();
}
