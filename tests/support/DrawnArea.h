#pragma once

// What a recorded frame costs the rasterizer: the area, in application
// pixels, of every shape its draw records send to the device, overlaps
// counted as often as they are drawn. A frame that paints its window once
// over has the window's area.

#include "graphics/FDrawCommandBuffer.h"

#include <cmath>

namespace drawnarea {

inline double triangleArea(FPointF a, FPointF b, FPointF c)
{
    return std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y)) / 2.0;
}

// The area one draw record covers; lines cover none.
inline double ofRecord(const FDrawCommandBuffer::Record& record)
{
    double area = 0.0;
    if (record.op != FDrawCommandBuffer::k_opDraw) return area;
    if (record.primitive == k_primTriangleFan) {
        for (int32_t i = 2; i < record.vertexCount; ++i)
            area += triangleArea(record.position(0), record.position(i - 1), record.position(i));
    } else if (record.primitive == k_primTriangleList) {
        for (int32_t i = 2; i < record.vertexCount; i += 3)
            area += triangleArea(record.position(i - 2), record.position(i - 1), record.position(i));
    }
    return area;
}

// The area every draw record of the frame covers.
inline double ofFrame(const FDrawCommandBuffer& buffer)
{
    double area = 0.0;
    buffer.forEachRecord([&](const FDrawCommandBuffer::Record& record) { area += ofRecord(record); });
    return area;
}

} // namespace drawnarea
