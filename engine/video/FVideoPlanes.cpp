#include "video/FVideoPlanes.h"

#include "image/FYCbCr.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

const uint8_t* at(const uint8_t* plane, int32_t stride, int32_t row, int32_t column)
{
    return plane + static_cast<std::ptrdiff_t>(row) * stride + column;
}

} // namespace

bool FVideoPlanes::holdsPicture() const
{
    if (m_width <= 0 || m_height <= 0 || m_pictureX < 0 || m_pictureY < 0) return false;
    if (m_xShift < 0 || m_xShift > 1 || m_yShift < 0 || m_yShift > 1) return false;
    const int64_t right = int64_t{m_pictureX} + m_width - 1;
    const int64_t bottom = int64_t{m_pictureY} + m_height - 1;
    for (int p = 0; p < 3; ++p) {
        const int32_t xShift = p == 0 ? 0 : m_xShift;
        const int32_t yShift = p == 0 ? 0 : m_yShift;
        if (m_data[p] == nullptr || (right >> xShift) >= m_planeWidth[p] ||
            (bottom >> yShift) >= m_planeHeight[p] || std::abs(int64_t{m_stride[p]}) < m_planeWidth[p])
            return false;
    }
    return m_stride[1] == m_stride[2];
}

void FVideoPlanes::convert(uint8_t* dest, int32_t destPitch) const
{
    if (m_width <= 0 || m_height <= 0) return;
    // A picture that begins on the second column of a chroma sample gives
    // that column the sample alone; the columns after it then pair up as the
    // plane does.
    const int32_t factorX = 1 << m_xShift;
    const int32_t lead = std::min(m_width, (factorX - m_pictureX % factorX) % factorX);
    if (lead > 0) convertColumns(dest, destPitch, m_pictureX, lead);
    if (m_width > lead)
        convertColumns(dest + static_cast<std::ptrdiff_t>(lead) * 4, destPitch, m_pictureX + lead,
                       m_width - lead);
}

void FVideoPlanes::convertColumns(uint8_t* dest, int32_t destPitch, int32_t planeX, int32_t width) const
{
    const int32_t factorX = 1 << m_xShift;
    const int32_t factorY = 1 << m_yShift;
    const int32_t chromaX = planeX >> m_xShift;
    // The shared conversion subsamples both axes alike and pairs rows from the
    // picture's bottom; that fits whole pictures whose rows meet the chroma
    // rows evenly.
    if (factorX == factorY && m_pictureY % factorY == 0 && m_height % factorY == 0) {
        const int32_t chromaY = m_pictureY >> m_yShift;
        convertYCbCr(dest, destPitch, at(m_data[2], m_stride[2], chromaY, chromaX),
                     at(m_data[1], m_stride[1], chromaY, chromaX), factorX, width, m_height, m_stride[0],
                     m_stride[1], at(m_data[0], m_stride[0], m_pictureY, planeX), true);
        return;
    }
    // Otherwise one row at a time, each with the chroma row it belongs to.
    for (int32_t row = 0; row < m_height; ++row) {
        const int32_t planeRow = m_pictureY + row;
        const int32_t chromaY = planeRow >> m_yShift;
        convertYCbCr(dest + static_cast<std::ptrdiff_t>(m_height - 1 - row) * destPitch, destPitch,
                     at(m_data[2], m_stride[2], chromaY, chromaX),
                     at(m_data[1], m_stride[1], chromaY, chromaX), factorX, width, 1, m_stride[0],
                     m_stride[1], at(m_data[0], m_stride[0], planeRow, planeX), true);
    }
}
