// Every recipe kind makes a file the engine's own loaders read, with the size,
// placement, loop points and frame count the recipe asked for.
#include "RecipeTestSupport.h"

#include "core/FApplication.h"
#include "image/FImageLoaderModule.h"
#include "image/FPixelFormat.h"
#include "tools/recipes/EmojiGlyphs.h"
#include "ui/FFont.h"
#include "ui/FFontModule.h"
#include "video/FGWVideo.h"
#include "video/FVideoStreamHost.h"
#include "video/FVideoTarget.h"
#include "video/FVideoTheora.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

TEST(RecipeMediaTest, PicturesDecodeAtTheirSizeInTheirFormat)
{
    struct Case
    {
        const char* lua;
        const char* extension;
        int32_t width, height;
    } cases[] = {
        {R"({ kind = "background", w = 640, h = 400, palette = "forest", seed = 3, format = "jpg" })", ".jpg",
         640, 400},
        {R"({ kind = "tile", w = 200, h = 160, scene_w = 2400, scene_h = 1600, x = 400, y = 800,
              palette = "world03" })",
         ".png", 200, 160},
        {R"({ kind = "panel", w = 300, h = 120, palette = "ocean", label = "Options" })", ".png", 300, 120},
        {R"({ kind = "button", w = 180, h = 48, state = "pressed", label = "Play", format = "j32" })", ".j32",
         180, 48},
        {R"({ kind = "frame", w = 220, h = 160, border = 14, palette = "castle" })", ".png", 220, 160},
        {R"({ kind = "map", w = 480, h = 320, spots = 12, palette = "world12" })", ".png", 480, 320},
        {R"({ kind = "item_panel", emoji = "umbrella", icon = 80 })", ".png", 80, 80},
        {R"({ kind = "cursor", shape = "delete", size = 16, hot_x = 5, hot_y = 5 })", ".png", 16, 16},
    };
    for (const Case& c : cases) {
        const RecipeAsset asset = makeRecipeAsset(recipe(c.lua));
        EXPECT_EQ(asset.extension, c.extension) << c.lua;
        EXPECT_EQ(recipeExtension(recipe(c.lua)), c.extension) << c.lua;
        const auto image = loadPicture(asset);
        ASSERT_TRUE(image->hasPixels()) << c.lua;
        EXPECT_EQ(image->width(), c.width) << c.lua;
        EXPECT_EQ(image->height(), c.height) << c.lua;
        EXPECT_EQ(image->pixelRect().width(), c.width) << c.lua;
        EXPECT_EQ(image->pixelRect().height(), c.height) << c.lua;
    }
}

TEST(RecipeMediaTest, FramesKeepTheirCentreClearAndButtonStatesDiffer)
{
    const auto frame =
        loadPicture(makeRecipeAsset(recipe(R"({ kind = "frame", w = 100, h = 80, border = 10 })")));
    EXPECT_EQ(getImagePixel(*frame, {50, 40})[3], 0) << "centre";
    EXPECT_EQ(getImagePixel(*frame, {3, 40})[3], 255) << "border";
    std::vector<std::array<uint8_t, 4>> middles;
    for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
        const std::string lua =
            std::string(R"({ kind = "button", w = 120, h = 40, state = ")") + state + "\" }";
        middles.push_back(getImagePixel(*loadPicture(makeRecipeAsset(recipe(lua))), {20, 20}));
    }
    for (std::size_t i = 1; i < middles.size(); ++i)
        EXPECT_NE(middles[i], middles[0]) << i;
}

