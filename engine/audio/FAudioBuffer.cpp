/*
 * Converts, mixes and resamples frames for buffers of 8, 16 or 32-bit samples, mono or stereo.
 * Format<T, Channels> gathers every routine that depends on the sample format, and
 * chooseConverters stores one format's routines as pointers in the buffer, so callers pick a
 * format once per buffer. Samples are widened to the 16-bit scale of FAudioFrame on reading and
 * shifted and clamped back on writing; mix and renderVoice choose the other buffer's format once
 * per call through withFormat. A buffer flagged m_silent counts as all zeros whatever its bytes
 * hold, until a mix into it clears the flag.
 */
#include "audio/FAudioBuffer.h"

#include "audio/FAudioFrame.h"
#include "audio/FAudioSpan.h"
#include "audio/FVoiceState.h"
#include "audio/FVolumeFader.h"
#include "core/FMemory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Clamps before narrowing, so a 64-bit sum of 3,000,000,000 with limit INT_MAX stores INT_MAX
// instead of wrapping negative.
inline int saturate(std::int64_t value, std::int64_t limit)
{
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// Calls `call.operator()<T, Channels>()` for a buffer's format.
template <class Call> void withFormat(int kind, int channels, Call&& call)
{
    // The index puts 8-bit formats at 0 and 1, 16-bit at 2 and 3, 32-bit at 4 and every other
    // value, mono even and stereo odd; kind 1 with 2 channels gives 3, 16-bit stereo.
    switch (kind * 2 + channels - 1) {
    case 0:
        call.template operator()<std::int8_t, 1>();
        break;
    case 1:
        call.template operator()<std::int8_t, 2>();
        break;
    case 2:
        call.template operator()<std::int16_t, 1>();
        break;
    case 3:
        call.template operator()<std::int16_t, 2>();
        break;
    case 4:
        call.template operator()<std::int32_t, 1>();
        break;
    default:
        call.template operator()<std::int32_t, 2>();
        break;
    }
}

// Everything that depends on the sample type and the channel count.
template <class T, int Channels> struct Format
{
    static constexpr bool k_mono = Channels == 1;
    // Stored values are clamped to +-limit (32-bit stereo keeps the full range).
    static constexpr std::int64_t k_limit = sizeof(T) == 1                ? 127
                                            : (sizeof(T) == 4 && !k_mono) ? INT_MAX
                                                                          : 32767;
    // From the 16-bit scale to the stored scale; mono halves each side.
    static constexpr int k_writeShift = (sizeof(T) == 1 ? 8 : 0) + (k_mono ? 1 : 0);
    // From a 12-bit gain product to the stored scale.
    static constexpr int k_mixShift = 12 + k_writeShift;

    static int widen(T sample)
    {
        // The byte is repeated in the low byte to fill the 16-bit range: 127 becomes 32639, and -1
        // stays -1.
        if constexpr (sizeof(T) == 1)
            return (static_cast<int>(sample) << 8) | (static_cast<int>(sample) & 255);
        else
            return static_cast<int>(sample);
    }

    static void readFrame(const std::uint8_t*& pointer, FAudioFrame& frame)
    {
        T samples[Channels];
        std::memcpy(samples, pointer, sizeof(samples));
        frame.left = widen(samples[0]);
        // For mono Channels - 1 is 0, so the one sample feeds both sides.
        frame.right = widen(samples[Channels - 1]);
        pointer += sizeof(samples);
    }

    static T load(const std::uint8_t* pointer, int side)
    {
        T value;
        std::memcpy(&value, pointer + side * sizeof(T), sizeof(T));
        return value;
    }
    static void store(std::uint8_t* pointer, int side, int value)
    {
        const T sample = static_cast<T>(value);
        std::memcpy(pointer + side * sizeof(T), &sample, sizeof(T));
    }

    static void writeFrame(FAudioBuffer& buffer, FAudioSpan& span)
    {
        int left = span.frame->left;
        int right = span.frame->right;
        // While ramp counts down, ramp/32 of the fader's last output is added, one step per
        // written frame: ramp 16 adds half of lastLeft.
        if (FVolumeFader* fader = buffer.m_fader; fader != nullptr && fader->ramp != 0) {
            left += fader->lastLeft * fader->ramp >> 5;
            right += fader->lastRight * fader->ramp >> 5;
            --fader->ramp;
        }
        // A null cursor starts the span's writing at frame done; later writes only advance it.
        if (span.cursor == nullptr) span.cursor = buffer.frameAddress(span.done);
        if constexpr (k_mono) {
            // Both sides are halved and summed: 16-bit mono with 30000 on each side stores 15000 +
            // 15000 = 30000, while 40000 on each side saturates at 32767.
            const int value = saturate((left >> k_writeShift) + (right >> k_writeShift), k_limit);
            store(span.cursor, 0, value);
            buffer.m_lastLeft = left >> k_writeShift;
            buffer.m_lastRight = value;
        } else {
            const int storedLeft = saturate(left >> k_writeShift, k_limit);
            const int storedRight = saturate(right >> k_writeShift, k_limit);
            store(span.cursor, 0, storedLeft);
            store(span.cursor, 1, storedRight);
            buffer.m_lastLeft = storedLeft;
            buffer.m_lastRight = storedRight;
        }
        span.cursor += sizeof(T) * Channels;
        ++span.done;
    }

    // Products are taken in 64 bits: a loud scratch sum times a gain would
    // wrap around in 32 bits and click instead of saturating.
    template <bool Replace, class Source>
    static void mixFrames(std::uint8_t* out, const std::uint8_t* in, int count, int gainLeft, int gainRight)
    {
        FAudioFrame frame;
        for (int k = 0; k < count; ++k, out += sizeof(T) * Channels) {
            Source::readFrame(in, frame);
            // The gain is baseVolume times pan with 12 fraction bits: for 16-bit stereo a gain of
            // 4096 passes a frame of 20000 as 20000.
            const std::int64_t left = static_cast<std::int64_t>(gainLeft) * frame.left >> k_mixShift;
            const std::int64_t right = static_cast<std::int64_t>(gainRight) * frame.right >> k_mixShift;
            if constexpr (k_mono) {
                // Replace ignores what is stored, so mixCopy overwrites where mixAdd sums.
                const std::int64_t old = Replace ? 0 : load(out, 0);
                store(out, 0, saturate(old + left + right, k_limit));
            } else {
                const std::int64_t oldLeft = Replace ? 0 : load(out, 0);
                const std::int64_t oldRight = Replace ? 0 : load(out, 1);
                store(out, 0, saturate(oldLeft + left, k_limit));
                store(out, 1, saturate(oldRight + right, k_limit));
            }
        }
    }

    static void mix(FAudioBuffer& buffer, const FAudioSpan& span, FAudioBuffer& source,
                    const FVoiceState& gain, bool replace)
    {
        if (buffer.m_silent) {
            // The old content counts as zero: clear around the span, copy into it.
            buffer.zeroFrames(0, span.start);
            buffer.zeroFrames(span.start + span.count, buffer.frames() - span.start - span.count);
            buffer.m_silent = false;
            // Replace is forced even for mixAdd: the span's bytes were not cleared and must count
            // as zero.
            replace = true;
        }
        // from is the source frame at the voice's position; count stops at the span, the source's
        // end and the buffer's end, so a 256-frame span with 100 source frames left mixes 100.
        const int from = gain.position - source.firstFrame();
        const int count = std::min({span.count, source.frames() - from, buffer.frames() - span.start});
        if (count <= 0 || !source.hasData()) return;
        const int gainLeft = gain.baseVolume * gain.panLeft;
        const int gainRight = gain.baseVolume * gain.panRight;
        std::uint8_t* out = buffer.frameAddress(span.start);
        const std::uint8_t* in = source.frameAddress(from);
        // The source's format is chosen once per call, not per frame.
        withFormat(source.kind(), source.channels(), [&]<class S, int C>() {
            if (replace)
                mixFrames<true, Format<S, C>>(out, in, count, gainLeft, gainRight);
            else
                mixFrames<false, Format<S, C>>(out, in, count, gainLeft, gainRight);
        });
    }

    static void mixCopy(FAudioBuffer& buffer, const FAudioSpan& span, FAudioBuffer& source,
                        const FVoiceState& gain)
    {
        // A silent source copies silence: the span is zeroed, or the whole buffer is just flagged.
        if (source.m_silent) {
            buffer.silenceSpan(span.start, span.count);
            return;
        }
        mix(buffer, span, source, gain, true);
    }

    static void mixAdd(FAudioBuffer& buffer, const FAudioSpan& span, FAudioBuffer& source,
                       const FVoiceState& gain)
    {
        // Adding a silent source or zero volume changes nothing, so the buffer keeps its silent
        // flag.
        if (source.m_silent || gain.baseVolume == 0) return;
        mix(buffer, span, source, gain, false);
    }
};

bool inside(const FAudioBuffer& buffer, int position)
{
    // Positions are absolute; firstFrame places this buffer's frames among them, as a streamed
    // chunk starts past frame 0.
    const int index = position - buffer.firstFrame();
    return index >= 0 && index < buffer.frames();
}

// The address of frame 0, null when the buffer has no data: loops look it up
// once, not at every frame.
const std::uint8_t* framesOf(const FAudioBuffer& buffer)
{
    return buffer.hasData() ? buffer.frameAddress(0) : nullptr;
}

bool readsSilence(const FAudioBuffer& buffer, const FVoiceState& voice, const std::uint8_t* frames)
{
    return (voice.gainLeft == 0 && voice.gainRight == 0) || !inside(buffer, voice.position) ||
           buffer.m_silent || frames == nullptr;
}

// One step of a voice with its loop rules; false when it leaves the buffer.
bool stepVoice(FAudioBuffer& buffer, FVoiceState& voice)
{
    // Loop points hold until release; a released voice still moving backwards keeps them until it
    // turns forward at loopStart, then runs past loopEnd.
    if (voice.loopMode != FVoiceState::k_noLoop && (!voice.released || voice.step < 0)) {
        if (voice.position == voice.loopEnd) {
            if (voice.loopMode == FVoiceState::k_loop) {
                voice.position = voice.loopStart;
                // A streamed chunk may not hold the loop start: the voice then
                // leaves it and goes on in the chunk that does.
                if (!inside(buffer, voice.position)) {
                    voice.readPointer = nullptr;
                    return false;
                }
                if (voice.loopStartPointer == nullptr)
                    voice.loopStartPointer = buffer.frameAddress(voice.loopStart - buffer.firstFrame());
                voice.readPointer = voice.loopStartPointer;
                return true;
            }
            // Other loop modes turn at loopEnd and again at loopStart, moving to and fro.
            voice.step = -voice.step;
        } else if (voice.step < 0 && voice.position == voice.loopStart) {
            voice.step = -voice.step;
        }
    }
    voice.position += voice.step;
    // The read pointer moves step frames; a null one stays null and fetchFrom rebuilds it from
    // position.
    if (voice.readPointer != nullptr) voice.readPointer += voice.step * buffer.bytesPerFrame();
    return inside(buffer, voice.position);
}

// `frames` as framesOf gives it.
template <class F> bool fetchFrom(const std::uint8_t* frames, FAudioBuffer& buffer, FVoiceState& voice)
{
    FAudioFrame& out = *voice.outFrame;
    if (readsSilence(buffer, voice, frames)) {
        voice.silent = true;
        out = FAudioFrame{};
    } else {
        voice.silent = false;
        if (voice.readPointer == nullptr)
            voice.readPointer =
                frames + (static_cast<std::size_t>(voice.position - buffer.firstFrame()) << buffer.shift());
        const std::uint8_t* pointer = voice.readPointer;
        FAudioFrame frame;
        F::readFrame(pointer, frame);
        // Voice gains have 12 fraction bits: 4096 keeps the level, 2048 halves it.
        out.left = frame.left * voice.gainLeft >> 12;
        out.right = frame.right * voice.gainRight >> 12;
    }
    return stepVoice(buffer, voice);
}

template <class F> bool fetchVoice(FAudioBuffer& buffer, FVoiceState& voice)
{
    return fetchFrom<F>(framesOf(buffer), buffer, voice);
}

bool skipVoice(FAudioBuffer& buffer, FVoiceState& voice, int steps)
{
    const std::uint8_t* frames = framesOf(buffer);
    for (int n = 0; n < steps; ++n) {
        // Only the silent flag is updated: skipped frames are never read.
        voice.silent = readsSilence(buffer, voice, frames);
        if (!stepVoice(buffer, voice)) return false;
    }
    return true;
}

// The interpolation of FVoiceRenderer::render with the source's fetch (S) and
// the output's write (O) inlined.
template <class S, class O>
bool renderFrames(FAudioBuffer& source, FVoiceState& voice, FAudioBuffer& out, FAudioSpan& span, int step,
                  int& remaining)
{
    const std::uint8_t* frames = framesOf(source);
    FAudioFrame& written = *span.frame;
    bool in = true;
    // phase is a 16-bit fraction of the way from frame A to frame B; step adds to it per output
    // frame, so 32768 plays the source at half speed.
    while (remaining > 0 && in) {
        const FAudioFrame& a = voice.frames[voice.toggle];
        const FAudioFrame& b = voice.frames[voice.toggle ^ 1];
        const std::int64_t t = voice.phase;
        voice.phase += step;
        // Weights t and 65535 - t; 64-bit products, as a loud voice times the
        // phase does not fit in 32 bits.
        written.left = static_cast<int>((t * b.left + a.left * (65535 - t)) >> 16);
        written.right = static_cast<int>((a.right * (65535 - t) + t * b.right) >> 16);
        O::writeFrame(out, span);
        // Past 65535 the voice has moved p >> 16 frames on from A.
        if (voice.phase > 65535) {
            const int p = voice.phase;
            voice.phase = p & 65535;
            if (p - 65536 > 65535) {
                // Two frames or more on: skip to the new A, fetch A and B.
                if (p > 196607) in = skipVoice(source, voice, (p >> 16) - 2);
                if (in) {
                    voice.outFrame = &voice.frames[voice.toggle];
                    in = fetchFrom<S>(frames, source, voice);
                }
                if (in) {
                    voice.outFrame = &voice.frames[voice.toggle ^ 1];
                    in = fetchFrom<S>(frames, source, voice);
                }
            } else {
                // One frame on: B becomes A, and the old A's slot takes the new B.
                voice.toggle ^= 1;
                voice.outFrame = &voice.frames[voice.toggle ^ 1];
                in = fetchFrom<S>(frames, source, voice);
            }
        }
        // remaining counts output frames written, including the one on which the voice left the
        // source.
        --remaining;
    }
    return in;
}

template <class S>
bool renderVoice(FAudioBuffer& source, FVoiceState& voice, FAudioBuffer& out, FAudioSpan& span, int step,
                 int& remaining)
{
    bool in = true;
    // The output's format is chosen once per call; the source's fetch came in as S.
    withFormat(out.kind(), out.channels(), [&]<class T, int Channels>() {
        in = renderFrames<S, Format<T, Channels>>(source, voice, out, span, step, remaining);
    });
    return in;
}

} // namespace

