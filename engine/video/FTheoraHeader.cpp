/*
 * Reads the three Theora headers from an Ogg source. read() first scans the pages that begin
 * logical streams and adopts, into its own reader, the first stream whose first packet the Theora
 * decoder accepts. It then pulls packets from that stream until three headers are taken. Finally
 * it logs the stream's geometry and rejects a zero frame-rate denominator or frame sizes whose
 * buffers would be too large. read() must run before info(), setup() or dataStart() are used.
 */
#include "video/FTheoraHeader.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "io/FInStream.h"

#include <cstdio>

// The reader starts at wherever the source stands when the header is made, so the source must
// already be at the Ogg data.
FTheoraHeader::FTheoraHeader(FRefT<FInStream> source)
    : m_source(std::move(source)), m_reader(m_source, m_source->position())
{
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

FTheoraHeader::~FTheoraHeader()
{
    th_setup_free(m_setup);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
}

namespace {

const char* pixelFormatName(th_pixel_fmt format)
{
    switch (format) {
    case TH_PF_420:
        return "4:2:0";
    case TH_PF_422:
        return "4:2:2";
    case TH_PF_444:
        return "4:4:4";
    default:
        return "Unknown chroma sampling";
    }
}

const char* colourSpaceName(th_colorspace space)
{
    switch (space) {
    case TH_CS_UNSPECIFIED:
        return "Unspecified";
    case TH_CS_ITU_REC_470M:
        return "ITU Rec 470M; NTSC";
    case TH_CS_ITU_REC_470BG:
        return "ITU Rec 470BG; PAL";
    default:
        return "Unknown color space";
    }
}

} // namespace

void FTheoraHeader::read()
{
    findTheoraStream();
    readRemainingHeaders();
    char serialText[16];
    // 16 bytes hold any 32-bit serial written in hex, with its terminator.
    std::snprintf(serialText, sizeof(serialText), "%x", static_cast<unsigned>(serial()));
    // The frame rate is only divided when the denominator is nonzero, so this line is logged even
    // for a file that the check below rejects, and the log shows the bad values.
    ZIBBO_LOG(k_logFile, false) << "Ogg logical stream " << serialText << " is Theora " << m_info.frame_width
                                << "x" << m_info.frame_height << ", "
                                << (m_info.fps_denominator != 0
                                        ? double(m_info.fps_numerator) / m_info.fps_denominator
                                        : 0.0)
                                << "fps, PixelFormat " << int(m_info.pixel_fmt) << " ("
                                << pixelFormatName(m_info.pixel_fmt) << "), content " << m_info.pic_width
                                << "x" << m_info.pic_height << ", offset " << m_info.pic_x << "x"
                                << m_info.pic_y << " colorspace " << int(m_info.colorspace) << " ("
                                << colourSpaceName(m_info.colorspace) << ")";
    // A zero denominator fails first. Then comes the size check: 4096 x 4097 is within 16384 per
    // side, but its 16,781,312 pixels exceed 4096 x 4096 = 16,777,216, so it fails. The uint64_t
    // product cannot wrap.
    if (m_info.fps_denominator == 0)
        ZIBBO_FAIL(msgFileCorrupted, "fps_denominator (" << m_info.fps_denominator << ") != 0");
    // Frame buffers are allocated from these sizes: a few header bytes must
    // not ask for gigabytes.
    if (m_info.frame_width > k_maximumDimension || m_info.frame_height > k_maximumDimension ||
        uint64_t{m_info.frame_width} * m_info.frame_height > k_maximumFrameArea || m_info.pic_width == 0 ||
        m_info.pic_height == 0)
        ZIBBO_FAIL(msgFileCorrupted,
                   "frame (" << m_info.frame_width << " x " << m_info.frame_height << ") within "
                             << k_maximumDimension << " and " << k_maximumFrameArea << " pixels, picture ("
                             << m_info.pic_width << " x " << m_info.pic_height << ") not empty");
}

// Beginning-of-stream pages come first, so the loop reads them and stops at the first page that is
// not one. That page stays in `page` for the data start. After Theora is found, later BOS pages
// are still read and their trial states cleared.
void FTheoraHeader::findTheoraStream()
{
    bool found = false;
    ogg_page page;
    for (;;) {
        // Running out of pages before any non-BOS page fails, even when Theora was already found.
        if (!m_reader.nextPage(page)) ZIBBO_FAIL_TEXT("Header read: stream done");
        if (!ogg_page_bos(&page)) break;
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&page));
        ogg_stream_pagein(&test, &page);
        ogg_packet packet;
        // Only the first packet of each BOS page is tried; a positive result means
        // th_decode_headerin took it as the identification header.
        if (!found && ogg_stream_packetout(&test, &packet) > 0 &&
            th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0) {
            // The trial state is handed over instead of cleared, and it counts as the first of the
            // three headers.
            m_reader.adoptStream(test, ogg_page_serialno(&page));
            m_headersRead = 1;
            found = true;
        } else {
            ogg_stream_clear(&test);
            ZIBBO_LOG(k_logPerf, false) << "BOS for non-theora. Ignored. Could be better optimized";
        }
    }
    if (!found) ZIBBO_FAIL_TEXT("Does not have Theora initialized");
    // Frame data may share a page with the last headers, so playback starts
    // at this page and passes over header packets.
    m_dataStart = m_reader.unreturnedStart() - page.header_len - page.body_len;
    // If this page belongs to the Theora stream, its packets are available to
    // readRemainingHeaders.
    ogg_stream_pagein(&m_reader.stream(), &page);
}

// Takes packets until the comment and setup headers join the identification header, feeding the
// next page whenever no packet is ready. The stream state takes only pages of its own serial, so
// pages of other streams are passed over.
void FTheoraHeader::readRemainingHeaders()
{
    ogg_packet packet;
    ogg_page page;
    while (m_headersRead < 3) {
        const int result = ogg_stream_packetout(&m_reader.stream(), &packet);
        if (result < 0) ZIBBO_FAIL_TEXT("Error parsing Theora stream headers. Corrupt stream?");
        if (result > 0) {
            // A result of 0 means a video data packet came before all headers, and this is treated
            // as a failure.
            if (th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) <= 0)
                ZIBBO_FAIL_TEXT("Could not get Theora headers");
            ++m_headersRead;
            continue;
        }
        if (!m_reader.nextPage(page))
            ZIBBO_FAIL_TEXT("Header read:  Cannot read 2 additional Vorbis headers");
        ogg_stream_pagein(&m_reader.stream(), &page);
    }
}
