/*
 * Tests the GW sample format and how its samples play on a voice. It covers header parsing and its
 * failure reports, ADPCM nibble decoding through FAudioGWSampleModule, mid-side conversion, round
 * trips from writeGwSample, and seeks that must match a full decode. It also checks voice loop
 * modes and pitch steps over an FSample, and a sample with no content ending at once. Streamed
 * playback through FAudioStreamTask must equal playback of the whole decode, including an
 * underrun, a decoder that outlives the task destructor's wait, and loops that span chunks.
 */
#include "SampleTestSupport.h"
#include "engine/core/KernelTestSupport.h"
#include "engine/core/RuntimeTestSupport.h"

#include "asset/FAssetStream.h"
#include "audio/FAudioGWSampleModule.h"
#include "audio/FAudioStreamTask.h"
#include "audio/FGwSampleReader.h"
#include "audio/FImaAdpcm.h"
#include "audio/FSample.h"
#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FSemaphore.h"
#include "core/FUtilPlatform.h"
#include "tools/audiowriters/GwSampleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace audiotest;

namespace {

// Six 32-bit words, most significant byte first: version, pcmBytes, flags, rate and two zeros.
std::vector<uint8_t> header(uint32_t version, uint32_t pcmBytes, uint32_t flags, uint32_t rate)
{
    std::vector<uint8_t> out;
    for (uint32_t v : {version, pcmBytes, flags, rate, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    return out;
}

// Returns the exception text from parseHeader, or an empty string when the header parses. A
// RecordingErrorHandler is in scope for the call.
std::string failureOf(const std::vector<uint8_t>& bytes)
{
    RecordingErrorHandler handler;
    try {
        FGwSampleReader::parseHeader(bytes.data());
    } catch (const FDebug::VellumcoreException& e) {
        return e.what();
    }
    return "";
}

TEST(FGwSampleTest, MonoNibblesHighFirstAndTheLastLowNibbleUnused)
{
    FAudioGWSampleModule loader;
    // pcmBytes 10 means five 16-bit mono frames. Three bytes hold six nibbles, high nibble first,
    // so the low nibble of 0x4A is not used.
    std::vector<uint8_t> file = header(4, 10, 0, 22050);
    file.insert(file.end(), {0x71, 0xF0, 0x4A});
    FRefT<FSample> sample = loadSample(loader, file);
    ASSERT_TRUE(sample->isLoaded());
    EXPECT_EQ(decoded(*sample), (std::vector<int16_t>{11, 17, -8, -5, 26}));
    EXPECT_EQ(sample->data()->channels(), 1);
    EXPECT_EQ(sample->data()->rate(), 22050.0f);
}

TEST(FGwSampleTest, MidSideBecomesLeftRightSaturated)
{
    std::vector<int16_t> frames = {10, 4, 30000, 10000, -30000, 10000};
    FImaAdpcm::midSideToLeftRight(frames.data(), 3);
    // Left is mid plus side and right is mid minus side, clamped to 16 bits. (10, 4) gives (14,
    // 6), and 30000 + 10000 saturates to 32767.
    EXPECT_EQ(frames, (std::vector<int16_t>{14, 6, 32767, 20000, -20000, -32768}));
}

TEST(FGwSampleTest, DamagedHeadersFail)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        {header(3, 10, 0, 22050), "version (3) == 4)"},
        {header(4, 10, 0, 0), "rate (0)"},
        {header(4, 0xFFFFFFFFu, 0, 22050), "pcmBytes (4294967295)"},
    };
    for (const Case& c : cases)
        EXPECT_NE(failureOf(c.bytes).find(c.text), std::string::npos) << c.text << ": " << failureOf(c.bytes);
    EXPECT_EQ(failureOf(header(4, 10, 0, 22050)), "");
}

TEST(FGwSampleTest, DataShorterThanTheHeaderSaysFailsBeforeAllocating)
{
    RecordingErrorHandler handler;
    FAudioGWSampleModule loader;
    // The header claims far more data than the 100 bytes that follow, and the load must fail. The
    // second file needs three bytes for five frames but has only one.
    std::vector<uint8_t> file = header(4, 0x7FFFFFF0u, 4, 44100);
    file.insert(file.end(), 100, 0x11);
    EXPECT_TRUE(loadSample(loader, file)->hasFailed());
    file = header(4, 10, 0, 44100);
    file.push_back(0x11); // 5 frames need 3 bytes
    EXPECT_TRUE(loadSample(loader, file)->hasFailed());
}

TEST(FGwSampleTest, WriterRoundTripsThroughTheLoader)
{
    struct Case
    {
        GwSampleSpec spec;
        int frames;
    } cases[] = {
        {{1, 22050, false, false, false, 0, 0}, 1001},
        {{2, 44100, false, true, true, 100, 400}, 1000},
        {{2, 32000, true, true, false, 0, 999}, 999},
    };
    FAudioGWSampleModule loader;
    for (const Case& c : cases) {
        const std::vector<int16_t> original = sine(c.frames, c.spec.channels, 12000);
        // The loaded frames must equal exactly what gwSampleReconstruction predicts for the same
        // spec and input. The loop and flag fields must also come back unchanged.
        FRefT<FSample> sample = loadSample(loader, writeGwSample(c.spec, original));
        ASSERT_TRUE(sample->isLoaded()) << c.spec.channels;
        const std::vector<int16_t> got = decoded(*sample);
        EXPECT_EQ(got, gwSampleReconstruction(c.spec, original));
        ASSERT_EQ(got.size(), original.size());
        // ADPCM is lossy, but a smooth wave stays close once the step adapted.
        for (size_t k = 200; k < got.size(); ++k)
            ASSERT_NEAR(got[k], original[k], 700) << k;
        EXPECT_EQ(sample->data()->channels(), c.spec.channels);
        EXPECT_EQ(sample->data()->rate(), static_cast<float>(c.spec.rate));
        EXPECT_EQ(sample->loops(), c.spec.loops);
        EXPECT_EQ(sample->secondFlag(), c.spec.secondFlag);
        EXPECT_EQ(sample->loopStart(), static_cast<int>(c.spec.loopStart));
        EXPECT_EQ(sample->loopLength(), static_cast<int>(c.spec.loopLength));
    }
}

// Seeks forward, back, to an odd frame (the low nibble of a byte), back to
// where the last seek arrived and to the start, each followed by frames equal
// to the full decode's.
TEST(FGwSampleTest, SeekGoesOnAsTheFullDecodeDoes)
{
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const GwSampleSpec spec{channels, 44100, channels == 2, false, false, 0, 0};
        const int frames = 40000;
        const std::vector<uint8_t> file = writeGwSample(spec, sine(frames, channels, 9000));
        const FGwSampleReader::Header header = FGwSampleReader::parseHeader(file.data());
        // The reference is a single decode of all frames from the first frame after the header.
        std::vector<int16_t> whole(static_cast<size_t>(frames * channels));
        FGwSampleReader(header, bytesReader(file, FGwSampleReader::k_headerBytes))
            .decode(whole.data(), frames);

        FGwSampleReader reader(header, bytesReader(file, FGwSampleReader::k_headerBytes));
        constexpr int k_run = 700;
        // The targets seek forward, back, to the same frame again, to an odd frame, back, and to
        // the start. The last one, 39300, reads exactly to the final frame, since 39300 + 700 =
        // 40000.
        for (const int target : {30001, 12000, 12000, 12001, 25000, 0, 39300}) {
            reader.seek(target);
            ASSERT_EQ(reader.frame(), target);
            std::vector<int16_t> got(static_cast<size_t>(k_run * channels));
            reader.decode(got.data(), k_run);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + target * channels)) << target;
        }
    }
}

