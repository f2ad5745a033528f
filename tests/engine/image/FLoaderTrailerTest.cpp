// The JPEG, JPEG32 and PVR loaders: placement trailers, alpha merging and the
// checks on their own headers.
#include "core/FLocalizedMessages.h"
#include "image/FJpeg32Loader.h"
#include "image/FJpegDecompress.h"
#include "image/FJpegLoader.h"
#include "image/FPictureBound.h"
#include "image/FPngLoader.h"
#include "image/FPvrLoader.h"

#include "DecoderTestSupport.h"

#include "tools/imagewriters/ContainerWriters.h"
#include "tools/imagewriters/JpegWriter.h"
#include "tools/imagewriters/PngWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes `a` by value, so the caller's vector is left as it was and the appended copy is returned.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three channels at the default 16 x 8 give the stored picture size that the placement cases below
// measure their rectangles against.
Bytes smallJpeg(int32_t width = 16, int32_t height = 8)
{
    return writeJpeg(TestPicture::make(width, height, 3));
}

// A JPEG followed by extra bytes: fewer than 16 bytes are no placement and stay unread, while 16
// bytes are read as the offset and full size, and anything after them is left in the stream.
TEST(FJpegLoader, PlacementTrailerAfterTheEndOfImage)
{
    // Each case holds the bytes after the JPEG, the full size and pixel rectangle expected, and
    // how many bytes the loader should leave unread.
    struct Case
    {
        const char* name;
        Bytes tail;
        int32_t fullWidth, fullHeight;
        FImageRect rect;
        int64_t left;
    };
    // Rectangles count up from the bottom. For the 16-byte case: bottom = 32 - 2 - 8 = 22 and top
    // = 22 + 8 = 30. For "trailer and more": bottom = 10 - 0 - 8 = 2, with the 3 extra bytes left
    // over.
    const Case cases[] = {
        {"15 bytes", Bytes(15, 0xAB), 16, 8, {0, 0, 16, 8}, 15},
        // Offset (4, 2) from the top left of a 64 x 32 picture.
        {"16 bytes", {0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 64, 0, 0, 0, 32}, 64, 32, {4, 22, 20, 30}, 0},
        {"trailer and more", concat(placementTrailer(0, 0, 20, 10), {1, 2, 3}), 20, 10, {0, 2, 16, 10}, 3},
    };
    for (const Case& c : cases) {
        ByteStream stream(concat(smallJpeg(), c.tail));
        FImage image;
        FJpegLoader::load(stream.stream(), image);
        EXPECT_EQ(image.width(), c.fullWidth) << c.name;
        EXPECT_EQ(image.height(), c.fullHeight) << c.name;
        EXPECT_EQ(image.pixelRect(), c.rect) << c.name;
        // The count left shows how far the loader read. A trailer is taken whole, and a short tail
        // is not consumed.
        EXPECT_EQ(stream.remaining(), c.left) << c.name;
    }
}

// An image meant to hold RGB5A3 pixels still receives its rows as what they
// are, 32-bit B, G, R, A.
TEST(FImageLoaders, RowsStayBgraForImagesMeantForRgb5a3)
{
    // A function pointer lets the JPEG and PNG loaders go through the same checks.
    struct Case
    {
        const char* name;
        Bytes bytes;
        void (*load)(FInStream&, FImage&);
    };
    const Case cases[] = {
        {"JPEG", smallJpeg(), FJpegLoader::load},
        {"PNG", writePng(PngPicture::rgba(4, 4, Bytes(64, 9))), FPngLoader::load},
    };
    for (const Case& c : cases) {
        FImage image;
        // The image is primed with a 1 x 1 RGB5A3 buffer of 2 bytes at scale 1. The assertion
        // confirms the format the loader will find before it writes.
        image.setPixels({1, 1}, k_pixelRgb5a3, static_cast<uint8_t*>(engineAlloc(k_memImage, 2)), 2, 1.0f);
        ASSERT_EQ(image.getRootPixelFormat(), k_pixelRgb5a3);
        ByteStream stream(c.bytes);
        c.load(stream.stream(), image);
        // The loader replaces the earlier format with BGRA8 rather than converting the rows to it.
        EXPECT_EQ(image.format(), k_pixelBgra8) << c.name;
        // A pitch of exactly four bytes times the width means the rows are packed with no padding.
        EXPECT_EQ(image.pitch(), image.pixelRect().width() * 4) << c.name;
    }
}

