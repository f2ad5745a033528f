/*
 * Checks the draw command buffer, which records clears, blend modes and draws into memory and
 * replays them on a device through a texture registry. The helpers reserve vertex room with
 * pushDraw and fill it, and the tests compare the recording device's calls and draws. They cover
 * order and the texture of each draw, and repeated replay until reset. They also cover failed
 * textures, the drawn area used to measure a frame, and a fixed or growing memory limit that drops
 * whole records. The last tests check which shapes replay leaves out as hidden or draws without
 * blending.
 */
#include "graphics/FDrawCommandBuffer.h"

#include "RecordingDevice.h"
#include "graphics/FTextureRegistry.h"
#include "support/DrawnArea.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// The square from (0, 0) to (size, size) in vertex units.
void putColouredQuad(FDrawCommandBuffer& buffer, uint32_t colour, float size = 1)
{
    // pushDraw returns null when the record does not fit, and the quad is then simply not
    // recorded; otherwise the four fan vertices are copied into the reserved room.
    void* at = buffer.pushDraw(k_primTriangleFan, k_vertexColoured, FRefT<FImage>(), 4);
    if (at == nullptr) return;
    FColouredVertex v[4] = {
        {0, 0, 1, colour}, {size, 0, 1, colour}, {size, size, 1, colour}, {0, size, 1, colour}};
    std::memcpy(at, v, sizeof(v));
}

void putTexturedQuad(FDrawCommandBuffer& buffer, const FRefT<FImage>& image)
{
    // The vertices stay zero, since only the image and the vertex kind matter where this is used.
    void* at = buffer.pushDraw(k_primTriangleFan, k_vertexTextured, image, 4);
    if (at == nullptr) return;
    FTexturedVertex v[4] = {};
    std::memcpy(at, v, sizeof(v));
}

class DrawCommandBufferTest : public ::testing::Test
{
protected:
    RecordingDevice m_device;
    // The registry is built over the recording device, so textures it creates are made on that
    // device.
    std::shared_ptr<FTextureRegistry> m_textures = std::make_shared<FTextureRegistry>(&m_device);
};

TEST_F(DrawCommandBufferTest, AnEmptyFrameReplaysItsClearOnly)
{
    FDrawCommandBuffer buffer;
    buffer.pushClear();
    buffer.replay(m_device, *m_textures);
    EXPECT_EQ(m_device.calls, (std::vector<std::string>{"clear"}));
}

TEST_F(DrawCommandBufferTest, RecordsReplayInOrderWithTheirOwnTextureAndKind)
{
    // Six records: the clear, two blend modes, two textured quads and one coloured quad; mode 7
    // adds none. The texture is created once, as the single texture call shows. Both textured
    // draws use id 1, while the coloured draw between them has 0.
    FRefT<FImage> image = makeSolidImage(4, 4, 0xFF00FF00u);
    FDrawCommandBuffer buffer;
    buffer.pushClear();
    buffer.pushBlendMode(k_blendAdditive);
    putTexturedQuad(buffer, image);
    putColouredQuad(buffer, 0x80FF0000u);
    buffer.pushBlendMode(7); // not a blend mode: nothing recorded
    buffer.pushBlendMode(k_blendAlpha);
    putTexturedQuad(buffer, image);
    EXPECT_EQ(buffer.recordCount(), 6);

    buffer.replay(m_device, *m_textures);
    EXPECT_EQ(m_device.calls,
              (std::vector<std::string>{"clear", "additive", "texture", "draw", "draw", "alpha", "draw"}));
    ASSERT_EQ(m_device.draws.size(), 3u);
    EXPECT_EQ(m_device.draws[0].kind, k_vertexTextured);
    EXPECT_EQ(m_device.draws[0].texture, 1u);
    // The coloured quad between two textured ones does not inherit the texture.
    EXPECT_EQ(m_device.draws[1].kind, k_vertexColoured);
    EXPECT_EQ(m_device.draws[1].texture, 0u);
    EXPECT_EQ(m_device.draws[1].coloured[2].colour, 0x80FF0000u);
    EXPECT_EQ(m_device.draws[2].texture, 1u);
}

