#include "image/FPngLoader.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "core/FTimedLogStream.h"
#include "core/FUtilPlatform.h"
#include "image/FImage.h"
#include "image/FPictureBound.h"
#include "image/FPlacementTrailer.h"
#include "image/FPngRowFilter.h"
#include "io/FInStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

// The stream is read chunk by chunk, every chunk's CRC checked; the image data
// of the first run of IDAT chunks is gathered and inflated in one call into a
// buffer sized from the header, then unfiltered and converted a row at a time.
// Damaged files fail with the texts the loader has always given: "sizeRead
// (n) == sizeToRead (m)" when the stream ends early, and "user_error_fn (...)"
// with the reason otherwise, a chunk's name before it where the reason
// concerns one chunk. What a damaged file may still do follows the usual PNG
// reading: a CRC error in a critical chunk fails, in an ancillary chunk it
// drops the chunk with a warning; chunks after the image data or repeated
// ones that the picture can do without are passed over.

namespace {

constexpr uint8_t k_signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr uint32_t k_largestLength = 0x7FFFFFFF;
// Set in an ancillary chunk's name (its first letter small).
constexpr uint32_t k_ancillary = 0x20000000;
// The most that deflate can expand its input (258 bytes from a 1-bit code).
constexpr uint64_t k_inflateRatio = 1032;
// Image data is gathered in reads of at most this many bytes, so a chunk that
// claims more than the file holds costs no more memory than the file.
constexpr uint32_t k_dataBlock = 1 << 20;

constexpr uint32_t chunkName(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

constexpr uint32_t k_IHDR = chunkName("IHDR");
constexpr uint32_t k_PLTE = chunkName("PLTE");
constexpr uint32_t k_IDAT = chunkName("IDAT");
constexpr uint32_t k_IEND = chunkName("IEND");
constexpr uint32_t k_tRNS = chunkName("tRNS");

enum ColorType : int { k_grey = 0, k_rgb = 2, k_palette = 3, k_greyAlpha = 4, k_rgba = 6 };

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int bigEndian16(const uint8_t* p)
{
    return p[0] << 8 | p[1];
}

// A chunk name as text: letters as they are, other bytes as [XX].
std::string nameText(uint32_t name)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<uint8_t>(name >> shift);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            text += static_cast<char>(c);
        } else {
            static const char k_hex[] = "0123456789ABCDEF";
            text += '[';
            text += k_hex[c >> 4];
            text += k_hex[c & 15];
            text += ']';
        }
    }
    return text;
}

[[noreturn]] void fail(const std::string& reason)
{
    ZIBBO_FAIL(msgFileCorrupted, "user_error_fn (" << reason << ")");
}

[[noreturn]] void failChunk(uint32_t name, const char* reason)
{
    fail(nameText(name) + ": " + reason);
}

void warn(uint32_t name, const char* reason)
{
    ZIBBO_LOG(k_logImage, false) << "PNG warning: " << nameText(name) << ": " << reason;
}

// A block of engine memory that goes with its owner.
struct Block
{
    uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;

    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { engineFree(m_bytes); }

    void allocate(int category, std::size_t size)
    {
        m_bytes = static_cast<uint8_t*>(engineAlloc(category, std::max<std::size_t>(size, 1)));
        if (m_bytes == nullptr) fail("engineAlloc (NULL)");
        m_size = m_capacity = size;
    }
    // Room for `more` bytes after m_size.
    uint8_t* grow(std::size_t more)
    {
        if (m_size + more > m_capacity) {
            const std::size_t capacity = std::max(m_size + more, m_capacity * 2);
            auto* bytes = static_cast<uint8_t*>(engineAlloc(k_memData, capacity));
            if (bytes == nullptr) fail("engineAlloc (NULL)");
            if (m_size > 0) std::memcpy(bytes, m_bytes, m_size);
            engineFree(m_bytes);
            m_bytes = bytes;
            m_capacity = capacity;
        }
        uint8_t* at = m_bytes + m_size;
        m_size += more;
        return at;
    }
    uint8_t* release()
    {
        uint8_t* bytes = m_bytes;
        m_bytes = nullptr;
        return bytes;
    }
};

struct Header
{
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int compression = 0;
    int filter = 0;
    int interlace = 0;

