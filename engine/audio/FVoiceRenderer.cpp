/*
 * Turns a voice's position in a 16-bit source buffer into mixed output, or moves the position on
 * without output when the voice is inaudible. playPass chooses between render and advance and then
 * reports progress. mixBuffer wraps playPass for a source held in one buffer and ends the voice
 * once its position reaches the buffer's frame count. The step per output frame is a 16.16
 * fixed-point value from pitchStep. frames[toggle] and frames[toggle ^ 1] hold the pair of source
 * frames that the voice fetched, and prime fills that pair once per voice.
 */
#include "audio/FVoiceRenderer.h"

#include "audio/FAudioBuffer.h"
#include "audio/FAudioClock.h"
#include "audio/FAudioNodeData.h"
#include "audio/FAudioSpan.h"
#include "audio/FVoiceState.h"
#include "audio/FVolumeFader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int k_advanceChunk = 32766;

// Fetches frame A and, when that stayed inside the source, frame B.
bool fetchPair(FVoiceState& voice, FAudioBuffer& source)
{
    // If the first fetch leaves the source, the second is skipped and the result is false.
    voice.outFrame = &voice.frames[voice.toggle];
    if (!source.fetchVoice(voice)) return false;
    voice.outFrame = &voice.frames[voice.toggle ^ 1];
    return source.fetchVoice(voice);
}

void prime(FVoiceState& voice, FAudioBuffer& source)
{
    // Runs once per voice. The fetch results are ignored here and are checked later by rendering
    // or advancing.
    if (voice.primed) return;
    voice.outFrame = &voice.frames[voice.toggle];
    source.fetchVoice(voice);
    voice.outFrame = &voice.frames[voice.toggle ^ 1];
    source.fetchVoice(voice);
    voice.primed = true;
}

} // namespace

int FVoiceRenderer::pitchStep(const FVoiceState& voice, float sourceRate, float outputRate)
{
    // Note 48 with fineTune 0 gives ratio 1. Note 60 gives 2. With note 60, a 22050 Hz source and
    // 44100 Hz output, the step is 2 × 0.5 × 65536 = 65536, one frame per output frame.
    const float semitones = static_cast<float>(voice.fineTune) / 128.0f + static_cast<float>(voice.note - 48);
    const auto ratio = static_cast<float>(std::pow(2.0, static_cast<double>(semitones / 12.0f)));
    return static_cast<int>(static_cast<float>(ratio * sourceRate / outputRate) * 65536.0f);
}

bool FVoiceRenderer::render(FVoiceState& voice, FAudioBuffer& source, FAudioBuffer& out, FAudioSpan& span,
                            int& remaining)
{
    const int step = pitchStep(voice, source.rate(), out.rate());
    FAudioFrame local;
    // The span points at a local frame only while renderVoice runs and is cleared afterwards, so
    // it never keeps a pointer to the dead local.
    span.frame = &local;
    // A silent output is zeroed in full before the first voice writes into it. It is then flagged
    // as not silent, so later voices in the span skip the zeroing.
    if (out.m_silent) {
        out.zeroFrames(0, out.frames());
        out.m_silent = false;
    }
    prime(voice, source);
    const bool inside = source.renderVoice(voice, out, span, step, remaining);
    span.frame = nullptr;
    if (out.m_fader != nullptr && out.m_fader->ramp == 0) {
        out.m_fader->lastLeft = out.m_lastLeft;
        out.m_fader->lastRight = out.m_lastRight;
    }
    return inside;
}