// The JPEG decoded alone, for the colour a JPEG32 file must keep.
Bytes jpegColours(const Bytes& jpeg)
{
    // The image is decoded by FJpegDecompress directly, with no loader involved. The result is the
    // reference that the JPEG32 colour channels must match byte for byte.
    ByteStream stream(jpeg);
    FImage image;
    FJpegDecompress(stream.stream()).decode(image);
    return topDownPixels(image);
}

// The alpha at (x, y) is x * 16 + y, so each pixel of a 16 x 8 picture has its own value, from 0
// up to 15 * 16 + 7 = 247. A grey PNG carries that value as its only sample. An RGBA PNG carries
// it as alpha, behind colour 1, 2, 3, which the loader must ignore.
Bytes alphaPng(int32_t width, int32_t height, bool grey)
{
    PngPicture p;
    p.width = width;
    p.height = height;
    // PNG colour type 0 is greyscale and 6 is RGBA.
    p.colorType = grey ? 0 : 6;
    p.bitDepth = 8;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // For wider pictures the cast wraps. At x = 16 the value 256 becomes 0.
            const uint8_t alpha = static_cast<uint8_t>(x * 16 + y);
            if (grey) {
                p.samples.push_back(alpha);
            } else {
                p.samples.insert(p.samples.end(), {1, 2, 3, alpha});
            }
        }
    return writePng(p);
}

// Both PNG kinds are run: the alpha comes from the grey sample in one and from the alpha sample in
// the other.
TEST(FJpeg32Loader, ColourFromTheJpegAlphaFromThePng)
{
    const Bytes jpeg = smallJpeg();
    const Bytes colours = jpegColours(jpeg);
    for (const bool grey : {false, true}) {
        ByteStream stream(writeJ32(jpeg, alphaPng(16, 8, grey)));
        FImage image;
        FJpeg32Loader::load(stream.stream(), image);
        ASSERT_EQ(image.pixelRect(), (FImageRect{0, 0, 16, 8}));
        EXPECT_EQ(image.format(), k_pixelBgra8);
        const Bytes pixels = topDownPixels(image);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // The offset is that of pixel (x, y) in top-down BGRA rows 16 pixels wide. For
                // example, (2, 1) gives (16 + 2) * 4 = 72.
                const std::size_t i = (static_cast<std::size_t>(y) * 16 + x) * 4;
                EXPECT_EQ(0, std::memcmp(&pixels[i], &colours[i], 3))
                    << (grey ? "grey" : "RGBA") << " at " << x << "," << y;
                EXPECT_EQ(pixels[i + 3], x * 16 + y) << (grey ? "grey" : "RGBA") << " at " << x << "," << y;
            }
        // Nothing is left in the stream, so the loader read the JPEG and the PNG to their ends.
        EXPECT_EQ(stream.remaining(), 0);
    }
}

// The trailer sits after the PNG part. The JPEG32 picture is placed by it the same way as a plain
// JPEG: left 3, right 3 + 16 = 19, top 17 + 8 = 25.
TEST(FJpeg32Loader, PlacedByThePngTrailer)
{
    ByteStream stream(writeJ32(smallJpeg(), alphaPng(16, 8, true), placementTrailer(3, 5, 40, 30)));
    FImage image;
    FJpeg32Loader::load(stream.stream(), image);
    EXPECT_EQ(image.width(), 40);
    EXPECT_EQ(image.height(), 30);
    // 30 - 5 - 8 = 17 up from the bottom.
    EXPECT_EQ(image.pixelRect(), (FImageRect{3, 17, 19, 25}));
    EXPECT_FLOAT_EQ(image.scale(), 1.0f);
}

