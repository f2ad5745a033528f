/*
 * Reads and plays a frame-based video format. readHeader checks the version, frame count and frame
 * rate, reads the optional sequences and the key-frame table, then decodes frame 0 to give the
 * picture its size. Frame records are read in order, and each decode stores where the next record
 * starts, so a frame's offset is known only once its predecessor or a key-frame entry gives it.
 * When the host does not keep its source, the bytes are held in memory and every frame up to the
 * one asked for is decoded and kept. Otherwise seeks decode on from the nearest kept frame,
 * current frame or key frame. A frame that fails to decode makes it and every later frame an empty
 * picture.
 */
#include "video/FGWVideo.h"

#include "asset/FAssetStream.h"
#include "core/FDebug.h"
#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "image/FImage.h"
#include "image/FJpeg32Loader.h"
#include "image/FJpegLoader.h"
#include "image/FPngLoader.h"
#include "image/FPvrLoader.h"
#include "io/FContentBounds.h"
#include "io/FInStream.h"
#include "io/FMemoryStreambuf.h"
#include "video/FVideoHost.h"
#include "video/FVideoTarget.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Smallest file size of a sequence record: name length, loop flag, entry count.
constexpr int64_t k_sequenceHeaderSize = 12;
// Each key-frame entry is a 32-bit frame number and a 32-bit offset.
constexpr int64_t k_keyFrameEntrySize = 8;

// Total length: bytes already read plus bytes left.
int64_t streamEnd(const FInStream& stream)
{
    return stream.position() + stream.remaining();
}

void moveTo(FInStream& stream, int64_t offset)
{
    // Clears the stream's error flags so that reads after the seek are not blocked by an earlier
    // failure. A seek that does not land exactly on the offset is reported as a corrupted file.
    stream.clear();
    const auto reached = stream.buffer()->pubseekpos(offset, std::ios_base::in);
    if (static_cast<int64_t>(reached) != offset)
        ZIBBO_FAIL(msgFileCorrupted,
                   "seek (" << offset << ") within the video (" << streamEnd(stream) << ")");
}

void skipBytes(FInStream& stream, int count)
{
    // The buffer holds k_recordTail bytes, and both callers pass exactly that count.
    char skipped[FGWVideo::k_recordTail];
    const std::streamsize got = stream.buffer()->sgetn(skipped, count);
    if (got != count)
        ZIBBO_FAIL(msgFileCorrupted,
                   "sizeRead (" << static_cast<int64_t>(got) << ") == sizeToRead (" << count << ")");
}

// The video's bytes in memory, at the source's position: a source in memory
// already serves as it is; any other (a zip member being inflated, a file) is
// read whole, so that it can close and the frames decode later without it.
// A video past what any clip needs is damaged: refused before it is read.
FRefT<FInStream> inMemory(FRefT<FInStream> source)
{
    FInStream& stream = *source;
    if (dynamic_cast<FMemoryStreambuf*>(stream.buffer()) != nullptr) return source;
    const int64_t at = stream.position();
    // The copy is read from offset 0 so that its offsets match the file's; the caller's position
    // is then restored in the copy.
    moveTo(stream, 0);
    FRefT<FInStream> copy = FAssetStream::readRest(stream, FContentBounds::k_videoBytes, "GW video");
    moveTo(*copy, at);
    return copy;
}

using Loader = void (*)(FInStream&, FImage&);

// Loaders by the low three bits of a picture record's type; null: none.
constexpr Loader k_pictureLoaders[8] = {FPngLoader::load, FJpegLoader::load, FJpeg32Loader::load};

} // namespace

FGWVideo::FGWVideo(FVideoHost& host) : m_host(host) {}

FGWVideo::~FGWVideo() = default;

void FGWVideo::unload()
{
    FMutexLock lock(m_host.playerLock());
    // Dropping the in-memory copy makes frameStream fall back to the host's source.
    m_frameSource = FRefT<FInStream>();
    m_keptFrames = 0;
    // With k_noBrokenFrame restored, every frame is decoded again.
    m_brokenFrom = k_noBrokenFrame;
    m_frames.clear();
    m_frameOffsets.clear();
    m_keyFrameOffsets.clear();
    m_keyFrameFrames.clear();
    m_sequences.clear();
}

void FGWVideo::readHeader()
{
    FMutexLock lock(m_host.playerLock());
    unload();
    try {
        readHeaderAndFrames();
    } catch (...) {
        // A half-read header must not answer for frames it does not hold.
        unload();
        throw;
    }
}