// Frame k holds the value k, so the output shows which source frame was played. Through the
// 65535/65536 weight, frame k sounds as k - 1 for every k of at least 1.
FRefT<FAudioBuffer> rampBuffer(int frames)
{
    std::vector<int16_t> samples;
    for (int k = 0; k < frames; ++k)
        samples.push_back(static_cast<int16_t>(k));
    return makeBuffer(samples, 1);
}

TEST(FSampleVoiceTest, LoopModesAndPitchStepsPickTheseFrames)
{
    struct Case
    {
        int loopMode, loopStart, loopEnd, note;
        // Note 48 steps one source frame per output frame, and note 60 steps two. A loop repeats
        // frames loopStart to loopEnd inclusive, and ping-pong turns back at both ends.
        std::vector<int> frames; // source frame of each output frame
    } cases[] = {
        {FVoiceState::k_noLoop, -1, -1, 48, {0, 1, 2, 3, 4, 5, 6, 7}},
        {FVoiceState::k_noLoop, -1, -1, 60, {0, 2, 4, 6, 8, 10, 12, 14}}, // step 131072
        {FVoiceState::k_loop, 2, 4, 48, {0, 1, 2, 3, 4, 2, 3, 4, 2, 3}},
        {FVoiceState::k_pingPong, 2, 5, 48, {0, 1, 2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4}},
    };
    for (const Case& c : cases) {
        auto* sample = engineNew<FSample>(k_memObject);
        FRefT<FSample> handle(FAsset::handleFor(sample));
        sample->setData(rampBuffer(100));
        const int count = static_cast<int>(c.frames.size());
        VoiceRig rig(asNode(handle), count);
        FVoiceState* voice = rig.context.voice();
        voice->loopMode = c.loopMode;
        voice->loopStart = c.loopStart;
        voice->loopEnd = c.loopEnd;
        voice->note = c.note;
        const std::vector<int> left = rig.mixLeft(count);
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(left[k], c.frames[k] * 65535 >> 16)
                << "mode " << c.loopMode << " note " << c.note << " frame " << k;
    }
}

