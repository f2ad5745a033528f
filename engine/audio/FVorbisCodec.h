#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

// The calls of libavcodec (and its libavutil) that decode Vorbis audio
// packets, several times faster than libvorbis does. The libraries are
// loaded through the operating system on the first request: they pull in
// some ninety others, which would cost every program of the house (tools and
// test binaries included) their mapping at start, whether it plays Vorbis
// sound or not.
struct FVorbisCodec
{
    decltype(&::avcodec_find_decoder) findDecoder = nullptr;
    decltype(&::avcodec_alloc_context3) allocContext = nullptr;
    decltype(&::avcodec_open2) open = nullptr;
    decltype(&::avcodec_send_packet) sendPacket = nullptr;
    decltype(&::avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&::avcodec_free_context) freeContext = nullptr;
    decltype(&::av_packet_alloc) allocPacket = nullptr;
    decltype(&::av_packet_free) freePacket = nullptr;
    decltype(&::av_frame_alloc) allocFrame = nullptr;
    decltype(&::av_frame_free) freeFrame = nullptr;
    decltype(&::av_frame_unref) unrefFrame = nullptr;
    decltype(&::av_mallocz) mallocz = nullptr;

    // The calls, their library's logging silenced (it would write about
    // damaged packets on stderr); null when the installed operating system
    // cannot load the libraries, or one of the calls is missing: the decoder
    // then decodes with libvorbis. A failure is tried again at the next
    // request, a success kept for the run.
    static const FVorbisCodec* loaded();
};
