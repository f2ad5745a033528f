// The PNG loader: its chunk reader, row filters, inflaters and the placement
// trailer. Each input is loaded as it is, then once more with every chunk's
// CRC made right, so that mutations reach past the checksums into the
// header, palette, transparency, interlacing and filter code.
#include "ImageFuzz.h"

#include "image/FPngLoader.h"

#include <zlib.h>

#include <vector>

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The input with each whole chunk's CRC recomputed; empty when no CRC was
// wrong (the first run covered it).
std::vector<uint8_t> withRightCrcs(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> out(data, data + size);
    bool changed = false;
    for (std::size_t at = 8; size >= 12 && at <= size - 12;) {
        const uint32_t length = bigEndian32(&out[at]);
        if (length > size - 12 - at) break;
        uint8_t* crc = &out[at + 8 + length];
        const auto right = static_cast<uint32_t>(crc32(0, &out[at + 4], static_cast<uInt>(length + 4)));
        if (bigEndian32(crc) != right) {
            for (int i = 0; i < 4; ++i)
                crc[i] = static_cast<uint8_t>(right >> (24 - 8 * i));
            changed = true;
        }
        at += 12 + length;
    }
    if (!changed) out.clear();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto load = [](FInStream& s, FImage& i) { FPngLoader::load(s, i); };
    fuzzImageLoader(data, size, load);
    const std::vector<uint8_t> fixed = withRightCrcs(data, size);
    if (!fixed.empty()) fuzzImageLoader(fixed.data(), fixed.size(), load);
    return 0;
}