    int channels() const
    {
        switch (colorType) {
        case k_rgb:
            return 3;
        case k_greyAlpha:
            return 2;
        case k_rgba:
            return 4;
        default:
            return 1;
        }
    }
    std::size_t rowBytes(uint32_t pixels) const
    {
        return (static_cast<std::size_t>(pixels) * channels() * depth + 7) / 8;
    }
    // The filters predict from this many bytes back (at least one).
    int filterBytes() const { return std::max(1, channels() * depth / 8); }

    bool valid() const
    {
        if (width == 0 || height == 0 || width > FPngLoader::k_maximumDimension ||
            height > FPngLoader::k_maximumDimension)
            return false;
        if (compression != 0 || filter != 0 || interlace > 1) return false;
        switch (colorType) {
        case k_grey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case k_palette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case k_rgb:
        case k_greyAlpha:
        case k_rgba:
            return depth == 8 || depth == 16;
        default:
            return false;
        }
    }
};

// One Adam7 pass (or the whole picture): where its pixels sit.
struct Pass
{
    uint32_t x0, y0, dx, dy;
    uint32_t width = 0;
    uint32_t height = 0;

    void fit(const Header& header)
    {
        width = header.width > x0 ? (header.width - x0 + dx - 1) / dx : 0;
        height = header.height > y0 ? (header.height - y0 + dy - 1) / dy : 0;
    }
    bool empty() const { return width == 0 || height == 0; }
};

// The passes of a picture: one for a plain picture, seven interlaced (empty
// ones carry no data).
int passesOf(const Header& header, Pass (&passes)[7])
{
    if (header.interlace == 0) {
        passes[0] = {0, 0, 1, 1};
        passes[0].fit(header);
        return 1;
    }
    const Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (int p = 0; p < 7; ++p) {
        passes[p] = adam7[p];
        passes[p].fit(header);
    }
    return 7;
}

uint64_t filteredSize(const Header& header)
{
    Pass passes[7];
    const int count = passesOf(header, passes);
    uint64_t size = 0;
    for (int p = 0; p < count; ++p)
        if (!passes[p].empty()) size += uint64_t{passes[p].height} * (1 + header.rowBytes(passes[p].width));
    return size;
}

struct PngFile
{
    FInStream& m_stream;
    Header m_header;
    bool m_haveHeader = false;
    bool m_havePalette = false;
    bool m_haveTransparency = false;
    bool m_dataSeen = false; // an IDAT chunk was met
    bool m_dataDone = false; // a chunk followed the first run of IDAT chunks
    int m_paletteSize = 0;
    // Entries past the palette stay black, alphas past the transparency
    // chunk opaque.
    uint8_t m_paletteRgb[256][3] = {};
    uint8_t m_alpha[256] = {};
    int m_alphaCount = 0;
    int m_key[3] = {}; // the transparent colour of an RGB picture
    Block m_data;      // the first run of IDAT chunks
    // Of the chunk being read.
    uint32_t m_name = 0;
    uint32_t m_crc = 0;

    explicit PngFile(FInStream& stream) : m_stream(stream) {}

    void read(void* to, std::size_t count)
    {
        const std::streamsize got =
            m_stream.buffer()->sgetn(static_cast<char*>(to), static_cast<std::streamsize>(count));
        if (got != static_cast<std::streamsize>(count))
            ZIBBO_FAIL(msgFileCorrupted, "sizeRead (" << static_cast<int64_t>(got) << ") == sizeToRead ("
                                                      << static_cast<uint64_t>(count) << ")");
    }
    // Chunk data, into the chunk's CRC.
    void readData(void* to, std::size_t count)
    {
        read(to, count);
        m_crc = static_cast<uint32_t>(libdeflate_crc32(m_crc, to, count));
    }
    void skipData(std::size_t count)
    {
        uint8_t scratch[4096];
        while (count > 0) {
            const std::size_t n = std::min(count, sizeof(scratch));
            readData(scratch, n);
            count -= n;
        }
    }
    // Reads the stored CRC; true when it matches. A critical chunk (its
    // name's first letter a capital) fails; an ancillary one is dropped.
    bool crcMatches()
    {
        uint8_t stored[4];
        read(stored, 4);
        if (bigEndian32(stored) == m_crc) return true;
        if ((m_name & k_ancillary) == 0) failChunk(m_name, "CRC error");
        warn(m_name, "CRC error");
        return false;
    }
    // Passes the rest of a chunk; the reason is logged.
    void passOver(uint32_t length, const char* reason)
    {
        skipData(length);
        crcMatches();
        if (reason != nullptr) warn(m_name, reason);
    }