bool FVoiceRenderer::advance(FVoiceState& voice, FAudioBuffer& source, float outputRate, int& remaining)
{
    const int step = pitchStep(voice, source.rate(), outputRate);
    prime(voice, source);
    bool inside = true;
    while (remaining > 0 && inside) {
        const int chunk = std::min(remaining, k_advanceChunk);
        // 64 bits: a fast step times a whole chunk overflows 32.
        const std::int64_t q = static_cast<std::int64_t>(step) * chunk + voice.phase;
        voice.phase = static_cast<int>(q & 65535);
        // Only above three whole frames minus one unit does any skip happen. With a step of 65536,
        // a chunk of 100 and phase 0, q is 6553600. skipVoice is asked for 98 frames, two fewer
        // than 100, since fetchPair then fetches the pair's two frames.
        if (q > 196607) inside = source.skipVoice(voice, static_cast<int>((q >> 16) - 2));
        if (inside) inside = fetchPair(voice, source);
        // The whole chunk is counted even when the source ran out partway.
        remaining -= chunk;
    }
    return inside;
}

void FVoiceRenderer::updateGains(FVoiceState& voice)
{
    // Volume 64 and base 64 give level 64, since the product is shifted right by 6. Each side's
    // gain is its pan times that level.
    const int level = voice.volume * voice.baseVolume >> 6;
    voice.gainLeft = voice.panLeft * level;
    voice.gainRight = voice.panRight * level;
}

void FVoiceRenderer::enterLoop(FVoiceState& voice, int loopStart, int loopLength)
{
    // A voice that is already looping keeps its loop points and its loop-start pointer.
    if (voice.loopMode == FVoiceState::k_loop) return;
    voice.loopMode = FVoiceState::k_loop;
    voice.loopStart = loopStart;
    // Inclusive end: start 100 and length 50 give an end of 149.
    voice.loopEnd = loopStart + loopLength - 1;
    voice.loopStartPointer = nullptr;
}

void FVoiceRenderer::playPass(FAudioNodeData& context, FAudioNode& sender, FAudioBuffer& data, int& remaining)
{
    FVoiceState* voice = context.voice();
    FAudioBuffer* out = context.output();
    FAudioSpan* span = context.span();
    const int before = voice->position;
    // Renders only when the product of base volume and volume reaches 64, the data is not flagged
    // silent, and the span reaches position 0. A voice at position -1000 with a 512-frame span
    // gives -488 and stays silent, but its position still advances.
    if (voice->baseVolume * voice->volume >= 64 && !data.m_silent && voice->position + span->count >= 0) {
        render(*voice, data, *out, *span, remaining);
    } else {
        out->silenceSpan(span->start, span->count);
        advance(*voice, data, out->rate(), remaining);
    }
    if (!voice->m_progress.empty()) {
        const FAudioClock* clock = context.root().clock();
        // The latency is taken at the clock's frame count plus the span's start, or 0 without a
        // clock.
        const int milliseconds = clock != nullptr ? clock->latency(clock->frames + span->start) : 0;
        voice->m_progress.notifyProgress(&sender, before, voice->position, milliseconds);
    }
}

void FVoiceRenderer::mixBuffer(FAudioNodeData& context, FAudioNode& sender, FAudioBuffer* data, bool loops,
                               int loopStart, int loopLength)
{
    // Held for the whole call: an end listener may replace the source, which
    // drops the voice from the context.
    const FRef keepVoice = context.component(FAudioNodeData::k_voice);
    FVoiceState* voice = context.voice();
    FAudioBuffer* out = context.output();
    FAudioSpan* span = context.span();
    // Volume and gains are refreshed before the remaining check, so they stay current even for
    // spans that are already full.
    voice->volume = context.effectiveVolume();
    updateGains(*voice);
    int remaining = span->count - span->done;
    if (remaining < 1) return;
    // A voice that has ended stays silent until its source is replaced; its
    // end listeners have been told once.
    if (data == nullptr || voice->ended) {
        out->finishSpan(*span);
        return;
    }
    if (loops) enterLoop(*voice, loopStart, loopLength);
    playPass(context, sender, *data, remaining);
    // The ended check above keeps this notification to one per voice.
    if (voice->position >= data->frames()) {
        voice->ended = true;
        voice->m_ended.notify(reinterpret_cast<std::intptr_t>(&sender));
        out->finishSpan(*span);
        return;
    }
    // The whole source is one buffer: what it could not fill is silence.
    if (remaining > 0) out->finishSpan(*span);
}
