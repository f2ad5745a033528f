/*
 * Checks FShapeEmitter by recording shapes into an FDrawCommandBuffer through an 800 x 600
 * FDrawContext, replaying the buffer into a RecordingDevice and comparing the vertices it
 * received. Shapes are placed in application pixels with y down, while recorded vertices have y
 * up, so an application y becomes 600 - y; texture v likewise runs up from the image's bottom. The
 * tests cover placed, scaled, flipped, turned and trimmed sprites, repeated regions, cutting by
 * clip rectangles, shapes dropped because nothing of them shows, coloured fills and outlines,
 * glyph runs grouped by page, and nearestInt rounding.
 */
#include "graphics/FShapeEmitter.h"

#include "RecordingDevice.h"
#include "graphics/FDrawCommandBuffer.h"
#include "graphics/FDrawContext.h"
#include "graphics/FTextureRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct Corner
{
    float x, y, u, v;
};

class ShapeEmitterTest : public ::testing::Test
{
protected:
    // Every test starts with a frame begun, so the buffer already holds the one clear record that
    // the culling tests count.
    ShapeEmitterTest() { m_context.beginFrame(m_buffer); }

    void replay() { m_buffer.replay(m_device, *m_textures); }

    // Every expected corner is one of the draw's vertices (position within
    // 1e-3, texture coordinates within 1e-4), and there are no others.
    static void expectCorners(const RecordingDevice::Draw& draw, const std::vector<Corner>& expected)
    {
        // The equal count, with every expected corner found, means the draw has no other vertices,
        // provided the expected corners are distinct.
        ASSERT_EQ(draw.textured.size(), expected.size());
        for (const Corner& c : expected) {
            bool found = false;
            for (const FTexturedVertex& v : draw.textured) {
                // Vertices are matched by position alone, so the order the emitter lists them in
                // does not matter.
                if (std::fabs(v.x - c.x) < 1e-3f && std::fabs(v.y - c.y) < 1e-3f) {
                    found = true;
                    EXPECT_NEAR(v.u, c.u, 1e-4f) << "at " << c.x << ", " << c.y;
                    EXPECT_NEAR(v.v, c.v, 1e-4f) << "at " << c.x << ", " << c.y;
                    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
                }
            }
            EXPECT_TRUE(found) << "no vertex at " << c.x << ", " << c.y;
        }
    }

    RecordingDevice m_device;
    // m_device is declared before m_textures, so its address is valid when the registry is built
    // from it.
    std::shared_ptr<FTextureRegistry> m_textures = std::make_shared<FTextureRegistry>(&m_device);
    FDrawContext m_context{{800, 600}};
    FDrawCommandBuffer m_buffer;
    FRefT<FImage> m_image = makeSolidImage(64, 32, 0xFFFFFFFFu);
};

struct SpriteCase
{
    const char* name;
    FRectI source;
    FPointI position;
    float scaleX, scaleY;
    // Flip bits as the rows use them: 1 mirrors left to right, 2 top to bottom, 3 both.
    int32_t flip;
    FPointF offset;
    std::vector<Corner> corners; // recorded vertices: y up, offset added
};

class SpriteTest : public ShapeEmitterTest, public ::testing::WithParamInterface<SpriteCase>
{
};

TEST_P(SpriteTest, RecordsTheGoldenVertices)
{
    const SpriteCase& c = GetParam();
    // The rows show the offset added to the recorded, y-up coordinates.
    m_context.setVertexOffset(c.offset);
    FShapeEmitter::pushTexturedPolygon(c.source, m_context, m_image, c.position, c.scaleX, c.scaleY,
                                       0xFFFFFFFFu, 0.0f, c.flip);
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    EXPECT_EQ(m_device.draws[0].primitive, k_primTriangleFan);
    expectCorners(m_device.draws[0], c.corners);
}

