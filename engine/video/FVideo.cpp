/*
 * Connects the video asset to its player. The kind data picks a player and loader by file
 * extension. The player then reaches back through the host methods here for the source, the
 * keep-source flag and the header's frame rate and size. The asset owns the player and deletes it
 * when it is replaced or destroyed.
 */
#include "video/FVideo.h"

#include "asset/FAssetLoader.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "core/FMemory.h"
#include "core/FServiceSlots.h"
#include "io/FContentBounds.h"
#include "video/FGWVideo.h"
#include "video/FVideoTheora.h"

FVideo::FVideo()
{
    reportType();
}

FVideo::~FVideo()
{
    engineDelete(m_player);
}

void FVideo::readKindData(FInStream& reader)
{
    // Only a byte of exactly 1 makes the video loop.
    m_loop = reader.readUInt8() == 1;
    choosePlayer(firstExtension());
}

void FVideo::choosePlayer(const FString& extension)
{
    // The old player goes first, so reading kind data again replaces it rather than leaving two.
    engineDelete(m_player);
    m_player = nullptr;
    setLoader(nullptr);
    if (extension == FString(".theora")) {
        setLoader(findService<FAssetLoader>(k_slotTheoraLoader));
        m_player = engineNew<FVideoTheora>(k_memObject, *this);
    } else if (extension == FString(".gwvideo")) {
        setLoader(findService<FAssetLoader>(k_slotGwVideoLoader));
        m_player = engineNew<FGWVideo>(k_memObject, *this);
    }
}

void FVideo::adoptPlayer(FVideoPlayer* player)
{
    // Adopting the current player again would otherwise delete it.
    if (player == m_player) return;
    engineDelete(m_player);
    m_player = player;
}

void FVideo::releaseData(bool)
{
    if (m_player != nullptr) m_player->unload();
}

int64_t FVideo::wholeReadBound() const
{
    return FContentBounds::k_videoBytes;
}

void FVideo::complete()
{
    FAsset::complete();
}

bool FVideo::keepsSource() const
{
    return (entryFlags() & k_flagKeepSource) != 0;
}

FInStream& FVideo::sourceStream()
{
    FInStream* stream = waitSource();
    if (stream == nullptr) ZIBBO_FAIL(msgIllegalOperation, "source of video (" << id() << ") != NULL");
    return *stream;
}

FRefT<FInStream> FVideo::sourceStreamHandle()
{
    // Called for its check, so a missing source fails here instead of giving out an empty handle.
    sourceStream();
    return sourceHandle();
}

void FVideo::setPictureSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}
