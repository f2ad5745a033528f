/*
 * Builds small PNG files with the test writer in every colour type and bit depth, decodes them
 * with FPngLoader::load, and compares each pixel with what the case expects as 8-bit BGRA. Each
 * case's `samples` function drives the encoded data and its `expected` function gives the colour
 * that should come out. packRows turns samples into rows and pngOf wraps them in a file. Further
 * tests append bytes after the PNG to check the 16-byte placement trailer and how much of the
 * stream is consumed. They also check that broken files fail with the expected report and no
 * pixels. A stream that raises the stop request mid-read checks that a decode ends early.
 */
#include "image/FPngLoader.h"

#include "DecoderTestSupport.h"
#include "core/FApplication.h"
#include "io/FInStreambuf.h"

#include "tools/imagewriters/ContainerWriters.h"
#include "tools/imagewriters/PngWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t k_width = 5; // odd, so that packed rows end inside a byte
constexpr int32_t k_height = 3;

// Channel values of the pixel at (x, y), top row first, in the file's depth.
using Samples = std::function<std::vector<int>(int x, int y)>;

// Packs one value per channel into PNG rows of `depth` bits a sample.
Bytes packRows(int channels, int depth, const Samples& samples)
{
    // Rows are appended back to back; only sub-byte depths pack several samples into a byte.
    Bytes out;
    for (int y = 0; y < k_height; ++y) {
        Bytes row;
        // Resets for every row, so each row starts on a fresh byte and its last byte is padded
        // with zero bits.
        int bitsUsed = 0;
        for (int x = 0; x < k_width; ++x) {
            const std::vector<int> v = samples(x, y);
            for (int c = 0; c < channels; ++c) {
                // 16-bit samples are written high byte first, 8-bit samples one byte each.
                if (depth == 16) {
                    row.push_back(static_cast<uint8_t>(v[c] >> 8));
                    row.push_back(static_cast<uint8_t>(v[c]));
                } else if (depth == 8) {
                    row.push_back(static_cast<uint8_t>(v[c]));
                } else {
                    // A new byte is started whenever the previous one is full.
                    if (bitsUsed % 8 == 0) row.push_back(0);
                    // Samples fill a byte from its high bits down. At depth 2, the first sample
                    // shifts by 6, the second by 4, then 2, then 0. At depth 1 with a width of 5,
                    // the row is one byte whose low 3 bits stay zero.
                    row.back() |= static_cast<uint8_t>(v[c] << (8 - depth - bitsUsed % 8));
                    bitsUsed += depth;
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// One decode case: PNG colour type, bit depth and channels per pixel, plus optional palette (RGB
// triples) and transparency chunk bytes.
struct ColourCase
{
    const char* name;
    int colorType;
    int depth;
    int channels;
    Samples samples;
    std::function<Bgra(int x, int y)> expected;
    Bytes palette = {};
    Bytes transparency = {};
    bool interlaced = false;
};

// A repeatable level between 0 and max. For example, x = 4, y = 2, max = 3 gives (28 + 6) % 4 = 2.
int level(int x, int y, int max)
{
    return (x * 7 + y * 3) % (max + 1);
}

std::vector<ColourCase> colourCases()
{
    const auto grey = [](int depth) {
        const int max = (1 << depth) - 1;
        return ColourCase{"grey",
                          0,
                          depth,
                          1,
                          [=](int x, int y) { return std::vector<int>{level(x, y, max)}; },
                          [=](int x, int y) {
                              // Grey pictures are masks: white, alpha = the grey level in 8 bits.
                              return Bgra{255, 255, 255, static_cast<uint8_t>(level(x, y, max) * 255 / max)};
                          }};
    };
    // The expected alpha is the level scaled to 8 bits. At depth 2, level 2 becomes 2 * 255 / 3 =
    // 170.
    std::vector<ColourCase> cases = {grey(1), grey(2), grey(4), grey(8)};
    cases.push_back({"grey 16-bit", 0, 16, 1,
                     [](int x, int y) { return std::vector<int>{x * 9000 + y * 700 + 0x12}; },
                     [](int x, int y) {
                         // Only the high byte of a 16-bit grey survives. At (4, 2) the sample is
                         // 37418, which gives alpha 146.
                         return Bgra{255, 255, 255, static_cast<uint8_t>((x * 9000 + y * 700 + 0x12) >> 8)};
                     }});
    // The transparency chunk names grey 60, yet the pixel at x = 1, whose value is 60, still
    // expects alpha 60. The mask rule wins over the transparent level.
    cases.push_back({"grey with a transparent level",
                     0,
                     8,
                     1,
                     [](int x, int) { return std::vector<int>{x * 60}; },
                     [](int x, int) {
                         return Bgra{255, 255, 255, static_cast<uint8_t>(x * 60)};
                     },
                     {},
                     {0, 60}});
    // Grey with its own alpha is not a mask: grey fills all three colour channels, and alpha comes
    // from the second channel.
    cases.push_back({"grey and alpha", 4, 8, 2,
                     [](int x, int y) {
                         return std::vector<int>{x * 50, y * 100};
                     },
                     [](int x, int y) {
                         const uint8_t g = static_cast<uint8_t>(x * 50);
                         return Bgra{g, g, g, static_cast<uint8_t>(y * 100)};
                     }});
    cases.push_back({"grey and alpha 16-bit", 4, 16, 2,
                     [](int x, int y) {
                         return std::vector<int>{x * 12000 + 5, 65535 - y * 20000};
                     },
                     [](int x, int y) {
                         const uint8_t g = static_cast<uint8_t>((x * 12000 + 5) >> 8);
                         return Bgra{g, g, g, static_cast<uint8_t>((65535 - y * 20000) >> 8)};
                     }});
    // Four RGB entries; paletteColour reverses each entry into blue, green, red order.
    const Bytes palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220};
    const auto paletteColour = [palette](int i, uint8_t alpha) {
        return Bgra{palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], alpha};
    };
    cases.push_back({"palette", 3, 8, 1, [](int x, int y) { return std::vector<int>{(x + y) % 4}; },
                     [=](int x, int y) { return paletteColour((x + y) % 4, 255); }, palette});
    // 2-bit indices 0 to 3 reach every entry of the palette.
    cases.push_back({"palette 2-bit", 3, 2, 1, [](int x, int y) { return std::vector<int>{(x + 2 * y) % 4}; },
                     [=](int x, int y) { return paletteColour((x + 2 * y) % 4, 255); }, palette});
    // Entries past the transparency chunk stay opaque.
    cases.push_back({"palette with transparency",
                     3,
                     8,
                     1,
                     [](int x, int) { return std::vector<int>{x % 4}; },
                     [=](int x, int) {
                         // The chunk holds two alphas, so entries 2 and 3 expect 255.
                         const uint8_t alphas[4] = {0, 128, 255, 255};
                         return paletteColour(x % 4, alphas[x % 4]);
                     },
                     palette,
                     {0, 128}});
    cases.push_back({"RGB", 2, 8, 3,
                     [](int x, int y) {
                         return std::vector<int>{x * 40, y * 90, 200};
                     },
                     [](int x, int y) {
                         // Bgra lists blue first, so the constant third channel (200) lands in the
                         // first field.
                         return Bgra{200, static_cast<uint8_t>(y * 90), static_cast<uint8_t>(x * 40), 255};
                     }});
    cases.push_back({"RGB 16-bit", 2, 16, 3,
                     [](int x, int y) {
                         return std::vector<int>{x * 10000 + 255, y * 30000, 0xABCD};
                     },
                     [](int x, int y) {
                         // 0xABCD keeps only its high byte, 0xAB.
                         return Bgra{0xAB, static_cast<uint8_t>((y * 30000) >> 8),
                                     static_cast<uint8_t>((x * 10000 + 255) >> 8), 255};
                     }});
    cases.push_back({"RGB with a transparent colour",
                     2,
                     8,
                     3,
                     [](int x, int) {
                         return std::vector<int>{x, 2, 3};
                     },
                     [](int x, int) {
                         // The transparency chunk holds the 16-bit colour (1, 2, 3), which only
                         // the pixel at x = 1 matches. That pixel alone expects alpha 0.
                         return Bgra{3, 2, static_cast<uint8_t>(x), static_cast<uint8_t>(x == 1 ? 0 : 255)};
                     },
                     {},
                     {0, 1, 0, 2, 0, 3}});
    cases.push_back({"RGBA", 6, 8, 4,
                     [](int x, int y) {
                         return std::vector<int>{x, y, x + y, x * 50};
                     },
                     [](int x, int y) {
                         return Bgra{static_cast<uint8_t>(x + y), static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(x), static_cast<uint8_t>(x * 50)};
                     }});
    cases.push_back({"RGBA 16-bit interlaced",
                     6,
                     16,
                     4,
                     [](int x, int y) {
                         // Each sample's high byte carries the value and its low byte is dropped.
                         // Alpha at x = 4 is (240 << 8) | 0xFF, which expects 240.
                         return std::vector<int>{x << 8, y << 8, 0xFFFF, (x * 60) << 8 | 0xFF};
                     },
                     [](int x, int y) {
                         return Bgra{0xFF, static_cast<uint8_t>(y), static_cast<uint8_t>(x),
                                     static_cast<uint8_t>(x * 60)};
                     },
                     {},
                     {},
                     true});
    return cases;
}

// Encodes a case as a complete PNG, interlaced if the case asks for it.
Bytes pngOf(const ColourCase& c)
{
    PngPicture picture;
    picture.width = k_width;
    picture.height = k_height;
    picture.colorType = c.colorType;
    picture.bitDepth = c.depth;
    picture.interlaced = c.interlaced;
    picture.samples = packRows(c.channels, c.depth, c.samples);
    picture.paletteRgb = c.palette;
    picture.transparency = c.transparency;
    return writePng(picture);
}

// Decodes a byte buffer into `image` through an in-memory stream.
void load(FImage& image, const Bytes& bytes)
{
    ByteStream stream(bytes);
    FPngLoader::load(stream.stream(), image);
}

TEST(FPngLoader, EveryColourTypeEndsAsBgraBottomUp)
{
    for (const ColourCase& c : colourCases()) {
        FImage image;
        load(image, pngOf(c));
        // Every colour type must end in the one BGRA format, whatever its depth or channels.
        ASSERT_EQ(image.format(), k_pixelBgra8) << c.name;
        // Without a trailer, the pixels cover the whole picture from the origin.
        ASSERT_EQ(image.pixelRect(), (FImageRect{0, 0, k_width, k_height})) << c.name;
        EXPECT_EQ(image.width(), k_width) << c.name;
        EXPECT_EQ(image.pitch(), k_width * 4) << c.name;
        // The decoded image is compared through topDownPixels, so the top-row-first samples line
        // up with rows indexed from y = 0.
        const Bytes pixels = topDownPixels(image);
        for (int y = 0; y < k_height; ++y)
            for (int x = 0; x < k_width; ++x) {
                const uint8_t* p = &pixels[(y * k_width + x) * 4];
                EXPECT_EQ((Bgra{p[0], p[1], p[2], p[3]}), c.expected(x, y))
                    << c.name << " at " << x << "," << y;
            }
    }
}

Bytes smallPng()
{
    // A 6 x 4 RGBA picture; its 96 bytes are all 0x40.
    std::vector<uint8_t> rgba(6 * 4 * 4, 0x40);
    return writePng(PngPicture::rgba(6, 4, rgba));
}

Bytes withTail(Bytes bytes, const Bytes& tail)
{
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(FPngLoader, PlacementTrailer)
{
    struct Case
    {
        const char* name;
        Bytes tail;
        int32_t fullWidth, fullHeight;
        FImageRect rect;
        int64_t left; // bytes left in the stream afterwards
    };
    // Each trailer is four big-endian 32-bit values: x, y, full width, full height. The 16-byte
    // case gives offset (4, 2) in 64 x 32, and the rect {4, 26, 10, 30} spans 4 to 10 across.
    // Vertically it runs from 32 - 2 - 4 = 26 to 30, counted from the bottom. Fifteen bytes are
    // too few, so they are left unread and the rect stays {0, 0, 6, 4}.
    const Case cases[] = {
        {"no trailer", {}, 6, 4, {0, 0, 6, 4}, 0},
        {"15 bytes", Bytes(15, 7), 6, 4, {0, 0, 6, 4}, 15},
        // Offset (4, 2) from the top left of a 64 x 32 picture.
        {"16 bytes", {0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 64, 0, 0, 0, 32}, 64, 32, {4, 26, 10, 30}, 0},
        {"trailer and more", withTail(placementTrailer(1, 0, 8, 4), {9, 9}), 8, 4, {1, 0, 7, 4}, 2},
    };
    for (const Case& c : cases) {
        ByteStream stream(withTail(smallPng(), c.tail));
        FImage image;
        FPngLoader::load(stream.stream(), image);
        EXPECT_EQ(image.width(), c.fullWidth) << c.name;
        EXPECT_EQ(image.height(), c.fullHeight) << c.name;
        EXPECT_EQ(image.pixelRect(), c.rect) << c.name;
        // Confirms the loader reads exactly 16 trailer bytes and nothing more.
        EXPECT_EQ(stream.remaining(), c.left) << c.name;
    }
}

// An image meant to hold 4-bit grey reads the trailer and places the pixels
// at the origin all the same.
TEST(FPngLoader, TrailerIgnoredForGrey4Images)
{
    FImage image;
    // The image starts with a 2 x 2 grey 4-bit buffer before the load.
    image.setPixels({2, 2}, k_pixelGrey4, static_cast<uint8_t*>(engineAlloc(k_memImage, 2)), 1, 1.0f);
    ByteStream stream(withTail(smallPng(), placementTrailer(4, 2, 64, 32)));
    FPngLoader::load(stream.stream(), image);
    // The trailer is consumed even though its placement is not applied.
    EXPECT_EQ(stream.remaining(), 0);
    EXPECT_EQ(image.pixelRect(), (FImageRect{0, 0, 6, 4}));
    EXPECT_EQ(image.width(), 6);
    // The decoded PNG replaces the earlier grey format.
    EXPECT_EQ(image.format(), k_pixelBgra8);
}

TEST(FPngLoader, BrokenFilesFail)
{
    Bytes truncated = smallPng();
    // Cutting 20 bytes off the end makes a read come up short of the size it asked for.
    truncated.resize(truncated.size() - 20);
    Bytes badCrc = smallPng();
    // The 8-byte signature, the header's 4-byte length and type, and its 13 data bytes put its CRC
    // at offset 29.
    badCrc[29] ^= 0x55; // inside the header chunk's CRC
    Bytes notPng = smallPng();
    // Breaks the signature, so the file is not recognised as PNG.
    notPng[1] = 'X';
    // One pixel wider than 16384, which the header check rejects.
    const Bytes wide = writePng(PngPicture::rgba(16385, 1, std::vector<uint8_t>(16385 * 4, 1)));
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"truncated", truncated, {"sizeRead (", ") == sizeToRead ("}},
        {"bad checksum", badCrc, {"user_error_fn (", "CRC"}},
        {"not a PNG", notPng, {"user_error_fn (", "PNG"}},
        {"wider than 16384", wide, {"user_error_fn (Invalid IHDR data)"}},
    };
    for (const Case& c : cases) {
        FImage image;
        // failureOf gives the text of the failure the load raised; each expected fragment must
        // appear in it.
        const std::string text = failureOf([&] { load(image, c.bytes); });
        for (const char* part : c.expected)
            EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
        // A failed load must leave the image without pixels.
        EXPECT_EQ(image.pixels(), nullptr) << c.name;
    }
}

// Serves its bytes in blocks of 4 KB, and asks the run to stop as it serves
// the block that holds byte `stopAt`.
class StoppingStreambuf : public FInStreambuf
{
public:
    StoppingStreambuf(Bytes bytes, std::size_t stopAt)
        : FInStreambuf(static_cast<int64_t>(bytes.size())), m_bytes(std::move(bytes)), m_stopAt(stopAt)
    {
    }

protected:
    // Exposes the whole buffer from its start to the end of the current block, so bytes already
    // served can still be put back. Each call moves the end at most 4096 bytes past the position.
    int_type underflow() override
    {
        const std::size_t from = static_cast<std::size_t>(position());
        if (from >= m_bytes.size()) return traits_type::eof();
        const std::size_t to = std::min(from + 4096, m_bytes.size());
        // Raises the stop request only when the block being served contains byte m_stopAt. A
        // stopAt of 0 fires on the first read.
        if (from <= m_stopAt && m_stopAt < to) FApplication::askToStop();
        char* block = reinterpret_cast<char*>(m_bytes.data());
        m_currentEback = 0;
        setg(block, block + from, block + to);
        return traits_type::to_int_type(*gptr());
    }

private:
    Bytes m_bytes;
    std::size_t m_stopAt;
};

// A large picture takes seconds to decode, and the run's end must not wait
// for it: the decode unwinds as a wait does, leaves the image empty, and
// reads no more of a stream that is still being read.
TEST(FPngLoader, TheRunsEndCutsADecodeShort)
{
    // 256 x 256 pixels of noise: far more data than one block of the stream.
    std::vector<uint8_t> noise(256 * 256 * 4);
    // A fixed-seed pseudo-random fill keeps the encoded file far larger than one 4096-byte block,
    // so later reads are still pending when the stop is asked.
    uint32_t seed = 12345;
    for (uint8_t& sample : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte of the generator state is used for each sample.
        sample = static_cast<uint8_t>(seed >> 24);
    }
    const Bytes png = writePng(PngPicture::rgba(256, 256, noise));
    const struct
    {
        const char* what;
        std::size_t stopAt;
    } cases[] = {
        {"asked before the decode", 0},
        {"asked while the picture's data is read", png.size() / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* buffer = engineNew<StoppingStreambuf>(k_memStream, png, c.stopAt);
        FInStream stream(buffer);
        FImage image;
        // The stop surfaces as a TreatedException out of load.
        EXPECT_THROW(FPngLoader::load(stream, image), FDebug::TreatedException);
        EXPECT_EQ(image.pixels(), nullptr);
        // Reading under three quarters of the file shows the decode stopped instead of running on
        // to the end.
        EXPECT_LT(stream.position(), static_cast<int64_t>(png.size()) * 3 / 4);
        // Clears the request so the next case, and later tests, decode normally.
        FApplication::forgetStopRequest();
    }
}

} // namespace