    // Reads chunk headers and data up to the end chunk.
    void readChunks()
    {
        for (;;) {
            uint8_t head[8];
            read(head, 8);
            const uint32_t length = bigEndian32(head);
            m_name = bigEndian32(head + 4);
            if (length > k_largestLength) fail("PNG unsigned integer out of range");
            for (int i = 4; i < 8; ++i)
                if (!((head[i] >= 'A' && head[i] <= 'Z') || (head[i] >= 'a' && head[i] <= 'z')))
                    failChunk(m_name, "invalid chunk type");
            m_crc = static_cast<uint32_t>(libdeflate_crc32(0, head + 4, 4));
            if (m_name == k_IDAT) {
                readImageData(length);
                continue;
            }
            if (m_dataSeen) m_dataDone = true;
            if (m_name == k_IEND) {
                if (!m_haveHeader || !m_dataSeen) failChunk(m_name, "out of place");
                passOver(length, length != 0 ? "invalid" : nullptr);
                return;
            }
            if (m_name == k_IHDR)
                readHeader(length);
            else if (m_name == k_PLTE)
                readPalette(length);
            else if (m_name == k_tRNS)
                readTransparency(length);
            else if ((m_name & k_ancillary) == 0 && !m_dataSeen)
                failChunk(m_name, "unhandled critical chunk");
            else
                passOver(length, nullptr); // nothing the picture needs (once read, not even a critical chunk)
        }
    }

    void readHeader(uint32_t length)
    {
        if (m_haveHeader) failChunk(m_name, "out of place");
        if (length != 13) failChunk(m_name, "invalid");
        uint8_t bytes[13];
        readData(bytes, 13);
        crcMatches();
        m_haveHeader = true;
        m_header.width = bigEndian32(bytes);
        m_header.height = bigEndian32(bytes + 4);
        m_header.depth = bytes[8];
        m_header.colorType = bytes[9];
        m_header.compression = bytes[10];
        m_header.filter = bytes[11];
        m_header.interlace = bytes[12];
        if (!m_header.valid()) fail("Invalid IHDR data");
        FPictureBound::check("PNG", m_header.width, m_header.height);
    }

    void readPalette(uint32_t length)
    {
        if (!m_haveHeader) failChunk(m_name, "missing IHDR");
        if (m_dataSeen) return passOver(length, "out of place"); // even a second one
        if (m_havePalette) failChunk(m_name, "duplicate");
        m_havePalette = true;
        if (m_header.colorType != k_palette) {
            // Only a suggestion for a true-colour picture.
            return passOver(length, (m_header.colorType & 2) == 0 ? "ignored in grayscale PNG" : nullptr);
        }
        if (length > 3 * 256 || length % 3 != 0) failChunk(m_name, "invalid");
        const int entries = std::min<int>(static_cast<int>(length / 3), 1 << m_header.depth);
        readData(m_paletteRgb, static_cast<std::size_t>(entries) * 3);
        skipData(length - static_cast<uint32_t>(entries) * 3);
        crcMatches();
        if (entries == 0) fail("Invalid palette");
        m_paletteSize = entries;
    }

    void readTransparency(uint32_t length)
    {
        if (!m_haveHeader) failChunk(m_name, "missing IHDR");
        if (m_dataSeen) return passOver(length, "out of place");
        if (m_haveTransparency) return passOver(length, "duplicate");
        uint8_t bytes[256];
        switch (m_header.colorType) {
        case k_grey:
        case k_rgb: {
            const uint32_t expected = m_header.colorType == k_grey ? 2 : 6;
            if (length != expected) return passOver(length, "invalid");
            readData(bytes, length);
            if (!crcMatches()) return;
            for (uint32_t i = 0; i < length / 2; ++i)
                m_key[i] = bigEndian16(bytes + 2 * i);
            break;
        }
        case k_palette:
            if (!m_havePalette) return passOver(length, "out of place");
            if (length > static_cast<uint32_t>(m_paletteSize) || length == 0)
                return passOver(length, "invalid");
            readData(bytes, length);
            if (!crcMatches()) return;
            std::memcpy(m_alpha, bytes, length);
            m_alphaCount = static_cast<int>(length);
            break;
        default:
            return passOver(length, "invalid with alpha channel");
        }
        m_haveTransparency = true;
    }

