#include "SampleTestSupport.h"
#include "engine/core/KernelTestSupport.h"

#include "audio/FAudioVorbisModule.h"
#include "audio/FVorbisDecoder.h"
#include "tools/audiowriters/VorbisWriter.h"

#include "VorbisFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace audiotest;

namespace {

// libvorbisfile's own float samples of the file, converted as the loader
// does: times 32767, saturated, truncated toward zero.
std::vector<int16_t> referenceDecode(const std::vector<uint8_t>& file, int& channels)
{
    VorbisFileCursor cursor{&file};
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (!openVorbisFile(vf, cursor)) return out;
    channels = ov_info(&vf, -1)->channels;
    float** pcm;
    int section;
    long frames;
    while ((frames = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                float v = pcm[c][i] * 32767.0f;
                v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
                out.push_back(static_cast<int16_t>(v));
            }
    ov_clear(&vf);
    return out;
}

// Where the `page`th page (from 0) of an Ogg file starts, and where it ends;
// the end of the file for both past its last page.
std::pair<std::size_t, std::size_t> pageBytes(const std::vector<uint8_t>& file, int page)
{
    std::size_t at = 0;
    for (int k = 0;; ++k) {
        if (at + 27 > file.size()) return {file.size(), file.size()};
        std::size_t end = at + 27u + file[at + 26];
        for (int s = 0; s < file[at + 26]; ++s)
            end += file[at + 27 + s];
        if (k == page) return {at, end};
        at = end;
    }
}

// Sets the checksum of the page at `bytes` right again.
void setPageChecksum(std::vector<uint8_t>& file, std::pair<std::size_t, std::size_t> bytes)
{
    for (int i = 22; i < 26; ++i)
        file[bytes.first + i] = 0;
    uint32_t crc = 0;
    for (std::size_t k = bytes.first; k < bytes.second; ++k) {
        crc ^= static_cast<uint32_t>(file[k]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        file[bytes.first + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The granule position of the `page`th page (from 0).
int64_t pageGranule(const std::vector<uint8_t>& file, int page)
{
    const std::size_t at = pageBytes(file, page).first;
    int64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | file[at + 6 + i];
    return granule;
}

// The file with the granule position of its `page`th page set to `granule`.
std::vector<uint8_t> withPageGranule(const std::vector<uint8_t>& file, int page, int64_t granule)
{
    std::vector<uint8_t> out = file;
    const auto bytes = pageBytes(out, page);
    for (int i = 0; i < 8; ++i)
        out[bytes.first + 6 + i] = static_cast<uint8_t>(granule >> (8 * i));
    setPageChecksum(out, bytes);
    return out;
}

std::string loadFailure(const std::vector<uint8_t>& file)
{
    RecordingErrorHandler handler;
    FAudioVorbisModule loader;
    FRefT<FSample> sample = loadSample(loader, file);
    if (!sample->hasFailed()) return "";
    return handler.texts.empty() ? "failed" : utf8(handler.texts.front());
}

TEST(FVorbisTest, WriterRoundTripsAndDecodesAsLibvorbisfileDoes)
{
    struct Case
    {
        int channels, rate, frames;
    } cases[] = {{1, 22050, 30000}, {2, 44100, 50000}};
    FAudioVorbisModule loader;
    for (const Case& c : cases) {
        VorbisSpec spec;
        spec.channels = c.channels;
        spec.rate = c.rate;
        const std::vector<uint8_t> file = writeVorbis(spec, sine(c.frames, c.channels, 12000));
        FRefT<FSample> sample = loadSample(loader, file);
        ASSERT_TRUE(sample->isLoaded()) << c.channels;
        int channels = 0;
        EXPECT_EQ(decoded(*sample), referenceDecode(file, channels));
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(sample->data()->channels(), c.channels);
        EXPECT_EQ(sample->data()->rate(), static_cast<float>(c.rate));
        EXPECT_EQ(sample->data()->frames(), c.frames);
        EXPECT_FALSE(sample->loops());
    }
}

TEST(FVorbisTest, LoopCommentsGiveTheLoopOrFailTheLoad)
{
    struct Case
    {
        std::vector<std::string> comments;
        const char* failure; // "" when it loads
        bool loops;
        int start, length;
    } cases[] = {
        {{"loopstart=44100", "looplength=88200"}, "", true, 44100, 88200},
        {{"TITLE=no loop"}, "", false, 0, 0},
        {{"LOOPSTART=5", "LOOPLENGTH=5"}, "", false, 0, 0}, // the names are case-sensitive
        {{"looplength=88200"}, "Corrupted tags", false, 0, 0},
        {{"loopstart=1234567890", "looplength=5"}, "Invalid comment length", false, 0, 0},
        {{"loopstart=123456789", "looplength=5"}, "", true, 123456789, 5},
    };
    for (const Case& c : cases) {
        VorbisSpec spec;
        spec.channels = 1;
        spec.comments = c.comments;
        const std::vector<uint8_t> file = writeVorbis(spec, sine(2000, 1, 5000));
        const std::string failure = loadFailure(file);
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.comments[0] << ": " << failure;
        if (*c.failure != '\0') continue;
        FAudioVorbisModule loader;
        FRefT<FSample> sample = loadSample(loader, file);
        EXPECT_EQ(sample->loops(), c.loops) << c.comments[0];
        EXPECT_EQ(sample->loopStart(), c.start) << c.comments[0];
        EXPECT_EQ(sample->loopLength(), c.length) << c.comments[0];
    }
}

// The conversion of decoded floats: times 32767, saturated, truncated toward
// zero, channels interleaved, for every count of frames around the blocks the
// conversion takes at once, so that each value goes through the four- and
// eight-frame steps and through the frames left over after them. A decoder
// fed damaged data can give NaN and infinities: every step saturates them
// alike (NaN as the largest sample), with no conversion of a value an int
// cannot hold.
TEST(FVorbisTest, FloatSamplesConvertSaturatedAndTruncated)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        int16_t sample;
    } cases[] = {
        {0.0f, 0},           {1.0f, 32767},     {-1.0f, -32767},      {nan, 32767},
        {-nan, 32767},       {infinity, 32767}, {-infinity, -32768},  {1.5f, 32767},
        {-1.5f, -32768},     {0.99999f, 32766}, {-0.99999f, -32766},  {1e-5f, 0},
        {-1e-5f, 0},         {3.0e-5f, 0},      {-3.0e-5f, 0},        {0.5f, 16383},
        {-0.5f, -16383},     {100.0f, 32767},   {-100.0f, -32768},    {1.0000001f, 32767},
        {-1.00003f, -32767}, {0.123456f, 4045}, {-0.654321f, -21440}, {2e30f, 32767},
        {-2e30f, -32768},    {3e38f, 32767},    {-3e38f, -32768},     {-1.0000306f, -32768},
    };
    constexpr int k_count = static_cast<int>(std::size(cases));
    std::vector<float> values;
    for (const auto& c : cases)
        values.push_back(c.value);
    for (const int channels : {1, 2}) {
        for (int frames = 0; frames <= k_count; ++frames) {
            // The right channel runs through the values backwards.
            std::vector<float> left(values.begin(), values.begin() + frames);
            std::vector<float> right(left.rbegin(), left.rend());
            const float* pcm[2] = {left.data(), right.data()};
            std::vector<int16_t> out(static_cast<std::size_t>(frames) * channels + 1, 7);
            FVorbisDecoder::interleave(pcm, channels, frames, out.data());
            for (int i = 0; i < frames; ++i) {
                EXPECT_EQ(out[i * channels], cases[i].sample)
                    << channels << " channels, " << frames << " frames, " << i << " (" << cases[i].value
                    << ")";
                if (channels == 2) {
                    EXPECT_EQ(out[i * 2 + 1], cases[frames - 1 - i].sample)
                        << "right, " << frames << " frames, " << i << " (" << cases[frames - 1 - i].value
                        << ")";
                }
            }
            EXPECT_EQ(out.back(), 7) << "written past " << frames << " frames";
        }
    }
}

TEST(FVorbisTest, HeadersOverSeveralPagesLoadAndTruncatedFilesFail)
{
    VorbisSpec spec;
    spec.channels = 2;
    spec.comments = {"DESCRIPTION=" + std::string(30000, 'x')}; // the comment header spans pages
    spec.loops = true;
    spec.loopStart = 10;
    spec.loopLength = 100;
    const std::vector<uint8_t> file = writeVorbis(spec, sine(20000, 2, 8000));
    FAudioVorbisModule loader;
    FRefT<FSample> sample = loadSample(loader, file);
    ASSERT_TRUE(sample->isLoaded());
    EXPECT_EQ(sample->data()->frames(), 20000);
    EXPECT_EQ(sample->loopStart(), 10);

    // Cut inside the comment header: a failure, not a wait.
    EXPECT_NE(loadFailure(std::vector<uint8_t>(file.begin(), file.begin() + 9000)), "");
    EXPECT_NE(loadFailure(std::vector<uint8_t>(file.begin(), file.begin() + 20)), "");
    EXPECT_NE(loadFailure({}), "");
    // Cut inside the audio (anywhere before its last page): a failure, not a
    // shorter sound whose loop runs past its end.
    VorbisSpec plain;
    plain.loops = true;
    plain.loopStart = 0;
    plain.loopLength = 100000;
    // Seeded noise: it fills many pages, so a cut leaves whole pages before it.
    std::vector<int16_t> noise(120000);
    uint32_t seed = 12345;
    for (int16_t& value : noise) {
        seed = seed * 1664525u + 1013904223u;
        value = static_cast<int16_t>(seed >> 20) - 2048;
    }
    const std::vector<uint8_t> whole = writeVorbis(plain, noise);
    ASSERT_TRUE(loadSample(loader, whole)->isLoaded());
    for (const std::size_t kept : {whole.size() * 3 / 4, whole.size() - 1, whole.size() / 2}) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(kept));
        EXPECT_NE(loadFailure(cut).find("Ogg: Could not read more bytes"), std::string::npos) << kept;
    }
}

// The loader sizes its buffer from the length the last page states; a length
// that is wrong (tiny, or far more than the file could hold) changes nothing
// but that guess: the samples are libvorbisfile's for the same file.
TEST(FVorbisTest, AWrongStatedLengthOnlyMisleadsTheBufferSize)
{
    VorbisSpec spec;
    spec.channels = 2;
    const std::vector<uint8_t> file = writeVorbis(spec, sine(30000, 2, 9000));
    // The last page, its granule position set and its CRC made right again.
    std::size_t last = file.size() - 27;
    while (last > 0 &&
           !(file[last] == 'O' && file[last + 1] == 'g' && file[last + 2] == 'g' && file[last + 3] == 'S'))
        --last;
    const auto withGranule = [&](int64_t granule) {
        std::vector<uint8_t> out = file;
        for (int i = 0; i < 8; ++i)
            out[last + 6 + i] = static_cast<uint8_t>(granule >> (8 * i));
        setPageChecksum(out, {last, out.size()});
        return out;
    };
    FVorbisDecoder decoder(bytesReader(file));
    decoder.readHeaders();
    EXPECT_EQ(decoder.statedFrames(static_cast<int64_t>(file.size())), 30000);
    EXPECT_EQ(decoder.statedFrames(20), -1); // no whole page header in so few bytes
    FAudioVorbisModule loader;
    for (const int64_t granule : {int64_t{30000}, int64_t{1} << 40, int64_t{29000}}) {
        const std::vector<uint8_t> patched = withGranule(granule);
        int channels = 0;
        const std::vector<int16_t> reference = referenceDecode(patched, channels);
        ASSERT_FALSE(reference.empty()) << granule;
        FRefT<FSample> sample = loadSample(loader, patched);
        ASSERT_TRUE(sample->isLoaded()) << granule;
        EXPECT_EQ(decoded(*sample), reference) << granule;
    }
}

// Samples and frames exactly libvorbis's: none for the first packet, the
// last block cut to the last page's granule position, or the first block's
// start cut to a first stated position short of the frames before it.
TEST(FVorbisTest, DecodesExactlyAsLibvorbisWithCutStartsAndEnds)
{
    struct Case
    {
        int channels, rate, frames;
        float quality;
        int amplitude;
        int64_t firstAudioGranuleCut; // taken from the third page's position
    } cases[] = {
        {1, 22050, 1, 0.4f, 9000, 0},        {2, 44100, 100, 0.4f, 9000, 0},
        {1, 44100, 2049, 0.0f, 9000, 0},     {2, 44100, 4097, 1.0f, 9000, 0},
        {2, 48000, 30001, 0.4f, 32767, 0},   {1, 11025, 44101, -0.1f, 12000, 0},
        {2, 44100, 300000, 0.4f, 9000, 300}, {1, 22050, 300000, 0.4f, 9000, 5000},
    };
    FAudioVorbisModule loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels, " << c.frames << " frames, cut " << c.firstAudioGranuleCut);
        VorbisSpec spec;
        spec.channels = c.channels;
        spec.rate = c.rate;
        spec.quality = c.quality;
        std::vector<uint8_t> file = writeVorbis(spec, sine(c.frames, c.channels, c.amplitude));
        if (c.firstAudioGranuleCut != 0) {
            // The first audio page, not the last: its start is cut.
            ASSERT_LT(pageGranule(file, 2), c.frames);
            file = withPageGranule(file, 2, pageGranule(file, 2) - c.firstAudioGranuleCut);
        }
        int channels = 0;
        const std::vector<int16_t> reference = referenceDecode(file, channels);
        ASSERT_FALSE(reference.empty());
        FRefT<FSample> sample = loadSample(loader, file);
        ASSERT_TRUE(sample->isLoaded());
        const std::vector<int16_t> got = decoded(*sample);
        ASSERT_EQ(got.size(), reference.size());
        // A cut takes at most the frames of the page's last packet.
        const auto frames = static_cast<int64_t>(got.size()) / c.channels;
        if (c.firstAudioGranuleCut == 0) {
            EXPECT_EQ(frames, c.frames);
        } else {
            EXPECT_LT(frames, c.frames);
            EXPECT_GE(frames, c.frames - c.firstAudioGranuleCut);
        }
        EXPECT_EQ(got, reference);
    }
}

// A 16-bit PCM WAV of interleaved samples.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + bytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * channels * 2), 4);
    put(static_cast<uint32_t>(channels * 2), 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(bytes, 4);
    for (int16_t v : samples)
        put(static_cast<uint16_t>(v), 2);
    return out;
}

TEST(FVorbisTest, AFileOfACommonEncoderDecodesAsLibvorbisfileDoes)
{
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    ScratchFolder folder;
    const std::vector<uint8_t> wav = wavFile(sine(30000, 2, 10000), 2, 44100);
    std::ofstream("in.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    ASSERT_EQ(std::system("oggenc -Q -q 3 -c loopstart=100 -c looplength=500 -o out.vorbis in.wav"), 0);
    std::ifstream in("out.vorbis", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FAudioVorbisModule loader;
    FRefT<FSample> sample = loadSample(loader, file);
    ASSERT_TRUE(sample->isLoaded());
    int channels = 0;
    EXPECT_EQ(decoded(*sample), referenceDecode(file, channels));
    EXPECT_EQ(sample->data()->frames(), 30000);
    EXPECT_EQ(sample->data()->channels(), 2);
    EXPECT_TRUE(sample->loops());
    EXPECT_EQ(sample->loopStart(), 100);
    EXPECT_EQ(sample->loopLength(), 500);
}

// The samples a sample of ours may be where oggdec gives `given`: oggdec
// rounds libvorbis's float times 32768 to the nearest integer (saturated),
// ours truncate the same float times 32767 toward zero (saturated). Every
// float that rounds to `given` lies in [given - 0.5, given + 0.5] / 32768 (or
// beyond the end it saturated at); truncation keeps the order.
std::pair<int, int> oursForOggdec(int16_t given)
{
    const auto ours = [](double scaledBy32768) {
        const double scaled = scaledBy32768 * 32767.0 / 32768.0;
        return static_cast<int>(std::clamp(scaled, -32768.0, 32767.0));
    };
    const int low = given == -32768 ? -32768 : ours(given - 0.5);
    const int high = given == 32767 ? 32767 : ours(given + 0.5);
    return {low, high};
}

// An independent decoder of the same library, the command-line one: every
// frame is there, and every sample is what its own conversion allows.
TEST(FVorbisTest, SamplesAgreeWithOggdec)
{
    if (std::system("command -v oggdec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "oggdec (vorbis-tools) is not installed";
    struct Case
    {
        int channels, rate, frames, amplitude;
    } cases[] = {{2, 44100, 100000, 14000}, {1, 22050, 40000, 32767}, {2, 48000, 30001, 32767}};
    FAudioVorbisModule loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, amplitude " << c.amplitude);
        ScratchFolder folder;
        VorbisSpec spec;
        spec.channels = c.channels;
        spec.rate = c.rate;
        const std::vector<uint8_t> file = writeVorbis(spec, sine(c.frames, c.channels, c.amplitude));
        std::ofstream("in.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        ASSERT_EQ(std::system("oggdec -Q -R -b 16 -e 0 -s 1 -o out.raw in.ogg"), 0);
        std::ifstream in("out.raw", std::ios::binary);
        const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        FRefT<FSample> sample = loadSample(loader, file);
        ASSERT_TRUE(sample->isLoaded());
        const std::vector<int16_t> got = decoded(*sample);
        ASSERT_EQ(got.size() * 2, raw.size());
        EXPECT_EQ(sample->data()->frames(), c.frames);
        int outside = 0;
        for (std::size_t i = 0; i < got.size() && outside < 5; ++i) {
            const auto given = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
            const auto [low, high] = oursForOggdec(given);
            if (got[i] >= low && got[i] <= high) continue;
            ++outside;
            ADD_FAILURE() << "frame " << i / c.channels << " channel " << i % c.channels << ": " << got[i]
                          << ", oggdec gives " << given << " (ours " << low << ".." << high << ")";
        }
    }
}

TEST(FVorbisTest, StreamedPlaybackEqualsTheFullDecode)
{
    VorbisSpec spec;
    spec.channels = 2;
    spec.rate = 44100;
    const std::vector<uint8_t> file = writeVorbis(spec, sine(60000, 2, 9000));
    FAudioVorbisModule loader;
    FRefT<FSample> whole = loadSample(loader, file);
    FRefT<FSample> streamed = loadSample(loader, file, true);
    ASSERT_TRUE(streamed->isStreamed());
    Recorder endedWhole, endedStreamed;
    EXPECT_EQ(playAll(streamed, 64, 1000, endedStreamed), playAll(whole, 64, 1000, endedWhole));
    EXPECT_EQ(endedStreamed.notified.size(), 1u);
}

// Seeks forward, back, into what the packet that ended the last seek still
// held, past it and to the start, each followed by frames equal to the full
// decode's.
TEST(FVorbisTest, SeekGoesOnAsTheFullDecodeDoes)
{
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        VorbisSpec spec;
        spec.channels = channels;
        const std::vector<uint8_t> file = writeVorbis(spec, sine(60000, channels, 9000));
        FPcmBlock whole;
        {
            FVorbisDecoder decoder(bytesReader(file));
            decoder.readHeaders();
            while (decoder.decode(whole, 1u << 30)) {
            }
        }
        FVorbisDecoder decoder(bytesReader(file));
        decoder.readHeaders();
        constexpr size_t k_run = 700;
        for (const int target : {30001, 30050, 31000, 12000, 0, 59000}) {
            decoder.seek(target);
            ASSERT_EQ(decoder.frame(), target);
            FPcmBlock got;
            decoder.decode(got, k_run * channels);
            ASSERT_GE(got.size(), k_run * channels);
            EXPECT_TRUE(
                std::equal(got.begin(), got.begin() + k_run * channels, whole.begin() + target * channels))
                << target;
        }
    }
}

// A loop that starts after frame 0 and spans several chunks: the decoder must
// go on from the loop start, not from the start of the file, every pass.
TEST(FVorbisTest, AStreamedLoopAfterTheStartPlaysAsTheFullDecodeOverTwoPasses)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        VorbisSpec spec;
        spec.channels = channels;
        spec.loops = true;
        spec.loopStart = 30001;
        spec.loopLength = 50000;
        const std::vector<uint8_t> file = writeVorbis(spec, sine(100000, channels, 9000));
        FAudioVorbisModule loader;
        expectStreamedLoopEqualsWhole(loader, file, 30001, 50000);
    }
}

} // namespace
