/*
 * Encodes interleaved 16-bit samples into one in-memory Ogg Vorbis stream. The VBR encoder is set
 * up first, then the loop tags and the given comments are added, and the three header packets are
 * flushed onto pages of their own. The audio is then fed in blocks of at most 1024 frames, and
 * every encoded packet is kept with its granule position. That packet list is written spec.repeats
 * times, and at least once, with the granules shifted so each pass follows the last. All libvorbis
 * and libogg state is freed at the end.
 */
#include "tools/audiowriters/VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A page is written as its header bytes followed by its body bytes. Both are copied here because
// the page only points into the stream's own buffers.
void append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// An audio packet as the encoder gave it, kept to be written.
struct Packet
{
    std::vector<unsigned char> bytes;
    // This is the granule of a single pass as the encoder gave it. It is shifted by whole pass
    // lengths when the packet is written again.
    ogg_int64_t granule = 0;
};

} // namespace

std::vector<uint8_t> writeVorbis(const VorbisSpec& spec, const std::vector<int16_t>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // A non-zero result means this channel count, rate and quality cannot be encoded. Only info
    // exists yet, so it is the only thing cleared before throwing.
    if (vorbis_encode_init_vbr(&info, spec.channels, spec.rate, spec.quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    // The loopstart and looplength tags are written only when spec.loops is set.
    if (spec.loops) {
        vorbis_comment_add_tag(&comment, "loopstart", std::to_string(spec.loopStart).c_str());
        vorbis_comment_add_tag(&comment, "looplength", std::to_string(spec.loopLength).c_str());
    }
    for (const std::string& text : spec.comments)
        vorbis_comment_add(&comment, text.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5a1b0c);

    std::vector<uint8_t> out;
    ogg_packet header, commentPacket, setup;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &setup);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &setup);
    ogg_page page;
    // Audio starts on a fresh page after the headers.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    std::vector<Packet> packets;
    // Only whole frames are counted, so a trailing sample that does not fill a frame is dropped.
    // For example, 5 stereo samples give 2 frames.
    const int frames = static_cast<int>(samples.size()) / spec.channels;
    constexpr int k_block = 1024;
    // The loop runs once more after the last samples. With 2500 frames it writes 1024, 1024 and
    // 452, then n is 0 and the end is marked. done then steps one past frames, so the loop stops.
    // With no frames at all, only the end mark is written.
    for (int done = 0; done <= frames;) {
        const int n = std::min(k_block, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < spec.channels; ++c)
                    buffer[c][i] = samples[static_cast<size_t>(done + i) * spec.channels + c] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, n); // 0 marks the end
        done += n > 0 ? n : 1;
        // This drains every block the analysis has ready before more samples are given.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
                packets.push_back({{packet.packet, packet.packet + packet.bytes}, packet.granulepos});
        }
    }
    // Each repeat goes on where the one before it ended.
    const ogg_int64_t length = packets.empty() ? 0 : packets.back().granule;
    // Packet numbers 0 to 2 went to the three headers.
    ogg_int64_t number = 3;
    for (int r = 0; r < std::max(spec.repeats, 1); ++r) {
        for (std::size_t i = 0; i < packets.size(); ++i) {
            ogg_packet packet{};
            packet.packet = packets[i].bytes.data();
            packet.bytes = static_cast<long>(packets[i].bytes.size());
            // With a pass length of 1000, a packet at granule 300 is written as 300, 1300 and 2300
            // on passes 0, 1 and 2.
            packet.granulepos = packets[i].granule + r * length;
            packet.packetno = number++;
            // Only the last packet of the last pass marks the end of the stream.
            packet.e_o_s = r + 1 >= spec.repeats && i + 1 == packets.size() ? 1 : 0;
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0)
                append(out, page);
        }
    }
    // This pushes out the final, partly filled page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
