#pragma once

#include "core/FRef.h"

#include <memory>
#include <vector>

class FAsset;

// Completes independent assets (the tiles of a map) on pooled workers and on
// the calling thread, so that the cores share the decoding; on a loaded
// machine each thread gets its own share of the processor. An asset's own
// lock keeps two threads from decoding it twice; a failed decode leaves the
// asset failed, as a complete on the calling thread would. Once the run is
// ending (FUtilPlatform::runEnding) no thread takes a further asset.
namespace FAssetBatch {

// The workers taken for `count` assets shared with the calling thread: one
// per further core, none for a single asset, at most k_maxHelpers.
constexpr int k_maxHelpers = 3;
int helpersFor(std::size_t count);

// Completes the assets on pooled workers while the thread that made it goes
// on with other work; finish takes what no worker has taken yet onto the
// calling thread and waits for the workers. The destructor only waits for
// the assets under way and leaves the others as they are. The batch holds
// the assets until then.
class Background
{
public:
    explicit Background(std::vector<FRef> assets);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Unwinds (FDebug::TreatedException) once the workers are done when the
    // run's end left assets undecoded.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace FAssetBatch