// A panel's corners follow `corner`: a round face (which looks the same however
// it is turned) leaves them clear, a square one fills them.
TEST(RecipeMediaTest, APanelsCornersFollowItsCornerRadius)
{
    const auto round =
        loadPicture(makeRecipeAsset(recipe(R"({ kind = "panel", w = 100, h = 100, corner = 50 })")));
    const auto square =
        loadPicture(makeRecipeAsset(recipe(R"({ kind = "panel", w = 100, h = 100, corner = 0 })")));
    for (const FImagePoint corner :
         {FImagePoint{3, 3}, FImagePoint{96, 3}, FImagePoint{3, 96}, FImagePoint{96, 96}}) {
        EXPECT_EQ(getImagePixel(*round, corner)[3], 0) << corner.x << "," << corner.y;
        EXPECT_EQ(getImagePixel(*square, corner)[3], 255) << corner.x << "," << corner.y;
    }
    EXPECT_EQ(getImagePixel(*round, {50, 50})[3], 255);
}

// The map of the worlds lays each place on its own world's land: the two
// places differ from each other and from the bare parchment.
TEST(RecipeMediaTest, TheMapOfTheWorldsColoursEachPlaceWithItsWorld)
{
    const auto plain = loadPicture(makeRecipeAsset(
        recipe(R"({ kind = "map", w = 800, h = 400, places = { 0.25, 0.5, 0.75, 0.5 }, seed = 3 })")));
    const auto worlds = loadPicture(makeRecipeAsset(recipe(
        R"({ kind = "map", w = 800, h = 400, places = { 0.25, 0.5, 0.75, 0.5 }, worlds = 1, seed = 3 })")));
    // Just below each place's marker and the route, inside its patch of land.
    const FImagePoint first{200, 200 + 12}, second{600, 200 + 12};
    EXPECT_NE(getImagePixel(*worlds, first), getImagePixel(*worlds, second));
    EXPECT_NE(getImagePixel(*worlds, first), getImagePixel(*plain, first));
    EXPECT_NE(getImagePixel(*worlds, second), getImagePixel(*plain, second));
}

// A pointer picture's tip lies on its hot spot, whatever its shape, size
// and hot spot: that pixel is drawn and nothing lies above or left of it.
TEST(RecipeMediaTest, PointerPicturesHaveTheirTipOnTheHotSpot)
{
    for (const char* shape : {"arrow", "edit", "delete"}) {
        for (const int32_t size : {16, 32}) {
            for (const FImagePoint hot : {FImagePoint{0, 0}, FImagePoint{5, 5}, FImagePoint{3, 8}}) {
                const std::string lua = std::string(R"({ kind = "cursor", shape = ")") + shape +
                                        "\", size = " + std::to_string(size) +
                                        ", hot_x = " + std::to_string(hot.x) +
                                        ", hot_y = " + std::to_string(hot.y) + " }";
                SCOPED_TRACE(lua);
                const auto image = loadPicture(makeRecipeAsset(recipe(lua)));
                ASSERT_EQ(image->width(), size);
                // Image rows count up from the bottom; (x, y) here counts down from the top.
                const auto alphaAt = [&](int32_t x, int32_t y) {
                    return getImagePixel(*image, {x, size - 1 - y})[3];
                };
                EXPECT_GE(alphaAt(hot.x, hot.y), 128);
                int32_t inked = 0;
                for (int32_t y = 0; y < size; ++y) {
                    for (int32_t x = 0; x < size; ++x) {
                        if (alphaAt(x, y) <= 32) continue;
                        ++inked;
                        EXPECT_FALSE(x < hot.x - 1 || y < hot.y - 1) << "ink at " << x << ", " << y;
                    }
                }
                EXPECT_GT(inked, size * size / 10);
            }
        }
    }
}

