#pragma once

#include "core/FRef.h"
#include "io/FInStream.h"

#include <cstdint>
#include <string>
#include <string_view>

class FAsset;
class FRawData;

// An input stream over bytes in memory that belong to someone else: the
// bytes of a loaded raw-data asset, or a block read by an asset's preload.
// The stream keeps a handle on the block's holder. A preload block lives as
// long as the stream; a raw-data asset replaces the bytes under every handle
// when it loads again, so its readers keep it loaded while they read.
class FAssetStream : public FInStream
{
public:
    FAssetStream(FRef block, void* data, int64_t size);

    // Loads the asset first when it has not finished loading.
    static FRefT<FInStream> make(FRawData& data);
    // A stream over size bytes at data inside the block that `block` holds.
    static FRefT<FInStream> makeOver(FRef block, void* data, int64_t size);
    // A stream over its own copy of size bytes at data (size may be 0).
    static FRefT<FInStream> makeCopy(const void* data, int64_t size);
    // A stream over a block of its own that holds the rest of `stream` (its
    // bytes from the current position on), read in one piece; a short read
    // fails, and so does a rest past `bound` bytes, before anything is
    // allocated (the report names `what`).
    static FRefT<FInStream> readRest(FInStream& stream, int64_t bound, std::string_view what);

    // The rest of `stream`, read in one piece into a new block of memory
    // `category` (at least one byte) that the caller frees; `size` gets its
    // length. A rest past `bound` bytes fails before anything is allocated
    // (the report names `what`), and so does a short read.
    static void* readWhole(FInStream& stream, int64_t bound, std::string_view what, int category,
                           int64_t& size);
    // What the reports of an asset's whole read call it.
    static std::string describe(const FAsset& asset);

private:
    FRef m_block;
};
