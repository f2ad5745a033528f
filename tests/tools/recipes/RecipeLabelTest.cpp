// A picture's label stays within the picture: a text too wide for it is
// drawn smaller instead of being cut at both sides.
#include "RecipeTestSupport.h"
#include "support/Contrast.h"

#include "image/FImage.h"
#include "image/FPixelFormat.h"
#include "video/FGWVideo.h"
#include "video/FVideoStreamHost.h"
#include "video/FVideoTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first and last columns where the labelled picture differs from the
// same picture without its label; {-1, -1} when none does.
std::pair<int32_t, int32_t> labelColumns(const std::string& labelled, const std::string& plain)
{
    const auto with = loadPicture(makeRecipeAsset(recipe(labelled)));
    const auto without = loadPicture(makeRecipeAsset(recipe(plain)));
    std::pair<int32_t, int32_t> columns{-1, -1};
    for (int32_t x = 0; x < with->width(); ++x)
        for (int32_t y = 0; y < with->height(); ++y)
            if (getImagePixel(*with, {x, y}) != getImagePixel(*without, {x, y})) {
                if (columns.first < 0) columns.first = x;
                columns.second = x;
                break;
            }
    return columns;
}

TEST(RecipeLabelTest, ALabelTooWideForItsPictureIsDrawnSmallerWithinIt)
{
    const struct
    {
        const char* what;
        const char* labelled;
        const char* plain;
    } cases[] = {
        {"a title card",
         R"({ kind = "panel", w = 400, h = 300, palette = "harbor", label = "Zibbo Far Afield" })",
         R"({ kind = "panel", w = 400, h = 300, palette = "harbor" })"},
        {"a slide", R"({ kind = "background", w = 400, h = 300, palette = "harbor", seed = 10, format = "png",
                         label = "Search twelve worlds for hidden things" })",
         R"({ kind = "background", w = 400, h = 300, palette = "harbor", seed = 10, format = "png" })"},
        {"a short word keeps its size", R"({ kind = "panel", w = 400, h = 300, label = "Hi" })",
         R"({ kind = "panel", w = 400, h = 300 })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, last] = labelColumns(c.labelled, c.plain);
        ASSERT_GE(first, 0) << "the label shows";
        EXPECT_GE(first, 400 / 20);
        EXPECT_LE(last, 400 - 400 / 20);
    }
}

// Runs the screen manifest `file` of content/screens and leaves on the stack
// the entry of its list `list` ("assets", "widgets") whose id is `id`.
void pushManifestEntry(lua_State* lua, const std::string& file, const char* list, int64_t id)
{
    luaL_openlibs(lua);
    const std::string path = std::string(SCREEN_MANIFESTS) + "/" + file;
    if (luaL_dofile(lua, path.c_str()) != 0) throw std::runtime_error(lua_tostring(lua, -1));
    lua_getfield(lua, -1, list);
    for (int i = 1;; ++i) {
        lua_rawgeti(lua, -1, i);
        if (lua_isnil(lua, -1)) break;
        lua_getfield(lua, -1, "id");
        const bool found = lua_tointeger(lua, -1) == id;
        lua_pop(lua, 1);
        if (found) return;
        lua_pop(lua, 1);
    }
    throw std::runtime_error(file + " has no " + list + " entry " + std::to_string(id));
}

// The recipe of asset `id` in the screen manifest `file` of content/screens.
Recipe manifestRecipe(const std::string& file, int id)
{
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    pushManifestEntry(state.get(), file, "assets", id);
    lua_getfield(state.get(), -1, "recipe");
    return recipeFromLua(state.get(), -1, file + "/" + std::to_string(id));
}

// The rectangle {x, y, width, height} of widget `id` in the screen manifest
// `file`, in its parent's space.
std::array<int32_t, 4> manifestWidgetRect(const std::string& file, int64_t id)
{
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    lua_State* lua = state.get();
    pushManifestEntry(lua, file, "widgets", id);
    lua_getfield(lua, -1, "rect");
    std::array<int32_t, 4> rect{};
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(lua, -1, i + 1);
        rect[static_cast<std::size_t>(i)] = static_cast<int32_t>(lua_tointeger(lua, -1));
        lua_pop(lua, 1);
    }
    return rect;
}

