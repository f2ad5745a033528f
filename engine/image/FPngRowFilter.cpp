/*
 * Undoes PNG's per-row filtering in place: each byte gets back a prediction made from the byte one
 * pixel to its left, the byte above it in the prior row, or both. unfilter refuses an unknown
 * filter type and leaves type none as it is. With SSE2 it sends rows of 3- or 4-byte pixels to
 * versions that work on one whole pixel per step; other widths use byte-wise loops. Rows must be
 * unfiltered top to bottom, because each one predicts from the already restored row above (zeros
 * for the first row).
 */
#include "image/FPngRowFilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void unfilterSub(uint8_t* row, std::size_t length, std::size_t bpp)
{
    // Runs left to right so row[i - bpp] is already restored; the first bpp bytes have nothing to
    // their left and stay as stored.
    for (std::size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
}

void unfilterUp(uint8_t* row, const uint8_t* prior, std::size_t length)
{
    // Independent bytes: the compiler vectorizes this loop.
    for (std::size_t i = 0; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + prior[i]);
}

void unfilterAverage(uint8_t* row, const uint8_t* prior, std::size_t length, std::size_t bpp)
{
    // With no left neighbour, left counts as zero, so the prediction is half the byte above.
    for (std::size_t i = 0; i < bpp && i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
    // The sum is taken in int, so 200 + 100 = 300 halves to 150 with no 8-bit wrap.
    for (std::size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
}

void unfilterPaeth(uint8_t* row, const uint8_t* prior, std::size_t length, std::size_t bpp)
{
    // With nothing to the left the predictor is the byte above.
    for (std::size_t i = 0; i < bpp && i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + prior[i]);
    for (std::size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + FPngRowFilter::paeth(row[i - bpp], prior[i], prior[i - bpp]));
}

#if defined(__SSE2__)

// One pixel of Bpp (3 or 4) bytes in the low lanes of a register; loads and
// stores never touch the bytes after the pixel.
template <int Bpp> __m128i loadPixel(const uint8_t* p)
{
    int32_t value = 0;
    // The value starts at zero, so with Bpp 3 the fourth lane is zero and adds nothing.
    std::memcpy(&value, p, Bpp);
    return _mm_cvtsi32_si128(value);
}

template <int Bpp> void storePixel(uint8_t* p, __m128i pixel)
{
    const int32_t value = _mm_cvtsi128_si32(pixel);
    std::memcpy(p, &value, Bpp);
}

// The prediction runs from pixel to pixel, so each step works on one pixel's
// bytes side by side.
template <int Bpp> void unfilterSubSse(uint8_t* row, std::size_t length)
{
    // Zero stands in for the missing pixel left of the first one.
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        left = _mm_add_epi8(left, loadPixel<Bpp>(row + i));
        storePixel<Bpp>(row + i, left);
    }
}

template <int Bpp> void unfilterAverageSse(uint8_t* row, const uint8_t* prior, std::size_t length)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        const __m128i up = loadPixel<Bpp>(prior + i);
        // avg_epu8 rounds up; the filter's mean rounds down.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(loadPixel<Bpp>(row + i), mean);
        storePixel<Bpp>(row + i, left);
    }
}

__m128i absolute(__m128i value)
{
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <int Bpp> void unfilterPaethSse(uint8_t* row, const uint8_t* prior, std::size_t length)
{
    const __m128i zero = _mm_setzero_si128();
    // 16-bit lanes: the distances need nine bits and a sign.
    __m128i left = zero;
    __m128i upLeft = zero;
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        const __m128i up = _mm_unpacklo_epi8(loadPixel<Bpp>(prior + i), zero);
        const __m128i fromUp = _mm_sub_epi16(up, upLeft);     // p - left
        const __m128i fromLeft = _mm_sub_epi16(left, upLeft); // p - up
        const __m128i pa = absolute(fromUp);
        const __m128i pb = absolute(fromLeft);
        const __m128i pc = absolute(_mm_add_epi16(fromUp, fromLeft));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // Ties go to left, then up, then upper left.
        const __m128i predicted =
            choose(_mm_cmpeq_epi16(pa, smallest), left, choose(_mm_cmpeq_epi16(pb, smallest), up, upLeft));
        // Every prediction is one of left, up or upper left, all within 0..255, so the saturating
        // pack is exact.
        const __m128i pixel = _mm_add_epi8(loadPixel<Bpp>(row + i), _mm_packus_epi16(predicted, predicted));
        storePixel<Bpp>(row + i, pixel);
        // The restored pixel is widened again to become the next step's left.
        left = _mm_unpacklo_epi8(pixel, zero);
        upLeft = up;
    }
}

template <int Bpp> bool unfilterSse(uint8_t type, uint8_t* row, const uint8_t* prior, std::size_t length)
{
    switch (type) {
    case FPngRowFilter::k_sub:
        unfilterSubSse<Bpp>(row, length);
        return true;
    case FPngRowFilter::k_up:
        unfilterUp(row, prior, length);
        return true;
    case FPngRowFilter::k_average:
        unfilterAverageSse<Bpp>(row, prior, length);
        return true;
    // Reached for every type after average that unfilter lets through.
    default:
        unfilterPaethSse<Bpp>(row, prior, length);
        return true;
    }
}

#endif

} // namespace

bool FPngRowFilter::unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, std::size_t length,
                             int bytesPerPixel)
{
    // Returning false makes the caller fail the picture.
    if (type >= k_typeCount) return false;
    if (type == k_none) return true;
#if defined(__SSE2__)
    // Rows are whole pixels at these depths.
    if (bytesPerPixel == 4) return unfilterSse<4>(type, row, prior, length);
    if (bytesPerPixel == 3) return unfilterSse<3>(type, row, prior, length);
#endif
    // Any other width, for example 1 for pictures under 8 bits or 6 and 8 for 16-bit colour, takes
    // the byte-wise loops.
    const auto bpp = static_cast<std::size_t>(bytesPerPixel);
    switch (type) {
    case k_sub:
        unfilterSub(row, length, bpp);
        break;
    case k_up:
        unfilterUp(row, prior, length);
        break;
    case k_average:
        unfilterAverage(row, prior, length, bpp);
        break;
    default:
        unfilterPaeth(row, prior, length, bpp);
        break;
    }
    return true;
}
