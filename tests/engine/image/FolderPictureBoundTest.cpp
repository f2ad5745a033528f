// The pictures of one screen folder together are bounded, and so are the
// pictures of every folder bound at once, as a kit that anyone can replace may
// hold dozens of pictures each within the bound of one.
#include "engine/core/KernelTestSupport.h"
#include "support/ScratchFileModules.h"

#include "asset/FScreenModule.h"
#include "image/FImage.h"
#include "image/FImageLoaderModule.h"
#include "image/FPngLoader.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/imagewriters/PngWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

FRef makeImage(int16_t kind)
{
    return FAsset::handleFor(kind == 3 ? engineNew<FImage>(k_memObject) : nullptr);
}

class FolderPictureBoundTest : public ::testing::Test, protected ScratchFileModules
{
protected:
    // Writes folder's screen file with one picture of `side` x `side` pixels
    // for each id (decoded when first used), and binds the folder.
    void bindFolder(int folder, const std::vector<int16_t>& ids, int32_t side)
    {
        ScreenFile file;
        const std::vector<uint8_t> png =
            writePng(PngPicture::rgba(side, side, std::vector<uint8_t>(std::size_t(side) * side * 4, 0x80)));
        for (int16_t id : ids) {
            ScreenAsset picture;
            picture.kind = 3;
            picture.id = id;
            picture.name = "picture" + std::to_string(id);
            picture.loads.push_back({0, FAsset::k_flagLoadOnUse, 0});
            picture.kindData = imageKindData(false);
            file.records.push_back(picture);
            write(assetFileName(folder, id, ".png"), png);
        }
        write(screenFilePath(folder), writeScreenFile(file));
        screens.readScreenFile(nullptr, folder, 0, -1, false);
    }

    FImage& picture(int32_t id) { return *screens.registry().findInSecond(id).as<FImage>(); }

    // Decodes the pictures of `ids`, each of which must load.
    void decode(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids) {
            picture(id).complete();
            EXPECT_TRUE(picture(id).isLoaded()) << id;
        }
    }

    // Decodes picture `id`, which must be refused with `report`, and forgets
    // the report.
    void expectRefused(int32_t id, const std::string& report)
    {
        picture(id).complete();
        EXPECT_TRUE(picture(id).hasFailed()) << id;
        EXPECT_EQ(picture(id).pixels(), nullptr) << id;
        ASSERT_EQ(handler.texts.size(), 1u) << id;
        EXPECT_NE(utf8(handler.texts[0]).find(report), std::string::npos) << utf8(handler.texts[0]);
        handler.texts.clear();
    }

    RecordingErrorHandler handler;
    FImageLoaderModule png{k_slotPngLoader, &FPngLoader::load};
    FScreenModule screens{&makeImage};

private:
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = scratch.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Each picture counts once, at four bytes a pixel, however often it is decoded
// again; each folder counts for itself. The picture that would take its
// folder past the bound is refused with the "corrupted" report and stays
// empty, before anything of its size is allocated.
TEST_F(FolderPictureBoundTest, AFolderIsRefusedOnceItsPicturesTogetherPassTheBound)
{
    // 8 x 8 pictures take 256 bytes each: two of them fit.
    screens.registry().pictureTally().setBounds(600, 1 << 20);
    bindFolder(7, {1, 2, 3}, 8);
    bindFolder(9, {11, 12}, 8);
    for (int32_t id : {1, 2, 11, 12}) {
        picture(id).complete();
        EXPECT_TRUE(picture(id).isLoaded()) << id;
    }
    // Decoded again after an unload: still the same two pictures of folder 7.
    picture(1).unload(true);
    picture(1).complete();
    EXPECT_TRUE(picture(1).isLoaded());
    EXPECT_TRUE(handler.texts.empty());

    picture(3).complete();
    EXPECT_TRUE(picture(3).hasFailed());
    EXPECT_EQ(picture(3).pixels(), nullptr);
    ASSERT_EQ(handler.texts.size(), 1u);
    EXPECT_NE(utf8(handler.texts[0]).find("pictures of folder 007 together (768 bytes) <= 600"),
              std::string::npos)
        << utf8(handler.texts[0]);
}

// A screen binds several folders at once, and a screen change keeps the old
// screen's folders bound while the new one builds: the pictures of every
// folder bound at the moment count together against the screen's bound, each
// folder within its own.
TEST_F(FolderPictureBoundTest, TheFoldersBoundAtOnceAreRefusedOnceTheirPicturesTogetherPassTheBound)
{
    // 8 x 8 pictures take 256 bytes each: two of them fit the screen.
    screens.registry().pictureTally().setBounds(1 << 20, 600);
    bindFolder(7, {1, 2}, 8);
    bindFolder(9, {11, 12}, 8);
    decode({1, 11});
    EXPECT_TRUE(handler.texts.empty());
    expectRefused(12, "pictures of folders 007 and 009 together (768 bytes) <= 600");
    expectRefused(2, "pictures of folders 007 and 009 together (768 bytes) <= 600");
}

// Unbinding a folder frees the pictures that only its registry entries held,
// and they stop counting; a picture that something else still holds (a
// cursor, a frame not yet drawn) stays in memory and counts until it is freed.
TEST_F(FolderPictureBoundTest, AnUnboundFolderCountsThePicturesStillHeldUntilTheyAreFreed)
{
    screens.registry().pictureTally().setBounds(1 << 20, 600);
    bindFolder(7, {1, 2}, 8);
    decode({1, 2});
    FRef held = screens.registry().findInSecond(1);
    screens.unbind(7);
    ASSERT_TRUE(screens.registry().findInSecond(2).isNull());

    // Picture 1 (held) and picture 11: 512 bytes.
    bindFolder(9, {11, 12, 13}, 8);
    decode({11});
    expectRefused(12, "pictures of folders 007 and 009 together (768 bytes) <= 600");

    // Unloaded, its pixels are freed while the image lives on.
    held.as<FImage>()->unload(true);
    ASSERT_EQ(held.as<FImage>()->pixels(), nullptr);
    decode({13});
    EXPECT_TRUE(handler.texts.empty());
}

} // namespace
