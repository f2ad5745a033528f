#include "audio/FVorbisDecoder.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Saturated as the four-lane step does: NaN fails every comparison, and
// there it gives the upper bound (minps answers its second operand), so
// only a value in range reaches the conversion.
int16_t toSample(float value)
{
    value *= 32767.0f;
    if (!(value <= 32767.0f)) value = 32767.0f;
    if (value < -32768.0f) value = -32768.0f;
    return static_cast<int16_t>(value); // truncates toward zero
}

#if defined(__SSE2__)
// Four samples of a channel, scaled, saturated and truncated as toSample
// does, in the four 32-bit lanes.
__m128i toSamples(const float* at)
{
    const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(at), _mm_set1_ps(32767.0f));
    const __m128 clamped = _mm_max_ps(_mm_min_ps(scaled, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    return _mm_cvttps_epi32(clamped);
}
#endif

} // namespace

void FVorbisDecoder::interleave(const float* const* pcm, int channels, int frames, int16_t* out)
{
    int i = 0;
#if defined(__SSE2__)
    // Eight frames a step; the values are in range, so the saturating packs
    // only pack.
    if (channels == 2) {
        for (; i + 4 <= frames; i += 4) {
            const __m128i left = toSamples(pcm[0] + i);
            const __m128i right = toSamples(pcm[1] + i);
            const __m128i pairs =
                _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), pairs);
        }
    } else if (channels == 1) {
        for (; i + 8 <= frames; i += 8) {
            const __m128i samples = _mm_packs_epi32(toSamples(pcm[0] + i), toSamples(pcm[0] + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), samples);
        }
    }
#endif
    for (; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = toSample(pcm[c][i]);
}

FVorbisDecoder::FVorbisDecoder(ReadAt read) : m_read(static_cast<ReadAt&&>(read))
{
    open();
}

FVorbisDecoder::~FVorbisDecoder()
{
    close();
}

void FVorbisDecoder::open()
{
    ogg_sync_init(&m_sync);
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
}

void FVorbisDecoder::close()
{
    if (m_decoding) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
    }
    if (m_haveStream) ogg_stream_clear(&m_stream);
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
    ogg_sync_clear(&m_sync);
    m_decoding = false;
    m_haveStream = false;
}

int64_t FVorbisDecoder::readBlock()
{
    char* buffer = ogg_sync_buffer(&m_sync, k_blockBytes);
    const int64_t got = buffer != nullptr ? m_read(m_offset, buffer, k_blockBytes) : 0;
    if (got > 0) {
        ogg_sync_wrote(&m_sync, static_cast<long>(got));
        m_offset += got;
    }
    return got;
}

void FVorbisDecoder::readHeaders()
{
    // The first pages: beginning-of-stream pages until one that is not. The
    // Vorbis stream is the first whose first packet is a Vorbis header.
    bool scanning = true;
    while (scanning) {
        if (readBlock() <= 0) ZIBBO_FAIL(msgFileCorrupted, "Header read: stream done");
        ogg_page page;
        int result;
        while (scanning && (result = ogg_sync_pageout(&m_sync, &page)) != 0) {
            if (result < 0) continue; // a hole: skip it
            if (!ogg_page_bos(&page)) {
                if (!m_haveStream) ZIBBO_FAIL(msgFileCorrupted, "Does not have Vorbis initialized");
                ogg_stream_pagein(&m_stream, &page);
                scanning = false;
                break;
            }
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            ogg_packet packet;
            if (!m_haveStream && ogg_stream_packetout(&candidate, &packet) == 1 &&
                vorbis_synthesis_headerin(&m_info, &m_comment, &packet) >= 0) {
                m_stream = candidate;
                m_haveStream = true;
            } else {
                ZIBBO_LOG(k_logPerf, false) << "BOS for non-vorbis. Ignored. Could be better optimized";
                ogg_stream_clear(&candidate);
            }
        }
    }
    // The comment and setup headers, from as many further pages as they take.
    for (int headers = 1; headers < 3;) {
        ogg_packet packet;
        const int result = ogg_stream_packetout(&m_stream, &packet);
        if (result < 0) ZIBBO_FAIL(msgFileCorrupted, "Error parsing Vorbis stream headers. Corrupt stream?");
        if (result == 1) {
            if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) < 0)
                ZIBBO_FAIL(msgFileCorrupted, "Could not get Vorbis headers");
            ++headers;
            continue;
        }
        ogg_page page;
        const int paged = ogg_sync_pageout(&m_sync, &page);
        if (paged > 0) {
            ogg_stream_pagein(&m_stream, &page);
        } else if (paged == 0 && readBlock() <= 0) {
            ZIBBO_FAIL(msgFileCorrupted, "Error parsing Vorbis stream headers. Corrupt stream?");
        }
    }
    if (m_info.channels < 1 || m_info.channels > 2 || m_info.rate < 1)
        ZIBBO_FAIL(msgFileCorrupted,
                   "channels (" << m_info.channels << ") in 1..2, rate (" << m_info.rate << ") > 0");
}

