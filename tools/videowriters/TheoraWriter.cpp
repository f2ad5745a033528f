/*
 * Turns RGB test pictures into a Theora video in an Ogg container, using libtheora to encode and
 * libogg to frame the packets into pages. writeTheora sets up the encoder from a TheoraClip. It
 * can optionally patch fields in the first header packet, so a test can get an out-of-range
 * header. For each frame, toPlanes builds edge-padded, subsampled Y'CbCr planes, and the encoder's
 * packets are paged into one byte vector. foreignStream supplies another codec's start and end
 * pages, which can be placed around the Theora headers. movingPictures and movingClip make frames
 * that scroll sideways.
 */
#include "tools/videowriters/TheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cmath>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void flushPages(Bytes& out, ogg_stream_state& stream)
{
    // ogg_stream_flush writes out a page even when it is not full, so looping until it returns 0
    // empties everything the stream holds.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        appendPage(out, page);
}

uint8_t clampByte(double v)
{
    // Clamps to 0..255 before rounding, so -3.2 gives 0 and 254.6 gives 255.
    return static_cast<uint8_t>(std::lround(v < 0 ? 0 : (v > 255 ? 255 : v)));
}

// Planes of the coded frame; the padding repeats the picture's edge.
struct Planes
{
    int32_t width[3];
    int32_t height[3];
    Bytes data[3];
};

// Chroma shifts: 4:2:0 halves both axes and 4:2:2 halves only the width. A 48x32 frame in 4:2:0
// gives 24x16 Cb and Cr planes.
Planes toPlanes(const TheoraClip& clip, const TestPicture& picture, int32_t frameW, int32_t frameH)
{
    const int xs = clip.sampling == TheoraClip::k444 ? 0 : 1;
    const int ys = clip.sampling == TheoraClip::k420 ? 1 : 0;
    Planes p;
    p.width[0] = frameW;
    p.height[0] = frameH;
    for (int c = 1; c < 3; ++c) {
        p.width[c] = frameW >> xs;
        p.height[c] = frameH >> ys;
    }
    for (int c = 0; c < 3; ++c)
        p.data[c].assign(static_cast<std::size_t>(p.width[c]) * p.height[c], 0);
    // Full-resolution Y', Cb, Cr over the coded frame.
    std::vector<double> full[3];
    for (auto& f : full)
        f.assign(static_cast<std::size_t>(frameW) * frameH, 0);
    for (int32_t y = 0; y < frameH; ++y) {
        for (int32_t x = 0; x < frameW; ++x) {
            // Clamping the picture coordinate repeats the nearest edge pixel across the padding.
            // With pictureX 4, frame columns 0..3 copy picture column 0.
            int32_t px = std::min(std::max(x - clip.pictureX, 0), clip.width - 1);
            int32_t py = std::min(std::max(y - clip.pictureY, 0), clip.height - 1);
            uint8_t yy, cb, cr;
            rgbToStudioYCbCr(&picture.rgb[(static_cast<std::size_t>(py) * clip.width + px) * 3], yy, cb, cr);
            const std::size_t i = static_cast<std::size_t>(y) * frameW + x;
            full[0][i] = yy;
            full[1][i] = cb;
            full[2][i] = cr;
        }
    }
    // Each output sample averages a block of 2^bx by 2^by full-resolution samples. Luma uses a 1x1
    // block, so it is a copy. A 4:2:0 chroma sample (x,y) averages (2x,2y), (2x+1,2y), (2x,2y+1)
    // and (2x+1,2y+1), then divides by 4.
    for (int c = 0; c < 3; ++c) {
        const int bx = c == 0 ? 0 : xs;
        const int by = c == 0 ? 0 : ys;
        for (int32_t y = 0; y < p.height[c]; ++y) {
            for (int32_t x = 0; x < p.width[c]; ++x) {
                double sum = 0;
                for (int dy = 0; dy < (1 << by); ++dy)
                    for (int dx = 0; dx < (1 << bx); ++dx)
                        sum += full[c][static_cast<std::size_t>((y << by) + dy) * frameW + (x << bx) + dx];
                p.data[c][static_cast<std::size_t>(y) * p.width[c] + x] = clampByte(sum / (1 << (bx + by)));
            }
        }
    }
    return p;
}

// An Ogg stream of another codec that begins before the Theora stream: one
// BOS page whose packet no Theora decoder takes, and an end page.
void foreignStream(Bytes& out, Bytes& tail)
{
    ogg_stream_state s;
    // The BOS page goes to out at once. The end page goes to tail, so the caller decides where it
    // lands relative to the Theora pages.
    ogg_stream_init(&s, 0x51DE);
    unsigned char first[30] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
    ogg_packet packet{};
    packet.packet = first;
    packet.bytes = sizeof(first);
    packet.b_o_s = 1;
    ogg_stream_packetin(&s, &packet);
    flushPages(out, s);
    unsigned char last[4] = {0x05, 0, 0, 0};
    packet.packet = last;
    packet.bytes = sizeof(last);
    packet.b_o_s = 0;
    packet.e_o_s = 1;
    packet.packetno = 1;
    ogg_stream_packetin(&s, &packet);
    flushPages(tail, s);
    ogg_stream_clear(&s);
}

} // namespace