void FGWVideo::readHeaderAndFrames()
{
    if (!m_host.keepsSource()) m_frameSource = inMemory(m_host.sourceStreamHandle());
    FInStream& stream = frameStream();

    const uint32_t version = stream.readUInt32();
    if (version != k_version) ZIBBO_FAIL(msgFileCorrupted, "version (" << version << ") == " << k_version);
    const int32_t frames = stream.readInt32();
    // The unsigned compare also rejects negative counts: -1 becomes 0xFFFFFFFF, above any int32
    // limit.
    if (static_cast<uint32_t>(frames) > static_cast<uint32_t>(k_maximumFrames))
        ZIBBO_FAIL(msgFileCorrupted,
                   "numberOfFrames (" << frames << ") >= 0 && numberOfFrames <= " << k_maximumFrames);
    const uint32_t framePerSecond = stream.readUInt32();
    if (framePerSecond < 1 || framePerSecond > k_maximumFrameRate)
        ZIBBO_FAIL(msgFileCorrupted, "m_framePerSecond ("
                                         << framePerSecond
                                         << ") >= 1 && m_framePerSecond <= " << k_maximumFrameRate);
    m_host.setFrameRate(framePerSecond);
    // A nonzero flag word means a sequence block follows; the key-frame table comes next either
    // way.
    if (stream.readUInt32() != 0) readSequences(stream);
    readKeyFrames(stream, frames);

    // Every frame slot starts empty, and every offset starts at 0, which means not yet known.
    m_frames.assign(static_cast<std::size_t>(frames), FRefT<FImage>());
    m_frameOffsets.assign(static_cast<std::size_t>(frames), 0);
    if (frames == 0) {
        m_frameSource = FRefT<FInStream>();
        m_host.setPictureSize(0, 0);
        return;
    }
    // Frame 0's record begins right after the header and tables.
    m_frameOffsets[0] = stream.position();

    // Frame 0 gives the video its size; the others wait until shown. A
    // broken frame 0 fails the load.
    m_frames[0] = decodePicture(0, 0, nullptr);
    m_keptFrames = 1;
    // A one-frame video has nothing left to read once frame 0 is decoded, so the copy is dropped.
    if (frames == 1) m_frameSource = FRefT<FInStream>();
    const FImage* picture = m_frames[0].get();
    m_host.setPictureSize(picture != nullptr ? picture->width() : 0,
                          picture != nullptr ? picture->height() : 0);
}

void FGWVideo::keepFramesUpTo(int32_t frame)
{
    // Each frame is decoded over the one before it (a delta takes the pixels
    // it keeps from there), so they are decoded in order.
    for (; m_keptFrames <= frame; ++m_keptFrames) {
        const int32_t next = m_keptFrames;
        m_frames[next] = playedPicture(next, 0, next > 0 ? m_frames[next - 1].get() : nullptr);
    }
    // The copy is dropped once every frame is kept, or once the walk has passed the broken frame,
    // since nothing from there on is decoded.
    if (m_keptFrames == numberOfFrames() || m_keptFrames > m_brokenFrom) m_frameSource = FRefT<FInStream>();
}

FRefT<FImage> FGWVideo::playedPicture(int32_t frame, int64_t offset, const FImage* previous)
{
    // Frames at or past the first broken one are not decoded again.
    if (frame < m_brokenFrom) {
        // The failure report has been raised by then; the clip plays on.
        try {
            return decodePicture(frame, offset, previous);
        } catch (const FDebug::VellumcoreException&) {
        } catch (const FDebug::TreatedException&) {
        } catch (const std::exception&) {
        }
        // Recording the frame makes this frame and every later one return the shared empty
        // picture.
        m_brokenFrom = frame;
        ZIBBO_LOG(k_logWarn, false) << "Video frame " << frame
                                    << " failed to decode: the clip shows nothing from there on";
    }
    // The empty picture is made once and shared by all broken frames.
    if (m_nothing.get() == nullptr) m_nothing = makeRef(engineNew<FImage>(k_memObject));
    return m_nothing;
}

FInStream& FGWVideo::frameStream()
{
    // The in-memory copy is used when present; otherwise the host's source stream is read.
    if (FInStream* copy = m_frameSource.get()) return *copy;
    return m_host.sourceStream();
}

