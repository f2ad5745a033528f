#include "image/FPictureBound.h"

#include "core/FErrorMessage.h"
#include "io/FContentBounds.h"

#include <algorithm>
#include <atomic>

namespace {

// 0: no device known.
std::atomic<int32_t> g_deviceSide{0};

} // namespace

int32_t FPictureBound::largestSide()
{
    const int32_t device = g_deviceSide.load();
    return device > 0 ? std::min(device, FContentBounds::k_pictureSide) : FContentBounds::k_pictureSide;
}

void FPictureBound::setDeviceSide(int32_t side)
{
    g_deviceSide = std::max(side, 0);
}

void FPictureBound::check(const char* format, int64_t width, int64_t height)
{
    const int32_t side = largestSide();
    if (width > side || height > side)
        ZIBBO_FAIL(msgFileCorrupted, format << ": picture (" << width << " x " << height << ") within "
                                            << side << " x " << side);
}