    void readImageData(uint32_t length)
    {
        if (!m_haveHeader) failChunk(m_name, "Missing IHDR before IDAT");
        if (m_header.colorType == k_palette && !m_havePalette) failChunk(m_name, "Missing PLTE before IDAT");
        m_dataSeen = true;
        // Data after another chunk is not read: the first run holds the picture.
        const bool keep = !m_dataDone;
        for (uint32_t left = length; left > 0;) {
            // Gathering the data of a large picture takes a while too.
            FUtilPlatform::unwindIfEnding();
            const uint32_t n = std::min(left, k_dataBlock);
            if (keep) {
                readData(m_data.grow(n), n);
            } else {
                skipData(n);
            }
            left -= n;
        }
        crcMatches();
    }
};

// Inflates the way a streaming reader does: the rows are taken as soon as
// they are all there; then the rest of the data must reach the stream's end,
// though damage past the last row only draws a warning. Used when the fast
// inflate refuses the data, so that damaged data fails with the inflater's
// own reason, and for streams that declare a window smaller than deflate's
// largest, whose distances the inflater then holds to it.
void inflateStreaming(const Block& data, uint8_t* out, std::size_t size)
{
    z_stream z{};
    // Window bits 0: the window the stream's header declares.
    if (inflateInit2(&z, 0) != Z_OK)
        fail("inflateInit2 (" + std::string(z.msg != nullptr ? z.msg : "") + ")");
    z.next_in = data.m_bytes;
    z.avail_in = static_cast<uInt>(data.m_size);
    std::size_t done = 0;
    int result = Z_OK;
    while (done < size && result == Z_OK && z.avail_in > 0) {
        const std::size_t n = std::min<std::size_t>(size - done, 1u << 30);
        z.next_out = out + done;
        z.avail_out = static_cast<uInt>(n);
        result = inflate(&z, Z_NO_FLUSH);
        done += n - z.avail_out;
    }
    std::string failure;
    if (result == Z_NEED_DICT)
        failure = "IDAT: missing LZ dictionary";
    else if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        failure = std::string("IDAT: ") + (z.msg != nullptr ? z.msg : "zlib error");
    else if (done < size)
        failure = "Not enough image data";
    // The rows are whole: the stream must still end within the data.
    while (failure.empty() && result == Z_OK) {
        if (z.avail_in == 0) {
            failure = "Not enough image data";
            break;
        }
        uint8_t scratch[1024];
        z.next_out = scratch;
        z.avail_out = sizeof(scratch);
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            ZIBBO_LOG(k_logImage, false)
                << "PNG warning: IDAT: " << (z.msg != nullptr ? z.msg : "zlib error");
            break;
        }
    }
    inflateEnd(&z);
    if (!failure.empty()) fail(failure);
}

void inflateData(const Block& data, uint8_t* out, std::size_t size)
{
    // A window above deflate's largest: the text this loader has always given.
    if (data.m_size > 0 && (data.m_bytes[0] >> 4) > 7) fail("IDAT: invalid window size (libpng)");
    if (data.m_size > 0 && (data.m_bytes[0] >> 4) == 7) {
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        if (inflater == nullptr) fail("libdeflate_alloc_decompressor (NULL)");
        std::size_t got = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress_ex(inflater, data.m_bytes, data.m_size, out, size, nullptr, &got);
        libdeflate_free_decompressor(inflater);
        if (result == LIBDEFLATE_SUCCESS && got == size) return;
    }
    // Too little data, more than the rows, a bad checksum, damage or a
    // small window: the streaming inflater decides.
    inflateStreaming(data, out, size);
}