void FGWVideo::readSequences(FInStream& stream)
{
    // Two 32-bit values before the count are skipped.
    stream.readInt32();
    stream.readInt32();
    // At least 12 bytes per record means, for example, that 120 bytes left allow at most 10
    // sequences.
    const uint32_t count = stream.readUInt32();
    // Each record takes at least its three counts, so a count the file cannot
    // hold is refused before anything is allocated.
    if (count > stream.remaining() / k_sequenceHeaderSize)
        ZIBBO_FAIL(msgFileCorrupted, "sequences (" << count << ") <= bytes left / " << k_sequenceHeaderSize
                                                   << " (" << stream.remaining() / k_sequenceHeaderSize
                                                   << ")");
    m_sequences.resize(count);
    for (FGWVideoSequence& sequence : m_sequences) {
        const uint32_t length = stream.readUInt32();
        // The name is bounded both by k_maximumNameLength and by what the stream still holds
        // before the string is sized.
        if (length > k_maximumNameLength || length > stream.remaining())
            ZIBBO_FAIL(msgFileCorrupted, "sequence name length (" << length << ") <= " << k_maximumNameLength
                                                                  << " && <= bytes left ("
                                                                  << stream.remaining() << ")");
        sequence.m_name.resize(length);
        if (stream.buffer()->sgetn(sequence.m_name.data(), length) != static_cast<std::streamsize>(length))
            ZIBBO_FAIL(msgFileCorrupted, "sequence name (" << length << ") read in full");
        sequence.m_loop = stream.readUInt32() == 1;
        const uint32_t entries = stream.readUInt32();
        // The entry count is bounded by the bytes left divided by the entry size, so a huge count
        // cannot drive a huge loop.
        if (entries > stream.remaining() / FGWVideoSequenceEntry::k_fileSize)
            ZIBBO_FAIL(msgFileCorrupted,
                       "sequence entries (" << entries << ") <= bytes left / "
                                            << FGWVideoSequenceEntry::k_fileSize << " ("
                                            << stream.remaining() / FGWVideoSequenceEntry::k_fileSize << ")");
        for (uint32_t e = 0; e < entries; ++e) {
            FGWVideoSequenceEntry entry;
            entry.m_key = stream.readUInt32();
            entry.m_kind = stream.readUInt32();
            // An entry with the group flag set opens a new group, and the first entry always opens
            // one. Flags 0, 0, 1, 0 give two groups of two entries each.
            const bool startsGroup = stream.readUInt8() != 0;
            for (uint32_t& value : entry.m_values)
                value = stream.readUInt32();
            if (startsGroup || sequence.m_groups.empty()) sequence.m_groups.emplace_back();
            sequence.m_groups.back().push_back(entry);
        }
    }
}

void FGWVideo::readKeyFrames(FInStream& stream, int32_t frames)
{
    const int32_t count = stream.readInt32();
    if (count < 0 || count > k_maximumKeyFrames)
        ZIBBO_FAIL(msgFileCorrupted,
                   "numberOfKeyFrames (" << count << ") >= 0 && numberOfKeyFrames <= " << k_maximumKeyFrames);
    if (count > stream.remaining() / k_keyFrameEntrySize)
        ZIBBO_FAIL(msgFileCorrupted,
                   "numberOfKeyFrames (" << count << ") <= bytes left / " << k_keyFrameEntrySize);
    // Offsets are checked against the whole stream's length, not against the bytes that remain.
    const int64_t end = streamEnd(stream);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t frame = stream.readInt32();
        const int32_t offset = stream.readInt32();
        if (frame < 0 || frame >= frames)
            ZIBBO_FAIL(msgFileCorrupted, "keyFrameFrame (" << frame
                                                           << ") >= 0 && keyFrameFrame < numberOfFrames ("
                                                           << frames << ")");
        // Offset 0 is refused because decodePicture reads 0 as "use the stored offset", and a
        // stored offset of 0 means unknown.
        if (offset <= 0 || offset >= end)
            ZIBBO_FAIL(msgFileCorrupted,
                       "keyFrameOffset (" << offset << ") > 0 && keyFrameOffset < size (" << end << ")");
        m_keyFrameFrames.push_back(frame);
        m_keyFrameOffsets.push_back(offset);
    }
}

void FGWVideo::checkFrame(int32_t frame) const
{
    if (frame < 0 || frame >= numberOfFrames())
        ZIBBO_FAIL(msgIllegalOperation,
                   "frame (" << frame << ") >= 0 && frame < numberOfFrames (" << numberOfFrames() << ")");
}

void FGWVideo::checkKey(int32_t key) const
{
    if (key < 0 || key >= static_cast<int32_t>(m_keyFrameFrames.size()))
        ZIBBO_FAIL(msgIllegalOperation,
                   "key (" << key << ") >= 0 && key < numberOfKeyFrames (" << m_keyFrameFrames.size() << ")");
}

bool FGWVideo::isFrameStored(int32_t frame) const
{
    FMutexLock lock(m_host.playerLock());
    // A slot counts as stored only when both the handle and its image are set.
    return frame >= 0 && frame < numberOfFrames() && !m_frames[frame].isNull() &&
           m_frames[frame].get() != nullptr;
}