TEST_F(DrawCommandBufferTest, AFrameReplaysAgainUntilItsBufferIsReset)
{
    // The recorded draw holds a second reference to the image until reset. Replay does not consume
    // records, so two replays give two draws with the same texture, and a replay after reset draws
    // nothing.
    FRefT<FImage> image = makeSolidImage(2, 2, 0xFFFFFFFFu);
    FDrawCommandBuffer buffer;
    putTexturedQuad(buffer, image);
    EXPECT_EQ(image.holder()->count(), 2);
    buffer.replay(m_device, *m_textures);
    buffer.replay(m_device, *m_textures);
    ASSERT_EQ(m_device.draws.size(), 2u);
    EXPECT_EQ(m_device.draws[1].texture, m_device.draws[0].texture);
    buffer.reset();
    EXPECT_EQ(image.holder()->count(), 1);
    buffer.replay(m_device, *m_textures);
    EXPECT_EQ(m_device.draws.size(), 2u);
}

TEST_F(DrawCommandBufferTest, AShapeWhoseTextureFailsIsNotDrawn)
{
    // Only the textured quad is left out; the coloured quads on either side of it are still drawn.
    m_device.failTextures = true;
    FDrawCommandBuffer buffer;
    putColouredQuad(buffer, 0xFF0000FFu);
    putTexturedQuad(buffer, makeSolidImage(2, 2, 0xFFFFFFFFu));
    putColouredQuad(buffer, 0xFF00FF00u);
    buffer.replay(m_device, *m_textures);
    ASSERT_EQ(m_device.draws.size(), 2u);
    EXPECT_EQ(m_device.draws[0].kind, k_vertexColoured);
    EXPECT_EQ(m_device.draws[1].kind, k_vertexColoured);
}

// The benchmarks' measure of a frame: the area its drawn shapes cover, each
// as often as it is drawn; lines and hidden shapes cover none.
TEST_F(DrawCommandBufferTest, TheDrawnAreaOfAFrameCountsEveryShapeItDraws)
{
    // Before replay the area is 100 × 100 + 300 × 300 + 100 + 8 + 1 = 100109. That counts both
    // squares, the triangles 10 × 20 / 2 and 4 × 4 / 2, and the unit black quad; the line adds
    // nothing. Replay marks the 100 × 100 square as hidden under the opaque 300 × 300 one, so
    // afterwards the same buffer measures 90109.
    FDrawCommandBuffer buffer;
    buffer.pushClear();
    // A 300 x 300 opaque square over a 100 x 100 one, which it hides.
    putColouredQuad(buffer, 0xFFFFFFFFu, 100);
    putColouredQuad(buffer, 0xFFFFFFFFu, 300);
    // Two textured triangles of a list (10 x 20 and 4 x 4, halved), and a line.
    auto* list = static_cast<FTexturedVertex*>(
        buffer.pushDraw(k_primTriangleList, k_vertexTextured, makeSolidImage(2, 2, 0x80FFFFFFu), 6));
    const FTexturedVertex triangles[6] = {{0, 0, 1, 0, 0, 0},   {10, 0, 1, 0, 0, 0},  {0, 20, 1, 0, 0, 0},
                                          {50, 50, 1, 0, 0, 0}, {54, 50, 1, 0, 0, 0}, {54, 54, 1, 0, 0, 0}};
    std::copy(triangles, triangles + 6, list);
    putColouredQuad(buffer, 0xFF000000u);
    const double everything = 100 * 100 + 300 * 300 + 100 + 8 + 1;
    auto lineAt = static_cast<FColouredVertex*>(buffer.pushDraw(k_primLineStrip, k_vertexColoured, {}, 2));
    lineAt[0] = {0, 0, 1, 0xFFFFFFFFu};
    lineAt[1] = {500, 0, 1, 0xFFFFFFFFu};
    EXPECT_DOUBLE_EQ(drawnarea::ofFrame(buffer), everything);
    buffer.replay(m_device, *m_textures);
    EXPECT_DOUBLE_EQ(drawnarea::ofFrame(buffer), everything - 100 * 100);
}

