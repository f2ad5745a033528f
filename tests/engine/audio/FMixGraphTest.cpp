/*
 * Tests the mixing graph. A Root mixes one FAudioBus span by span into an output buffer. Each bus
 * slot carries a fader in its context, and each channel carries a voice state. The tests check the
 * gain arithmetic of bus level and channel volume, silence from channels that cannot be heard
 * while their voices still advance, fades and their single end notice, the de-click ramp when a
 * sounding source is replaced, reuse of slot indices, gain through a nested bus, and a byte hash
 * of whole passes over every output format.
 */
#include "AudioTestSupport.h"

#include "audio/FBusMixState.h"
#include "audio/FSoundChannel.h"
#include "audio/FVolumeFader.h"
#include "core/FMutex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace audiotest;

namespace {

// The fade tests use this as both the output size and the span length, so each root.mix call is
// one pass.
constexpr int k_pass = 1632; // 37 ms at 44100 Hz

// Interleaved 16-bit stereo in which every frame is the same left and right pair.
FRefT<FAudioBuffer> constantBuffer(std::int16_t left, std::int16_t right, int frames)
{
    std::vector<std::int16_t> samples;
    for (int k = 0; k < frames; ++k) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return makeBuffer(samples, 2);
}

// A root bus over a 16-bit output with one channel playing a source.
struct OneChannel
{
    // bus is declared before root, so the bus exists when Root's constructor calls bus.prepare.
    // The channel is added after that prepare.
    explicit OneChannel(FRefT<FAudioNode> source, int outputFrames = 64) : root(outputFrames, bus)
    {
        index = bus.addChannels(1);
        bus.setChannelSource(index, source, lock);
    }
    FAudioBusSlot& slot() const { return *bus.getChild(index); }
    FSoundChannel& channel() const { return static_cast<FSoundChannel&>(*slot().node); }
    FVolumeFader& fader() const { return *slot().context.fader(); }
    FVoiceState& voice() const { return *channel().context().voice(); }

