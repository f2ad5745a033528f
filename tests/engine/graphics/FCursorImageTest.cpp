/*
 * Checks how a cursor is built from a picture. The tests cover which square size it gets and how
 * pixels are turned top-down, cut and padded with clear pixels. They also check that pixels come
 * from the end of an image's source chain, and that every cursor reports itself as an asset over
 * the debug channel. AssetReports collects those reports per asset, and CopiedCursor builds a
 * cursor from another cursor's pixels, already mapped.
 */
#include "graphics/FCursorImage.h"

#include "RecordingDevice.h"
#include "core/FApplication.h"
#include "core/FAssetReportListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pixel (x, y) of the picture, y counted up from the bottom.
uint32_t patternAt(int32_t x, int32_t y)
{
    // Alpha is always 0xFF, x sits in bits 16 to 23 and y in bits 8 to 15. So every pixel of a
    // picture under 256 × 256 is distinct and never equals 0, the value of a clear pixel; for
    // example, (1, 2) gives 0xFF01025A.
    return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x5Au;
}

// The larger side is rounded up to 8, 16 or 32 and capped at 32: 1 × 3 gives 8, 9 × 8 gives 16, 16
// × 17 gives 32, and 40 × 20 stays at 32.
TEST(CursorImageTest, SizesAreEightSixteenOrThirtyTwo)
{
    struct Case
    {
        int32_t width, height, size;
    } const cases[] = {{8, 8, 8},    {1, 3, 8},    {9, 8, 16},  {16, 16, 16},
                       {16, 17, 32}, {32, 32, 32}, {40, 20, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(FCursorImage::cursorSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(CursorImageTest, PixelsAreUprightCutAtTheCursorSizeAndClearBeyondThePicture)
{
    struct Case
    {
        int32_t width, height;
    } const cases[] = {{8, 8}, {16, 16}, {32, 32}, {12, 5}, {40, 36}};
    // For 40 × 36 the cursor is 32: columns 32 to 39 are cut, cursor row 0 is picture row 35, and
    // picture rows 0 to 3 are left out. For 12 × 5 the cursor is 16, and every pixel outside 12 ×
    // 5 is 0.
    for (const Case& c : cases) {
        FRefT<FImage> image = makeBgraImage(c.width, c.height, patternAt);
        int32_t size = 0;
        const std::vector<uint32_t> pixels = FCursorImage::mapPixels(*image, size);
        ASSERT_EQ(size, FCursorImage::cursorSize(c.width, c.height));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size));
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                // Cursor rows go down from the top: the picture's last row first.
                const uint32_t expected = x < c.width && y < c.height ? patternAt(x, c.height - 1 - y) : 0u;
                ASSERT_EQ(pixels[y * size + x], expected)
                    << c.width << " x " << c.height << " at " << x << ", " << y;
            }
        }
    }
}

TEST(CursorImageTest, PixelsComeFromTheEndOfTheSourceChain)
{
    // The derived image has no pixels of its own. Its size of 8 and its top row come from root, so
    // pixel 0 is patternAt(0, 7).
    FRefT<FImage> root = makeBgraImage(8, 8, patternAt);
    FRefT<FImage> derived = makeRef(engineNew<FImage>(k_memObject));
    derived->setSourceImage(root);
    int32_t size = 0;
    const std::vector<uint32_t> pixels = FCursorImage::mapPixels(*derived, size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(pixels[0], patternAt(0, 7));
}

// The debug channel as a viewer follows assets: each report as one word.
class AssetReports : public FAssetReportListener
{
public:
    // Registers on the application's debug-channel service slot and answers that it is reporting.
    explicit AssetReports(FApplication& application)
        : FAssetReportListener(application.serviceSlot(k_slotDebugChannel))
    {
    }
    bool isReporting() const override { return true; }
    void logLine(const char*, const char*) override {}
    void assetNew(const void* asset) override { note(asset, "NEW"); }
    void assetName(const void* asset) override { note(asset, "NAME"); }
    void assetType(const void* asset) override { note(asset, "TYPE"); }
    void assetState(const void* asset, int state) override { note(asset, "STATE " + std::to_string(state)); }
    void assetDelete(const void* asset) override { note(asset, "DELETE"); }

    // The reports about one asset, in order.
    std::vector<std::string> about(const void* asset) const
    {
        std::vector<std::string> words;
        for (const auto& [subject, word] : m_reports) {
            if (subject == asset) words.push_back(word);
        }
        return words;
    }

private:
    // Reports are appended in arrival order, so about returns each asset's history in the order it
    // happened.
    void note(const void* asset, std::string word) { m_reports.emplace_back(asset, std::move(word)); }
    std::vector<std::pair<const void*, std::string>> m_reports;
};

// A cursor over pixels read by another (as the platform makes its own).
class CopiedCursor : public FCursorImage
{
public:
    // Passes the other cursor's image, hot spot, pixels and size to the constructor directly,
    // rather than a picture to map.
    explicit CopiedCursor(const FCursorImage& picture)
        : FCursorImage(picture.image(), picture.hotSpot(), picture.pixels(), picture.size())
    {
    }
};

TEST(CursorImageTest, EveryCursorIsAnAssetThatTheDebugChannelSeesMadeTypedNamedAndDeleted)
{
    FApplication application;
    FRefT<FImage> image = makeBgraImage(16, 16, patternAt);
    AssetReports reports(application);
    const std::vector<std::string> made = {"NEW", "TYPE", "NAME"};
    const std::vector<std::string> gone = {"NEW", "TYPE", "NAME", "DELETE"};

    auto* picture = engineNew<FCursorImage>(k_memObject, image, FPointI{1, 2});
    // The addresses are saved before any release, so the reports can still be looked up after the
    // objects are deleted.
    const FAsset* pictureAsset = picture;
    FRefT<FCursorImage> held(makeRef(picture));
    // Construction alone reports NEW, TYPE and NAME, in that order.
    EXPECT_EQ(reports.about(pictureAsset), made);

    auto* copy = engineNew<CopiedCursor>(k_memObject, *picture);
    const FAsset* copyAsset = copy;
    FRefT<FCursorImage> heldCopy(makeRef<FCursorImage>(copy));
    EXPECT_EQ(reports.about(copyAsset), made);
    EXPECT_EQ(copy->pixels(), picture->pixels());

    // Let go of like every asset: the last handle deletes it.
    FRefT<FCursorImage> second = held;
    // Dropping one of two handles deletes nothing; dropping the last one adds DELETE.
    held.release();
    EXPECT_EQ(reports.about(pictureAsset), made);
    second.release();
    EXPECT_EQ(reports.about(pictureAsset), gone);
    heldCopy.release();
    EXPECT_EQ(reports.about(copyAsset), gone);
}

} // namespace