void FGWVideo::decodeFrame(FVideoTarget& target, int32_t frame, int64_t offset)
{
    // The target's current picture serves as the base for a delta frame.
    FRefT<FImage> picture = playedPicture(frame, offset, target.sourceImage().get());
    target.setSourceImage(std::move(picture));
}

FRefT<FImage> FGWVideo::decodePicture(int32_t frame, int64_t offset, const FImage* previous)
{
    m_host.complete();
    // A caller's offset, such as a key frame's, overrides the stored one; 0 means use the offset
    // the previous decode recorded.
    const int64_t at = offset != 0 ? offset : m_frameOffsets[frame];
    // Only frame 0 starts right after the header; any other record's place is
    // known once the frame before it has been decoded.
    if (at == 0) ZIBBO_FAIL(msgIllegalOperation, "offset of frame (" << frame << ") known");
    FInStream& stream = frameStream();
    moveTo(stream, at);
    ++m_decodeCount;

    FRefT<FImage> picture = makeRef(engineNew<FImage>(k_memObject));
    if (picture.get() == nullptr) ZIBBO_FAIL(msgSystemError, "engineNew (NULL)");
    picture->reportName();
    const uint8_t type = stream.readUInt8();
    // Only types below 0x20 are accepted. Types 0x10 to 0x1F pick a loader by their low three
    // bits. Any other type below 0x10 that is not named here reads no further bytes and yields an
    // empty picture.
    if (type >= 0x20) ZIBBO_FAIL(msgFileCorrupted, "Unsupported type (" << int(type) << ") & 0xf0");
    if (type == k_typeRepeat) {
        // frameZeroPicture may decode frame 0 from this same stream and move it, so the position
        // after the type byte is saved to return to.
        const int64_t tail = stream.position();
        // Frame 0 repeating itself shows nothing.
        if (frame != 0) picture = frameZeroPicture();
        if (stream.position() != tail) moveTo(stream, tail);
        skipBytes(stream, k_recordTail);
    } else if (type == k_typePpm) {
        // No loader reads that format, so the record's length is unknown.
        ZIBBO_FAIL(msgFileCorrupted, "Unsupported type (" << int(type) << ") & 0xf0");
    } else if (type == k_typePvr) {
        FPvrLoader::load(stream, *picture);
        skipBytes(stream, k_recordTail);
    } else if (type >= 0x10) {
        // For example, type 0x11 selects the second loader (JPEG); a type whose low bits pick an
        // empty slot decodes nothing.
        const Loader load = k_pictureLoaders[type & 7];
        if (load != nullptr) {
            load(stream, *picture);
            // A delta picture takes the pixels it keeps from the previous frame; with no previous
            // picture it stays as decoded.
            if ((type & k_typeDelta) != 0 && previous != nullptr) picture->replaceKeyedPixels(*previous, 1);
        }
    }
    // Recording where this record ended lets the next frame be decoded without a key frame.
    if (frame + 1 < numberOfFrames()) m_frameOffsets[frame + 1] = stream.position();
    picture->reportName();
    return picture;
}

FRefT<FImage> FGWVideo::frameZeroPicture()
{
    // A kept frame 0 is shared rather than decoded again.
    if (isFrameStored(0)) return m_frames[0];
    // Kept frames were dropped: decode frame 0 again, then carry on where the
    // repeat record ends (the caller moves the stream back).
    return decodePicture(0, 0, nullptr);
}

void FGWVideo::showStored(FVideoTarget& target, int32_t frame)
{
    target.setSourceImage(m_frames[frame]);
}

void FGWVideo::storeFrame(FVideoTarget& target, int32_t frame)
{
    FMutexLock lock(m_host.playerLock());
    // -1 stands for the target's current frame.
    if (frame == -1) frame = target.currentFrame();
    checkFrame(frame);
    // An existing picture is never overwritten.
    if (!isFrameStored(frame)) m_frames[frame] = target.sourceImage();
}

int32_t FGWVideo::showKeyFrame(FVideoTarget& target, int32_t key)
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    checkKey(key);
    const int32_t frame = m_keyFrameFrames[key];
    // When frames are kept, every frame up to the key frame is decoded first, so the key frame is
    // then shown from storage.
    if (!m_host.keepsSource()) keepFramesUpTo(frame);
    if (!isFrameStored(frame))
        decodeFrame(target, frame, m_keyFrameOffsets[key]);
    else
        showStored(target, frame);
    return frame;
}

