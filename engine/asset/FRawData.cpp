/*
 * Makes a raw-data asset with an empty holder and the raw-data slot's loader; readAll, under the
 * asset's lock, reads the waited-for source whole into one new block, bounded by wholeReadBound.
 */
#include "asset/FRawData.h"

#include "asset/FAssetLoader.h"
#include "asset/FAssetStream.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "io/FContentBounds.h"

FRawData::FRawData() : m_data(makeRefHolder(nullptr))
{
    reportType();
    setLoader(findService<FAssetLoader>(k_slotRawDataLoader));
}

void FRawData::readAll()
{
    FMutexLock lock(this->lock());
    FInStream* stream = waitSource();
    // A missing source is the caller's misuse, reported as an illegal operation.
    if (stream == nullptr) ZIBBO_FAIL(msgIllegalOperation, "source of asset (" << id() << ") != NULL");
    int64_t size = 0;
    void* block =
        FAssetStream::readWhole(*stream, wholeReadBound(), FAssetStream::describe(*this), k_memData, size);
    m_data.setTarget(block);
    m_dataSize = size;
}

FRawData* FRawData::of(const FRef& handle)
{
    return dynamic_cast<FRawData*>(handle.as<FAsset>());
}

int64_t FRawData::wholeReadBound() const
{
    return FContentBounds::k_dataBytes;
}