// Plain row: the 64 x 32 image at (100, 50) spans x 100..164 and application y 50..82, recorded as
// 550..518, with the top-left corner at u 0, v 1. The scaled row grows from the top-left: 64 * 2 =
// 128 wide and 32 * 0.5 = 16 high, reaching x 228 and y 534. The part row keeps source (16,
// 8)..(48, 24) at its own place in the image, so at (0, 0) it covers x 16..48, with u 16 / 64 =
// 0.25 to 0.75 and v 1 - 8 / 32 = 0.75 down to 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTest,
    ::testing::Values(
        SpriteCase{"plain",
                   {0, 0, 64, 32},
                   {100, 50},
                   1,
                   1,
                   0,
                   {0, 0},
                   {{100, 550, 0, 1}, {164, 550, 1, 1}, {164, 518, 1, 0}, {100, 518, 0, 0}}},
        SpriteCase{
            "vertexOffset",
            {0, 0, 64, 32},
            {100, 50},
            1,
            1,
            0,
            {-0.5f, 0.5f},
            {{99.5f, 550.5f, 0, 1}, {163.5f, 550.5f, 1, 1}, {163.5f, 518.5f, 1, 0}, {99.5f, 518.5f, 0, 0}}},
        SpriteCase{"scaledFromTheTopLeft",
                   {0, 0, 64, 32},
                   {100, 50},
                   2,
                   0.5f,
                   0,
                   {0, 0},
                   {{100, 550, 0, 1}, {228, 550, 1, 1}, {228, 534, 1, 0}, {100, 534, 0, 0}}},
        SpriteCase{"flippedHorizontally",
                   {0, 0, 64, 32},
                   {100, 50},
                   1,
                   1,
                   1,
                   {0, 0},
                   {{100, 550, 1, 1}, {164, 550, 0, 1}, {164, 518, 0, 0}, {100, 518, 1, 0}}},
        SpriteCase{"flippedVertically",
                   {0, 0, 64, 32},
                   {100, 50},
                   1,
                   1,
                   2,
                   {0, 0},
                   {{100, 550, 0, 0}, {164, 550, 1, 0}, {164, 518, 1, 1}, {100, 518, 0, 1}}},
        SpriteCase{"flippedBothWays",
                   {0, 0, 64, 32},
                   {100, 50},
                   1,
                   1,
                   3,
                   {0, 0},
                   {{100, 550, 1, 0}, {164, 550, 0, 0}, {164, 518, 0, 1}, {100, 518, 1, 1}}},
        SpriteCase{"partOfTheImage",
                   {16, 8, 48, 24},
                   {0, 0},
                   1,
                   1,
                   0,
                   {0, 0},
                   {{16, 592, 0.25f, 0.75f},
                    {48, 592, 0.75f, 0.75f},
                    {48, 576, 0.75f, 0.25f},
                    {16, 576, 0.25f, 0.25f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored pixels land where they lie in the full picture: at (100, 100) they start 8 right and
// 4 down, covering x 108..140 and application y 104..120, recorded as 496..480, while u and v
// still span the whole stored texture.
TEST_F(ShapeEmitterTest, ATrimmedImageShowsItsPixelsWhereTheyLieInThePicture)
{
    // 64 x 64 picture whose stored 32 x 16 pixels start 8 from the left and 4
    // from the top.
    FRefT<FImage> trimmed =
        makeBgraImage(32, 16, [](int32_t, int32_t) { return 0xFFFFFFFFu; }, {64, 64}, {8, 4});
    FShapeEmitter::drawImage(m_context, trimmed, {100, 100});
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    expectCorners(m_device.draws[0],
                  {{108, 496, 0, 1}, {140, 496, 1, 1}, {140, 480, 1, 0}, {108, 480, 0, 0}});
}

// Each triangle of a region's list as "x0 y0 x1 y1 : u0 v0 u1 v1", its
// corners in application pixels (y down) and its texture range. Both
// triangles of an uncut copy span the whole copy, so each copy shows twice.
std::vector<std::string> copiesOf(const RecordingDevice::Draw& draw)
{
    std::vector<std::string> copies;
    // Takes the vertices three at a time, one triangle of the list each.
    for (std::size_t first = 0; first + 2 < draw.textured.size(); first += 3) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
        for (std::size_t i = first; i < first + 3; ++i) {
            const FTexturedVertex& v = draw.textured[i];
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            // The y bounds are turned back into application pixels, y down, so the strings read
            // like the destination rects.
            y0 = std::min(y0, 600.0f - v.y);
            y1 = std::max(y1, 600.0f - v.y);
            u0 = std::min(u0, v.u);
            u1 = std::max(u1, v.u);
            v0 = std::min(v0, v.v);
            v1 = std::max(v1, v.v);
        }
        char text[128];
        // %g prints whole numbers without decimals, matching the expected strings.
        std::snprintf(text, sizeof text, "%g %g %g %g : %g %g %g %g", x0, y0, x1, y1, u0, v0, u1, v1);
        copies.emplace_back(text);
    }
    // Sorting makes the comparison independent of the order of the triangles.
    std::sort(copies.begin(), copies.end());
    return copies;
}

struct RegionCase
{
    const char* name;
    FImagePoint stored;
    // {0, 0} means no separate full size: the picture is the stored pixels.
    FImagePoint full; // {0, 0}: the stored size
    FImagePoint offset;
    FRectI destination;
    std::vector<std::string> copies; // each once; the test doubles them
};

// Copies are laid from the destination's top-left, one picture size apart, and the last one each
// way is cut. For 10..110 by 10..40 with a 40 x 20 picture, copies start at x 10, 50, 90 and y 10,
// 30; the third column is 20 of 40 wide (u up to 0.5), the second row 10 of 20 high. In the
// trimmed rows the stored 10 x 10 sits 30 into each 40-wide copy, at 30..40 and 70..80; a 60-wide
// destination ends before 70, so its second copy shows nothing.
TEST_F(ShapeEmitterTest, ARegionRepeatsThePictureFromItsTopLeftCorner)
{
    const RegionCase cases[] = {
        {"the picture's own size: one copy",
         {40, 20},
         {0, 0},
         {0, 0},
         {10, 10, 50, 30},
         {"10 10 50 30 : 0 0 1 1"}},
        {"two and a half across, one and a half down: the last ones cut",
         {40, 20},
         {0, 0},
         {0, 0},
         {10, 10, 110, 40},
         {"10 10 50 30 : 0 0 1 1", "50 10 90 30 : 0 0 1 1", "90 10 110 30 : 0 0 0.5 1",
          // The picture's top half: v runs up from its bottom.
          "10 30 50 40 : 0 0.5 1 1", "50 30 90 40 : 0 0.5 1 1", "90 30 110 40 : 0 0.5 0.5 1"}},
        {"smaller than the picture: its top-left part",
         {40, 20},
         {0, 0},
         {0, 0},
         {0, 0, 10, 5},
         {"0 0 10 5 : 0 0.75 0.25 1"}},
        {"a trimmed picture keeps its empty margins in every copy",
         {10, 10},
         {40, 20},
         {30, 5},
         {0, 0, 80, 20},
         {"30 5 40 15 : 0 0 1 1", "70 5 80 15 : 0 0 1 1"}},
        {"a copy cut inside the trimmed margin shows nothing",
         {10, 10},
         {40, 20},
         {30, 5},
         {0, 0, 60, 20},
         {"30 5 40 15 : 0 0 1 1"}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.draws.clear();
        // Starting the frame again means each replay holds only this row's draw, which the size
        // check of 1 relies on.
        m_context.beginFrame(m_buffer);
        FRefT<FImage> picture = makeBgraImage(
            c.stored.x, c.stored.y, [](int32_t, int32_t) { return 0xFFFFFFFFu; }, c.full, c.offset);
        FShapeEmitter::drawImageRegion(m_context, picture, c.destination, 0xFFFFFFFFu);
        replay();
        ASSERT_EQ(m_device.draws.size(), 1u);
        EXPECT_EQ(m_device.draws[0].primitive, k_primTriangleList);
        std::vector<std::string> expected;
        for (const std::string& copy : c.copies)
            expected.insert(expected.end(), 2, copy);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(copiesOf(m_device.draws[0]), expected);
    }
}

TEST_F(ShapeEmitterTest, ARegionCutByItsClipKeepsEachCopysPicturePlace)
{
    // The last argument makes this state clip; the others match every clip pushed in these tests.
    m_context.clipStack().pushClip({0, 0}, {0, 0, 70, 600}, 0.0f, {1, 1}, {0, 0}, false, false, true);
    FRefT<FImage> picture = makeSolidImage(40, 20, 0xFFFFFFFFu);
    FShapeEmitter::drawImageRegion(m_context, picture, {10, 10, 130, 30}, 0xFFFFFFFFu);
    replay();
    // The 40 x 20 picture repeats from x 10 at 10..50, 50..90 and 90..130; the 0..70 clip cuts the
    // second to its left 20 pixels, u 0..0.5, and the third lies wholly past it.
    ASSERT_EQ(m_device.draws.size(), 1u);
    // The third copy lies beyond the clip; the second shows its left half.
    EXPECT_EQ(copiesOf(m_device.draws[0]),
              (std::vector<std::string>{"10 10 50 30 : 0 0 1 1", "10 10 50 30 : 0 0 1 1",
                                        "50 10 70 30 : 0 0 0.5 1", "50 10 70 30 : 0 0 0.5 1"}));
}

TEST_F(ShapeEmitterTest, ASquareTurnedAQuarterCoversTheSameSquareWithItsPictureTurned)
{
    FRefT<FImage> square = makeSolidImage(32, 32, 0xFFFFFFFFu);
    FShapeEmitter::pushTexturedPolygon({0, 0, 32, 32}, m_context, square, {100, 100}, 1, 1, 0xFFFFFFFFu,
                                       90.0f, 0);
    // The square still spans x 100..132 and recorded y 500..468; each corner now carries the
    // texture coordinates its clockwise neighbour had before the turn, e.g. top-left (100, 500)
    // has the top-right's (1, 1).
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    // A positive angle turns anticlockwise on screen: the picture's top-left
    // texel (u 0, v 1) is now at the bottom-left corner.
    expectCorners(m_device.draws[0],
                  {{100, 468, 0, 1}, {100, 500, 1, 1}, {132, 500, 1, 0}, {132, 468, 0, 0}});
}

TEST_F(ShapeEmitterTest, ASpritePartlyOutsideItsClipIsCutWithInterpolatedTextureCoordinates)
{
    m_context.clipStack().pushClip({0, 0}, {0, 0, 120, 600}, 0.0f, {1, 1}, {0, 0}, false, false, true);
    FShapeEmitter::pushTexturedPolygon({0, 0, 64, 32}, m_context, m_image, {100, 50}, 1, 1, 0xFFFFFFFFu, 0.0f,
                                       0);
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    // The clip ends at x 120 inside the sprite's 100..164, 20 of 64 pixels in, so the cut points
    // get u 20 / 64 = 0.3125.
    expectCorners(m_device.draws[0],
                  {{100, 550, 0, 1}, {120, 550, 0.3125f, 1}, {120, 518, 0.3125f, 0}, {100, 518, 0, 0}});
}

TEST_F(ShapeEmitterTest, ATurnedSquareCutByARectangleHasEightCorners)
{
    // Turned by 45 degrees the square's corners stick out of the clip on
    // every side, and each side of the clip cuts one corner off.
    // The origin at the clip's corner keeps application coordinates.
    m_context.clipStack().pushClip({95, 95}, {95, 95, 145, 145}, 0.0f, {1, 1}, {0, 0}, false, false, true);
    FRefT<FImage> square = makeSolidImage(40, 40, 0xFFFFFFFFu);
    // The 40 x 40 square spans 100..140 with its centre at 120; turned 45 degrees, its corners lie
    // about 28.3 from the centre, at 91.7 and 148.3, past every side of the 95..145 clip.
    FShapeEmitter::pushTexturedPolygon({0, 0, 40, 40}, m_context, square, {100, 100}, 1, 1, 0xFFFFFFFFu,
                                       45.0f, 0);
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    const auto& vertices = m_device.draws[0].textured;
    // Four cut corners with two cut points each give eight vertices.
    ASSERT_EQ(vertices.size(), 8u);
    for (const FTexturedVertex& v : vertices) {
        EXPECT_GE(v.x, 95.0f - 1e-3f);
        EXPECT_LE(v.x, 145.0f + 1e-3f);
        // The clip's application y 95..145 is recorded as 505..455.
        EXPECT_GE(v.y, 455.0f - 1e-3f);
        EXPECT_LE(v.y, 505.0f + 1e-3f);
        // A cut point lies on the square's edge, inside the picture.
        EXPECT_GE(v.u, -1e-4f);
        EXPECT_LE(v.u, 1.0f + 1e-4f);
        EXPECT_GE(v.v, -1e-4f);
        EXPECT_LE(v.v, 1.0f + 1e-4f);
        const bool onEdge = std::fabs(v.u) < 1e-3f || std::fabs(v.u - 1) < 1e-3f || std::fabs(v.v) < 1e-3f ||
                            std::fabs(v.v - 1) < 1e-3f;
        EXPECT_TRUE(onEdge) << v.u << ", " << v.v;
    }
}

// A shape that nothing of its widget's region shows records nothing: no
// draw, no image held.
struct OutsideCase
{
    const char* name;
    // The clip states pushed before drawing: rect, and whether it clips.
    std::vector<std::pair<FRectI, bool>> clips;
    std::function<void(FDrawContext&, const FRefT<FImage>&)> draw;
};

class ShapeOutsideTest : public ShapeEmitterTest, public ::testing::WithParamInterface<OutsideCase>
{
};

TEST_P(ShapeOutsideTest, RecordsNothing)
{
    // The states are pushed in order, so a later clip narrows the earlier ones, as in the
    // container row.
    for (const auto& [rect, clip] : GetParam().clips)
        m_context.clipStack().pushClip({0, 0}, rect, 0.0f, {1, 1}, {0, 0}, false, false, clip);
    GetParam().draw(m_context, m_image);
    // The only record left is the clear the fixture's beginFrame made.
    EXPECT_EQ(m_buffer.recordCount(), 1); // the clear
    // Only the fixture holds the image, so the dropped shape kept no reference to it.
    EXPECT_EQ(m_image.holder()->count(), 1);
}

// A clipping strip over the window's left 120 pixels, full height.
const std::pair<FRectI, bool> k_leftStrip{{0, 0, 120, 600}, true};

void spriteAt(FDrawContext& c, const FRefT<FImage>& image, FPointI at, float angle = 0.0f)
{
    FShapeEmitter::pushTexturedPolygon({0, 0, 64, 32}, c, image, at, 1, 1, 0xFFFFFFFFu, angle, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOutsideTest,
    ::testing::Values(
        OutsideCase{"spriteBesideItsClip",
                    {k_leftStrip},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // x 500..564 lies wholly right of the 0..120 strip.
                        spriteAt(c, image, {500, 50});
                    }},
        OutsideCase{"spriteBeyondTheWindow",
                    {{{0, 0, 800, 600}, false}},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // The pushed state covers the window without clipping, and the sprite at x
                        // 810 lies past the window's 800.
                        spriteAt(c, image, {810, 50});
                    }},
        OutsideCase{"spriteAboveTheWindow",
                    {},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // Application y -40..-8 is wholly above the window.
                        spriteAt(c, image, {100, -40});
                    }},
        // Its corner reaches into the clip's corner, but the turned square
        // does not: its bounding box alone would not tell.
        OutsideCase{"turnedSpriteNearItsClipsCorner",
                    {{{0, 0, 100, 100}, true}},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // Centred at 118 after the turn, the square reaches about 95.4 toward the
                        // clip, inside the clip's 0..100 range, yet its sides stay clear of the
                        // clip's corner at (100, 100).
                        FShapeEmitter::pushTexturedPolygon({0, 0, 32, 32}, c, image, {102, 102}, 1, 1,
                                                           0xFFFFFFFFu, 45.0f, 0);
                    }},
        OutsideCase{"spriteInAContainerOutsideItsParent",
                    {k_leftStrip, {{200, 0, 400, 600}, true}},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // The 0..120 strip and the 200..400 clip share no area, so even a sprite
                        // inside the first shows nothing.
                        spriteAt(c, image, {10, 10});
                    }},
        OutsideCase{"noImage",
                    {k_leftStrip},
                    [](FDrawContext& c, const FRefT<FImage>&) {
                        spriteAt(c, FRefT<FImage>(), {0, 0});
                    }},
        OutsideCase{"colouredRectangle",
                    {k_leftStrip},
                    [](FDrawContext& c, const FRefT<FImage>&) {
                        FShapeEmitter::pushColouredPolygon(c, 0xFF000000u, {200, 0, 300, 10});
                    }},
        OutsideCase{"repeatedRegion",
                    {k_leftStrip},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        // The region starts at x 130, past the strip's 120.
                        FShapeEmitter::drawImageRegion(c, image, {130, 0, 400, 300}, 0xFFFFFFFFu);
                    }},
        OutsideCase{"glyphs",
                    {k_leftStrip},
                    [](FDrawContext& c, const FRefT<FImage>& image) {
                        std::vector<FGlyphRunRecord> records;
                        // Both glyphs sit at pen x 130 and 140, right of the strip.
                        FShapeEmitter::pushTextRun(c,
                                                   {{image, {0, 0, 8, 8}, {130, 10}, 1.0f, 0xFFFFFFFFu},
                                                    {image, {8, 0, 16, 8}, {140, 10}, 1.0f, 0xFFFFFFFFu}},
                                                   records);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeEmitterTest, AColouredRectangleAndTheOutline)
{
    FShapeEmitter::pushColouredPolygon(m_context, 0x80123456u, {10, 20, 30, 60});
    FShapeEmitter::pushOutlineRect({10, 20, 30, 60}, 0xFF00FF00u, m_context);
    replay();
    ASSERT_EQ(m_device.draws.size(), 2u);
    const auto& fill = m_device.draws[0];
    EXPECT_EQ(fill.kind, k_vertexColoured);
    EXPECT_EQ(fill.primitive, k_primTriangleFan);
    ASSERT_EQ(fill.coloured.size(), 4u);
    // Application y 20..60 is recorded as 580..540.
    for (const FPointF corner : {FPointF{10, 580}, FPointF{30, 580}, FPointF{30, 540}, FPointF{10, 540}}) {
        int found = 0;
        for (const FColouredVertex& v : fill.coloured)
            found += v.x == corner.x && v.y == corner.y && v.colour == 0x80123456u;
        EXPECT_EQ(found, 1) << corner.x << ", " << corner.y;
    }
    // Bottom, right and top sides in this order; no left side.
    const auto& outline = m_device.draws[1];
    // Four points in a line strip join three segments, which leaves the left side out.
    EXPECT_EQ(outline.primitive, k_primLineStrip);
    ASSERT_EQ(outline.coloured.size(), 4u);
    const FPointF strip[4] = {{10, 540}, {30, 540}, {30, 580}, {10, 580}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline.coloured[i].x, strip[i].x);
        EXPECT_EQ(outline.coloured[i].y, strip[i].y);
        EXPECT_EQ(outline.coloured[i].colour, 0xFF00FF00u);
    }
}

TEST_F(ShapeEmitterTest, GlyphsOfPagesABAAreEachDrawnOnceInOneRecordPerPage)
{
    FRefT<FImage> pageA = makeSolidImage(32, 32, 0xFFFFFFFFu);
    FRefT<FImage> pageB = makeSolidImage(32, 32, 0xFFFFFFFFu);
    const std::vector<FGlyphQuad> glyphs = {
        {pageA, {0, 0, 8, 8}, {10, 10}, 1.0f, 0xFFFFFFFFu},
        {pageB, {0, 0, 8, 8}, {20, 10}, 1.0f, 0xFFFFFFFFu},
        {pageA, {8, 0, 16, 8}, {30, 10}, 1.0f, 0xFFFFFFFFu},
    };
    std::vector<FGlyphRunRecord> records;
    FShapeEmitter::pushTextRun(m_context, glyphs, records);
    replay();
    // Glyphs are grouped by page, not kept in run order: page A's two glyphs share one draw of 12
    // vertices (two triangles of three per glyph), page B's one glyph gets 6.
    ASSERT_EQ(m_device.draws.size(), 2u);
    EXPECT_EQ(m_device.draws[0].primitive, k_primTriangleList);
    EXPECT_EQ(m_device.draws[0].textured.size(), 12u);
    EXPECT_EQ(m_device.draws[1].textured.size(), 6u);
    EXPECT_NE(m_device.draws[0].texture, m_device.draws[1].texture);
    // The third glyph (x 30..38) appears in exactly two triangles.
    int thirdGlyph = 0;
    for (const auto& draw : m_device.draws) {
        for (const FTexturedVertex& v : draw.textured) {
            // Only the third glyph reaches x 30 or beyond; six such vertices mean it was drawn
            // once.
            thirdGlyph += v.x >= 30.0f;
            // Its top-left corner: application y 10 recorded as 590, at u 8 / 32 = 0.25 and the
            // page's top, v 1.
            if (v.x == 30.0f && v.y == 590.0f) {
                EXPECT_NEAR(v.u, 0.25f, 1e-5f);
                EXPECT_NEAR(v.v, 1.0f, 1e-5f);
            }
        }
    }
    EXPECT_EQ(thirdGlyph, 6);
    // The run's working records let go of the pages.
    for (const FGlyphRunRecord& record : records)
        EXPECT_TRUE(record.page.isNull());
}

TEST_F(ShapeEmitterTest, GlyphsScaleFromTheirPenPosition)
{
    FRefT<FImage> page = makeSolidImage(32, 32, 0xFFFFFFFFu);
    std::vector<FGlyphRunRecord> records;
    FShapeEmitter::pushTextRun(m_context, {{page, {4, 4, 12, 12}, {100, 100}, 2.0f, 0xFFFFFFFFu}}, records);
    replay();
    ASSERT_EQ(m_device.draws.size(), 1u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const FTexturedVertex& v : m_device.draws[0].textured) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // Placed at pen - scale x rect corner = (92, 92), then the rect (4..12)
    // scaled by 2 from its corner: 96..112.
    EXPECT_EQ(minX, 96.0f);
    EXPECT_EQ(maxX, 112.0f);
    EXPECT_EQ(maxY, 600.0f - 96.0f);
    EXPECT_EQ(minY, 600.0f - 112.0f);
}

TEST(ShapeEmitterNearestInt, HalvesGoAwayFromZero)
{
    // 2.5 and -2.5 check that halves round away from zero on both sides; 2.4 and -2.4 check that
    // other values go to the nearest integer.
    const std::pair<float, int32_t> cases[] = {{2.5f, 3},   {-2.5f, -3}, {2.4f, 2},
                                               {-2.4f, -2}, {0.0f, 0},   {7.0f, 7}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(FShapeEmitter::nearestInt(x), expected) << x;
}

} // namespace
