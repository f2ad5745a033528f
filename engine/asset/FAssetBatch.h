#pragma once

#include <vector>

class FAsset;

// Completes independent assets (the tiles of a map, the pictures of a
// screen) on the calling thread and on pooled workers at once, so that the
// cores share the decoding; on a loaded machine each thread gets its own
// share of the processor. Returns when every asset is complete or failed.
// An asset's own lock keeps two threads from decoding it twice; a failed
// decode leaves the asset failed, as a complete on the calling thread would.
namespace FAssetBatch {

// The workers taken for `count` assets: one per further core, none for a
// single asset, at most k_maxHelpers.
constexpr int k_maxHelpers = 3;
int helpersFor(std::size_t count);

void completeAll(const std::vector<FAsset*>& assets);

} // namespace FAssetBatch
