/*
 * Pure scroll arithmetic for the world map. Float products are cast to int32_t, which truncates
 * toward zero.
 */
#include "game/worldmap/WorldMapScroll.h"

#include <algorithm>

namespace WorldMapScroll {

int32_t margin(int32_t screenWidth)
{
    // The 64-bit product cannot overflow for any int32_t width: 640 gives 300 and 800 gives 375.
    return static_cast<int32_t>(static_cast<int64_t>(screenWidth) * 300 / 640);
}

FPointI clampOffset(FPointI offset, FPointI screen, const FRectI& picture, FPointF zoom)
{
    const auto limit = [](int32_t value, int32_t nearEdge, int32_t farEdge, float scale, int32_t window) {
        const auto low = static_cast<int32_t>(static_cast<float>(nearEdge) * scale);
        // Raising high to at least low keeps std::clamp's precondition. For example, with left
        // -300, right 940, zoom 1 and a window of 640, the range is [-300, 300].
        const int32_t high =
            std::max(low, static_cast<int32_t>(static_cast<float>(farEdge) * scale) - window);
        return std::clamp(value, low, high);
    };
    return {limit(offset.x, picture.left, picture.right, zoom.x, screen.x),
            limit(offset.y, picture.top, picture.bottom, zoom.y, screen.y)};
}

FPointI glideTarget(FPointI mapPoint, FPointF scale, const FRectI& container)
{
    const auto x = static_cast<int32_t>(static_cast<float>(mapPoint.x) * scale.x);
    const auto y = static_cast<int32_t>(static_cast<float>(mapPoint.y) * scale.y);
    // For example, point (500, 200) at scale 1 in a 640 x 480 container gives (180, -40).
    return {x - (container.right - container.left) / 2, y - (container.bottom - container.top) / 2};
}

FPointI dragOffset(FPointI offset, FPointI moved, FPointF scale)
{
    return {offset.x + static_cast<int32_t>(static_cast<float>(moved.x) / scale.x),
            offset.y + static_cast<int32_t>(static_cast<float>(moved.y) / scale.y)};
}

FPointI glideStep(FPointI scroll, FPointI target)
{
    const int32_t dx = target.x - scroll.x;
    const int32_t dy = target.y - scroll.y;
    // A remaining 7 steps 2; a remaining 2 steps 0, so updateGlide ends the glide on no progress.
    return {scroll.x + static_cast<int32_t>(static_cast<float>(dx) * k_glideShare),
            scroll.y + static_cast<int32_t>(static_cast<float>(dy) * k_glideShare)};
}

int32_t decayVelocity(int32_t velocity)
{
    if (velocity > 0) {
        // Subtracting the truncated half rounds the magnitude up: 5 becomes 3, then 3 becomes 2,
        // which stops at 0. Negative values mirror this, so -5 becomes -3.
        const int32_t v = velocity - velocity / 2;
        return v < k_coastStop ? 0 : v;
    }
    if (velocity < 0) {
        const int32_t v = velocity - velocity / 2;
        return v > -k_coastStop ? 0 : v;
    }
    return 0;
}

} // namespace WorldMapScroll