// A picture as rows of RGBA, the top row first.
struct Frame
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A picture's pixels as the engine copies them out, lowest row first, turned
// the right way up.
Frame upright(int32_t w, int32_t h, const std::vector<uint8_t>& upward)
{
    Frame frame{w, h, std::vector<uint8_t>(upward.size())};
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(&upward[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                    &frame.rgba[static_cast<size_t>(y) * w * 4]);
    return frame;
}

// The pictures a recipe makes: a picture, or a clip's first and last frames.
std::vector<Frame> framesOf(const Recipe& r)
{
    const RecipeAsset asset = makeRecipeAsset(r);
    std::vector<Frame> frames;
    if (asset.extension != ".gwvideo") {
        const auto image = loadPicture(asset);
        const int32_t w = image->width(), h = image->height();
        std::vector<uint8_t> upward(static_cast<size_t>(w) * h * 4);
        image->copyRegionTo(upward.data(), {w, h}, k_pixelRgba8, FTopDownRect{0, 0, w, h}, {0, 0});
        frames.push_back(upright(w, h, upward));
        return frames;
    }
    std::vector<uint8_t> bytes = asset.bytes;
    FVideoStreamHost host(FInStream::make(engineNew<FMemoryStreambuf>(k_memStream, bytes.data(),
                                                                      static_cast<int64_t>(bytes.size()))),
                          true);
    FGWVideo player(host);
    player.readHeader();
    for (const int32_t n : {0, player.frameCount() - 1}) {
        FVideoTarget target;
        if (player.seekFrame(target, n, false) != n)
            throw std::runtime_error("no frame " + std::to_string(n));
        const int32_t w = r.integer("w", 1, 4096), h = r.integer("h", 1, 4096);
        std::vector<uint8_t> upward(static_cast<size_t>(w) * h * 4);
        target.copyRegionTo(upward.data(), {w, h}, k_pixelRgba8, FTopDownRect{0, 0, w, h}, {0, 0});
        frames.push_back(upright(w, h, upward));
    }
    return frames;
}

// Where a labelled picture differs from the same picture without its label:
// the box of every changed pixel {left, top, right, bottom} (right and
// bottom past the last), the pixels inked (changed by more than an
// antialiased edge) and how well that ink reads on what it covers.
struct Caption
{
    std::array<int32_t, 4> box{};
    int32_t inked = 0;
    double contrast = 1;
};

Caption captionOf(const Frame& with, const Frame& without)
{
    Caption caption;
    caption.box = {with.width, with.height, -1, -1};
    double text[3] = {0, 0, 0}, ground[3] = {0, 0, 0};
    for (int32_t y = 0; y < with.height; ++y)
        for (int32_t x = 0; x < with.width; ++x) {
            int32_t most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(with.at(x, y)[k] - without.at(x, y)[k]));
            if (most == 0) continue;
            caption.box = {std::min(caption.box[0], x), std::min(caption.box[1], y),
                           std::max(caption.box[2], x + 1), std::max(caption.box[3], y + 1)};
            if (most < 64) continue; // the letters' antialiased edges
            ++caption.inked;
            for (int k = 0; k < 3; ++k) {
                text[k] += with.at(x, y)[k];
                ground[k] += without.at(x, y)[k];
            }
        }
    if (caption.inked > 0) {
        const double n = caption.inked;
        caption.contrast = contrast::ratio(contrast::luminance(text[0] / n, text[1] / n, text[2] / n),
                                           contrast::luminance(ground[0] / n, ground[1] / n, ground[2] / n));
    }
    return caption;
}

// The intro's slide and its animation carry the game's words in the scene
// itself: each stands on open sky (nothing of the scene, no lighthouse, no
// boat, behind any of its letters, on the first frame and the last of a
// panning clip) and reads against it.
TEST(RecipeLabelTest, TheIntroCaptionsStandOnOpenSkyAndReadOnIt)
{
    const struct
    {
        const char* manifest;
        int id;
    } cases[] = {{"010.lua", 6169}, {"017.lua", 6633}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.manifest) + " asset " + std::to_string(c.id));
        Recipe labelled = manifestRecipe(c.manifest, c.id);
        ASSERT_TRUE(labelled.has("label"));
        if (labelled.kind() == "clip") {
            // Two frames, the pan's ends, in exact colours and without the
            // sparkles that drift over the sky.
            labelled.set("frames", 2.0);
            labelled.set("sparkles", 0.0);
            labelled.set("pictures", std::string("png"));
        }
        Recipe plain(labelled.name());
        for (const auto& [key, value] : labelled.values())
            if (key != "label") plain.set(key, value);
        const std::vector<Frame> with = framesOf(labelled);
        const std::vector<Frame> without = framesOf(plain);
        ASSERT_EQ(with.size(), without.size());
        for (std::size_t f = 0; f < with.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Frame& a = with[f];
            const Frame& b = without[f];
            const Caption caption = captionOf(a, b);
            const auto [left, top, right, bottom] = caption.box;
            ASSERT_GT(caption.inked, 100) << "the caption shows";
            // Around the letters, a few pixels out, every row of the scene
            // is the sky's one colour.
            const int32_t margin = 4;
            for (int32_t y = std::max(top - margin, 0); y < std::min(bottom + margin, a.height); ++y) {
                std::array<int32_t, 3> low{255, 255, 255}, high{0, 0, 0};
                for (int32_t x = std::max(left - margin, 0); x < std::min(right + margin, a.width); ++x)
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min<int32_t>(low[k], b.at(x, y)[k]);
                        high[k] = std::max<int32_t>(high[k], b.at(x, y)[k]);
                    }
                for (int k = 0; k < 3; ++k)
                    ASSERT_LE(high[k] - low[k], 2)
                        << "something of the scene behind the caption on row " << y << " (caption " << left
                        << "," << top << ".." << right << "," << bottom << ")";
            }
            EXPECT_GE(caption.contrast, 4.5) << "the caption reads";
        }
    }
}