FAudioBuffer::FAudioBuffer(FRef data, std::size_t offset, int channels, float rate, int frames,
                           int firstFrame, Kind kind)
    : m_data(static_cast<FRef&&>(data)), m_offset(offset), m_frames(frames), m_firstFrame(firstFrame),
      m_channels(channels == 1 ? 1 : 2), m_rate(rate), m_kind(kind)
{
    chooseConverters();
}

FRefT<FAudioBuffer> FAudioBuffer::make(Kind kind, int channels, float rate, int frames, int firstFrame)
{
    const int bytesPerSample = kind == k_int8 ? 1 : kind == k_int16 ? 2 : 4;
    const std::size_t bytes =
        static_cast<std::size_t>(std::max(frames, 0)) * bytesPerSample * (channels == 1 ? 1 : 2);
    // Negative frame counts become 0, and the block is never asked for zero bytes: a zero-frame
    // buffer gets one byte.
    void* block = engineAlloc(k_memAudio, std::max<std::size_t>(bytes, 1));
    if (block == nullptr) return {};
    std::memset(block, 0, bytes);
    FRef data = makeRefHolder(block);
    if (data.isNull()) return {};
    return makeRef(
        engineNew<FAudioBuffer>(k_memObject, data, 0, channels, rate, std::max(frames, 0), firstFrame, kind));
}

