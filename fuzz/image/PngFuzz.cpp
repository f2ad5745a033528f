// The PNG loader around libpng, with its callbacks and the placement trailer.
// Every chunk's checksum is set anew first, so that mutations reach libpng's
// chunk handling and the loader's callbacks instead of ending at the checksum.
#include "ImageFuzz.h"

#include "image/FPngLoader.h"

#include <zlib.h>

#include <vector>

namespace {

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The chunks after the signature, up to the first that does not fit.
void setChunkChecksums(std::vector<uint8_t>& bytes)
{
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = bigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12) return;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], length + 4));
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    setChunkChecksums(bytes);
    return fuzzImageLoader(bytes.data(), bytes.size(),
                           [](FInStream& s, FImage& i) { FPngLoader::load(s, i); });
}