    FMutex lock;
    FAudioBus bus;
    Root root;
    int index;
};

TEST(FMixGraphTest, BusGainAndChannelVolumeScaleTheOutput)
{
    struct Case
    {
        int level;  // the bus level
        int volume; // the channel's volume (64 = unity)
        std::int16_t in;
        std::int16_t out;
    } cases[] = {
        // Interpolation weighs 65535/65536, then 60/64 at level 64.
        {64, 64, 1000, 936},     // 999 * 3840 >> 12
        {64, 64, -1000, -938},   // -1000 * 3840 >> 12, rounded down
        {64, 64, 32767, 30718},  // 32766 * 3840 >> 12
        {100, 64, 1000, 936},    // above 64 the gain stays 60
        {32, 64, 1000, 468},     // 30/64
        {-1, 64, 1000, 0},       // a negative level is silence
        {64, 32, 1000, 467},     // half volume: 499 * 3840 >> 12
        {64, 255, 20000, 32767}, // almost four times unity, saturated
        {64, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " volume " << c.volume << " in " << c.in);
        // Worked example for the first case: 1000 weighed by 65535/65536 is 999. Then 999 * 3840 =
        // 3836160, and shifting right by 12 gives 936.
        OneChannel graph(makeSource(constantBuffer(c.in, c.in, 100)));
        graph.root.context.busState()->level = c.level;
        // The fader keeps volume times 256, so volume 64 becomes 16384, the unity level seen in
        // the fade tests.
        graph.fader().current = c.volume * 256;
        graph.root.mix(0, 16);
        const std::vector<std::int16_t> out = graph.root.samples();
        // 16 stereo frames make 32 samples, and each one must equal the expected value.
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(out[k], c.out) << k;
    }
}

TEST(FMixGraphTest, SilentChannelsSilenceTheSpanButKeepTime)
{
    enum What { k_noChannels, k_noSource, k_paused, k_muted, k_volumeZero };
    for (What what : {k_noChannels, k_noSource, k_paused, k_muted, k_volumeZero}) {
        SCOPED_TRACE(what);
        FMutex lock;
        FAudioBus bus;
        Root root(64, bus);
        std::vector<std::int16_t> noise(128, 77);
        // The output is first filled with 77 in every sample, so anything the mix leaves untouched
        // stays 77.
        std::memcpy(root.output->frameAddress(0), noise.data(), noise.size() * 2);
        FRefT<FAudioNode> source = makeSource(constantBuffer(1000, 1000, 1000));
        if (what != k_noChannels) {
            const int index = bus.addChannels(1);
            if (what != k_noSource) bus.setChannelSource(index, source, lock);
            auto& channel = static_cast<FSoundChannel&>(*bus.getChannelNode(index));
            FVolumeFader& fader = *bus.getChild(index)->context.fader();
            channel.m_paused = what == k_paused;
            fader.muted = what == k_muted;
            if (what == k_volumeZero) fader.current = 0;
        }
        // Mixing frames 8 to 23 covers samples 16 to 47. Those must be zero in every case, and all
        // other samples must stay 77.
        root.mix(8, 16);
        const std::vector<std::int16_t> out = root.samples();
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(out[k], k >= 16 && k < 48 ? 0 : 77) << k;
        if (what == k_muted || what == k_volumeZero) {
            // Inaudible voices advance as audible ones do.
            auto& channel = static_cast<FSoundChannel&>(*bus.getChannelNode(0));
            // The position check expects 18 after a 16-frame span, the same advance an audible
            // voice would make.
            EXPECT_EQ(channel.context().voice()->position, 18);
        }
    }
}

TEST(FMixGraphTest, FadeOutTakesSeventeenPassesAndReportsItsEndOnce)
{
    // Unity level 16384 fades to target 0 over 600 ms. The fade-ended listener is expected to hear
    // the argument 0 once.
    OneChannel graph(makeSource(constantBuffer(1000, 1000, 44100)), k_pass);
    Recorder ended;
    graph.fader().m_fadeEnded.insert(ended.handle);
    graph.fader().target = 0;
    graph.fader().fadeTime = 600;
    std::vector<int> levels;
    for (int pass = 0; pass < 18; ++pass) {
        graph.root.mix(0, k_pass);
        levels.push_back(graph.fader().current);
    }
    // 600 ms over passes of 37.0068 ms: a step of -16384 / 16.2132, truncated.
    EXPECT_EQ(graph.fader().step, -1010);
    for (int pass = 0; pass < 16; ++pass)
        EXPECT_EQ(levels[pass], 16384 - 1010 * (pass + 1)) << pass;
    EXPECT_EQ(levels[16], 0);
    EXPECT_EQ(levels[17], 0);
    // The pass after the end reports nothing more, and fadeTime returns to 0 to mark the fade
    // finished.
    EXPECT_EQ(ended.notified, std::vector<std::intptr_t>{0});
    EXPECT_EQ(graph.fader().fadeTime, 0);
}

TEST(FMixGraphTest, AFadeTooSlowForOneStepPerPassMovesOneUnitAPassAndEnds)
{
    // 10 minutes for a change of 4: the step truncates to 0, so each pass
    // moves the level by one unit towards the target instead.
    struct Case
    {
        int from, to;
    } const cases[] = {{16384, 16380}, {16380, 16384}, {0, 3}, {3, 0}};
    for (const Case& c : cases) {
        OneChannel graph(makeSource(constantBuffer(1000, 1000, 44100)), k_pass);
        Recorder ended;
        graph.fader().m_fadeEnded.insert(ended.handle);
        graph.fader().current = c.from;
        graph.fader().target = c.to;
        graph.fader().fadeTime = 600000;
        std::vector<int> levels;
        for (int pass = 0; pass < 8 && graph.fader().fadeTime != 0; ++pass) {
            graph.root.mix(0, k_pass);
            levels.push_back(graph.fader().current);
        }
        const int direction = c.to > c.from ? 1 : -1;
        std::vector<int> expected;
        // For example, 16384 to 16380 expects 16383, 16382, 16381, 16380. The loop above stops as
        // soon as fadeTime drops to 0.
        for (int level = c.from + direction; level != c.to + direction; level += direction)
            expected.push_back(level);
        EXPECT_EQ(levels, expected) << c.from << " to " << c.to;
        EXPECT_EQ(graph.fader().step, direction);
        EXPECT_EQ(graph.fader().fadeTime, 0);
        // The end argument is the target shifted right by 8: 16380 gives 63, 16384 gives 64, and 0
        // or 3 give 0.
        EXPECT_EQ(ended.notified, std::vector<std::intptr_t>{c.to >> 8});
    }
}

TEST(FMixGraphTest, ReplacingASoundingSourceRampsItsLastFrameOut)
{
    OneChannel graph(makeSource(constantBuffer(8000, -8000, 1000)), 64);
    graph.root.mix(0, 16);
    // lastLeft and lastRight keep the interpolated frame before gain: 8000 becomes 7999, and -8000
    // rounds down to -8000.
    EXPECT_EQ(graph.fader().lastLeft, 7999);
    EXPECT_EQ(graph.fader().lastRight, -8000);
    graph.bus.setChannelSource(graph.index, makeSource(constantBuffer(0, 0, 1000)), graph.lock);
    // Replacing the source starts a 32-frame ramp from the previous source's last frame.
    EXPECT_EQ(graph.fader().ramp, 32);
    graph.root.mix(0, 40);
    const std::vector<std::int16_t> out = graph.root.samples();
    for (int k = 0; k < 40; ++k) {
        const int ramp = k < 32 ? 32 - k : 0;
        // Frame k plays the last frame times (32 - k) / 32, then the bus gain. For k = 0: 7999 *
        // 3840 >> 12 gives 7499. From frame 32 on, only the silent new source plays.
        EXPECT_EQ(out[2 * k], (7999 * ramp >> 5) * 3840 >> 12) << k;
        EXPECT_EQ(out[2 * k + 1], (-8000 * ramp >> 5) * 3840 >> 12) << k;
    }
    // A silent channel has nothing to ramp out.
    graph.bus.setChannelSource(graph.index, makeSource(constantBuffer(0, 0, 100)), graph.lock);
    EXPECT_EQ(graph.fader().ramp, 0);
}

TEST(FMixGraphTest, SlotsKeepTheirIndicesAndFreedOnesAreReusedFromTheEnd)
{
    FAudioBus bus;
    // addChannels returns the index of the last slot it added, and -1 when it adds none. So adding
    // 4 to an empty bus returns 3.
    EXPECT_EQ(bus.addChannels(0), -1);
    EXPECT_EQ(bus.addChannels(4), 3);
    FRefT<FAudioBusSlot> second = bus.getChild(1);
    EXPECT_EQ(bus.indexOf(second), 1);
    bus.removeChild(1);
    bus.removeChild(2);
    EXPECT_EQ(bus.indexOf(second), -1);
    // The freed slots 2 and 1 are reused, highest first. Only then does a new slot get appended at
    // 4.
    EXPECT_EQ(bus.addChannels(1), 2);
    EXPECT_EQ(bus.addChannels(1), 1);
    EXPECT_EQ(bus.addChannels(1), 4);
    EXPECT_EQ(bus.slotCount(), 5);
}

TEST(FMixGraphTest, ARoutedBusIsScaledByTheChannelItPlaysIn)
{
    FMutex lock;
    FAudioBus root;
    Root output(32, root);
    // The nested bus is itself the source of the root's channel, so its output passes through that
    // channel's volume and both bus gains.
    FRefT<FAudioNode> sub = makeRef<FAudioNode>(engineNew<FAudioBus>(k_memObject));
    auto& subBus = static_cast<FAudioBus&>(*sub);
    const int routing = root.addChannels(1);
    root.setChannelSource(routing, sub, lock);
    const int inner = subBus.addChannels(1);
    subBus.setChannelSource(inner, makeSource(constantBuffer(1000, 1000, 100)), lock);
    root.getChild(routing)->context.fader()->current = 32 * 256;
    output.mix(0, 8);
    // 1000 -> 999 (interpolation), half volume 499, two buses at 60/64.
    EXPECT_EQ(output.samples()[0], (499 * 3840 >> 12) * 3840 >> 12);
}

} // namespace