TEST(FJpeg32Loader, Failures)
{
    // Changing the fourth byte leaves the file otherwise valid, so only the signature check can
    // fail.
    Bytes wrongSignature = writeJ32(smallJpeg(), alphaPng(16, 8, true));
    wrongSignature[3] = '2';
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* expected;
    };
    // The expected texts are substrings. The "no PNG" case stops before the byte count that was
    // asked for, since the full message goes on past it.
    const Case cases[] = {
        {"signature J322", wrongSignature, "\n\nSignature\n\n"},
        {"three bytes", {'J', '3', '2'}, "\n\nSignature\n\n"},
        {"PNG larger than the JPEG", writeJ32(smallJpeg(), alphaPng(17, 8, true)),
         "alpha size (17 x 8) == image size (16 x 8)"},
        {"PNG smaller than the JPEG", writeJ32(smallJpeg(), alphaPng(16, 7, false)),
         "alpha size (16 x 7) == image size (16 x 8)"},
        {"no PNG", writeJ32(smallJpeg(), {}), "sizeRead (0) == sizeToRead ("},
    };
    for (const Case& c : cases) {
        ByteStream stream(c.bytes);
        FImage image;
        // The failure is captured as text and searched for the expected part, so the wording
        // around it can vary.
        const std::string text = failureOf([&] { FJpeg32Loader::load(stream.stream(), image); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
}

// Sixteen distinct payload bytes (0xA0 to 0xAF) make any copy of them recognisable in the image
// buffer.
PvrFile pvrFile(uint32_t bitCount)
{
    PvrFile f;
    f.width = 8;
    f.height = 4;
    f.bitCount = bitCount;
    for (int i = 0; i < 16; ++i)
        f.payload.push_back(static_cast<uint8_t>(0xA0 + i));
    return f;
}

// Bit count 2 maps to PVR2, while both 4 and 8 map to PVR4. The pixels are kept compressed, which
// is why the pitch is 0.
TEST(FPvrLoader, KindByBitCountAndHeaderKept)
{
    for (const auto& [bitCount, kind] :
         {std::pair{2u, k_pixelPvr2}, std::pair{4u, k_pixelPvr4}, std::pair{8u, k_pixelPvr4}}) {
        const Bytes file = writePvr(pvrFile(bitCount));
        ByteStream stream(file);
        FImage image;
        FPvrLoader::load(stream.stream(), image);
        EXPECT_EQ(image.format(), kind) << bitCount;
        EXPECT_EQ(image.pitch(), 0) << bitCount;
        EXPECT_EQ(image.width(), 8);
        EXPECT_EQ(image.height(), 4);
        EXPECT_EQ(image.pixelRect(), (FImageRect{0, 0, 8, 4}));
        // The buffer is the header followed by the payload.
        EXPECT_EQ(0, std::memcmp(image.pixels(), file.data(), file.size())) << bitCount;
    }
}

// The placement words are left, top, right and bottom of the stored part, then the full width and
// height.
TEST(FPvrLoader, PlacementWords)
{
    PvrFile f = pvrFile(4);
    // left 2, top 3, right 10, bottom 7 in a 20 x 12 picture.
    f.placement = {2, 3, 10, 7, 20, 12};
    ByteStream stream(writePvr(f));
    FImage image;
    FPvrLoader::load(stream.stream(), image);
    EXPECT_EQ(image.width(), 20);
    EXPECT_EQ(image.height(), 12);
    // Stored 8 x 4 at offset (2, 3) from the top: bottom = 12 - 3 - 4.
    EXPECT_EQ(image.pixelRect(), (FImageRect{2, 5, 10, 9}));
}

// Each damaged header must fail with its own message, and must leave the image with no pixel
// buffer.
TEST(FPvrLoader, HeaderChecksBeforeAllocating)
{
    // Each case starts from the default 8 x 4 file and changes one field.
    const auto with = [](auto change) {
        PvrFile f = pvrFile(4);
        change(f);
        return writePvr(f);
    };
    Bytes shortHeader = writePvr(pvrFile(4));
    // Twenty bytes is less than the 52-byte header.
    shortHeader.resize(20);
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* expected;
    };
    // 0x7FFFFFF0 is the 2147483632 shown in its message, far more than the 16 bytes that follow
    // the header. An empty payload fails because the size must be above zero.
    const Case cases[] = {
        {"short header", shortHeader, "PVR: header (20) == 52"},
        {"header size 44", with([](PvrFile& f) { f.headerSize = 44; }), "PVR: headerSize (44) == 52"},
        {"width 0", with([](PvrFile& f) { f.width = 0; }), "PVR: width (0) and height (4) in 1..16384"},
        {"height 16385", with([](PvrFile& f) { f.height = 16385; }),
         "PVR: width (8) and height (16385) in 1..16384"},
        {"data size past the file", with([](PvrFile& f) { f.dataSizeField = 0x7FFFFFF0; }),
         "PVR: dataSize (2147483632) > 0 && dataSize <= remaining (16)"},
        {"no data", with([](PvrFile& f) {
             f.payload.clear();
             f.dataSizeField = 0;
         }),
         "PVR: dataSize (0) > 0 && dataSize <= remaining (0)"},
    };
    for (const Case& c : cases) {
        ByteStream stream(c.bytes);
        FImage image;
        const std::string text = failureOf([&] { FPvrLoader::load(stream.stream(), image); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
        // A null buffer after each failure shows that the check came before any allocation.
        EXPECT_EQ(image.pixels(), nullptr) << c.name;
    }
}

// A trailer is checked before anything is made from it: a full picture
// beyond the cap (which decoding would allocate whole), offsets near the
// 32-bit limits and stored pixels reaching past the full picture are failures
// of every loader that reads one.
TEST(FImageLoaders, PlacementTrailersOutOfBoundsAreFailures)
{
    // This is the largest int32_t. Offsets built from it overflow when the stored size is added to
    // them.
    constexpr int32_t k_max = 0x7FFFFFFF;
    struct Placement
    {
        const char* name;
        int32_t x, y, fullWidth, fullHeight;
        const char* expected; // after the format's name
    };
    // The stored picture is 16 x 8 (PVR: 8 x 4).
    const Placement placements[] = {
        {"huge full picture", 0, 0, 30000, 30000, ": full width (30000) and height (30000) in 1..16384"},
        {"one past the cap", 0, 0, 16385, 16, ": full width (16385) and height (16) in 1..16384"},
        {"no full picture", 0, 0, 0, 8, ": full width (0) and height (8) in 1..16384"},
        {"negative full picture", 0, 0, 40, -30, ": full width (40) and height (-30) in 1..16384"},
        {"offset near the limit", k_max - 3, 0, 16384, 16384, " at (2147483644, 0) inside 16384 x 16384"},
        {"offset down near the limit", 0, k_max, 16384, 16384, " at (0, 2147483647) inside 16384 x 16384"},
        {"negative offset", -1, 0, 40, 30, " at (-1, 0) inside 40 x 30"},
        {"most negative offset", 0, -k_max - 1, 40, 30, " at (0, -2147483648) inside 40 x 30"},
        {"one pixel past the right edge", 25, 0, 40, 30, " at (25, 0) inside 40 x 30"},
        {"one pixel past the bottom edge", 0, 23, 40, 30, " at (0, 23) inside 40 x 30"},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        // The same trailer is given to the JPEG, the PNG and the JPEG32 file, so each loader must
        // report the same bounds.
        const Bytes trailer = placementTrailer(p.x, p.y, p.fullWidth, p.fullHeight);
        PvrFile pvr = pvrFile(4);
        // The whole 8 x 4 texture, placed; the PVR stored picture is half as
        // wide and high, so the edge cases move by as much.
        const int32_t pvrX = p.x == 25 ? 33 : p.x;
        const int32_t pvrY = p.y == 23 ? 27 : p.y;
        // The right and bottom edges are added as uint32_t, so an offset near the limit wraps to a
        // negative int32_t instead of overflowing a signed add.
        pvr.placement = {pvrX,
                         pvrY,
                         static_cast<int32_t>(static_cast<uint32_t>(pvrX) + 8u),
                         static_cast<int32_t>(static_cast<uint32_t>(pvrY) + 4u),
                         p.fullWidth,
                         p.fullHeight};
        const struct
        {
            const char* format;
            Bytes bytes;
            void (*load)(FInStream&, FImage&);
        } loaders[] = {
            {"JPEG", concat(smallJpeg(), trailer), FJpegLoader::load},
            {"PNG", concat(writePng(PngPicture::rgba(16, 8, Bytes(16 * 8 * 4, 9))), trailer),
             FPngLoader::load},
            {"PNG", writeJ32(smallJpeg(), alphaPng(16, 8, true), trailer), FJpeg32Loader::load},
            {"PVR", writePvr(pvr), FPvrLoader::load},
        };
        for (const auto& l : loaders) {
            ByteStream stream(l.bytes);
            FImage image;
            const std::string text = failureOf([&] { l.load(stream.stream(), image); });
            // The table gives only the full-size message whole. Position messages are rebuilt
            // below with the stored size that each format reports.
            std::string expected = std::string(l.format) + p.expected;
            // 0x10000 separates the two near-limit cases from the small negative ones. For
            // example, -1 and -2147483648 are not above it, so PVR reports them with its stored
            // size.
            const bool nearTheLimit = p.x > 0x10000 || p.y > 0x10000;
            if (std::string(l.format) == "PVR" && nearTheLimit)
                expected = "PVR: placed "; // the texture's own right or bottom edge wraps first
            else if (std::string(l.format) == "PVR" && expected.find(" at (") != std::string::npos)
                expected =
                    "PVR: stored 8 x 4 at (" + std::to_string(pvrX) + ", " + std::to_string(pvrY) + ")";
            else if (expected.find(" at (") != std::string::npos)
                expected = std::string(l.format) + ": stored 16 x 8" + p.expected;
            EXPECT_NE(text.find(expected), std::string::npos) << l.format << ": " << text;
        }
    }
}

// A PVR trailer's own stored rectangle lies within the texture's pixels.
TEST(FPvrLoader, PlacedPartLargerThanTheTextureIsAFailure)
{
    // The placed part is right minus left by bottom minus top, and each side must be at least 1
    // and at most the texture's 8 x 4.
    const struct
    {
        std::vector<int32_t> placement;
        const char* expected;
    } cases[] = {
        {{0, 0, 9, 4, 20, 12}, "PVR: placed 9 x 4 in 1..8 x 1..4"},
        {{0, 0, 8, 5, 20, 12}, "PVR: placed 8 x 5 in 1..8 x 1..4"},
        {{5, 0, 5, 4, 20, 12}, "PVR: placed 0 x 4 in 1..8 x 1..4"},
        {{-2147483647 - 1, 0, 2147483647, 4, 20, 12}, "PVR: placed 4294967295 x 4 in 1..8 x 1..4"},
    };
    for (const auto& c : cases) {
        PvrFile f = pvrFile(4);
        f.placement = c.placement;
        ByteStream stream(writePvr(f));
        FImage image;
        const std::string text = failureOf([&] { FPvrLoader::load(stream.stream(), image); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

// A picture is drawn as one texture: a side longer than the largest texture
// the device takes (4096 while no device is known) is damaged content that
// every decoder refuses from its header, before a pixel is allocated (a
// megabyte of PNG once unpacked to a gigabyte). The bound itself loads.
TEST(PictureBound, EveryDecoderRefusesASidePastTheLargestTexture)
{
    using Load = void (*)(FInStream&, FImage&);
    // Each format supplies a loader and a maker of a file at a given size. The JPEG32 entry is
    // reported as "JPEG", since its JPEG part is checked first.
    const struct
    {
        const char* format;
        Load load;
        Bytes (*make)(int32_t, int32_t);
    } formats[] = {
        {"PNG", FPngLoader::load,
         [](int32_t w, int32_t h) {
             return writePng(PngPicture::rgba(w, h, Bytes(std::size_t(w) * h * 4, 7)));
         }},
        {"JPEG", FJpegLoader::load, [](int32_t w, int32_t h) { return smallJpeg(w, h); }},
        {"JPEG", FJpeg32Loader::load,
         [](int32_t w, int32_t h) { return writeJ32(smallJpeg(w, h), alphaPng(w, h, true)); }},
        {"PVR", FPvrLoader::load,
         [](int32_t w, int32_t h) {
             PvrFile f = pvrFile(4);
             f.width = static_cast<uint32_t>(w);
             f.height = static_cast<uint32_t>(h);
             return writePvr(f);
         }},
    };
    const struct
    {
        int32_t deviceSide; // 0: no device
        int32_t width, height;
        const char* refusal; // after the format; null: loads
    } cases[] = {
        {0, 4097, 8, ": picture (4097 x 8) within 4096 x 4096"},
        {0, 8, 4097, ": picture (8 x 4097) within 4096 x 4096"},
        {0, 4096, 8, nullptr},
        {1024, 1025, 8, ": picture (1025 x 8) within 1024 x 1024"},
        {1024, 1024, 8, nullptr},
        {16384, 4097, 8, ": picture (4097 x 8) within 4096 x 4096"},
    };
    for (const auto& c : cases) {
        // The device side is global state, so each case sets it before any loader runs.
        FPictureBound::setDeviceSide(c.deviceSide);
        for (const auto& f : formats) {
            SCOPED_TRACE(::testing::Message()
                         << f.format << " " << c.width << " x " << c.height << ", device " << c.deviceSide);
            ByteStream stream(f.make(c.width, c.height));
            FImage image;
            // For an accepted size, the load must not throw and must keep the full width.
            if (c.refusal == nullptr) {
                RecordingErrorHandler handler;
                EXPECT_NO_THROW(f.load(stream.stream(), image));
                EXPECT_EQ(image.pixelRect().width(), c.width);
                continue;
            }
            const std::string text = failureOf([&] { f.load(stream.stream(), image); });
            // rfind from position 0 checks that the text begins with the localized corrupted-file
            // message, two newlines, the format and the refusal.
            EXPECT_EQ(
                text.rfind(utf8(FLocalizedMessages::text(msgFileCorrupted)) + "\n\n" + f.format + c.refusal,
                           0),
                0u)
                << text;
            // The refusal comes before any pixel buffer exists.
            EXPECT_EQ(image.pixels(), nullptr);
        }
    }
    // The device side is reset so later tests see no device and the 4096 bound.
    FPictureBound::setDeviceSide(0);
}

// A PVR's payload is held as it is: no more than a picture of its size could
// need at 32 bits a pixel with every mipmap level, and a few blocks.
TEST(FPvrLoader, APayloadPastWhatItsPictureCouldNeedIsRefused)
{
    PvrFile f = pvrFile(4); // 8 x 4
    // 8 * 4 pixels at 8 bytes is twice the 32-bit size, enough for every mipmap level. Adding 4096
    // gives the bound 4352, and one more byte, 4353, is refused.
    f.payload.assign(8 * 4 * 8 + 4096 + 1, 0x11);
    ByteStream stream(writePvr(f));
    FImage image;
    EXPECT_NE(
        failureOf([&] { FPvrLoader::load(stream.stream(), image); }).find("PVR: dataSize (4353) <= 4352"),
        std::string::npos);
    // Dropping one byte lands exactly on 4352, which must load.
    f.payload.pop_back();
    ByteStream atTheBound(writePvr(f));
    RecordingErrorHandler handler;
    EXPECT_NO_THROW(FPvrLoader::load(atTheBound.stream(), image));
}

} // namespace
