/*
 * Builds FAssetStream input streams over memory blocks. Each stream reads through its own
 * FMemoryStreambuf over the given bytes and keeps a handle on the block, so the bytes live as long
 * as the stream. makeOver is the common path. make wraps a raw-data asset's loaded bytes, makeCopy
 * wraps a fresh copy, and readRest wraps a block that readWhole checked against its bound,
 * allocated and filled in one read.
 */
#include "asset/FAssetStream.h"

#include "asset/FAsset.h"
#include "asset/FRawData.h"
#include "core/FErrorMessage.h"
#include "io/FContentBounds.h"
#include "io/FMemoryStreambuf.h"

#include <cstring>
#include <string>

namespace {

FInStreambuf* newBuffer(void* data, int64_t size)
{
    FMemoryStreambuf* buffer = engineNew<FMemoryStreambuf>(k_memObject, data, size);
    // A failed allocation is raised as a system error.
    if (buffer == nullptr) ZIBBO_FAIL(msgSystemError, "engineNew (FMemoryStreambuf)");
    return buffer;
}

} // namespace

FAssetStream::FAssetStream(FRef block, void* data, int64_t size)
    : FInStream(newBuffer(data, size)), m_block(std::move(block))
{
}

FRefT<FInStream> FAssetStream::make(FRawData& data)
{
    data.ensureLoaded();
    // Under the asset's lock the handle, pointer and size are read together, because a reload
    // replaces the bytes under the handle.
    FMutexLock lock(data.lock());
    return makeOver(data.dataHandle(), data.dataHandle().get(), data.dataSize());
}

FRefT<FInStream> FAssetStream::makeOver(FRef block, void* data, int64_t size)
{
    FAssetStream* stream = engineNew<FAssetStream>(k_memObject, std::move(block), data, size);
    if (stream == nullptr) ZIBBO_FAIL(msgSystemError, "engineNew (FAssetStream)");
    // The handle owns the stream and deletes it as an FInStream.
    FRefT<FInStream> handle(makeSignaledHolderRef(stream, &FRefDeleters::deleteObject<FInStream>));
    if (handle.isNull()) ZIBBO_FAIL(msgSystemError, "makeSignaledHolderRef (NULL)");
    return handle;
}

FRefT<FInStream> FAssetStream::makeCopy(const void* data, int64_t size)
{
    // One byte more, so that an empty copy is still a block of its own.
    void* block = engineAlloc(k_memData, static_cast<size_t>(size) + 1);
    if (block == nullptr) ZIBBO_FAIL(msgSystemError, "engineAlloc (" << size << ")");
    if (size > 0) std::memcpy(block, data, static_cast<size_t>(size));
    return makeOver(makeRefHolder(block), block, size);
}

std::string FAssetStream::describe(const FAsset& asset)
{
    return "asset " + std::to_string(asset.id()) + " read whole";
}

void* FAssetStream::readWhole(FInStream& stream, int64_t bound, std::string_view what, int category,
                              int64_t& size)
{
    // The size is taken from what remains before anything is allocated, so an oversized rest is
    // reported without an allocation.
    size = stream.remaining();
    FContentBounds::checkSize(what, size, bound);
    // An empty rest still gets a one-byte block: remaining 0 allocates 1 byte and reads 0.
    void* block = engineAlloc(category, static_cast<size_t>(size > 0 ? size : 1));
    if (block == nullptr) ZIBBO_FAIL(msgSystemError, "engineAlloc (" << size << ")");
    const std::streamsize got = stream.buffer()->sgetn(static_cast<char*>(block), size);
    // The block is freed before failing. For example, 100 bytes remaining but 60 read raises a
    // corrupted-file report.
    if (got != size) {
        engineFree(block);
        ZIBBO_FAIL(msgFileCorrupted, "sizeRead (" << got << ") == sizeToRead (" << size << ")");
    }
    return block;
}

FRefT<FInStream> FAssetStream::readRest(FInStream& stream, int64_t bound, std::string_view what)
{
    int64_t size = 0;
    void* block = readWhole(stream, bound, what, k_memAsset, size);
    FRef holder = makeRefHolder(block);
    if (holder.isNull()) ZIBBO_FAIL(msgSystemError, "makeRefHolder (NULL)");
    return makeOver(std::move(holder), block, size);
}
