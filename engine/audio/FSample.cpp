/*
 * Plays a sample either from one buffer decoded whole or by streaming it, and serves the bytes
 * that the stream decoders read. prepare gives each play a fresh voice. When nothing was decoded
 * whole but a stream decoder is installed, it also starts a stream task for that voice. mix then
 * mixes the whole buffer, takes the stream path, or ends the voice at once. Streaming voices run
 * the decoder through decodeStream and fetch their bytes with readStream, which serializes every
 * access to the one kept source under m_streamLock.
 */
#include "audio/FSample.h"

#include "asset/FAssetLoader.h"
#include "audio/FAudioNodeData.h"
#include "audio/FAudioSpan.h"
#include "audio/FAudioStreamTask.h"
#include "audio/FVoiceRenderer.h"
#include "audio/FVoiceState.h"
#include "core/FApplication.h"
#include "core/FServiceSlots.h"
#include "io/FContentBounds.h"

#include <cstdint>

FSample::FSample() = default;

FSample::~FSample()
{
    m_streamDecoder = nullptr;
    m_streamSource.release();
    m_data.release();
}

void FSample::readKindData(FInStream&)
{
    // Exact comparison, case included. No loader fills the Speex slot, so
    // such a sample gets no content.
    struct Choice
    {
        const char16_t* extension;
        int slot;
    };
    static constexpr Choice k_choices[] = {
        {u".gwsample", k_slotGwSampleLoader},
        {u".vorbis", k_slotVorbisLoader},
        {u".speex", k_slotSpeexLoader},
    };
    // An extension that is not in the table never calls setLoader, so the loader stays as it was.
    const FString extension = firstExtension();
    for (const Choice& choice : k_choices) {
        if (extension == choice.extension) {
            setLoader(findService<FAssetLoader>(choice.slot));
            return;
        }
    }
}

// The forced flag is ignored. The decoder is kept, so isStreamed stays true, but readStream
// returns 0 from then on because the source is null.
void FSample::releaseData(bool)
{
    m_data.release();
    m_streamSource.release();
}

int64_t FSample::wholeReadBound() const
{
    return FContentBounds::k_soundBytes;
}

void FSample::setLoop(bool loops, bool secondFlag, int loopStart, int loopLength)
{
    m_loops = loops;
    m_secondFlag = secondFlag;
    m_loopStart = loopStart;
    m_loopLength = loopLength;
}

void FSample::setStreamDecoder(StreamDecoder decoder, FRefT<FInStream> source)
{
    m_streamDecoder = static_cast<StreamDecoder&&>(decoder);
    m_streamSource = static_cast<FRefT<FInStream>&&>(source);
}

void FSample::decodeStream(FAudioStreamTask& task)
{
    // With no decoder installed, the call does nothing.
    if (m_streamDecoder) m_streamDecoder(task);
}

int64_t FSample::readStream(int64_t offset, void* buffer, int64_t size)
{
    // The lock covers the seek and the read together, because all voices share this one stream's
    // position.
    FMutexLock guard(m_streamLock);
    FInStream* stream = m_streamSource.isNull() ? nullptr : waitForRefTarget(m_streamSource);
    if (stream == nullptr || size <= 0) return 0;
    // Resets the error flags, such as the failbit left by an earlier short read, which would
    // otherwise make seekg fail.
    stream->clear();
    stream->seekg(offset);
    if (!*stream) return 0;
    stream->read(static_cast<char*>(buffer), size);
    // The count actually read: asking for 4096 bytes with 1000 left returns 1000.
    return stream->gcount();
}

void FSample::prepare(FAudioNodeData& context)
{
    // Runs first so that the m_data and isStreamed checks below see what loading filled in.
    complete();
    auto* voice = engineNew<FVoiceState>(k_memObject);
    // Replaces any earlier voice in the context. A failed allocation stores a null voice, and no
    // stream task is made for it.
    context.component(FAudioNodeData::k_voice) = makeRef(voice);
    // A sample that has both a whole buffer and a decoder plays the buffer.
    if (voice != nullptr && m_data.get() == nullptr && isStreamed()) {
        voice->streamTask = makeRef(engineNew<FAudioStreamTask>(k_memObject, voice, this));
        if (voice->streamTask.get() != nullptr) voice->streamTask->start();
    }
}

void FSample::mix(FAudioNodeData& context)
{
    // The whole buffer takes precedence over a stream task.
    if (m_data.get() != nullptr || context.voice()->streamTask.get() != nullptr) {
        if (m_data.get() != nullptr)
            FVoiceRenderer::mixBuffer(context, *this, m_data.get(), m_loops, m_loopStart, m_loopLength);
        else
            mixStream(context);
        return;
    }
    // Nothing to play (no loader, or a failed load): the voice ends at once,
    // so whoever waits for its end is not left waiting forever.
    const FRef keepVoice = context.component(FAudioNodeData::k_voice);
    FVoiceState* voice = context.voice();
    FAudioSpan* span = context.span();
    // With no frames left in this span, nothing is ended now; a later call that has frames reports
    // the end.
    if (span->count - span->done < 1) return;
    // The end is notified only once; later calls just finish the span.
    if (!voice->ended) {
        voice->ended = true;
        voice->m_ended.notify(reinterpret_cast<std::intptr_t>(static_cast<FAsset*>(this)));
    }
    context.output()->finishSpan(*span);
}

void FSample::mixStream(FAudioNodeData& context)
{
    const FRef keepVoice = context.component(FAudioNodeData::k_voice);
    FVoiceState* voice = context.voice();
    FAudioBuffer* out = context.output();
    FAudioSpan* span = context.span();
    // Volume and gains are refreshed even when the span has nothing left to fill.
    voice->volume = context.effectiveVolume();
    FVoiceRenderer::updateGains(*voice);
    int remaining = span->count - span->done;
    if (remaining < 1) return;
    if (voice->ended) {
        out->finishSpan(*span);
        return;
    }
    FAudioStreamTask& task = *voice->streamTask;
    const FAudioBuffer* previous = nullptr;
    for (;;) {
        FAudioBuffer* d = task.current();
        // Pointers into the previous chunk are cleared before each pass, since the pass may see a
        // different buffer.
        voice->readPointer = nullptr;
        voice->loopStartPointer = nullptr;
        if (d == nullptr) {
            if (!task.stopped()) {
                out->finishSpan(*span); // the decoder is behind: silence, no wait
                return;
            }
            break;
        }
        // The task has not yet replaced the chunk that was just used up. The rest of the span
        // stays silent rather than replaying that chunk. For example, with 512 frames to fill and
        // a 300-frame chunk, 212 frames remain silent.
        if (d == previous) {
            out->finishSpan(*span);
            return;
        }
        previous = d;
        // enterLoop returns at once after the first time, so repeating it on each chunk keeps the
        // loop points set by the first.
        if (m_loops) FVoiceRenderer::enterLoop(*voice, m_loopStart, m_loopLength);
        FVoiceRenderer::playPass(context, *this, *d, remaining);
        if (remaining > 0) task.requestNext();
        if (remaining < 1) return;
    }
    // Reached only when the task has stopped with no chunk. The ended check above makes this
    // notification happen once.
    voice->ended = true;
    voice->m_ended.notify(reinterpret_cast<std::intptr_t>(static_cast<FAsset*>(this)));
    out->finishSpan(*span);
}
