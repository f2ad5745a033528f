#include "engine/image/CountingMaterial.h"
#include "engine/video/VideoTestSupport.h"

#include "tools/videowriters/TheoraReference.h"
#include "tools/videowriters/TheoraWriter.h"
#include "video/FVideoTheora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using TheoraVideo = VideoUnderTest<FVideoTheora>;

TheoraClip clip(TheoraClip::Sampling sampling, int32_t w, int32_t h, int32_t frames)
{
    TheoraClip c = movingClip(w, h, frames, 5);
    c.sampling = sampling;
    return c;
}

uint8_t clampByte(double v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The conversion the engine applies to one studio-range sample (its luma
// gain is applied to Y' as it is), to B, G, R, A.
void studioToBgra(double y, double cb, double cr, Bytes& out)
{
    const double l = 1.164 * y;
    cb -= 128.0;
    cr -= 128.0;
    out.push_back(clampByte(l + 2.018 * cb));
    out.push_back(clampByte(l - 0.813 * cr - 0.391 * cb));
    out.push_back(clampByte(l + 1.596 * cr));
    out.push_back(255);
}

// The picture of a bare libtheora decode, converted pixel by pixel, each pixel
// taking the chroma sample that covers it: bottom-up like the engine's.
Bytes referencePicture(const TheoraReference& decoded)
{
    const th_info& info = decoded.info();
    const th_img_plane* p = decoded.planes();
    const int xs = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int ys = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    const auto w = static_cast<int32_t>(info.pic_width);
    const auto h = static_cast<int32_t>(info.pic_height);
    Bytes out;
    for (int32_t row = h - 1; row >= 0; --row) {
        const int32_t y = static_cast<int32_t>(info.pic_y) + row;
        for (int32_t col = 0; col < w; ++col) {
            const int32_t x = static_cast<int32_t>(info.pic_x) + col;
            studioToBgra(p[0].data[y * p[0].stride + x], p[1].data[(y >> ys) * p[1].stride + (x >> xs)],
                         p[2].data[(y >> ys) * p[2].stride + (x >> xs)], out);
        }
    }
    return out;
}

// The encoded picture through the same conversion, without subsampling.
Bytes sourcePicture(const TestPicture& picture)
{
    Bytes out;
    for (int32_t row = picture.height - 1; row >= 0; --row)
        for (int32_t col = 0; col < picture.width; ++col) {
            uint8_t y, cb, cr;
            rgbToStudioYCbCr(&picture.rgb[(static_cast<std::size_t>(row) * picture.width + col) * 3], y, cb,
                             cr);
            studioToBgra(y, cb, cr, out);
        }
    return out;
}

// Bytes of the Ogg page at `at`: header, segment table and body.
std::size_t pageLength(const Bytes& file, std::size_t at)
{
    const std::size_t segments = file[at + 26];
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i)
        body += file[at + 27 + i];
    return 27 + segments + body;
}

// Where the last whole Ogg page of a file begins.
std::size_t lastPageStart(const Bytes& file)
{
    std::size_t at = 0;
    while (at + pageLength(file, at) < file.size())
        at += pageLength(file, at);
    return at;
}

// A file in memory that counts the bytes read from it.
class CountingStreambuf : public FMemoryStreambuf
{
public:
    using FMemoryStreambuf::FMemoryStreambuf;
    int64_t bytesRead() const { return m_read; }

protected:
    std::streamsize xsgetn(char_type* s, std::streamsize n) override
    {
        const std::streamsize got = FMemoryStreambuf::xsgetn(s, n);
        m_read += got;
        return got;
    }

private:
    int64_t m_read = 0;
};

double meanDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

} // namespace