// The bands of rows in which a labelled picture differs from the same
// picture without its label, top first.
std::vector<std::pair<int32_t, int32_t>> labelRows(const Frame& with, const Frame& without)
{
    std::vector<std::pair<int32_t, int32_t>> bands;
    bool inBand = false;
    for (int32_t y = 0; y < with.height; ++y) {
        bool differs = false;
        for (int32_t x = 0; x < with.width && !differs; ++x)
            differs = !std::equal(with.at(x, y), with.at(x, y) + 4, without.at(x, y));
        if (differs && !inBand) bands.emplace_back(y, y);
        if (differs) bands.back().second = y;
        inBand = differs;
    }
    return bands;
}

// A label with line breaks stands as lines one below the other, centred as
// a block and all inside the picture; the card the first level keeps up
// while it waits for a press on the strip reads so too.
TEST(RecipeLabelTest, ALabelWithLineBreaksStandsAsLinesInsideThePicture)
{
    const struct
    {
        const char* what;
        Recipe labelled;
    } cases[] = {
        {"one line", recipe(R"({ kind = "panel", w = 220, h = 220, label = "Press" })")},
        {"three lines", recipe(R"({ kind = "panel", w = 220, h = 220, label = "Press a\npicture\nbelow" })")},
        {"a line too wide", recipe(R"({ kind = "panel", w = 220, h = 220,
                                        label = "Press a picture in the strip below\nnow" })")},
        {"the first level's strip card", manifestRecipe("029.lua", 3641)},
        {"its blinking overlay", manifestRecipe("029.lua", 3642)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string label = c.labelled.text("label", "");
        const auto lines = static_cast<std::size_t>(std::count(label.begin(), label.end(), '\n') + 1);
        Recipe plain(c.labelled.name());
        for (const auto& [key, value] : c.labelled.values())
            if (key != "label") plain.set(key, value);
        const Frame with = framesOf(c.labelled).front();
        const Frame without = framesOf(plain).front();
        const auto bands = labelRows(with, without);
        ASSERT_EQ(bands.size(), lines) << "a band of ink per line";
        const int32_t margin = with.height / 20;
        EXPECT_GE(bands.front().first, margin);
        EXPECT_LE(bands.back().second, with.height - 1 - margin);
        // The block stands about the middle.
        const int32_t above = bands.front().first, below = with.height - 1 - bands.back().second;
        EXPECT_LE(std::abs(above - below), with.height / 10) << above << " above, " << below << " below";
        // No line is cut at the sides.
        for (int32_t y = 0; y < with.height; ++y)
            for (int32_t x : {0, 1, with.width - 2, with.width - 1}) {
                if (x >= margin && x < with.width - margin) continue;
                EXPECT_TRUE(std::equal(with.at(x, y), with.at(x, y) + 4, without.at(x, y)))
                    << "ink at the edge, row " << y;
            }
    }
}

// The world map's award panel says in words what it stands for: its
// picture carries a caption that reads on the panel's face, in the band the
// layout leaves clear above the quest's icon and the stars it lays over the
// panel (the stars go before the panel fades, and the icon alone would not
// say what the panel is).
TEST(RecipeLabelTest, TheWorldMapsAwardPanelSaysWhatItStandsForAboveItsIconAndStars)
{
    const Recipe labelled = manifestRecipe("014.lua", 0x10CB);
    ASSERT_FALSE(labelled.text("label", "").empty()) << "the award panel's picture has no words";
    Recipe plain(labelled.name());
    for (const auto& [key, value] : labelled.values())
        if (key != "label") plain.set(key, value);
    const Frame with = framesOf(labelled).front();
    const Caption caption = captionOf(with, framesOf(plain).front());
    ASSERT_GT(caption.inked, 100) << "the caption shows";
    EXPECT_GE(caption.contrast, 4.5) << "the caption reads";

    // The panel is drawn stretched over its widget; the icon and the five
    // stars are its siblings, in the same space.
    const std::array<int32_t, 4> panel = manifestWidgetRect("014.lua", 0x33d63bec);
    const auto onScreen = [&](int32_t row) { return panel[1] + row * panel[3] / with.height; };
    const int32_t captionTop = onScreen(caption.box[1]), captionBottom = onScreen(caption.box[3]);
    const std::pair<const char*, int64_t> below[] = {{"icon", 0x79032327},   {"star 0", 0x204b1649},
                                                     {"star 1", 0xb94247f3}, {"star 2", 0xce457765},
                                                     {"star 3", 0x5021e2c6}, {"star 4", 0x2726d250}};
    for (const auto& [what, id] : below) {
        const std::array<int32_t, 4> r = manifestWidgetRect("014.lua", id);
        EXPECT_LE(captionBottom, r[1]) << "the caption (rows " << captionTop << ".." << captionBottom
                                       << ") runs into the " << what << " at row " << r[1];
        EXPECT_GE(r[0], panel[0]) << what;
        EXPECT_LE(r[0] + r[2], panel[0] + panel[2]) << what;
        EXPECT_LE(r[1] + r[3], panel[1] + panel[3]) << what << " hangs below the panel";
    }
}

} // namespace
