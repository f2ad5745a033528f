// The pictures of one screen folder together are bounded, as a kit that anyone
// can replace may hold dozens of pictures each within the bound of one.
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
    screens.registry().pictureTally().setBound(600);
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

} // namespace