// Writes `width` pixels of one unfiltered row as B, G, R, A.
class RowConverter
{
public:
    explicit RowConverter(const PngFile& file) : m_header(file.m_header), m_haveKey(file.m_haveTransparency)
    {
        std::memcpy(m_key, file.m_key, sizeof(m_key));
        const int depth = m_header.depth;
        if (m_header.colorType == k_palette) {
            for (int i = 0; i < 256; ++i) {
                const uint8_t* rgb = file.m_paletteRgb[i];
                m_lookup[i][0] = rgb[2];
                m_lookup[i][1] = rgb[1];
                m_lookup[i][2] = rgb[0];
                m_lookup[i][3] = i < file.m_alphaCount ? file.m_alpha[i] : 255;
            }
        } else if (m_header.colorType == k_grey && depth < 8) {
            // Grey pictures are masks: white, with the grey level as alpha.
            const int maximum = (1 << depth) - 1;
            for (int i = 0; i <= maximum; ++i) {
                m_lookup[i][0] = m_lookup[i][1] = m_lookup[i][2] = 255;
                m_lookup[i][3] = static_cast<uint8_t>(i * 255 / maximum);
            }
        }
    }

    void convert(const uint8_t* in, uint8_t* out, uint32_t width) const
    {
        const int depth = m_header.depth;
        const int step = depth == 16 ? 2 : 1; // 16-bit samples keep their high byte
        switch (m_header.colorType) {
        case k_rgba:
            if (depth == 8) return swapRedBlue(in, out, width);
            for (uint32_t x = 0; x < width; ++x, in += 8, out += 4)
                setPixel(out, in[4], in[2], in[0], in[6]);
            return;
        case k_rgb:
            for (uint32_t x = 0; x < width; ++x, in += 3 * step, out += 4)
                setPixel(out, in[2 * step], in[step], in[0], transparent(in, step) ? 0 : 255);
            return;
        case k_greyAlpha:
            for (uint32_t x = 0; x < width; ++x, in += 2 * step, out += 4)
                setPixel(out, in[0], in[0], in[0], in[step]);
            return;
        case k_grey:
            if (depth >= 8) {
                for (uint32_t x = 0; x < width; ++x, in += step, out += 4)
                    setPixel(out, 255, 255, 255, in[0]);
                return;
            }
            return lookUp(in, out, width, depth);
        default:
            return lookUp(in, out, width, depth);
        }
    }

private:
    static void setPixel(uint8_t* out, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
    {
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = a;
    }

    // R, G, B, A to B, G, R, A in whole words, a loop the compiler vectorizes.
    static void swapRedBlue(const uint8_t* in, uint8_t* out, uint32_t width)
    {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, in + 4 * x, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(out + 4 * x, &v, 4);
        }
    }

    // The transparent colour is compared in the file's depth; an 8-bit
    // picture compares the low byte of each key sample.
    bool transparent(const uint8_t* in, int step) const
    {
        if (!m_haveKey) return false;
        if (step == 2)
            return bigEndian16(in) == m_key[0] && bigEndian16(in + 2) == m_key[1] &&
                   bigEndian16(in + 4) == m_key[2];
        return in[0] == (m_key[0] & 0xFF) && in[1] == (m_key[1] & 0xFF) && in[2] == (m_key[2] & 0xFF);
    }

    void lookUp(const uint8_t* in, uint8_t* out, uint32_t width, int depth) const
    {
        if (depth == 8) {
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(out + 4 * x, m_lookup[in[x]], 4);
            return;
        }
        const int perByte = 8 / depth;
        const int mask = (1 << depth) - 1;
        for (uint32_t x = 0; x < width; ++x) {
            const int shift = 8 - depth - static_cast<int>(x % perByte) * depth;
            std::memcpy(out + 4 * x, m_lookup[(in[x / perByte] >> shift) & mask], 4);
        }
    }

    const Header& m_header;
    bool m_haveKey;
    int m_key[3] = {};
    uint8_t m_lookup[256][4] = {};
};

