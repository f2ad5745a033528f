#pragma once

#include <cstddef>
#include <cstdint>

// Undoes PNG's per-row prediction filters in place. Pictures of 3 and 4
// bytes a pixel (8-bit RGB and RGBA, nearly every picture we load) take SSE2
// paths that work a pixel at a time; other depths take the plain loops.
class FPngRowFilter
{
public:
    enum Type : uint8_t { k_none = 0, k_sub = 1, k_up = 2, k_average = 3, k_paeth = 4, k_typeCount = 5 };

    // `row` holds `length` filtered bytes; `prior` the previous row already
    // unfiltered (zeros for a pass's first row). `bytesPerPixel` is at least
    // 1 (rows of fewer bits a pixel predict from the byte before). False for
    // an unknown filter type, leaving the row as it was.
    static bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, std::size_t length,
                         int bytesPerPixel);

    // The Paeth predictor of one byte from its left, upper and upper-left
    // neighbours.
    static uint8_t paeth(int left, int up, int upLeft)
    {
        const int p = left + up - upLeft;
        const int pa = p > left ? p - left : left - p;
        const int pb = p > up ? p - up : up - p;
        const int pc = p > upLeft ? p - upLeft : upLeft - p;
        if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
        return static_cast<uint8_t>(pb <= pc ? up : upLeft);
    }
};
