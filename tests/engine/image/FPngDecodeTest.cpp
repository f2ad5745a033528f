// The PNG loader on streams built here byte by byte: each row's filter chosen,
// the image data compressed and cut into chunks at will, checksums right or
// wrong. What a picture decodes to is compared with the samples it was made
// from; damaged streams with the reason the loader gives.
#include "image/FPngLoader.h"

#include "DecoderTestSupport.h"

#include "tools/imagewriters/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

// PNG stores its integers big-endian, so the most significant byte is written first.
void put32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk is its length, then its type and data, then the CRC-32 of type and data. Flipping the
// lowest bit of the CRC gives a checksum that is certain to be wrong.
Bytes chunk(const char* name, const Bytes& data, bool goodCrc = true)
{
    Bytes out;
    put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(name, name + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out,
          static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))) ^ (goodCrc ? 0 : 1));
    return out;
}

// The IHDR data is width, height, bit depth and colour type, then compression 0, filter 0 and the
// interlace method.
Bytes header(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0)
{
    Bytes data;
    put32(data, width);
    put32(data, height);
    data.insert(data.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0,
                             static_cast<uint8_t>(interlace)});
    return chunk("IHDR", data);
}

// The eight-byte PNG signature comes first, then each chunk as given.
Bytes file(const std::vector<Bytes>& chunks)
{
    Bytes out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A zlib stream of `raw`, ended unless `end` is false (then only flushed).
Bytes deflated(const Bytes& raw, int windowBits = 15, bool end = true)
{
    // At level 9 with memory level 8, the output buffer is deflateBound plus slack, so one deflate
    // call writes everything.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = const_cast<uint8_t*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_SYNC_FLUSH emits all the data but no final block and no Adler-32, which leaves a stream
    // that never ends.
    deflate(&z, end ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The image data as IDAT chunks of at most `piece` bytes.
std::vector<Bytes> dataChunks(const Bytes& zlib, std::size_t piece)
{
    std::vector<Bytes> out;
    for (std::size_t at = 0; at < zlib.size(); at += piece)
        out.push_back(chunk(
            "IDAT", Bytes(zlib.begin() + static_cast<std::ptrdiff_t>(at),
                          zlib.begin() + static_cast<std::ptrdiff_t>(std::min(zlib.size(), at + piece)))));
    return out;
}

// The prediction is whichever of a, b and c lies nearest to a + b - c, with ties going to a and
// then to b, as the decoder must resolve them.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Rows of `rowBytes` raw bytes, each filtered with filter (row % 5) as an
// encoder would, with its filter byte in front.
Bytes filtered(const Bytes& raw, std::size_t rowBytes, int bpp, int firstFilter = 0)
{
    Bytes out;
    const std::size_t rows = raw.size() / rowBytes;
    for (std::size_t y = 0; y < rows; ++y) {
        const int filter = static_cast<int>((y + firstFilter) % 5);
        out.push_back(static_cast<uint8_t>(filter));
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int x = raw[y * rowBytes + i];
            const int a = i >= static_cast<std::size_t>(bpp) ? raw[y * rowBytes + i - bpp] : 0;
            const int b = y > 0 ? raw[(y - 1) * rowBytes + i] : 0;
            const int c = y > 0 && i >= static_cast<std::size_t>(bpp) ? raw[(y - 1) * rowBytes + i - bpp] : 0;
            const int predictions[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // The uint8_t cast wraps the difference modulo 256, which the decoder's addition
            // undoes.
            out.push_back(static_cast<uint8_t>(x - predictions[filter]));
        }
    }
    return out;
}

Bytes randomBytes(std::size_t count, uint32_t seed)
{
    // A fixed seed makes every run build the same bytes. Only the low byte of each draw is kept.
    std::mt19937 random(seed);
    Bytes out(count);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// The loader's BGRA output is returned as top-down rows, so it can be compared with the raw
// samples in order.
Bytes loadTopDown(const Bytes& bytes)
{
    ByteStream stream(bytes);
    FImage image;
    FPngLoader::load(stream.stream(), image);
    return topDownPixels(image);
}

// Every filter on every row, for the pixel sizes that take their own paths
// (4 and 3 bytes a pixel) and those that take the plain ones.
TEST(FPngDecode, EveryFilterAtEveryPixelSize)
{
    struct Case
    {
        const char* name;
        int colorType, depth, channels;
    };
    const Case cases[] = {{"RGBA", 6, 8, 4},
                          {"RGB", 2, 8, 3},
                          {"RGBA 16-bit", 6, 16, 4},
                          {"grey and alpha", 4, 8, 2},
                          {"grey alpha 16-bit", 4, 16, 2},
                          {"RGB 16-bit", 2, 16, 3}};
    constexpr uint32_t k_width = 37;
    // Eleven rows with filters cycling through 0..4 give each filter at least twice.
    constexpr uint32_t k_height = 11; // each filter at least twice, after each other one
    for (const Case& c : cases) {
        const int sampleBytes = c.depth / 8;
        const std::size_t rowBytes = std::size_t{k_width} * c.channels * sampleBytes;
        // Smooth samples: the predictions land near the values, so wraps
        // around 0 and 255 and every choice of the Paeth predictor occur.
        Bytes raw = randomBytes(rowBytes * k_height, 7);
        for (std::size_t i = rowBytes; i < raw.size(); ++i)
            if (i % 3 != 0) raw[i] = static_cast<uint8_t>(raw[i - rowBytes] + (raw[i] & 7) - 3);
        for (int firstFilter = 0; firstFilter < 5; ++firstFilter) {
            const Bytes png =
                file({header(k_width, k_height, c.depth, c.colorType),
                      chunk("IDAT", deflated(filtered(raw, rowBytes, c.channels * sampleBytes, firstFilter))),
                      chunk("IEND", {})});
            const Bytes pixels = loadTopDown(png);
            ASSERT_EQ(pixels.size(), std::size_t{k_width} * k_height * 4) << c.name;
            for (uint32_t i = 0; i < k_width * k_height; ++i) {
                const uint8_t* s = &raw[std::size_t{i} * c.channels * sampleBytes];
                // Only the first byte of a sample is taken. For 16-bit samples that is the high
                // byte, since PNG is big-endian, so the loader is expected to keep that byte.
                const auto sample = [&](int channel) { return s[channel * sampleBytes]; };
                // Colour samples are swapped from RGB to BGR, with 255 when there is no alpha.
                // Grey is copied into B, G and R, with its second sample as alpha.
                const Bgra expected = c.channels >= 3 ? Bgra{sample(2), sample(1), sample(0),
                                                             c.channels == 4 ? sample(3) : uint8_t{255}}
                                                      : Bgra{sample(0), sample(0), sample(0), sample(1)};
                const uint8_t* p = &pixels[std::size_t{i} * 4];
                ASSERT_EQ((Bgra{p[0], p[1], p[2], p[3]}), expected)
                    << c.name << ", first filter " << firstFilter << ", pixel " << i;
            }
        }
    }
}

// Interlaced pictures put each of the seven passes' pixels in place, for
// sizes where passes are empty, single or ragged.
TEST(FPngDecode, InterlacedPassesOfEveryShape)
{
    // In 1 x 1 most of the seven passes are empty, while in 33 x 4 and 17 x 11 the passes have
    // ragged last columns or rows.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 3}, {3, 2},   {5, 5},
                                                 {8, 8}, {9, 9}, {17, 11}, {33, 4}};
    uint32_t seed = 1;
    for (const auto& [width, height] : sizes) {
        // The seed is bumped before each size, so every picture gets different bytes.
        Bytes rgba = randomBytes(std::size_t(width) * height * 4, ++seed);
        PngPicture picture = PngPicture::rgba(width, height, rgba);
        picture.interlaced = true;
        const Bytes pixels = loadTopDown(writePng(picture));
        ASSERT_EQ(pixels.size(), rgba.size()) << width << "x" << height;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            ASSERT_EQ((Bgra{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}),
                      (Bgra{rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]}))
                << width << "x" << height << " pixel " << i / 4;
    }
}

// How the image data may be split, padded or damaged, and what loads.
TEST(FPngDecode, ImageDataStreams)
{
    constexpr uint32_t k_width = 6;
    constexpr uint32_t k_height = 4;
    const Bytes raw = randomBytes(k_width * 4 * k_height, 3);
    // These rows are 6 * 4 = 24 bytes, each with a filter byte in front.
    const Bytes rows = filtered(raw, k_width * 4, 4);
    const Bytes zlib = deflated(rows);
    const Bytes start = file({header(k_width, k_height, 8, 6)});
    const auto with = [&](std::vector<Bytes> chunks) {
        Bytes out = start;
        chunks.push_back(chunk("IEND", {}));
        for (const Bytes& c : chunks)
            out.insert(out.end(), c.begin(), c.end());
        return out;
    };
    Bytes badAdler = zlib;
    // The stream's last byte belongs to its Adler-32, so only that check can fail.
    badAdler.back() ^= 1;
    // The rows and more: a longer stream whose first rows are these.
    Bytes longer = rows;
    longer.insert(longer.end(), rows.begin(), rows.end());
    // The rows, flushed but the stream never ended.
    const Bytes open = deflated(rows, 15, false);
    Bytes cut = zlib;
    // Half the stream runs out partway through the rows.
    cut.resize(cut.size() / 2);
    Bytes badFilter = rows;
    // (24 + 1) * 2 = 50 is the filter byte of the third row, and 5 lies outside filters 0..4.
    badFilter[(k_width * 4 + 1) * 2] = 5;
    Bytes afterEnd = zlib;
    afterEnd.insert(afterEnd.end(), {1, 2, 3});

    struct Case
    {
        const char* name;
        Bytes png;
        const char* failure; // null: loads the picture
    };
    // There is one IDAT chunk for each byte of the stream, with an empty IDAT inserted at position
    // 3 in the run.
    std::vector<Bytes> split = dataChunks(zlib, 1);
    split.insert(split.begin() + 3, chunk("IDAT", {})); // an empty one in the run
    // The stream is split into two IDAT chunks, the second holding the last 5 bytes, with a tEXt
    // chunk between them. The loader does not join data that comes after another chunk.
    std::vector<Bytes> afterAnother = dataChunks(zlib, zlib.size() - 5);
    afterAnother.insert(afterAnother.begin() + 1, chunk("tEXt", {'a', 0, 'b'}));
    // Data beyond the picture's rows loads, whether it comes after the stream's end or from a
    // longer stream. An unknown critical chunk fails only when it comes before the data.
    const Case cases[] = {
        {"one chunk", with({chunk("IDAT", zlib)}), nullptr},
        {"a chunk a byte", with(split), nullptr},
        {"a small window", with({chunk("IDAT", deflated(rows, 9))}), nullptr},
        {"bytes after the stream's end", with({chunk("IDAT", afterEnd)}), nullptr},
        {"more rows than the picture", with({chunk("IDAT", deflated(longer))}), nullptr},
        {"ancillary chunks around, one with a bad CRC",
         with({chunk("tEXt", {'k', 0, 'v'}, false), chunk("IDAT", zlib), chunk("zzZz", {9})}), nullptr},
        {"an unknown critical chunk after the data", with({chunk("IDAT", zlib), chunk("ZZZZ", {1})}),
         nullptr},
        {"bad Adler-32", with({chunk("IDAT", badAdler)}), "user_error_fn (IDAT: incorrect data check)"},
        {"stream cut in the rows", with({chunk("IDAT", cut)}), "user_error_fn (Not enough image data)"},
        {"stream never ended", with({chunk("IDAT", open)}), "user_error_fn (Not enough image data)"},
        {"data continued after another chunk", with(afterAnother), "user_error_fn (Not enough image data)"},
        {"no data", with({}), "user_error_fn (IEND: out of place)"},
        {"filter type 5", with({chunk("IDAT", deflated(badFilter))}),
         "user_error_fn (bad adaptive filter value)"},
        {"IDAT CRC", with({chunk("IDAT", zlib, false)}), "user_error_fn (IDAT: CRC error)"},
        {"an unknown critical chunk first", with({chunk("ZZZZ", {1}), chunk("IDAT", zlib)}),
         "user_error_fn (ZZZZ: unhandled critical chunk)"},
        {"a chunk type not of letters", with({chunk("ab1d", {}), chunk("IDAT", zlib)}),
         "user_error_fn (ab[31]d: invalid chunk type)"},
        // Read as far as the file goes, not allocated up front.
        {"a chunk longer than the file",
         [&] {
             Bytes out = start;
             put32(out, 0x7FFFFFFF);
             out.insert(out.end(), {'I', 'D', 'A', 'T', 1, 2});
             return out;
         }(),
         "sizeRead (2) == sizeToRead ("},
        {"a length past 31 bits",
         [&] {
             Bytes out = start;
             put32(out, 0x80000000);
             out.insert(out.end(), {'I', 'D', 'A', 'T'});
             return out;
         }(),
         "user_error_fn (PNG unsigned integer out of range)"},
    };
    for (const Case& c : cases) {
        // A case that loads must match the raw RGBA samples swapped to BGRA.
        if (c.failure == nullptr) {
            const Bytes pixels = loadTopDown(c.png);
            ASSERT_EQ(pixels.size(), raw.size()) << c.name;
            for (std::size_t i = 0; i < raw.size(); i += 4)
                ASSERT_EQ((Bgra{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}),
                          (Bgra{raw[i + 2], raw[i + 1], raw[i], raw[i + 3]}))
                    << c.name << " pixel " << i / 4;
        } else {
            FImage image;
            // The stream is built inside the failing call, so it goes out of scope with it.
            const std::string text = failureOf([&] {
                ByteStream stream(c.png);
                FPngLoader::load(stream.stream(), image);
            });
            EXPECT_NE(text.find(c.failure), std::string::npos) << c.name << ": " << text;
            // No pixel buffer may be left behind after any of these failures.
            EXPECT_EQ(image.pixels(), nullptr) << c.name;
        }
    }
}

// Palettes: entries past the palette are black, alphas past the
// transparency chunk opaque, and a transparency chunk that is damaged, out
// of place or too long is passed over.
TEST(FPngDecode, PaletteAndTransparencyChunks)
{
    // The palette holds two entries, and indices 2 and 3 fall past its end.
    const Bytes palette = {10, 20, 30, 40, 50, 60}; // two entries
    const Bytes indices = {0, 0, 1, 2, 3};          // filter byte, then indices 0..3 at 8 bits
    const Bytes zlib = deflated(indices);
    struct Case
    {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<Bgra> expected;
    };
    const Bgra first{30, 20, 10, 255};
    const Bgra second{60, 50, 40, 255};
    const Bgra black{0, 0, 0, 255};
    // An alpha that the loader passes over leaves entry 0 opaque. Only the first valid tRNS is
    // used, and its single alpha applies to entry 0 alone.
    const Case cases[] = {
        {"no transparency", {chunk("PLTE", palette)}, {first, second, black, black}},
        {"one alpha", {chunk("PLTE", palette), chunk("tRNS", {7})}, {{30, 20, 10, 7}, second, black, black}},
        {"damaged transparency",
         {chunk("PLTE", palette), chunk("tRNS", {7}, false)},
         {first, second, black, black}},
        {"transparency before the palette",
         {chunk("tRNS", {7}), chunk("PLTE", palette)},
         {first, second, black, black}},
        {"more alphas than entries",
         {chunk("PLTE", palette), chunk("tRNS", {7, 8, 9})},
         {first, second, black, black}},
        {"a second transparency chunk",
         {chunk("PLTE", palette), chunk("tRNS", {7}), chunk("tRNS", {1, 2})},
         {{30, 20, 10, 7}, second, black, black}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> chunks = {header(4, 1, 8, 3)};
        chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
        chunks.push_back(chunk("IDAT", zlib));
        // Whatever follows the data changes nothing, a second palette included.
        chunks.push_back(chunk("PLTE", {1, 2, 3}));
        chunks.push_back(chunk("tRNS", {1}));
        chunks.push_back(chunk("IEND", {}));
        const Bytes pixels = loadTopDown(file(chunks));
        ASSERT_EQ(pixels.size(), 16u) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((Bgra{pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]}),
                      c.expected[i])
                << c.name << " index " << i;
    }
    // Missing, empty, not a multiple of three, damaged and duplicated palettes before the data
    // each fail with the reason given.
    const std::pair<const char*, std::vector<Bytes>> failures[] = {
        {"user_error_fn (IDAT: Missing PLTE before IDAT)", {}},
        {"user_error_fn (Invalid palette)", {chunk("PLTE", {})}},
        {"user_error_fn (PLTE: invalid)", {chunk("PLTE", {1, 2})}},
        {"user_error_fn (PLTE: CRC error)", {chunk("PLTE", palette, false)}},
        {"user_error_fn (PLTE: duplicate)", {chunk("PLTE", palette), chunk("PLTE", palette)}},
    };
    for (const auto& [failure, extra] : failures) {
        std::vector<Bytes> chunks = {header(4, 1, 8, 3)};
        chunks.insert(chunks.end(), extra.begin(), extra.end());
        chunks.push_back(chunk("IDAT", zlib));
        chunks.push_back(chunk("IEND", {}));
        const std::string text = failureOf([&] { loadTopDown(file(chunks)); });
        EXPECT_NE(text.find(failure), std::string::npos) << failure << ": " << text;
    }
}

} // namespace
