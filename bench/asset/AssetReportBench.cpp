// What telling the debug channel about every asset step costs while nobody
// watches. One iteration makes a raw-data asset, decodes it from a 64-byte
// memory stream and deletes it: five reports (new, kind, two states,
// deletion). Argument 0: nothing in the debug channel's slot; 1: the debug
// channel without a viewer, which every step asks and which then formats
// nothing. The two should be within noise of each other.
#include "asset/FAsset.h"
#include "asset/FAssetStream.h"
#include "asset/FRawDataModule.h"
#include "core/FApplication.h"
#include "net/FDebugChannelModule.h"
#include "platform/FSocketPosix.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_AssetLifeWithoutViewer(benchmark::State& state)
{
    FApplication application;
    FRawDataModule loader;
    std::unique_ptr<FDebugChannelModule> channel;
    if (state.range(0) == 1)
        channel =
            std::make_unique<FDebugChannelModule>(FSocketPosix::instance(), makeSharedStringCopy(FString()));
    const std::vector<uint8_t> bytes(64, 7);
    for (auto _ : state) {
        FRef handle = FAsset::emptyHandle();
        loader.createFromStream(handle,
                                FAssetStream::makeCopy(bytes.data(), static_cast<int64_t>(bytes.size())));
        benchmark::DoNotOptimize(handle.get());
    }
    state.SetLabel(state.range(0) == 1 ? "unconnected channel" : "no channel");
}

} // namespace

BENCHMARK(BM_AssetLifeWithoutViewer)->Arg(0)->Arg(1);
