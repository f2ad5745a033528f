#pragma once

#include <cstdint>

// The largest picture the decoders take. A picture is drawn as one texture,
// so no side may be longer than the largest texture the drawing device takes,
// nor longer than FContentBounds::k_pictureSide (a picture of 64 MB), which is
// the bound while no device is known (tools, tests without a window). A
// larger picture is damaged content: each decoder refuses it from its header,
// before a pixel is allocated.
class FPictureBound
{
public:
    // The longest side taken now.
    static int32_t largestSide();
    // The graphics module gives the largest texture side of the device it
    // opened, and 0 when it lets the device go.
    static void setDeviceSide(int32_t side);
    // Fails with the "corrupted" report when a side is past largestSide():
    // "<format>: picture (<width> x <height>) within <side> x <side>".
    static void check(const char* format, int64_t width, int64_t height);
};