void rgbToStudioYCbCr(const uint8_t* rgb, uint8_t& y, uint8_t& cb, uint8_t& cr)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    // Studio range maps white (255,255,255) to Y' 16+219=235 and Cb = Cr = 128, and maps black to
    // Y' 16.
    y = clampByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    cb = clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
    cr = clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
}

std::vector<uint8_t> writeForeignOggStream()
{
    Bytes out;
    Bytes tail;
    foreignStream(out, tail);
    // With no Theora stream, the foreign end page directly follows its start page.
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::vector<TestPicture> movingPictures(int32_t width, int32_t height, int32_t count, uint32_t seed)
{
    const TestPicture base = TestPicture::make(width, height, seed);
    std::vector<TestPicture> frames;
    for (int32_t i = 0; i < count; ++i) {
        TestPicture p = base;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Frame i takes base pixel (x+3i) mod width, so the content moves left by 3 pixels
                // per frame and wraps. With width 10, i=3, x=5, it reads from column 4.
                const int32_t from = (x + 3 * i) % width;
                for (int c = 0; c < 3; ++c)
                    p.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                        base.rgb[(static_cast<std::size_t>(y) * width + from) * 3 + c];
            }
        frames.push_back(std::move(p));
    }
    return frames;
}

TheoraClip movingClip(int32_t width, int32_t height, int32_t frames, uint32_t seed)
{
    TheoraClip clip;
    clip.width = width;
    clip.height = height;
    clip.frames = movingPictures(width, height, frames, seed);
    return clip;
}

std::vector<uint8_t> writeTheora(const TheoraClip& clip)
{
    th_info info;
    th_info_init(&info);
    // Rounds offset plus picture size up to a multiple of 16. With pictureX 0 and width 50, the
    // frame is 64 wide.
    info.frame_width = static_cast<uint32_t>((clip.pictureX + clip.width + 15) & ~15);
    info.frame_height = static_cast<uint32_t>((clip.pictureY + clip.height + 15) & ~15);
    info.pic_width = static_cast<uint32_t>(clip.width);
    info.pic_height = static_cast<uint32_t>(clip.height);
    info.pic_x = static_cast<uint32_t>(clip.pictureX);
    info.pic_y = static_cast<uint32_t>(clip.pictureY);
    info.fps_numerator = clip.fpsNumerator;
    info.fps_denominator = clip.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    // The Sampling values are libtheora's pixel format numbers, so the cast passes them through
    // unchanged.
    info.pixel_fmt = static_cast<th_pixel_fmt>(clip.sampling);
    info.target_bitrate = 0;
    info.quality = clip.quality;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    // A null return means libtheora rejected the th_info settings.
    if (encoder == nullptr) throw std::runtime_error("th_encode_alloc refused the clip settings");
    int interval = clip.keyFrameInterval;
    // The interval goes through a local because th_encode_ctl takes a pointer to the value.
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

    Bytes out;
    Bytes foreignTail;
    // The foreign BOS page is written before any Theora page.
    if (clip.foreignStreamFirst) foreignStream(out, foreignTail);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7E0);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    // th_encode_flushheader returns each header packet in turn, then 0 once all have been given
    // out.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        if (first && clip.fpsDenominatorField >= 0) {
            // The identification header keeps the denominator at bytes 26..29.
            const auto d = static_cast<uint32_t>(clip.fpsDenominatorField);
            // The value is written big-endian: a denominator of 1 becomes 00 00 00 01.
            for (int i = 0; i < 4; ++i)
                packet.packet[26 + i] = static_cast<unsigned char>(d >> (24 - 8 * i));
        }
        if (first && clip.macroblocksAcrossField >= 0) {
            // ... and the frame's width in macroblocks at bytes 10 and 11.
            packet.packet[10] = static_cast<unsigned char>(clip.macroblocksAcrossField >> 8);
            packet.packet[11] = static_cast<unsigned char>(clip.macroblocksAcrossField);
        }
        ogg_stream_packetin(&stream, &packet);
        // The first header has a page of its own.
        if (first) flushPages(out, stream);
        first = false;
    }
    flushPages(out, stream);
    // The foreign stream's end page sits between the Theora headers and the first frame page.
    out.insert(out.end(), foreignTail.begin(), foreignTail.end());

    const int32_t frameW = static_cast<int32_t>(info.frame_width);
    const int32_t frameH = static_cast<int32_t>(info.frame_height);
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
        Planes planes = toPlanes(clip, clip.frames[f], frameW, frameH);
        th_ycbcr_buffer buffer;
        for (int c = 0; c < 3; ++c) {
            buffer[c].width = planes.width[c];
            buffer[c].height = planes.height[c];
            buffer[c].stride = planes.width[c];
            buffer[c].data = planes.data[c].data();
        }
        if (th_encode_ycbcr_in(encoder, buffer) != 0) throw std::runtime_error("th_encode_ycbcr_in failed");
        // The last flag on the final frame tells the encoder to end the stream with that frame's
        // packets.
        const int last = f + 1 == clip.frames.size() ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        // ogg_stream_pageout gives only full pages. Whatever is left is flushed after the last
        // frame.
        while (ogg_stream_pageout(&stream, &page) > 0)
            appendPage(out, page);
    }
    flushPages(out, stream);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}