void FVorbisDecoder::takePcm(FPcmBlock& out)
{
    float** pcm = nullptr;
    int frames;
    while ((frames = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
        if (m_skip > 0) {
            const int dropped = static_cast<int>(std::min<int64_t>(frames, m_skip));
            vorbis_synthesis_read(&m_dsp, dropped);
            m_skip -= dropped;
            m_frame += dropped;
            continue;
        }
        interleave(pcm, m_info.channels, frames,
                   out.append(static_cast<std::size_t>(frames) * m_info.channels));
        vorbis_synthesis_read(&m_dsp, frames);
        m_frame += frames;
    }
}

int64_t FVorbisDecoder::statedFrames(int64_t size) const
{
    // The last page is at most 27 + 255 + 255 x 255 bytes long.
    constexpr int64_t k_tail = 65307;
    const int64_t from = std::max<int64_t>(0, size - k_tail);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - from));
    const int64_t got = m_read(from, tail.data(), static_cast<int64_t>(tail.size()));
    for (int64_t at = got - 27; at >= 0; --at) {
        const unsigned char* page = tail.data() + at;
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S' || page[4] != 0) continue;
        int64_t granule = 0;
        for (int i = 13; i >= 6; --i)
            granule = granule << 8 | page[i];
        uint32_t serial = 0;
        for (int i = 17; i >= 14; --i)
            serial = serial << 8 | page[i];
        if (serial == static_cast<uint32_t>(m_stream.serialno) && granule >= 0) return granule;
    }
    return -1;
}

std::size_t FVorbisDecoder::packetSamples() const
{
    // A long block gives half its length in frames.
    return static_cast<std::size_t>(vorbis_info_blocksize(const_cast<vorbis_info*>(&m_info), 1) / 2) *
           static_cast<std::size_t>(std::max(m_info.channels, 1));
}

void FVorbisDecoder::step(FPcmBlock& out)
{
    if (!m_decoding) {
        if (vorbis_synthesis_init(&m_dsp, &m_info) != 0)
            ZIBBO_FAIL(msgFileCorrupted, "vorbis_synthesis_init (" << m_info.channels << ") == 0");
        vorbis_block_init(&m_dsp, &m_block);
        m_decoding = true;
    }
    ogg_packet packet;
    const int result = ogg_stream_packetout(&m_stream, &packet);
    if (result == 1) {
        if (vorbis_synthesis(&m_block, &packet) == 0) vorbis_synthesis_blockin(&m_dsp, &m_block);
        takePcm(out);
    } else if (result == 0) {
        ogg_page page;
        const int paged = ogg_sync_pageout(&m_sync, &page);
        if (paged > 0) {
            ogg_stream_pagein(&m_stream, &page);
        } else if (paged == 0 && readBlock() <= 0) {
            // Data that ends before the stream's last page is a cut file:
            // what it holds would play as a shorter sound, its loop past
            // the end.
            if (m_stream.e_o_s == 0) ZIBBO_FAIL(msgFileCorrupted, "Ogg: Could not read more bytes");
            m_ended = true;
        }
    }
    // result < 0: a gap in the packets; go on with the next one.
}

bool FVorbisDecoder::decode(FPcmBlock& out, std::size_t minSamples)
{
    const std::size_t target = out.size() + minSamples;
    out.append(m_carry.begin(), m_carry.size());
    m_carry.clear();
    while (!m_ended && out.size() < target)
        step(out);
    return !m_ended;
}

void FVorbisDecoder::seek(int64_t frame)
{
    if (frame < this->frame()) {
        // The decoder's state cannot be taken back: decode again from the
        // start of the data.
        close();
        open();
        m_offset = 0;
        m_frame = 0;
        m_ended = false;
        m_carry.clear();
        readHeaders();
    }
    const auto channels = static_cast<std::size_t>(m_info.channels);
    const std::size_t carried =
        std::min(m_carry.size() / channels, static_cast<std::size_t>(frame - this->frame()));
    m_carry.dropFront(carried * channels);
    if (!m_carry.empty()) return;
    m_skip = frame - m_frame;
    while (m_skip > 0 && !m_ended)
        step(m_carry);
    m_skip = 0;
}
