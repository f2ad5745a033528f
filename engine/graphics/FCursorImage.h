#pragma once

#include <cstdint>
#include <vector>

#include "asset/FAsset.h"
#include "core/FRef.h"
#include "graphics/FGeometry.h"

class FImage;

// A pointer image made from an image: square, 8, 16 or 32 pixels on a side,
// with a hot spot in cursor pixels from the top-left corner. The platform
// derives the system cursor from it. The picture is read once, when the
// cursor is made (loading the image first, on the calling thread): a cursor
// never changes afterwards, and one in use does not depend on its image
// staying loaded.
//
// A cursor is an asset itself: it is counted, held and let go of like every
// asset, and a viewer of the debug channel sees it made, typed, named and
// deleted.
class FCursorImage : public FAsset
{
public:
    FCursorImage(FRefT<FImage> image, FPointI hotSpot);
    ~FCursorImage() override;

    const FRefT<FImage>& image() const { return m_image; }
    FPointI hotSpot() const { return m_hotSpot; }
    // The picture as mapPixels gives it: `size` x `size` ARGB words, top row
    // first; empty (size 0) without an image.
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    int32_t size() const { return m_size; }

    // 32 when width or height exceeds 16, else 16 when either exceeds 8, else 8.
    static int32_t cursorSize(int32_t width, int32_t height);
    // The cursor's pixels as ARGB words, top row first, size x size of them:
    // the picture upright, cut at the cursor's size, transparent black where
    // the picture ends. Taken from the last image of the source chain.
    static std::vector<uint32_t> mapPixels(const FImage& image, int32_t& size);

protected:
    // A cursor over pixels already read (`size` x `size` of them).
    FCursorImage(FRefT<FImage> image, FPointI hotSpot, std::vector<uint32_t> pixels, int32_t size);

private:
    FRefT<FImage> m_image;
    FPointI m_hotSpot;
    std::vector<uint32_t> m_pixels;
    int32_t m_size = 0;
};