// An item sits trimmed at its place in the scene; its bling is the item with
// a glow around it, a picture of its own (the found pop centres it); its
// panel is a square icon.
TEST(RecipeMediaTest, ItemsAreTrimmedAndPlacedInTheirScene)
{
    const std::string keys =
        R"(emoji = "apple", x = 700, y = 500, size = 120, angle = 30, palette = "meadow" })";
    const auto item = loadPicture(makeRecipeAsset(recipe(R"({ kind = "item", )" + keys)));
    const auto bling = loadPicture(makeRecipeAsset(recipe(R"({ kind = "item_bling", glow = 10, )" + keys)));
    EXPECT_EQ(item->width(), 2400);
    EXPECT_EQ(item->height(), 1600);
    const FImageRect& r = item->pixelRect(); // y upward from the bottom edge
    EXPECT_LT(r.width(), 200);
    EXPECT_GT(r.width(), 60);
    EXPECT_NEAR((r.left + r.right) / 2.0, 700, 12);
    EXPECT_NEAR(1600 - (r.bottom + r.top) / 2.0, 500, 12);
    EXPECT_EQ(getImagePixel(*item, {700, 1100})[3], 255) << "the apple's middle is opaque";
    EXPECT_EQ(getImagePixel(*item, {100, 100})[3], 0);

    // The bling: the item's pixels with the glow around them, no more.
    const int32_t w = bling->width(), h = bling->height();
    const FImageRect& b = bling->pixelRect();
    EXPECT_EQ(b.width(), w) << "stored whole: no placement in the scene";
    EXPECT_EQ(b.height(), h);
    EXPECT_GT(w, r.width() + 8);
    EXPECT_LE(w, r.width() + 2 * 10 + 4);
    EXPECT_GT(h, r.height() + 8);
    EXPECT_LE(h, r.height() + 2 * 10 + 4);
    // Opaque in its middle, glowing (translucent) at its edges.
    EXPECT_EQ(getImagePixel(*bling, {w / 2, h / 2})[3], 255);
    int32_t glowing = 0;
    for (int32_t x = 0; x < w; ++x) {
        const int32_t alpha = getImagePixel(*bling, {x, h / 2})[3];
        if (alpha > 0 && alpha < 255) ++glowing;
    }
    EXPECT_GT(glowing, 4) << "a glow around the item";
}

TEST(RecipeMediaTest, ItemsAtTheSceneEdgeAreClippedToIt)
{
    const auto item = loadPicture(makeRecipeAsset(recipe(
        R"({ kind = "item", emoji = "cat", x = 10, y = 1590, size = 100, scene_w = 1200, scene_h = 1600 })")));
    EXPECT_EQ(item->width(), 1200);
    EXPECT_EQ(item->pixelRect().left, 0);
    EXPECT_EQ(item->pixelRect().bottom, 0);
    EXPECT_LT(item->pixelRect().width(), 70);
}

TEST(RecipeMediaTest, EveryEmojiNameHasAColourGlyph)
{
    for (const std::string& name : EmojiGlyphs::names()) {
        const EmojiGlyph& glyph = EmojiGlyphs::of(recipe("{ emoji = \"" + name + "\" }"));
        EXPECT_GT(glyph.width, 100) << name;
        EXPECT_GT(glyph.height, 100) << name;
    }
    EXPECT_GE(EmojiGlyphs::names().size(), 100u);
}

TEST(RecipeMediaTest, FontsLoadThroughTheFontLoader)
{
    FApplication application;
    FImageLoaderModule png{k_slotPngLoader, &FPngLoader::load};
    FFontModule fonts;
    FRef handle = FAsset::emptyHandle();
    const RecipeAsset asset = makeRecipeAsset(recipe(R"({ kind = "font", face = "serif", size = 20 })"));
    EXPECT_EQ(asset.extension, ".font");
    fonts.createFromStream(
        handle, FAssetStream::makeCopy(asset.bytes.data(), static_cast<int64_t>(asset.bytes.size())));
    FFont& font = *handle.as<FFont>();
    ASSERT_TRUE(font.isLoaded());
    EXPECT_GT(font.measureString(FString("Wide words")).x, font.measureString(FString("Wide")).x);
    EXPECT_GT(font.measureString(FString(u"\u00e9t\u00e9 \u20ac")).x, 20);
}

