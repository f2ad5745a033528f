// The pointer pictures of the demo kit as the game builds its cursors from
// them: square pictures of a cursor size (nothing cut), their tip on the hot
// spot, dark and light parts so they read on any screen, and three different
// ones.
#include "support/DemoKit.h"
#include "support/ScratchFileModules.h"

#include "LayoutPart12.h"
#include "asset/FRawDataModule.h"
#include "asset/FScreenModule.h"
#include "game/FakeCursorDevice.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameCursors.h"
#include "graphics/FCursorImage.h"
#include "graphics/FShapeEmitter.h"
#include "image/FImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct KitCursor
{
    const char* what;
    const FRefT<FCursorImage>& cursor;
};

std::uint32_t alphaOf(std::uint32_t argb)
{
    return argb >> 24;
}

// Rough brightness 0 .. 255 of an ARGB word.
std::uint32_t lightnessOf(std::uint32_t argb)
{
    return ((argb >> 16 & 0xFFu) * 3 + (argb >> 8 & 0xFFu) * 6 + (argb & 0xFFu)) / 10;
}

class CursorKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(demokit::unpack(DEMO_KIT, modules.scratch.path()), 0);
    }

    ScratchFileModules modules;
    FRawDataModule rawData;
    demokit::Loaders loaders;
    FScreenModule screens{&demokit::makeSilentSoundObject};
};

TEST_F(CursorKitTest, TheThreePointerPicturesAreCursorsWithTheirTipOnTheHotSpot)
{
    LayoutPart12 part;
    FakeCursorDevice device;
    GameCursors cursors(device, true);
    cursors.setupCursors(ZibboUserInterface::cursorImages(part));
    const KitCursor kitCursors[] = {{"pointer (6641)", cursors.playerCursor(0)},
                                    {"edit (6643)", cursors.cursorStyle4()},
                                    {"delete (6642)", cursors.cursorStyle5()}};
    std::vector<std::vector<std::uint32_t>> pictures;
    for (const KitCursor& c : kitCursors) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.cursor.get(), nullptr);
        ASSERT_FALSE(c.cursor->image().isNull());
        const FImage& picture = *FShapeEmitter::rootImage(c.cursor->image().get());
        // Square and of a cursor's size, so that nothing is cut.
        EXPECT_EQ(picture.width(), picture.height());
        EXPECT_TRUE(picture.width() == 16 || picture.width() == 32) << picture.width();
        const std::int32_t size = c.cursor->size();
        ASSERT_EQ(size, picture.width());
        const std::vector<std::uint32_t>& pixels = c.cursor->pixels();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        const FPointI hot = c.cursor->hotSpot();
        EXPECT_GE(alphaOf(pixels[static_cast<std::size_t>(hot.y * size + hot.x)]), 128u)
            << "the hot spot's pixel is not drawn";
        int inked = 0, dark = 0, light = 0, beyondTheTip = 0;
        for (std::int32_t y = 0; y < size; ++y) {
            for (std::int32_t x = 0; x < size; ++x) {
                const std::uint32_t argb = pixels[static_cast<std::size_t>(y * size + x)];
                if (alphaOf(argb) <= 32) continue;
                ++inked;
                if (x < hot.x - 1 || y < hot.y - 1) ++beyondTheTip;
                if (alphaOf(argb) < 200) continue;
                if (lightnessOf(argb) < 70) ++dark;
                if (lightnessOf(argb) > 180) ++light;
            }
        }
        // The tip is the shape's top-left end: nothing lies above or left of it.
        EXPECT_EQ(beyondTheTip, 0);
        EXPECT_GT(inked, size * size / 10);
        EXPECT_LT(inked, size * size * 3 / 4);
        EXPECT_GT(dark, 8) << "no outline";
        EXPECT_GT(light, 8) << "no light face";
        pictures.push_back(pixels);
    }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[2]);
    // Both players show the same picture through cursors of their own.
    EXPECT_NE(cursors.playerCursor(1).get(), cursors.playerCursor(0).get());
    EXPECT_EQ(cursors.playerCursor(1)->pixels(), cursors.playerCursor(0)->pixels());
}

} // namespace
