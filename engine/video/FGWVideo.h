#pragma once

#include "video/FGWVideoSequence.h"
#include "video/FVideoPlayer.h"

#include "core/FRef.h"

#include <cstdint>
#include <limits>
#include <vector>

class FImage;
class FInStream;
class FVideoHost;

// The player of the engine's own animation format (".gwvideo"): a big-endian
// header (version 8, frame count, frame rate, named sequences, a table of key
// frames) and then one record per frame, each a complete picture in one of the
// image area's formats (PNG, JPEG, JPEG32, PVR, each followed by its trailer),
// a delta picture whose pixels of alpha 1 keep the previous picture, or a
// repeat of frame 0.
//
// Reading the header decodes frame 0 only; other frames are decoded when they
// are first shown, so a clip costs one picture when it appears and one per
// frame as it plays, never all of them at once. Without keep-source the
// player reads the file into memory with the header (the source closes) and
// keeps every frame it decodes, walking forward in order from the first frame
// not yet kept; once all are kept the copy goes. With keep-source frames are
// decoded from the kept source, walking forward from the nearest key frame or
// kept frame, and the sprites drop them as they play on.
//
// Every operation holds the host's player lock, so frames are decoded on one
// thread at a time and an unload never frees what a decode is reading.
//
// Every count, offset and frame number from the file is checked before it is
// used: a broken file gives a failure report, never an access out of bounds
// or an allocation larger than the file could fill.
class FGWVideo : public FVideoPlayer
{
public:
    static constexpr uint32_t k_version = 8;
    static constexpr int32_t k_maximumFrames = 100000;
    static constexpr uint32_t k_maximumFrameRate = 100;
    static constexpr int32_t k_maximumKeyFrames = 250;
    static constexpr uint32_t k_maximumNameLength = 1000;
    // Bytes that follow a repeat record and a PVR picture.
    static constexpr int k_recordTail = 16;

    // Record type bytes.
    static constexpr uint8_t k_typeRepeat = 0x00;
    static constexpr uint8_t k_typePpm = 0x01;
    static constexpr uint8_t k_typePvr = 0x02;
    static constexpr uint8_t k_typePng = 0x10;
    static constexpr uint8_t k_typeJpeg = 0x11;
    static constexpr uint8_t k_typeJpeg32 = 0x12;
    static constexpr uint8_t k_typeDelta = 0x08;

    explicit FGWVideo(FVideoHost& host);
    ~FGWVideo() override;

    void unload() override;
    int32_t showKeyFrame(FVideoTarget& target, int32_t key) override;
    int32_t seekFrame(FVideoTarget& target, int32_t frame, bool noOutput = false) override;
    int32_t keyFrameFrame(int32_t key) override;
    int32_t frameCount() override;
    int32_t keyFrameCount() override;
    int32_t keyFrameLength(int32_t key) override;
    void releaseTarget(FVideoTarget& target) override;
    void storeFrame(FVideoTarget& target, int32_t frame) override;
    void dropFrames(int32_t first, int32_t last) override;
    void dropAllFrames() override;
    void readHeader() override;

    const std::vector<FGWVideoSequence>& sequences() const { return m_sequences; }
    bool isFrameStored(int32_t frame) const;
    // Frame records decoded since the player was made (how much work seeks cost).
    int64_t decodeCount() const { return m_decodeCount; }

private:
    void readHeaderAndFrames();
    void readSequences(FInStream& stream);
    void readKeyFrames(FInStream& stream, int32_t frames);
    // Without keep-source: makes sure frames 0 .. frame are kept.
    void keepFramesUpTo(int32_t frame);
    // Where frame records are read: the memory copy while frames remain to
    // be kept (without keep-source), else the host's source.
    FInStream& frameStream();
    void checkFrame(int32_t frame) const;
    void checkKey(int32_t key) const;
    // Decodes the record of frame `frame` at `offset` (0: its recorded offset)
    // and makes it the target's picture.
    void decodeFrame(FVideoTarget& target, int32_t frame, int64_t offset);
    FRefT<FImage> decodePicture(int32_t frame, int64_t offset, const FImage* previous);
    // decodePicture for a frame shown while the video plays: a frame that
    // fails (its failure reported) and every frame after it show an empty
    // picture, since the records after a broken one cannot be found, and
    // the clip plays on.
    FRefT<FImage> playedPicture(int32_t frame, int64_t offset, const FImage* previous);
    FRefT<FImage> frameZeroPicture();
    void showStored(FVideoTarget& target, int32_t frame);
    int32_t numberOfFrames() const { return static_cast<int32_t>(m_frames.size()); }

    FVideoHost& m_host;
    std::vector<FRefT<FImage>> m_frames;
    std::vector<int64_t> m_frameOffsets;
    std::vector<int64_t> m_keyFrameOffsets;
    std::vector<int32_t> m_keyFrameFrames;
    std::vector<FGWVideoSequence> m_sequences;
    // Without keep-source: the video's bytes in memory until every frame is
    // kept, and how many frames (from frame 0 on, in order) are kept.
    FRefT<FInStream> m_frameSource;
    int32_t m_keptFrames = 0;
    // The first frame that failed to decode while playing.
    static constexpr int32_t k_noBrokenFrame = std::numeric_limits<int32_t>::max();
    int32_t m_brokenFrom = k_noBrokenFrame;
    FRefT<FImage> m_nothing;
    int64_t m_decodeCount = 0;
};