TEST(FSampleVoiceTest, ASampleWithoutContentEndsAtOnceAndTellsItsListeners)
{
    auto* sample = engineNew<FSample>(k_memObject);
    FRefT<FSample> handle(FAsset::handleFor(sample));
    VoiceRig rig(asNode(handle), 64);
    Recorder ended;
    // With no data set, the voice must end in the first mix. The ended listener receives the
    // sample's own address as its argument.
    rig.context.voice()->m_ended.insert(ended.handle);
    const std::vector<int> left = rig.mixLeft(64);
    ASSERT_EQ(ended.notified.size(), 1u);
    EXPECT_EQ(ended.notified[0], reinterpret_cast<std::intptr_t>(sample));
    EXPECT_EQ(left, std::vector<int>(64, 0));
    // A second mix must not report the end again.
    rig.mixLeft(64);
    EXPECT_EQ(ended.notified.size(), 1u);
}

TEST(FSampleStreamTest, StreamedPlaybackEqualsTheFullDecode)
{
    struct Case
    {
        GwSampleSpec spec;
        int frames;
    } cases[] = {
        {{1, 44100, false, false, false, 0, 0}, 50001}, // three chunks of 22050 frames at most
        {{2, 20000, true, false, false, 0, 0}, 40000},  // chunks of 16384 frames
    };
    FAudioGWSampleModule loader;
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = writeGwSample(c.spec, sine(c.frames, c.spec.channels, 9000));
        FRefT<FSample> whole = loadSample(loader, file);
        FRefT<FSample> streamed = loadSample(loader, file, true);
        ASSERT_TRUE(streamed->isStreamed());
        // A streamed sample keeps no whole buffer; its frames come only through the stream task.
        ASSERT_EQ(streamed->data(), nullptr);
        Recorder endedWhole, endedStreamed;
        // Converts the frame count to output spans at 44.1 kHz and adds three spans. For example,
        // 50001 frames at 44100 Hz give 50 + 3 = 53, and 40000 at 20000 Hz give 88 + 3 = 91.
        const int spans = static_cast<int>(int64_t{c.frames} * 44100 / c.spec.rate / 1000) + 3;
        EXPECT_EQ(playAll(streamed, spans, 1000, endedStreamed), playAll(whole, spans, 1000, endedWhole));
        EXPECT_EQ(endedStreamed.notified.size(), 1u) << c.spec.channels;
        EXPECT_EQ(endedWhole.notified.size(), 1u) << c.spec.channels;
    }
}

TEST(FSampleStreamTest, AnUnderrunIsSilenceAndTheVoiceGoesOn)
{
    auto* sample = engineNew<FSample>(k_memObject);
    FRefT<FSample> handle(FAsset::handleFor(sample));
    FSemaphore go;
    // The decoder blocks until go is released, then delivers one ramp chunk and stops. So the
    // first mix happens before any frame exists.
    sample->setStreamDecoder(
        [&go](FAudioStreamTask& task) {
            FUtilPlatform::wait(&go, FUtilPlatform::k_infinite);
            FRefT<FAudioBuffer>* entry = task.nextEntry();
            if (entry == nullptr) return;
            *entry = rampBuffer(1000);
            task.deliver();
            task.stop();
        },
        FRefT<FInStream>());
    VoiceRig rig(asNode(handle), 100);
    Recorder ended;
    rig.context.voice()->m_ended.insert(ended.handle);
    // The underrun is silent and does not end the voice.
    EXPECT_EQ(rig.mixLeft(100), std::vector<int>(100, 0));
    EXPECT_TRUE(ended.notified.empty());
    go.release();
    FAudioStreamTask* task = rig.context.voice()->streamTask.get();
    // Waits until the delivered chunk is ready before mixing again.
    ASSERT_TRUE(eventually([&] { return task->ready() > 0; }));
    const std::vector<int> left = rig.mixLeft(100);
    // Frame 10 of the ramp chunk, weighed by 65535/65536, is 9.
    EXPECT_EQ(left[10], 10 * 65535 >> 16);
    EXPECT_TRUE(ended.notified.empty());
}

