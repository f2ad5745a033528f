/*
 * Loads a GWSample asset. The fixed-size header gives the format and the loop. The sound is then
 * either left with its source for streaming through decodeStream, or decoded whole into one 16-bit
 * buffer. Both paths decode through FGwSampleReader, which reads through a callback whose offsets
 * count from the first byte after the header. Streaming decodes in passes that follow the loop,
 * handing each chunk to the task's ring and leaving when the task gives no entry.
 */
#include "audio/FAudioGWSampleModule.h"

#include "audio/FAudioStreamTask.h"
#include "audio/FGwSampleReader.h"
#include "audio/FSample.h"
#include "core/FErrorMessage.h"
#include "core/FServiceSlots.h"
#include "io/FContentBounds.h"

#include <algorithm>

namespace {

// This is the smallest chunk a streamed pass decodes; at higher rates a chunk holds half a second
// instead, so 44100 Hz gives 22050 frames.
constexpr int k_chunkFrames = 16384;

FGwSampleReader::Header readHeader(FInStream& stream)
{
    uint8_t bytes[FGwSampleReader::k_headerBytes];
    stream.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    // A short read fails as a corrupted file, so the header is never parsed from partial bytes.
    if (stream.gcount() != static_cast<std::streamsize>(sizeof(bytes)))
        ZIBBO_FAIL(msgFileCorrupted, "header (" << stream.gcount() << ") == " << sizeof(bytes));
    return FGwSampleReader::parseHeader(bytes);
}

void setLoop(FSample& sample, const FGwSampleReader::Header& header)
{
    sample.setLoop((header.flags & FGwSampleReader::k_flagLoops) != 0,
                   (header.flags & FGwSampleReader::k_flagSecond) != 0, static_cast<int>(header.loopStart),
                   static_cast<int>(header.loopLength));
}

} // namespace

FAudioGWSampleModule::FAudioGWSampleModule() : FAssetLoaderModule(k_slotGwSampleLoader) {}

FAsset* FAudioGWSampleModule::newAsset()
{
    return engineNew<FSample>(k_memObject);
}

void FAudioGWSampleModule::load(FAsset& asset)
{
    auto* sample = dynamic_cast<FSample*>(&asset);
    if (sample == nullptr) ZIBBO_FAIL(msgIllegalOperation, "asset (" << asset.id() << ") is a sample");
    FInStream* stream = asset.waitSource();
    if (stream == nullptr) ZIBBO_FAIL(msgIllegalOperation, "source of asset (" << asset.id() << ") != NULL");
    const FGwSampleReader::Header header = readHeader(*stream);
    setLoop(*sample, header);
    // A streamed sample keeps only its loop and decoder here; no PCM memory is allocated.
    if ((asset.entryFlags() & FAsset::k_flagKeepSource) != 0) {
        sample->setStreamDecoder(&FAudioGWSampleModule::decodeStream, asset.sourceHandle());
        return;
    }
    const int channels = header.channels();
    const int frames = header.frames();
    FContentBounds::checkSize("GWSample sound decoded whole",
                              int64_t{frames} * channels * static_cast<int64_t>(sizeof(int16_t)),
                              FContentBounds::k_decodedSoundBytes);
    // The data must hold every frame the header promises before the buffer
    // for them is allocated: a damaged size would claim gigabytes.
    const std::streamoff dataStart = stream->tellg();
    stream->seekg(0, std::ios::end);
    const std::streamoff available = stream->tellg() - dataStart;
    stream->seekg(dataStart);
    // These are the data bytes the frames take: one a frame for two channels, otherwise one per
    // two frames rounded up, so 5 mono frames need 3.
    const int64_t needed = channels == 2 ? frames : (static_cast<int64_t>(frames) + 1) / 2;
    if (!*stream || available < needed)
        ZIBBO_FAIL(msgFileCorrupted, "ADPCM data (" << available << ") >= " << needed);
    FRefT<FAudioBuffer> data =
        FAudioBuffer::make(FAudioBuffer::k_int16, channels, static_cast<float>(header.rate), frames);
    if (data.get() == nullptr) ZIBBO_FAIL(msgSystemError, "PCM buffer (" << header.pcmBytes << ") != NULL");
    // The reader's offsets are relative to dataStart, so each read seeks there first.
    FGwSampleReader reader(header, [stream, dataStart](int64_t offset, void* buffer, int64_t size) {
        stream->seekg(dataStart + offset);
        stream->read(static_cast<char*>(buffer), size);
        return static_cast<int64_t>(stream->gcount());
    });
    reader.decode(reinterpret_cast<int16_t*>(data->frameAddress(0)), frames);
    sample->setData(static_cast<FRefT<FAudioBuffer>&&>(data));
}

void FAudioGWSampleModule::decodeStream(FAudioStreamTask& task)
{
    FSample& sample = task.sample();
    uint8_t bytes[FGwSampleReader::k_headerBytes];
    // The header is read again from the kept source at offset 0, and the reader's offsets then
    // start after it.
    if (sample.readStream(0, bytes, sizeof(bytes)) != static_cast<int64_t>(sizeof(bytes)))
        ZIBBO_FAIL(msgFileCorrupted, "header (short) == " << sizeof(bytes));
    const FGwSampleReader::Header header = FGwSampleReader::parseHeader(bytes);
    FGwSampleReader reader(header, [&sample](int64_t offset, void* buffer, int64_t size) {
        return sample.readStream(FGwSampleReader::k_headerBytes + offset, buffer, size);
    });
    // A pass stops at the loop end or at the sample's last frame, whichever comes first.
    const int end = std::min(header.frames(), task.passEnd());
    const int chunk = std::max(k_chunkFrames, static_cast<int>(header.rate / 2));
    // The first pass starts at frame 0. nextPass gives the loop start only when a pass reached
    // passEnd exactly, so a loop reaching past the last frame ends playback at the stream's end.
    for (int start = 0; start >= 0; start = task.nextPass(reader.frame())) {
        reader.seek(start);
        while (reader.frame() < end) {
            const int n = std::min(chunk, end - reader.frame());
            // This blocks until the mixer frees an entry; null means the task was stopped, and the
            // decoder leaves at once.
            FRefT<FAudioBuffer>* entry = task.nextEntry();
            if (entry == nullptr) return;
            // Each chunk records the frame where it starts, which after a wrap is the loop start
            // again.
            FRefT<FAudioBuffer> data = FAudioBuffer::make(FAudioBuffer::k_int16, header.channels(),
                                                          static_cast<float>(header.rate), n, reader.frame());
            if (data.get() == nullptr) ZIBBO_FAIL(msgSystemError, "PCM chunk (" << n << ") != NULL");
            reader.decode(reinterpret_cast<int16_t*>(data->frameAddress(0)), n);
            *entry = static_cast<FRefT<FAudioBuffer>&&>(data);
            task.deliver();
        }
    }
}