FRefT<FAudioBuffer> FAudioBuffer::makeScratch(const FAudioBuffer& model)
{
    // 32-bit samples give sums headroom; the silent flag makes the first mix into it replace
    // rather than add, and zero around the span.
    FRefT<FAudioBuffer> scratch = make(k_int32, model.channels(), model.rate(), model.frames());
    if (scratch.get() != nullptr) scratch->m_silent = true;
    return scratch;
}

void FAudioBuffer::chooseConverters()
{
    auto use = [this]<class T, int Channels>() {
        using F = Format<T, Channels>;
        m_readFrame = &F::readFrame;
        m_writeFrame = &F::writeFrame;
        m_mixAdd = &F::mixAdd;
        m_mixCopy = &F::mixCopy;
        m_fetchVoice = &::fetchVoice<F>;
        m_renderVoice = &::renderVoice<F>;
        // m_shift is log2 of bytes per frame: 16-bit stereo gives 1 + 1 = 2, four bytes.
        m_shift = (sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : 2) + (Channels == 2 ? 1 : 0);
    };
    withFormat(m_kind, m_channels, use);
    m_skipVoice = &::skipVoice;
}

void FAudioBuffer::zeroFrames(int start, int count)
{
    // A negative start moves to 0 without shortening count; count is cut at the end, so with 100
    // frames, start 90 and count 20 zeroes 10.
    start = std::max(start, 0);
    count = std::min(count, m_frames - start);
    if (count <= 0 || !hasData()) return;
    std::memset(frameAddress(start), 0, static_cast<std::size_t>(count) << m_shift);
}

void FAudioBuffer::silenceSpan(int start, int count)
{
    if (m_silent) return;
    // Silencing the whole buffer only sets the flag, with no memset.
    if (start == 0 && count == m_frames)
        m_silent = true;
    else
        zeroFrames(start, count);
}

void FAudioBuffer::finishSpan(FAudioSpan& span)
{
    // Nothing written over a whole-buffer span flags silence; otherwise the unwritten tail is
    // zeroed unless the buffer already counts as zero.
    if (span.done > 0 || span.count != m_frames) {
        if (!m_silent) zeroFrames(span.start + span.done, span.count - span.done);
    } else {
        m_silent = true;
    }
    span.done = span.count;
    span.cursor = nullptr;
    m_lastLeft = 0;
    m_lastRight = 0;
}