struct OverflowCase
{
    const char* name;
    size_t initialBytes;
    size_t maxBytes;
    int32_t quads;
    int32_t expectedKept;
};

class DrawCommandBufferOverflowTest : public DrawCommandBufferTest,
                                      public ::testing::WithParamInterface<OverflowCase>
{
};

// A coloured quad takes 5 header words and 16 vertex words: 84 bytes.
TEST_P(DrawCommandBufferOverflowTest, NeverWritesOrReplaysPastTheEnd)
{
    // With 84-byte quads, 1000 bytes keep all 10. A fixed 400 keeps 4: 336 bytes plus the clear,
    // where a fifth would need 420. Growing from 100 to a 900 limit keeps 10: 840 bytes, where an
    // eleventh would need 924. Growing from 88 with a 100000 limit keeps all 50, which is 4200
    // bytes. Each refused quad adds one to droppedRecords.
    const OverflowCase& c = GetParam();
    FDrawCommandBuffer buffer(c.initialBytes, c.maxBytes);
    buffer.pushClear();
    for (int32_t i = 0; i < c.quads; ++i)
        putColouredQuad(buffer, 0xFF000000u | static_cast<uint32_t>(i));
    EXPECT_LE(buffer.usedBytes(), buffer.capacityBytes());
    // Growth never goes past the larger of the two limits.
    EXPECT_LE(buffer.capacityBytes(), std::max(c.maxBytes, c.initialBytes));
    EXPECT_EQ(buffer.droppedRecords(), c.quads - c.expectedKept);

    buffer.replay(m_device, *m_textures);
    ASSERT_EQ(static_cast<int32_t>(m_device.draws.size()), c.expectedKept);
    // Whole records only, in order: the kept ones are the first ones.
    for (int32_t i = 0; i < c.expectedKept; ++i)
        EXPECT_EQ(m_device.draws[i].coloured[3].colour, 0xFF000000u | static_cast<uint32_t>(i));

    // The next frame starts empty and records again.
    buffer.reset();
    EXPECT_EQ(buffer.droppedRecords(), 0);
    putColouredQuad(buffer, 0xFFFFFFFFu);
    EXPECT_EQ(buffer.recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawCommandBufferOverflowTest,
                         ::testing::Values(OverflowCase{"fits", 1000, 1000, 10, 10},
                                           OverflowCase{"dropsWholeRecords", 400, 400, 10, 4},
                                           OverflowCase{"growsToItsLimit", 100, 900, 20, 10},
                                           OverflowCase{"growsWithoutLoss", 88, 100000, 50, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// What replay leaves out and how it blends: a shape wholly inside a large
// opaque rectangle drawn after it is hidden, and opaque shapes are drawn
// without blending; anything that may let the picture through is drawn as
// recorded.
struct Shape
{
    // k_none is a plain coloured shape, k_opaque uses the fully opaque texture, and k_holed uses
    // the texture with one clear texel.
    enum Picture { k_none, k_opaque, k_holed };
    FRectF box; // vertex units: left, lower, right, upper
    uint32_t colour;
    Picture picture = k_none;
    bool additive = false; // recorded in additive blending
    bool turned = false;   // a diamond in the box rather than the box
    bool line = false;
};

struct HidingCase
{
    const char* name;
    std::vector<Shape> shapes;
    // The colour of each shape the device draws, in order, and the blend mode
    // it is drawn in ("alpha", "additive" or "opaque").
    std::vector<std::pair<uint32_t, std::string>> drawn;
};

class DrawCommandBufferHidingTest : public DrawCommandBufferTest,
                                    public ::testing::WithParamInterface<HidingCase>
{
protected:
    // Each shape first sets its own blend mode, then writes four vertices. These are the box
    // corners in order or, for a turned shape, the midpoints of the box's sides, which make a
    // diamond inside it. Lines use a strip and other shapes a fan. A picture shape is textured
    // with the opaque or the holed image and coloured with shape.colour.
    void record(FDrawCommandBuffer& buffer, const Shape& shape)
    {
        buffer.pushBlendMode(shape.additive ? k_blendAdditive : k_blendAlpha);
        const FRectF& b = shape.box;
        const std::array<FPointF, 4> corners =
            shape.turned ? std::array<FPointF, 4>{{{(b.left + b.right) / 2, b.top},
                                                   {b.right, (b.top + b.bottom) / 2},
                                                   {(b.left + b.right) / 2, b.bottom},
                                                   {b.left, (b.top + b.bottom) / 2}}}
                         : std::array<FPointF, 4>{
                               {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}}};
        const FPrimitive primitive = shape.line ? k_primLineStrip : k_primTriangleFan;
        if (shape.picture == Shape::k_none) {
            auto* v = static_cast<FColouredVertex*>(buffer.pushDraw(primitive, k_vertexColoured, {}, 4));
            for (int i = 0; i < 4; ++i)
                v[i] = {corners[i].x, corners[i].y, 1, shape.colour};
            return;
        }
        const FRefT<FImage>& image = shape.picture == Shape::k_opaque ? m_opaque : m_holed;
        auto* v = static_cast<FTexturedVertex*>(buffer.pushDraw(primitive, k_vertexTextured, image, 4));
        for (int i = 0; i < 4; ++i)
            v[i] = {corners[i].x, corners[i].y, 1, shape.colour, 0, 0};
    }

    // (colour, blend mode) of every draw the device received.
    std::vector<std::pair<uint32_t, std::string>> drawn() const
    {
        // Walks the device calls, tracking the latest blend call (starting from alpha), and pairs
        // each draw call with the next recorded draw. Each draw is identified by the colour of its
        // first vertex.
        std::vector<std::pair<uint32_t, std::string>> result;
        std::string mode = "alpha";
        size_t next = 0;
        for (const std::string& call : m_device.calls) {
            if (call == "alpha" || call == "additive" || call == "opaque") mode = call;
            if (call != "draw") continue;
            const RecordingDevice::Draw& d = m_device.draws[next++];
            result.emplace_back(d.kind == k_vertexTextured ? d.textured[0].colour : d.coloured[0].colour,
                                mode);
        }
        return result;
    }

    // Every texel is opaque, so a shape with this picture and an opaque colour can hide what lies
    // under it.
    FRefT<FImage> m_opaque = makeSolidImage(4, 4, 0xFF102030u);
    // Opaque but for one texel.
    FRefT<FImage> m_holed = makeBgraImage(
        4, 4, [](int32_t x, int32_t y) { return x == 3 && y == 3 ? 0x00000000u : 0xFF102030u; });
};

TEST_P(DrawCommandBufferHidingTest, LeavesOutOnlyWhatCannotBeSeen)
{
    // Opaque draws switch the device to opaque, and replay must end in the mode of the last shape.
    // The hidden records counted with forEachRecord must equal the shapes that were not drawn. The
    // second replay, on a cleared device, gives the same draws, so the hidden marks stay in the
    // buffer.
    const HidingCase& c = GetParam();
    FDrawCommandBuffer buffer;
    buffer.pushClear();
    for (const Shape& shape : c.shapes)
        record(buffer, shape);
    buffer.replay(m_device, *m_textures);
    EXPECT_EQ(drawn(), c.drawn);
    // Replay leaves the device in the mode the records end in.
    const bool endsAdditive = !c.shapes.empty() && c.shapes.back().additive;
    std::string last;
    for (const std::string& call : m_device.calls)
        if (call == "alpha" || call == "additive" || call == "opaque") last = call;
    if (!last.empty()) {
        EXPECT_EQ(last, endsAdditive ? "additive" : "alpha");
    }

    // The records say which draws were left out, and a second replay leaves
    // out the same ones.
    size_t hidden = 0;
    buffer.forEachRecord([&](const FDrawCommandBuffer::Record& r) {
        hidden += r.op == FDrawCommandBuffer::k_opDrawHidden ? 1 : 0;
    });
    EXPECT_EQ(hidden, c.shapes.size() - c.drawn.size());
    m_device.calls.clear();
    m_device.draws.clear();
    buffer.replay(m_device, *m_textures);
    EXPECT_EQ(drawn(), c.drawn);
}

// Two colours that tell the shapes apart.
constexpr uint32_t k_under = 0xFF0000FFu;
// Both colours have alpha 0xFF, so either one is opaque on an untextured shape that is not
// additive.
constexpr uint32_t k_over = 0xFFFF0000u;
const FRectF k_small{100, 100, 150, 150};
const FRectF k_large{50, 50, 250, 250};

// The cover must come after the shape, be opaque in both colour and picture, use alpha blending,
// be an upright rectangle and contain the shape; equal boxes count as contained. A shape reaching
// 10 past the cover's left edge is drawn, and so is a 10 × 10 shape inside a 55 × 55 cover. A
// shape under a cover is still hidden when it is translucent, holed or additive. A line is the
// exception: it is drawn and stays in alpha mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCommandBufferHidingTest,
    ::testing::Values(
        HidingCase{"underAnOpaqueRectangle", {{k_small, k_under}, {k_large, k_over}}, {{k_over, "opaque"}}},
        HidingCase{"underAnOpaquePicture",
                   {{k_small, 0x80FFFFFFu, Shape::k_holed}, {k_large, 0xFFFF0000u, Shape::k_opaque}},
                   {{0xFFFF0000u, "opaque"}}},
        HidingCase{"sameRectangle", {{k_large, k_under}, {k_large, k_over}}, {{k_over, "opaque"}}},
        HidingCase{"partlyOutside",
                   {{{40, 100, 150, 150}, k_under}, {k_large, k_over}},
                   {{k_under, "opaque"}, {k_over, "opaque"}}},
        HidingCase{
            "drawnAfter", {{k_large, k_over}, {k_small, k_under}}, {{k_over, "opaque"}, {k_under, "opaque"}}},
        HidingCase{"translucentCover",
                   {{k_small, k_under}, {k_large, 0x80FF0000u}},
                   {{k_under, "opaque"}, {0x80FF0000u, "alpha"}}},
        HidingCase{"pictureWithAHole",
                   {{k_small, k_under}, {k_large, 0xFFFF0000u, Shape::k_holed}},
                   {{k_under, "opaque"}, {0xFFFF0000u, "alpha"}}},
        HidingCase{"additiveCover",
                   {{k_small, k_under}, {k_large, k_over, Shape::k_none, true}},
                   {{k_under, "opaque"}, {k_over, "additive"}}},
        HidingCase{"turnedCover",
                   {{k_small, k_under}, {k_large, k_over, Shape::k_none, false, true}},
                   {{k_under, "opaque"}, {k_over, "opaque"}}},
        HidingCase{"smallCover",
                   {{{100, 100, 110, 110}, k_under}, {{95, 95, 150, 150}, k_over}},
                   {{k_under, "opaque"}, {k_over, "opaque"}}},
        HidingCase{"lineUnder",
                   {{k_small, k_under, Shape::k_none, false, false, true}, {k_large, k_over}},
                   {{k_under, "alpha"}, {k_over, "opaque"}}},
        HidingCase{"additiveUnder",
                   {{k_small, k_under, Shape::k_none, true}, {k_large, k_over}},
                   {{k_over, "opaque"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