int32_t FGWVideo::seekFrame(FVideoTarget& target, int32_t frame, bool)
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    checkFrame(frame);
    if (!m_host.keepsSource()) keepFramesUpTo(frame);
    if (isFrameStored(frame)) {
        showStored(target, frame);
        return frame;
    }
    if (frame == 0) {
        decodeFrame(target, 0, 0);
        return 0;
    }
    const int32_t current = target.currentFrame();
    // The target already shows that frame, so there is nothing to do.
    if (frame == current) return frame;
    // For the next frame with a known offset, decoding goes straight on from the target's picture.
    if (current >= 0 && current < frame && frame == current + 1 && m_frameOffsets[frame] != 0) {
        decodeFrame(target, frame, 0);
        return frame;
    }

    // The nearest start below the frame: the current frame when it is below
    // and its successor's place is known, else the closest key frame below.
    int32_t start = -1;
    int32_t key = -1;
    int64_t best = std::numeric_limits<int64_t>::max();
    // With current 7, frame 8's offset known and a target of 10, the start is 7 at distance 3; a
    // key frame at 9 would beat it with distance 1.
    if (current >= 0 && current < frame && m_frameOffsets[current + 1] != 0) {
        start = current;
        best = frame - current;
    }
    for (int32_t k = 0; k < static_cast<int32_t>(m_keyFrameFrames.size()); ++k) {
        const int32_t keyFrame = m_keyFrameFrames[k];
        // A key frame exactly at the target is shown directly.
        if (keyFrame == frame) return showKeyFrame(target, k);
        if (keyFrame < frame && frame - keyFrame < best) {
            best = frame - keyFrame;
            key = k;
            start = keyFrame;
        }
    }
    // A kept frame closer to the target needs no key frame.
    bool startsStored = false;
    // The loop runs upward, so the highest stored frame below the target becomes the start.
    for (int32_t f = std::max(start, 0); f < frame; ++f) {
        if (isFrameStored(f)) {
            start = f;
            key = -1;
            startsStored = true;
        }
    }
    ZIBBO_LOG(k_logWarn, false) << "EVIL! Trying to skip in a unloaded animation sequence. Will have to skip "
                                << frame - start << " frames (From " << start << " to " << frame << ")";

    // When the start is the current frame, none of these branches runs, because the target already
    // shows it and the walk decodes on from there.
    if (key >= 0) {
        showKeyFrame(target, key);
        storeFrame(target, start);
    } else if (startsStored) {
        // A delta frame after the start needs the start's picture before it.
        showStored(target, start);
    } else if (start < 0) {
        // Nothing below the frame to start from: the walk begins at frame 0.
        decodeFrame(target, 0, 0);
        storeFrame(target, 0);
        start = 0;
    }
    // Each frame from start+1 to the target is decoded over the one before it and stored, which
    // also records the next frame's offset.
    for (int32_t f = start + 1; f <= frame; ++f) {
        decodeFrame(target, f, 0);
        storeFrame(target, f);
    }
    return frame;
}

int32_t FGWVideo::keyFrameFrame(int32_t key)
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    checkKey(key);
    return m_keyFrameFrames[key];
}

int32_t FGWVideo::frameCount()
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    return numberOfFrames();
}

int32_t FGWVideo::keyFrameCount()
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    return static_cast<int32_t>(m_keyFrameFrames.size());
}

int32_t FGWVideo::keyFrameLength(int32_t key)
{
    FMutexLock lock(m_host.playerLock());
    m_host.complete();
    checkKey(key);
    // The length runs to the next key frame, or to the end for the last one: key frames at 0 and
    // 30 in 50 frames give 30 and 20.
    const int32_t next = key + 1 < static_cast<int32_t>(m_keyFrameFrames.size()) ? m_keyFrameFrames[key + 1]
                                                                                 : numberOfFrames();
    return next - m_keyFrameFrames[key];
}

void FGWVideo::releaseTarget(FVideoTarget&) {}

void FGWVideo::dropFrames(int32_t first, int32_t last)
{
    FMutexLock lock(m_host.playerLock());
    // Frames are dropped only when the host keeps its source; otherwise kept frames stay, since
    // keepFramesUpTo never decodes frames below m_keptFrames again.
    if (!m_host.keepsSource()) return;
    // Both bounds are clamped into 0..numberOfFrames, and last is exclusive.
    first = std::clamp(first, 0, numberOfFrames());
    last = std::clamp(last, 0, numberOfFrames());
    for (int32_t f = first; f < last; ++f)
        m_frames[f] = FRefT<FImage>();
}

void FGWVideo::dropAllFrames()
{
    dropFrames(0, numberOfFrames());
}