namespace {

// A linear congruential generator seeded per call, so the same arguments always give the same
// buffer. seed >> 8 is at most 2^24 - 1, so the cast int is non-negative and each sample falls in
// [-amplitude, amplitude].
template <class T>
FRefT<FAudioBuffer> noise(int frames, int channels, float rate, int amplitude, uint32_t seed)
{
    std::vector<T> samples;
    for (int k = 0; k < frames * channels; ++k) {
        seed = seed * 1664525u + 1013904223u;
        samples.push_back(static_cast<T>(static_cast<int>(seed >> 8) % (2 * amplitude + 1) - amplitude));
    }
    return makeBuffer(samples, channels, rate);
}

// 64-bit FNV-1a over the given bytes, chained from the hash passed in.
uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211u;
    return hash;
}

} // namespace

// Whole mix passes hashed against the bytes the mixer wrote before its render
// loop was specialized per format: every source format, pitches that fetch
// one frame, two or skip several, loops and ends, saturation, inaudible voices
// that only advance, a de-click ramp, and every output format.
TEST(FMixGraphTest, MixPassesKeepTheirBytes)
{
    struct Output
    {
        FAudioBuffer::Kind kind;
        int channels;
        uint64_t hash;
    };
    const Output outputs[] = {
        {FAudioBuffer::k_int8, 1, 8693368488349544939u},   {FAudioBuffer::k_int8, 2, 2706657160832235024u},
        {FAudioBuffer::k_int16, 1, 2847431450339693119u},  {FAudioBuffer::k_int16, 2, 331086871938805769u},
        {FAudioBuffer::k_int32, 1, 12680731288529743357u}, {FAudioBuffer::k_int32, 2, 2881248853302046455u},
    };
    // The output holds 6615 frames. start stays below 6615 - count, so every span fits within the
    // buffer.
    constexpr int k_ring = 6615;
    const int counts[] = {k_pass, 5, 700, 1, k_pass, 333};
    for (const Output& output : outputs) {
        SCOPED_TRACE(testing::Message() << "kind " << output.kind << ", " << output.channels << " channels");
        FMutex lock;
        FAudioBus bus;
        Root root(k_ring, bus, output.kind, output.channels);
        struct Voice
        {
            FRefT<FAudioNode> source;
            int volume;
        };
        // Source rates from 22050 to 200000 Hz give different pitch steps. Volume 255 on
        // full-scale noise drives saturation, and the loops run with various starts and lengths.
        const Voice voices[] = {
            {makeSource(noise<int16_t>(10000, 2, 22050.0f, 9000, 1), true, 0, 5000), 64},
            {makeSource(noise<int8_t>(3000, 1, 44100.0f, 120, 2)), 40},
            {makeSource(noise<int16_t>(4000, 1, 32000.0f, 20000, 3), true, 100, 1000), 64},
            {makeSource(noise<int32_t>(8000, 2, 96000.0f, 100000, 4), true, 0, 8000), 100},
            {makeSource(noise<int8_t>(9000, 2, 200000.0f, 127, 5), true, 10, 8000), 64},
            {makeSource(noise<int16_t>(20000, 2, 44100.0f, 32767, 6)), 255},
        };
        std::vector<int> indices;
        for (const Voice& voice : voices) {
            indices.push_back(bus.addChannels(1));
            bus.setChannelSource(indices.back(), voice.source, lock);
            bus.getChild(indices.back())->context.fader()->current = voice.volume * 256;
        }
        uint64_t hash = 14695981039346656037u;
        int start = 0;
        for (int pass = 0; pass < 24; ++pass) {
            if (pass == 7) // replaced while sounding: ramps out
                bus.setChannelSource(indices[0], makeSource(noise<int16_t>(5000, 1, 48000.0f, 3000, 7)),
                                     lock);
            FVolumeFader& quiet = *bus.getChild(indices[2])->context.fader();
            // Voice 2's volume is set every pass. It is zero for passes 11 to 14 and unity
            // otherwise.
            quiet.current = pass >= 11 && pass < 15 ? 0 : 64 * 256; // only advances meanwhile
            const int count = counts[pass % 6];
            start = (start + 997) % (k_ring - count);
            root.mix(start, count);
            // The whole output is hashed after every pass, so frames outside the span count as
            // well.
            hash = fnv1a(hash, root.output->frameAddress(0),
                         static_cast<std::size_t>(k_ring) * root.output->bytesPerFrame());
        }
        EXPECT_EQ(hash, output.hash);
    }
}
