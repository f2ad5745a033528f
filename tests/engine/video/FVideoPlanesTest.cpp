#include "video/FVideoPlanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The conversion reads only where the picture's pixels lie; planes that the
// decoder hands out smaller than the picture the header describes, or not at
// all, are told apart before anything is read.
TEST(FVideoPlanesTest, HoldsPictureOnlyWhenThePlanesCoverIt)
{
    // A 4:2:0 frame of 32 x 16 with a 29 x 13 picture at (3, 3): its last
    // pixel (31, 15) takes chroma sample (15, 7).
    std::vector<uint8_t> samples(32 * 16);
    FVideoPlanes base;
    for (int p = 0; p < 3; ++p) {
        base.m_data[p] = samples.data();
        base.m_stride[p] = p == 0 ? 32 : 16;
        base.m_planeWidth[p] = p == 0 ? 32 : 16;
        base.m_planeHeight[p] = p == 0 ? 16 : 8;
    }
    base.m_xShift = 1;
    base.m_yShift = 1;
    base.m_pictureX = 3;
    base.m_pictureY = 3;
    base.m_width = 29;
    base.m_height = 13;

    struct Case
    {
        const char* name;
        void (*change)(FVideoPlanes&);
        bool holds;
    };
    const Case cases[] = {
        {"as decoded", [](FVideoPlanes&) {}, true},
        {"rows bottom-up",
         [](FVideoPlanes& p) {
             p.m_stride[0] = -32;
             p.m_stride[1] = p.m_stride[2] = -16;
         },
         true},
        {"no Cr plane", [](FVideoPlanes& p) { p.m_data[2] = nullptr; }, false},
        {"luma plane one column short", [](FVideoPlanes& p) { p.m_planeWidth[0] = 31; }, false},
        {"luma plane one row short", [](FVideoPlanes& p) { p.m_planeHeight[0] = 15; }, false},
        {"chroma plane one column short", [](FVideoPlanes& p) { p.m_planeWidth[1] = 15; }, false},
        {"chroma plane one row short", [](FVideoPlanes& p) { p.m_planeHeight[2] = 7; }, false},
        {"chroma planes 4:4:4 where 4:2:0 is said", [](FVideoPlanes& p) { p.m_xShift = p.m_yShift = 0; },
         false},
        {"rows shorter than the plane", [](FVideoPlanes& p) { p.m_stride[0] = 16; }, false},
        {"chroma strides that differ", [](FVideoPlanes& p) { p.m_stride[2] = 20; }, false},
        {"empty picture", [](FVideoPlanes& p) { p.m_width = 0; }, false},
        {"subsampling by 4", [](FVideoPlanes& p) { p.m_xShift = 2; }, false},
    };
    for (const Case& c : cases) {
        FVideoPlanes planes = base;
        c.change(planes);
        EXPECT_EQ(planes.holdsPicture(), c.holds) << c.name;
    }
}
