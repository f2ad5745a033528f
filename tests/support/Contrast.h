// How well one colour reads on another, for the tests that look at pictures:
// the relative luminance of a colour (0 black .. 1 white) and the contrast
// ratio of two luminances (1 .. 21; text reads from 4.5 on, large words
// from 3).
#pragma once

#include <algorithm>
#include <cmath>

namespace contrast {

inline double luminance(double r, double g, double b)
{
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace contrast