// Unfilters the inflated passes and writes the picture bottom row first.
void decodeRows(const Header& header, const RowConverter& converter, uint8_t* data, uint8_t* pixels)
{
    const std::size_t pitch = std::size_t{header.width} * 4;
    Pass passes[7];
    const int count = passesOf(header, passes);
    const std::size_t widest = header.rowBytes(header.width);
    Block zeros;
    zeros.allocate(k_memData, widest);
    std::memset(zeros.m_bytes, 0, widest);
    Block passRow; // an interlaced pass's pixels before they are spread out
    if (count > 1) passRow.allocate(k_memData, pitch);
    const int bpp = header.filterBytes();
    for (int p = 0; p < count; ++p) {
        const Pass& pass = passes[p];
        if (pass.empty()) continue;
        const std::size_t rowBytes = header.rowBytes(pass.width);
        const uint8_t* prior = zeros.m_bytes;
        for (uint32_t y = 0; y < pass.height; ++y) {
            // A large picture takes seconds; the run's end does not wait for it.
            FUtilPlatform::unwindIfEnding();
            uint8_t* row = data + 1;
            if (!FPngRowFilter::unfilter(data[0], row, prior, rowBytes, bpp))
                fail("bad adaptive filter value");
            const uint32_t imageY = pass.y0 + y * pass.dy;
            uint8_t* out = pixels + (header.height - 1 - imageY) * pitch;
            if (count == 1) {
                converter.convert(row, out, pass.width);
            } else {
                converter.convert(row, passRow.m_bytes, pass.width);
                for (uint32_t x = 0; x < pass.width; ++x)
                    std::memcpy(out + std::size_t{pass.x0 + x * pass.dx} * 4,
                                passRow.m_bytes + std::size_t{x} * 4, 4);
            }
            prior = row;
            data += 1 + rowBytes;
        }
    }
}

} // namespace

void FPngLoader::load(FInStream& stream, FImage& image)
{
    // Disk loads are timed when that diagnosis is switched on.
    std::optional<FTimedLogStream> timer;
    if (k_logDiskLoad.isOn()) timer.emplace(ZIBBO_HERE) << "PNG ";

    PngFile file(stream);
    uint8_t signature[8];
    file.read(signature, 8);
    if (std::memcmp(signature, k_signature, 8) != 0)
        fail(std::memcmp(signature, k_signature, 4) != 0 ? "Not a PNG file"
                                                         : "PNG file corrupted by ASCII conversion");
    file.readChunks();
    const Header& header = file.m_header;
    ZIBBO_LOG(k_logImage, false) << "Reading PNG: w=" << header.width << ", h=" << header.height
                                 << ", depth=" << header.depth << ", color=" << header.colorType
                                 << ", interlace=" << header.interlace
                                 << ", compression=" << header.compression << ", filter=" << header.filter;

    const uint64_t filtered = filteredSize(header);
    // Data that could not inflate to the rows fails before the rows are
    // allocated.
    if (filtered > file.m_data.m_size * k_inflateRatio + k_inflateRatio) fail("Not enough image data");
    Block inflated;
    inflated.allocate(k_memData, static_cast<std::size_t>(filtered));
    // The run's end cuts the gathering and the rows short, but not the
    // inflate: it is one call of the fast inflater (a second of a large
    // picture), which a streaming inflate in slices would make slower for
    // every picture.
    FUtilPlatform::unwindIfEnding();
    inflateData(file.m_data, inflated.m_bytes, inflated.m_size);

    const auto width = static_cast<int32_t>(header.width);
    const auto height = static_cast<int32_t>(header.height);
    const int32_t pitch = width * 4;
    Block pixels;
    pixels.allocate(k_memImage, static_cast<std::size_t>(pitch) * height);
    decodeRows(header, RowConverter(file), inflated.m_bytes, pixels.m_bytes);

    FPlacementTrailer trailer;
    // The trailer's bytes are read even when unused, so the stream ends where a
    // container expects it; a picture whose following bytes are its
    // container's own leaves them unread.
    const bool placed =
        !image.ignoresPlacement() && trailer.read(stream) && image.getRootPixelFormat() != k_pixelGrey4;
    const FImageRect placedRect = placed ? trailer.placedRect({width, height}, "PNG") : FImageRect{};
    // The rows hold B, G, R, A whatever kind the image was meant to hold.
    image.setPixels({width, height}, k_pixelBgra8, pixels.release(), pitch, 1.0f);
    if (placed) image.setPlacement(trailer.m_fullWidth, trailer.m_fullHeight, placedRect);
}
