/*
 * Reads a PVR texture, which has a fixed header of little-endian words, a payload that is stored
 * rather than decoded, and an optional trailer that places a trimmed picture inside a larger one.
 * The header's size, the picture's sides and the payload size are checked against the stream's
 * remaining bytes and a size bound before the payload is allocated. The header and payload are
 * then copied into one engine block, and the image takes ownership of it. When a trailer is
 * present, the image gets the trimmed size along with the trailer's offset and full size. The
 * bit-count word chooses the pixel kind.
 */
#include "image/FPvrLoader.h"

#include "core/FErrorMessage.h"
#include "core/FMemory.h"
#include "core/FTimedLogStream.h"
#include "image/FImage.h"
#include "image/FPictureBound.h"
#include "image/FPlacementTrailer.h"
#include "io/FInStream.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Frees the block through engineFree, the counterpart of engineAlloc, if a check fails after
// allocation and the unique_ptr still owns the block.
struct BlockFree
{
    void operator()(uint8_t* block) const { engineFree(block); }
};

// For example, the bytes 0x34 0x12 0x00 0x00 give 0x1234.
uint32_t littleEndianWord(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Header words in file order.
enum : int {
    k_wordHeaderSize,
    k_wordHeight,
    k_wordWidth,
    k_wordMipmaps,
    k_wordFlags,
    k_wordDataSize,
    k_wordBitCount,
    k_wordCount = 13,
};

// What the smallest mipmap levels of a compressed texture round up to.
constexpr uint64_t k_smallLevelsBytes = 4096;

} // namespace

void FPvrLoader::load(FInStream& stream, FImage& image)
{
    // Disk loads are timed when that diagnosis is switched on.
    std::optional<FTimedLogStream> timer;
    // When the diagnosis is off, the optional stays empty and no timer is built.
    if (k_logDiskLoad.isOn()) timer.emplace(ZIBBO_HERE) << "PVR ";

    unsigned char header[k_headerSize];
    // The header is read straight from the buffer. A truncated file reports how many bytes it
    // actually gave.
    const std::streamsize got = stream.buffer()->sgetn(reinterpret_cast<char*>(header), k_headerSize);
    if (got != k_headerSize)
        ZIBBO_FAIL(msgFileCorrupted, "PVR: header (" << static_cast<int64_t>(got) << ") == " << k_headerSize);
    uint32_t words[k_wordCount];
    for (int i = 0; i < k_wordCount; ++i)
        words[i] = littleEndianWord(header + 4 * i);

    // Checked before anything is allocated: the payload must be in the file.
    const uint32_t headerSize = words[k_wordHeaderSize];
    const uint32_t width = words[k_wordWidth];
    const uint32_t height = words[k_wordHeight];
    const uint32_t dataSize = words[k_wordDataSize];
    if (headerSize != k_headerSize)
        ZIBBO_FAIL(msgFileCorrupted, "PVR: headerSize (" << headerSize << ") == " << k_headerSize);
    // Zero sides are rejected here as well, so the payload bound below is never computed from an
    // empty picture.
    if (width == 0 || height == 0 || width > k_maximumDimension || height > k_maximumDimension)
        ZIBBO_FAIL(msgFileCorrupted,
                   "PVR: width (" << width << ") and height (" << height << ") in 1.." << k_maximumDimension);
    FPictureBound::check("PVR", width, height);
    // The payload must fit in what the stream still holds. The cast keeps the comparison signed,
    // like remaining().
    if (dataSize == 0 || static_cast<int64_t>(dataSize) > stream.remaining())
        ZIBBO_FAIL(msgFileCorrupted, "PVR: dataSize (" << dataSize << ") > 0 && dataSize <= remaining ("
                                                       << stream.remaining() << ")");
    // The payload is never decoded here, but held: no more than 32 bits a
    // pixel with every mipmap level (twice the picture), and a few blocks
    // that the smallest levels round up to.
    const uint64_t payloadBound = uint64_t{width} * height * 8 + k_smallLevelsBytes;
    // The bound allows 8 bytes a pixel: 4 bytes for 32 bits, doubled for the mipmap levels. For a
    // 1024 x 1024 texture this is 8,388,608 + 4096 = 8,392,704 bytes, and anything larger is
    // treated as corrupted.
    if (dataSize > payloadBound)
        ZIBBO_FAIL(msgFileCorrupted, "PVR: dataSize (" << dataSize << ") <= " << payloadBound);

    // The header stays in front of the payload, so the block holds both. Both terms are already
    // bounded above, so the sum fits.
    const std::size_t total = std::size_t{dataSize} + k_headerSize;
    std::unique_ptr<uint8_t, BlockFree> buffer(static_cast<uint8_t*>(engineAlloc(k_memImage, total)));
    // Running out of memory is reported as a system error, not as a damaged file.
    if (!buffer) ZIBBO_FAIL(msgSystemError, "engineAlloc (NULL)");
    std::memcpy(buffer.get(), header, k_headerSize);
    // A short read here means the file gave fewer bytes than remaining() promised.
    if (stream.buffer()->sgetn(reinterpret_cast<char*>(buffer.get() + k_headerSize), dataSize) !=
        static_cast<std::streamsize>(dataSize))
        ZIBBO_FAIL(msgFileCorrupted, "PVR: data (" << dataSize << ") read in full");

    // Starts as the texture's full size. Without a trailer, the full size and the stored size stay
    // equal.
    FImagePoint stored{static_cast<int32_t>(width), static_cast<int32_t>(height)};
    FPlacementTrailer placement;
    placement.m_fullWidth = stored.x;
    placement.m_fullHeight = stored.y;
    // The trailer is read only when all of it is there. Its six words come in this order: left,
    // top, right, bottom, full width, full height.
    if (stream.remaining() >= k_trailerSize) {
        const int32_t left = stream.readInt32();
        const int32_t top = stream.readInt32();
        const int32_t right = stream.readInt32();
        const int32_t bottom = stream.readInt32();
        placement.m_offsetX = left;
        placement.m_offsetY = top;
        placement.m_fullWidth = stream.readInt32();
        placement.m_fullHeight = stream.readInt32();
        // The trimmed part lies within the texture's own pixels.
        const int64_t trimmedWidth = int64_t{right} - left;
        // The subtraction is done in 64 bits so that extreme 32-bit values cannot overflow. For
        // example, left 10 and right 110 give a width of 100, which must lie between 1 and the
        // texture's width.
        const int64_t trimmedHeight = int64_t{bottom} - top;
        if (trimmedWidth < 1 || trimmedHeight < 1 || trimmedWidth > stored.x || trimmedHeight > stored.y)
            ZIBBO_FAIL(msgFileCorrupted, "PVR: placed " << trimmedWidth << " x " << trimmedHeight << " in 1.."
                                                        << stored.x << " x 1.." << stored.y);
        // From here on, the image is told the trimmed size, not the texture's size.
        stored = {static_cast<int32_t>(trimmedWidth), static_cast<int32_t>(trimmedHeight)};
    }
    const FImageRect placedRect = placement.placedRect(stored, "PVR");
    // A bit count of 2 selects the 2-bit kind; every other value selects the 4-bit kind.
    const int32_t kind = words[k_wordBitCount] == 2 ? k_pixelPvr2 : k_pixelPvr4;
    // release() passes ownership of the block to the image, so BlockFree no longer frees it.
    image.setPixels(stored, kind, buffer.release(), 0, 1.0f);
    image.setPlacement(placement.m_fullWidth, placement.m_fullHeight, placedRect);
}