TEST(RecipeMediaTest, SoundsDecodeWithTheirLoopPoints)
{
    struct Case
    {
        const char* lua;
        int channels;
        bool loops;
        int loopStart, loopLength; // frames
    } cases[] = {
        {R"({ kind = "speech", text = "Find the key.", format = "gwsample" })", 1, false, 0, 0},
        {R"({ kind = "speech", text = "Trouvez la clé.", voice = "fr", speed = 140 })", 1, false, 0, 0},
        {R"({ kind = "effect", effect = "click" })", 1, false, 0, 0},
        {R"({ kind = "effect", effect = "whoosh", seed = 4, format = "gwsample" })", 1, false, 0, 0},
        {R"({ kind = "effect", effect = "fanfare", rate = 44100 })", 1, false, 0, 0},
        // 96 beats a minute at 32000 Hz: 20000 frames a beat, 80000 a bar.
        {R"({ kind = "music", seed = 2, bars = 2, intro_bars = 1 })", 2, true, 80000, 160000},
        {R"({ kind = "music", seed = 3, bars = 1, tempo = 120, rate = 22050, format = "gwsample" })", 2, true,
         0, 44100},
    };
    for (const Case& c : cases) {
        const RecipeAsset asset = makeRecipeAsset(recipe(c.lua));
        LoadedSound sound(asset);
        ASSERT_TRUE(sound.sample->isLoaded()) << c.lua;
        ASSERT_NE(sound.sample->data(), nullptr) << c.lua;
        EXPECT_EQ(sound.sample->data()->channels(), c.channels) << c.lua;
        EXPECT_GT(sound.sample->data()->frames(), 400) << c.lua;
        EXPECT_EQ(sound.sample->loops(), c.loops) << c.lua;
        if (c.loops) {
            EXPECT_EQ(sound.sample->loopStart(), c.loopStart) << c.lua;
            EXPECT_EQ(sound.sample->loopLength(), c.loopLength) << c.lua;
            EXPECT_GE(sound.sample->data()->frames(), c.loopStart + c.loopLength) << c.lua;
        }
    }
}

// A spoken line's frames and the loudest of them (16-bit PCM, mono).
struct SpokenLine
{
    int32_t frames = 0;
    int peak = 0;
    float rate = 0;
};

SpokenLine spoken(const std::string& keys)
{
    LoadedSound sound(makeRecipeAsset(recipe(R"({ kind = "speech", format = "gwsample", )" + keys + " }")));
    SpokenLine line;
    const FAudioBuffer* data = sound.sample->data();
    if (data == nullptr || data->kind() != FAudioBuffer::k_int16 || data->channels() != 1) return line;
    line.frames = data->frames();
    line.rate = data->rate();
    const auto* samples = reinterpret_cast<const int16_t*>(data->frameAddress(0));
    for (int32_t i = 0; i < line.frames; ++i)
        line.peak = std::max(line.peak, std::abs(static_cast<int>(samples[i])));
    return line;
}

TEST(RecipeMediaTest, SpeechIsAVoiceAsLongAsItsTextAtItsSpeed)
{
    // A short sentence at 150 words a minute lasts about a second, and is
    // heard: well above the noise of an empty or broken line.
    const SpokenLine key = spoken(R"(text = "Find the key.")");
    EXPECT_EQ(key.rate, 22050);
    EXPECT_GT(key.frames, 22050 / 2);
    EXPECT_LT(key.frames, 22050 * 3);
    EXPECT_GT(key.peak, 8000);

    const int32_t shortLine = spoken(R"(text = "Hello.")").frames;
    const int32_t longLine =
        spoken(R"(text = "Hello. Look behind the old clock for the silver key.")").frames;
    EXPECT_GT(shortLine, 22050 / 5);
    EXPECT_GT(longLine, shortLine * 3);

    // The speed, the voice and the pitch each reach espeak-ng.
    const std::string text = R"(text = "Look behind the old clock.")";
    const int32_t slow = spoken(text + ", speed = 100").frames;
    const int32_t fast = spoken(text + ", speed = 300").frames;
    EXPECT_GT(slow, fast * 2) << "slow " << slow << ", fast " << fast;
    const auto bytes = [](const std::string& keys) {
        return makeRecipeAsset(recipe(R"({ kind = "speech", )" + keys + " }")).bytes;
    };
    EXPECT_NE(bytes(R"(text = "Bonjour.", voice = "fr")"), bytes(R"(text = "Bonjour.", voice = "en")"));
    EXPECT_NE(bytes(text + ", pitch = 20"), bytes(text + ", pitch = 80"));
}

