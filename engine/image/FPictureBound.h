#pragma once

#include "asset/FPictureTally.h"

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
    // "<format>: picture (<width> x <height>) within <side> x <side>". Then
    // charges the picture to the innermost Charge of the calling thread.
    static void check(const char* format, int64_t width, int64_t height);

    // While it lives, every picture whose header the calling thread checks
    // (the picture of one decode, and those it is made of, such as a JPEG32's
    // alpha) counts, at four bytes a pixel, as picture `id` of `folder` in
    // `tally` (FPictureTally), which refuses a folder whose pictures together,
    // or the pictures of a screen together, pass their bound. Nothing counts
    // without a tally or for folder -1. The picture stays held while the
    // Charge lives, and then while the hold taken from it lives.
    class Charge
    {
    public:
        Charge(FPictureTally* tally, int32_t folder, int32_t id);
        ~Charge();
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;

        // The hold of the picture counted (empty when nothing counted), for
        // the image that keeps the decoded pixels.
        FPictureTally::Hold takeHold() { return std::move(m_hold); }

    private:
        friend class FPictureBound;
        void add(int64_t bytes);

        FPictureTally* m_tally;
        int32_t m_folder;
        int32_t m_id;
        int64_t m_bytes = 0;
        FPictureTally::Hold m_hold;
        Charge* m_outer;
    };
};