// Each chroma layout, whole and cropped pictures: every frame converts like a
// bare decode with its own chroma factor on each axis, and stays close to the
// pictures that were encoded.
TEST(FVideoTheoraTest, FramesMatchTheBareDecode)
{
    struct Case
    {
        const char* name;
        TheoraClip::Sampling sampling;
        int32_t width;
        int32_t height;
        int32_t pictureX;
        int32_t pictureY;
    };
    const Case cases[] = {
        {"4:2:0", TheoraClip::k420, 64, 48, 0, 0},
        {"4:2:2", TheoraClip::k422, 64, 48, 0, 0},
        {"4:4:4", TheoraClip::k444, 64, 48, 0, 0},
        {"4:2:0 cropped", TheoraClip::k420, 40, 30, 8, 2},
        {"4:2:0 odd height", TheoraClip::k420, 48, 31, 0, 0},
        {"4:2:2 cropped", TheoraClip::k422, 36, 27, 4, 3},
        // Pictures that begin on the second column of a chroma sample.
        {"4:2:0 odd offset", TheoraClip::k420, 37, 29, 3, 5},
        {"4:2:2 odd offset", TheoraClip::k422, 30, 20, 7, 1},
        {"4:4:4 odd offset", TheoraClip::k444, 21, 13, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraClip source = clip(c.sampling, c.width, c.height, 5);
        source.pictureX = c.pictureX;
        source.pictureY = c.pictureY;
        const Bytes file = writeTheora(source);
        TheoraVideo video(file, true);
        video.player().readHeader();
        EXPECT_EQ(video.player().pixelFormat(), static_cast<int32_t>(c.sampling));
        EXPECT_EQ(video.host().width(), c.width);
        EXPECT_EQ(video.host().height(), c.height);
        EXPECT_EQ(video.host().frameRate(), 25u);

        TheoraReference reference(file);
        FVideoTarget target;
        for (int32_t n = 0; n < 5; ++n) {
            ASSERT_TRUE(reference.nextFrame());
            ASSERT_EQ(video.show(target, n), n);
            const Bytes picture = pictureOf(target);
            EXPECT_LE(maxChannelDifference(picture, referencePicture(reference)), 2) << "frame " << n;
            EXPECT_LT(meanDifference(picture, sourcePicture(source.frames[n])), 14.0) << "frame " << n;
        }
    }
}

// The end answers the largest frame number with the last picture again; frame
// 0 restarts from the beginning, also after the end.
TEST(FVideoTheoraTest, EndAndRestart)
{
    const Bytes file = writeTheora(clip(TheoraClip::k420, 32, 32, 4));
    TheoraVideo video(file, true);
    FVideoTheora& player = video.player();
    player.readHeader();
    EXPECT_EQ(player.frameCount(), FVideoPlayer::k_endOfVideo);
    EXPECT_EQ(player.keyFrameCount(), 0);
    FVideoTarget target;
    EXPECT_EQ(player.showKeyFrame(target, 0), 0);
    EXPECT_EQ(target.sourceImage().get(), nullptr);

    std::vector<Bytes> pictures;
    for (int32_t n = 0; n < 4; ++n) {
        ASSERT_EQ(video.show(target, n), n);
        pictures.push_back(pictureOf(target));
    }
    EXPECT_NE(pictures[0], pictures[3]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(video.show(target, 4 + i), FVideoPlayer::k_endOfVideo);
        EXPECT_EQ(pictureOf(target), pictures[3]);
    }
    EXPECT_EQ(video.show(target, 0), 0);
    EXPECT_EQ(pictureOf(target), pictures[0]);
    // Skipping output still advances.
    player.seekFrame(target, 1, true);
    EXPECT_EQ(pictureOf(target), pictures[0]);
    EXPECT_EQ(video.show(target, 2), 2);
    EXPECT_EQ(pictureOf(target), pictures[2]);
    // A released target starts again from the beginning.
    player.releaseTarget(target);
    EXPECT_EQ(target.decoderState(), nullptr);
    EXPECT_EQ(video.show(target, 3), 3);
    EXPECT_EQ(pictureOf(target), pictures[0]);
    EXPECT_GE(video.host().redraws(), 10);
}

// Two targets playing one video at once each see every frame in order.
TEST(FVideoTheoraTest, TwoTargetsShareOneStream)
{
    // Enough frames for the stream to span many read chunks.
    const Bytes file = writeTheora(clip(TheoraClip::k420, 96, 64, 24));
    TheoraVideo alone(file, true);
    alone.player().readHeader();
    std::vector<Bytes> pictures;
    FVideoTarget single;
    for (int32_t n = 0; n < 24; ++n) {
        alone.show(single, n);
        pictures.push_back(pictureOf(single));
    }
    TheoraVideo shared(file, true);
    shared.player().readHeader();
    FVideoTarget a;
    FVideoTarget b;
    for (int32_t n = 0; n < 24; ++n) {
        shared.show(a, n);
        ASSERT_EQ(pictureOf(a), pictures[n]) << "first target, frame " << n;
        if (n >= 5) {
            shared.show(b, n - 5);
            ASSERT_EQ(pictureOf(b), pictures[n - 5]) << "second target, frame " << n - 5;
        }
    }
}

// A clip cut short plays the frames of its whole pages, as a bare decode of
// the same bytes does, then ends with its last picture and can restart; a
// clip cut before its first frame fails to load as a damaged file (the clips
// of the video writer hold all of a few frames on one page, so 5 bytes less
// lose them all).
TEST(FVideoTheoraTest, ClipsCutShort)
{
    const Bytes few = writeTheora(clip(TheoraClip::k420, 32, 24, 3));
    const Bytes many = writeTheora(clip(TheoraClip::k420, 96, 64, 24));
    struct Case
    {
        const char* name;
        Bytes file;
        bool playable;
    };
    const Case cases[] = {
        {"three frames less 5 bytes", Bytes(few.begin(), few.end() - 5), false},
        {"three frames without their page", Bytes(few.begin(), few.begin() + lastPageStart(few)), false},
        {"24 frames less 5 bytes", Bytes(many.begin(), many.end() - 5), true},
        {"24 frames cut in half", Bytes(many.begin(), many.begin() + many.size() / 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideo video(c.file, true);
        if (!c.playable) {
            EXPECT_NE(failureOf([&] { video.player().readHeader(); }).find("Theora frames (0) >= 1"),
                      std::string::npos);
            continue;
        }
        video.player().readHeader();
        TheoraReference reference(c.file);
        FVideoTarget target;
        std::vector<Bytes> pictures;
        while (reference.nextFrame()) {
            const auto n = static_cast<int32_t>(pictures.size());
            ASSERT_EQ(video.show(target, n), n);
            pictures.push_back(pictureOf(target));
            EXPECT_LE(maxChannelDifference(pictures.back(), referencePicture(reference)), 2) << "frame " << n;
        }
        EXPECT_GT(pictures.size(), 0u);
        EXPECT_LT(pictures.size(), 24u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(video.show(target, static_cast<int32_t>(pictures.size()) + i),
                      FVideoPlayer::k_endOfVideo);
            EXPECT_EQ(pictureOf(target), pictures.back());
        }
        EXPECT_EQ(video.show(target, 0), 0);
        EXPECT_EQ(pictureOf(target), pictures.front());
    }
}

TEST(FVideoTheoraTest, FrameRates)
{
    struct Case
    {
        uint32_t numerator;
        uint32_t denominator;
        uint32_t rate;
    };
    for (const Case& c : {Case{30000, 1001, 29}, Case{25, 1, 25}, Case{1, 2, 0}}) {
        TheoraClip source = clip(TheoraClip::k420, 16, 16, 1);
        source.fpsNumerator = c.numerator;
        source.fpsDenominator = c.denominator;
        TheoraVideo video(writeTheora(source), true);
        video.player().readHeader();
        EXPECT_EQ(video.host().frameRate(), c.rate) << c.numerator << "/" << c.denominator;
    }
}

TEST(FVideoTheoraTest, BrokenFilesFail)
{
    struct Case
    {
        const char* name;
        Bytes file;
        const char* failure;
    };
    TheoraClip zeroRate = clip(TheoraClip::k420, 16, 16, 1);
    zeroRate.fpsDenominatorField = 0;
    TheoraClip wide = clip(TheoraClip::k420, 16, 4096, 1);
    wide.macroblocksAcrossField = 300;
    const Bytes whole = writeTheora(clip(TheoraClip::k420, 16, 16, 2));
    const Bytes firstPage(whole.begin(), whole.begin() + pageLength(whole, 0));
    // The identification header, then a page of another stream: the other two
    // headers never come.
    const Bytes foreign = writeForeignOggStream();
    Bytes withoutSetup = firstPage;
    withoutSetup.insert(withoutSetup.end(), foreign.begin() + pageLength(foreign, 0), foreign.end());
    const Case cases[] = {
        {"empty file", {}, "Header read: stream done"},
        {"identification header alone", firstPage, "Header read: stream done"},
        {"no Theora stream", foreign, "Does not have Theora initialized"},
        {"comment and setup headers missing", withoutSetup,
         "Header read:  Cannot read 2 additional Vorbis headers"},
        // libtheora itself refuses an identification header with a zero
        // frame-rate term, so no stream is taken for Theora.
        {"zero frame-rate denominator", writeTheora(zeroRate), "Does not have Theora initialized"},
        // Each side within the limit, together far too many pixels to decode.
        {"frame of 4800 x 4096", writeTheora(wide), "frame (4800 x 4096)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheoraVideo video(c.file, true);
        EXPECT_NE(failureOf([&] { video.player().readHeader(); }).find(c.failure), std::string::npos);
    }
}

TEST(FVideoTheoraTest, OtherStreamBeforeTheoraIsPassedOver)
{
    TheoraClip source = clip(TheoraClip::k444, 32, 16, 3);
    source.foreignStreamFirst = true;
    const Bytes file = writeTheora(source);
    TheoraVideo video(file, true);
    video.player().readHeader();
    TheoraReference reference(file);
    FVideoTarget target;
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(reference.nextFrame());
        ASSERT_EQ(video.show(target, n), n);
        EXPECT_LE(maxChannelDifference(pictureOf(target), referencePicture(reference)), 2);
    }
    EXPECT_EQ(video.show(target, 3), FVideoPlayer::k_endOfVideo);
}

// A clip made by a common encoder: Debian's ffmpeg with libtheora encodes it
// and decodes it to planes; the engine's pictures match those planes through
// the engine's conversion. The clip is encoded 4:2:0, as the planes are read
// back: left to itself ffmpeg keeps the 4:4:4 of the RGB input. Without
// ffmpeg the test is reported skipped, never passed.
TEST(FVideoTheoraTest, ClipOfACommonEncoder)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP()
            << "ffmpeg is not installed: the comparison with a clip made by another encoder is skipped";
    ScratchFolder scratch;
    constexpr int32_t w = 64;
    constexpr int32_t h = 48;
    constexpr int32_t frames = 5;
    const std::vector<TestPicture> source = movingPictures(w, h, frames, 9);
    {
        std::ofstream raw("in.rgb", std::ios::binary);
        for (const TestPicture& p : source)
            raw.write(reinterpret_cast<const char*>(p.rgb.data()),
                      static_cast<std::streamsize>(p.rgb.size()));
    }
    ASSERT_EQ(std::system("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 64x48 -r 25 -i in.rgb "
                          "-c:v libtheora -pix_fmt yuv420p -q:v 8 clip.ogv"),
              0);
    ASSERT_EQ(std::system("ffmpeg -v error -y -i clip.ogv -f rawvideo -pix_fmt yuv420p planes.yuv"), 0);
    std::ifstream in("planes.yuv", std::ios::binary);
    const Bytes planes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream clipIn("clip.ogv", std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(clipIn)), std::istreambuf_iterator<char>());
    const std::size_t frameBytes = w * h * 3 / 2;
    ASSERT_EQ(planes.size(), frameBytes * frames);

    TheoraVideo video(file, true);
    video.player().readHeader();
    FVideoTarget target;
    for (int32_t n = 0; n < frames; ++n) {
        ASSERT_EQ(video.show(target, n), n);
        const uint8_t* y = &planes[n * frameBytes];
        const uint8_t* cb = y + w * h;
        const uint8_t* cr = cb + w * h / 4;
        Bytes expected;
        for (int32_t row = h - 1; row >= 0; --row)
            for (int32_t col = 0; col < w; ++col)
                studioToBgra(y[row * w + col], cb[(row / 2) * (w / 2) + col / 2],
                             cr[(row / 2) * (w / 2) + col / 2], expected);
        EXPECT_LE(maxChannelDifference(pictureOf(target), expected), 3) << "frame " << n;
    }
    EXPECT_EQ(video.show(target, frames), FVideoPlayer::k_endOfVideo);
}

// Loading decodes the first frame to find out whether the clip plays at all;
// the first target to play goes on from that decoder: its first frame reads
// nothing more from the file. Later targets, and a restart, read from the
// start of the frames again.
TEST(FVideoTheoraTest, TheFirstTargetTakesTheFrameDecodedOnLoad)
{
    // Frames over several read chunks, so that every decoder reads again.
    Bytes file = writeTheora(clip(TheoraClip::k420, 96, 64, 24));
    auto* buffer = engineNew<CountingStreambuf>(k_memStream, file.data(), static_cast<int64_t>(file.size()));
    FVideoStreamHost host(FInStream::make(buffer), true);
    FVideoTheora player(host);
    player.readHeader();
    std::vector<Bytes> pictures;
    {
        TheoraReference reference(file);
        for (int32_t n = 0; n < 3 && reference.nextFrame(); ++n)
            pictures.push_back(referencePicture(reference));
    }
    ASSERT_EQ(pictures.size(), 3u);
    const int64_t onLoad = buffer->bytesRead();
    FVideoTarget first;
    ASSERT_EQ(player.seekFrame(first, 0), 0);
    EXPECT_EQ(buffer->bytesRead(), onLoad);
    EXPECT_LE(maxChannelDifference(pictureOf(first), pictures[0]), 2);
    for (int32_t n = 1; n < 3; ++n) {
        ASSERT_EQ(player.seekFrame(first, n), n);
        EXPECT_LE(maxChannelDifference(pictureOf(first), pictures[n]), 2) << "frame " << n;
    }
    FVideoTarget second;
    const int64_t beforeSecond = buffer->bytesRead();
    ASSERT_EQ(player.seekFrame(second, 0), 0);
    EXPECT_GT(buffer->bytesRead(), beforeSecond);
    EXPECT_LE(maxChannelDifference(pictureOf(second), pictures[0]), 2);
    // Loading again (from the start of the file, as the asset does) decodes
    // the first frame again, for the next target.
    host.sourceStream().buffer()->pubseekpos(0, std::ios_base::in);
    player.readHeader();
    FVideoTarget third;
    const int64_t beforeThird = buffer->bytesRead();
    ASSERT_EQ(player.seekFrame(third, 0), 0);
    EXPECT_EQ(buffer->bytesRead(), beforeThird);
    EXPECT_LE(maxChannelDifference(pictureOf(third), pictures[0]), 2);
}

// A target's frames go into two pictures in turn, each written over once the
// other is shown: the one shown last may still be drawn. A written-over
// picture lets its texture go, so the next draw shows the new pixels; a
// picture that someone else holds keeps its pixels and a new one takes its
// turn.
TEST(FVideoTheoraTest, FramesAreConvertedIntoTwoPicturesInTurn)
{
    const Bytes file = writeTheora(clip(TheoraClip::k444, 32, 24, 8));
    std::vector<Bytes> expected;
    {
        TheoraVideo fresh(file, true);
        fresh.player().readHeader();
        FVideoTarget target;
        for (int32_t n = 0; n < 8; ++n) {
            fresh.show(target, n);
            expected.push_back(pictureOf(target));
        }
    }
    TheoraVideo video(file, true);
    video.player().readHeader();
    FVideoTarget target;
    // Each picture is marked with an id when it first shows a frame: 100 for
    // frame 0's, 101 for frame 1's, 104 for the one frame 4 needs as frame
    // 2's is held. The id each frame's picture has before it is marked.
    const int32_t idBefore[8] = {0, 0, 100, 101, 0, 101, 104, 101};
    int released = 0;
    FRefT<FImage> held;
    for (int32_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        ASSERT_EQ(video.show(target, n), n);
        EXPECT_EQ(pictureOf(target), expected[n]);
        FImage& picture = *target.sourceImage();
        EXPECT_EQ(picture.id(), idBefore[n]);
        if (n == 0 || n == 1 || n == 4) picture.setId(100 + n);
        if (n == 1)
            picture.setMaterial(makeRef<FMaterial>(engineNew<CountingMaterial>(k_memObject, &released)));
        if (n == 2) {
            // Frame 1's picture waits for its next turn with its texture.
            EXPECT_EQ(released, 0);
            held = target.sourceImage();
        }
        if (n == 3) {
            EXPECT_EQ(released, 1);
            EXPECT_EQ(picture.material(), nullptr);
        }
    }
    // Frame 2's picture is as it was.
    EXPECT_EQ(pictureOf(*held), expected[2]);
}