TEST(RecipeMediaTest, ClipsPlayTheirFramesThroughTheEnginePlayers)
{
    for (const char* format : {"gwvideo", "theora"}) {
        const std::string lua =
            std::string(R"({ kind = "clip", w = 96, h = 64, frames = 12, fps = 20, format = ")") + format +
            R"(", pictures = "jpg", label = "Hi" })";
        RecipeAsset asset = makeRecipeAsset(recipe(lua));
        EXPECT_EQ(asset.extension, std::string(".") + format);
        FVideoStreamHost host(FInStream::make(engineNew<FMemoryStreambuf>(
                                  k_memStream, asset.bytes.data(), static_cast<int64_t>(asset.bytes.size()))),
                              true);
        std::unique_ptr<FVideoPlayer> player;
        if (std::string(format) == "gwvideo")
            player = std::make_unique<FGWVideo>(host);
        else
            player = std::make_unique<FVideoTheora>(host);
        player->readHeader();
        FVideoTarget target;
        // GW video knows its length (and refuses frames past it); Theora is
        // played until it ends.
        const bool gw = std::string(format) == "gwvideo";
        const int32_t limit = gw ? player->frameCount() : 100;
        int32_t shown = 0;
        while (shown < limit && player->seekFrame(target, shown, false) == shown) {
            target.setCurrentFrame(shown);
            ++shown;
        }
        EXPECT_EQ(shown, 12) << format;
    }
}

// A clip with a margin draws its picture inside it and leaves the margin
// clear on every frame, so that a screen that centres the clip on a point of
// its own shows the picture beside that point.
TEST(RecipeMediaTest, AClipsMarginStaysClearAroundItsPicture)
{
    RecipeAsset asset = makeRecipeAsset(recipe(
        R"({ kind = "clip", w = 100, h = 60, frames = 3, format = "gwvideo", margin = { 30, 0, 0, 20 }, label = "A" })"));
    FVideoStreamHost host(FInStream::make(engineNew<FMemoryStreambuf>(
                              k_memStream, asset.bytes.data(), static_cast<int64_t>(asset.bytes.size()))),
                          true);
    FGWVideo player(host);
    player.readHeader();
    for (int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        FVideoTarget target;
        ASSERT_EQ(player.seekFrame(target, frame, false), frame);
        std::vector<uint8_t> rgba(100u * 60u * 4u);
        target.copyRegionTo(rgba.data(), {100, 60}, k_pixelRgba8, FTopDownRect{0, 0, 100, 60}, {0, 0});
        // Rows arrive lowest first: row r of the buffer is picture row 59 - r.
        const auto alpha = [&](int32_t x, int32_t y) { return rgba[((59 - y) * 100 + x) * 4 + 3]; };
        int32_t clear = 0, opaque = 0, pictureOpaque = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                const bool inPicture = x >= 30 && y < 40;
                if (!inPicture) clear += alpha(x, y) == 0 ? 1 : 0;
                if (!inPicture) opaque += alpha(x, y) != 0 ? 1 : 0;
                if (inPicture) pictureOpaque += alpha(x, y) == 255 ? 1 : 0;
            }
        EXPECT_EQ(opaque, 0);
        EXPECT_EQ(clear, 100 * 60 - 70 * 40);
        EXPECT_EQ(pictureOpaque, 70 * 40) << "the scene fills the picture";
    }
}

} // namespace
