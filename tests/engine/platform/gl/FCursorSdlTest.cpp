// The game's pointer pictures on the SDL window: the picture is read when the
// cursor is made, and a video driver without cursors (the offscreen one that
// headless runs use) leaves the window working with no SDL cursor.
#include "platform/FCursorSdl.h"
#include "engine/platform/gl/GlRenderSupport.h"

#include "core/FApplication.h"
#include "engine/graphics/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace glrender;

// Notes each cursor the window is given and whether it came with an SDL cursor.
class CursorGraph : public TestGraph
{
public:
    std::vector<std::string> applied;

protected:
    void applyCursor(FCursorImage* cursor) override
    {
        applied.push_back(cursor == nullptr ? "arrow" : "picture " + std::to_string(cursor->size()));
        TestGraph::applyCursor(cursor);
    }
};

TEST(CursorSdlTest, TheSdlCursorTakesThePicturesPixelsReadWhenTheCursorWasMade)
{
    FRefT<FImage> image = makeSolidImage(16, 16, 0xFF2040A0u);
    FCursorImage picture(image, FPointI{5, 5});
    ASSERT_EQ(picture.size(), 16);
    ASSERT_EQ(picture.pixels().size(), 256u);
    // The image's own pixels change afterwards: the cursor keeps what it read.
    ASSERT_GT(image->pitch(), 0);
    std::memset(image->pixels(), 0, static_cast<std::size_t>(image->pitch()) * 16u);
    const FCursorSdl cursor(picture);
    EXPECT_EQ(cursor.size(), 16);
    EXPECT_EQ(cursor.hotSpot(), (FPointI{5, 5}));
    EXPECT_EQ(cursor.pixels(), std::vector<uint32_t>(256u, 0xFF2040A0u));
    EXPECT_EQ(cursor.image().get(), image.get());

    const FCursorImage none{FRefT<FImage>(), FPointI{0, 0}};
    EXPECT_EQ(none.size(), 0);
    EXPECT_TRUE(none.pixels().empty());
    const FCursorSdl noSdlCursor(none);
    EXPECT_EQ(noSdlCursor.cursor(), nullptr);
}

TEST(CursorSdlTest, AWindowTakesPointerPicturesWhetherOrNotItsDriverHasCursors)
{
    FApplication application;
    CursorGraph graph;
    graph.createWindowAndDevice({64, 48}, {64, 48}, FGraph::k_modeFixedWindow);
    ASSERT_TRUE(graph.hasWindow()) << graph.lastError();
    const FRefT<FCursorImage> pointer =
        makeRef(engineNew<FCursorImage>(k_memObject, makeSolidImage(32, 32, 0xFFFFFFFFu), FPointI{5, 5}));
    const FRefT<FCursorImage> small =
        makeRef(engineNew<FCursorImage>(k_memObject, makeSolidImage(16, 16, 0xFF000000u), FPointI{5, 5}));
    graph.setCursor(pointer);
    graph.setCursor(pointer);
    graph.setCursor(small);
    graph.setCursor(FRefT<FCursorImage>());
    graph.showSystemCursor(false);
    graph.showSystemCursor(true);
    // The same cursor twice is applied once.
    EXPECT_EQ(graph.applied, (std::vector<std::string>{"picture 32", "picture 16", "arrow"}));
    EXPECT_TRUE(graph.hasWindow());
}

} // namespace