// A decoder stuck past the destructor's patience (here deaf to the stop until
// the test lets it go) still finds its task's ring and semaphores when it
// goes on: the task is not freed before the decoder has left it.
TEST(FSampleStreamTest, AStreamTaskGoesOnlyOnceItsDecoderHasLeftHoweverLongThatTakes)
{
    FApplication application;
    auto* sample = engineNew<FSample>(k_memObject);
    FRefT<FSample> handle(FAsset::handleFor(sample));
    std::atomic<bool> letEnd{false};
    std::atomic<bool> ended{false};
    FSemaphore entered;
    sample->setStreamDecoder(
        [&](FAudioStreamTask& task) {
            entered.release();
            while (!letEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (FRefT<FAudioBuffer>* entry = task.nextEntry()) {
                *entry = rampBuffer(10);
                task.deliver();
            }
            ended = true;
        },
        FRefT<FInStream>());
    // The decoder spins until letEnd is set. The listener sets it when the task's release logs
    // that the decoder "still runs", so engineDelete must return only after the decoder has set
    // ended.
    RecordingLogListener log(application, [&letEnd](const RecordingLogListener::Line& line) {
        if (line.first == "Release" && line.second.find("still runs") != std::string::npos) letEnd = true;
    });
    auto* task = engineNew<FAudioStreamTask>(k_memObject, nullptr, sample);
    task->start();
    // The decoder must already be running before the task is deleted.
    ASSERT_TRUE(FUtilPlatform::waitPlain(entered, 5000));
    engineDelete(task);
    EXPECT_TRUE(ended) << "the task was freed while its decoder ran";
    // Releases the decoder even if the log line never came, so the thread can finish before the
    // test returns.
    letEnd = true;
    EXPECT_TRUE(eventually([&] { return ended.load(); }));
}

TEST(FSampleStreamTest, AWholeFileLoopStartsTheNextPassInItsFirstChunk)
{
    // The loop starts at 0 and covers all 30000 frames, so the next pass starts again in the first
    // chunk. The voice never reaches an end, which the empty listener checks.
    GwSampleSpec spec{1, 44100, false, true, false, 0, 30000};
    FAudioGWSampleModule loader;
    const std::vector<uint8_t> file = writeGwSample(spec, sine(30000, 1, 9000));
    FRefT<FSample> whole = loadSample(loader, file);
    FRefT<FSample> streamed = loadSample(loader, file, true);
    Recorder endedWhole, endedStreamed;
    EXPECT_EQ(playAll(streamed, 100, 1000, endedStreamed), playAll(whole, 100, 1000, endedWhole));
    EXPECT_TRUE(endedStreamed.notified.empty());
}

// A loop that starts after frame 0 and spans several chunks: the decoder must
// go on from the loop start, not from the start of the file, every pass.
TEST(FSampleStreamTest, ALoopAfterTheStartPlaysAsTheFullDecodeOverTwoPasses)
{
    struct Case
    {
        int channels;
        bool midSide;
    } cases[] = {{1, false}, {2, false}, {2, true}};
    FAudioGWSampleModule loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // 44.1 kHz: chunks of 22050 frames; the loop covers parts of four.
        const GwSampleSpec spec{c.channels, 44100, c.midSide, true, false, 30001, 50000};
        const std::vector<uint8_t> file = writeGwSample(spec, sine(100000, c.channels, 9000));
        // Plays the streamed sample through two passes of the loop starting at frame 30001 and
        // compares it with the whole decode.
        expectStreamedLoopEqualsWhole(loader, file, 30001, 50000);
    }
}

} // namespace
