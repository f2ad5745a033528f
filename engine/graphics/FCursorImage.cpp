/*
 * Builds cursor assets from images. The public constructor loads the image's source chain and
 * converts it with mapPixels; the protected one takes pixels already converted. Both then report
 * the asset's type and name. mapPixels picks a square side with cursorSize and packs each pixel's
 * BGRA bytes into an ARGB word, flipping the rows so the top row comes first.
 */
#include "graphics/FCursorImage.h"

#include "core/FLogStream.h"
#include "graphics/FShapeEmitter.h"
#include "image/FImage.h"

FCursorImage::FCursorImage(FRefT<FImage> image, FPointI hotSpot)
    : m_image(std::move(image)), m_hotSpot(hotSpot)
{
    // With a null image nothing is read, so the pixels stay empty and the size stays 0.
    if (!m_image.isNull()) {
        // An image of a screen folder may not be decoded yet: its size and
        // pixels come from every image of its source chain.
        for (FImage* link = m_image.get(); link != nullptr; link = link->sourceImage().get())
            link->ensureLoaded();
        m_pixels = mapPixels(*m_image, m_size);
    }
    reportType();
    reportName();
}

FCursorImage::FCursorImage(FRefT<FImage> image, FPointI hotSpot, std::vector<uint32_t> pixels, int32_t size)
    : m_image(std::move(image)), m_hotSpot(hotSpot), m_pixels(std::move(pixels)), m_size(size)
{
    reportType();
    reportName();
}

FCursorImage::~FCursorImage() = default;

// 20x10 gives 32 because 20 > 16; 9x3 gives 16; 8x8 gives 8. Anything wider or taller than 32
// still gives 32 and is cut by mapPixels.
int32_t FCursorImage::cursorSize(int32_t width, int32_t height)
{
    if (width > 16 || height > 16) return 32;
    if (width > 8 || height > 8) return 16;
    return 8;
}

std::vector<uint32_t> FCursorImage::mapPixels(const FImage& image, int32_t& size)
{
    const FImage* root = FShapeEmitter::rootImage(&image);
    const int32_t width = root->width();
    const int32_t height = root->height();
    size = cursorSize(width, height);
    // A 20x10 picture is logged here: its side is 32, so columns 20..31 and rows 10..31 of the
    // result stay 0.
    if (width != size || height != size) {
        ZIBBO_LOG(k_logPerf, false)
            << "Pointer pixmaps should be of square size, equal to 8x8, 16x16 or 32x32. "
            << "It is currently " << width << "x" << height << " and automatically got truncated.";
    }
    // Zero-filled, so every pixel past the picture's width or height stays transparent black.
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0u);
    for (int32_t y = 0; y < size && y < height; ++y) {
        for (int32_t x = 0; x < size && x < width; ++x) {
            // Image rows count up from the bottom: its last row is the top.
            const auto bgra = getImagePixel(*root, FImagePoint{x, height - 1 - y});
            // Byte 0 is blue and byte 3 is alpha; B=0x10, G=0x20, R=0x30, A=0xFF pack to
            // 0xFF302010.
            pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(bgra[3]) << 24 |
                                                        static_cast<uint32_t>(bgra[2]) << 16 |
                                                        static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
        }
    }
    return pixels;
}
