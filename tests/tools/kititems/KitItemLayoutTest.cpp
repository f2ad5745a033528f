#include "tools/kittool/KitItemLayout.h"
#include "tools/kittool/KitDemoRecipe.h"
#include "tools/kittool/KitManifest.h"
#include "tools/recipes/RecipeMaker.h"
#include "tools/recipes/RecipePalette.h"

#include "core/FMemory.h"
#include "image/FImage.h"
#include "image/FPngLoader.h"
#include "io/FInStream.h"
#include "io/FMemoryStreambuf.h"

#include "ui/FWidgetTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The emoji of a picture recipe in a screen manifest: the first `emoji = "..."`
// after the line that names the member.
std::string manifestEmoji(const std::string& file, const std::string& member)
{
    std::ifstream in(std::string(SCREEN_MANIFESTS) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::size_t at = all.find("member = \"" + member + "\"");
    if (at == std::string::npos) return "";
    const std::string tag = "emoji = \"";
    const std::size_t emoji = all.find(tag, at);
    if (emoji == std::string::npos) return "";
    const std::size_t start = emoji + tag.size();
    return all.substr(start, all.find('"', start) - start);
}

// The rect (left, top, width, height) of a widget in a screen manifest: the
// `rect = { ... }` of the line that names the member.
std::array<double, 4> manifestRect(const std::string& file, const std::string& member)
{
    std::ifstream in(std::string(SCREEN_MANIFESTS) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::array<double, 4> rect{};
    const std::size_t at = all.find("member = \"" + member + "\"");
    if (at == std::string::npos) return rect;
    const std::size_t open = all.find("rect = {", at);
    if (open == std::string::npos) return rect;
    std::istringstream numbers(all.substr(open + 8, all.find('}', open) - open - 8));
    char comma = 0;
    numbers >> rect[0] >> comma >> rect[1] >> comma >> rect[2] >> comma >> rect[3];
    return rect;
}

// The n-th (1 to 12) of the kit's world manifests, in file order.
ScreenManifest kitWorld(int32_t n)
{
    char file[64];
    std::snprintf(file, sizeof file, "/%03d.lua", 32 + n);
    return readScreenManifest(std::string(WORLD_MANIFESTS) + file);
}

// Every hidden item of the kit's worlds, with its world and its place.
template <class Visit> void forEachKitItem(Visit visit)
{
    for (int32_t world = 1; world <= 12; ++world) {
        const ScreenManifest manifest = kitWorld(world);
        const KitItemLayout layout(manifest);
        for (const ManifestAsset& a : manifest.assets)
            if (const KitItemLayout::Place* place = layout.find(a.member)) visit(manifest, a, *place);
    }
}

ManifestAsset imageAsset(int32_t id, const std::string& table, const std::string& key)
{
    ManifestAsset asset;
    asset.id = id;
    asset.kind = "image";
    asset.kindCode = 3;
    asset.table = table;
    asset.member = key;
    return asset;
}

// A world with a long picture list, each with its strip companion, and five
// items in each character's table.
ScreenManifest worldWithCharacters(int32_t world)
{
    ScreenManifest manifest;
    char name[64];
    std::snprintf(name, sizeof name, "world%02d.lua", world);
    manifest.path = name;
    manifest.folder = 35 + world;
    manifest.world = world;
    int32_t id = 20000;
    for (int item = 1; item <= 60; ++item) {
        std::snprintf(name, sizeof name, "World%02dPicture%02d", world, item);
        manifest.assets.push_back(imageAsset(id++, "Picture", name));
        manifest.assets.push_back(imageAsset(id++, "Picture", std::string(name) + "Panel"));
    }
    for (const char* table :
         {"SpecialZibbo", "SpecialVessa", "SpecialStarmantle", "SpecialTuff", "SpecialDrabb"}) {
        for (int item = 1; item <= 5; ++item) {
            std::snprintf(name, sizeof name, "World%02d%s%02d", world, table, item);
            manifest.assets.push_back(imageAsset(id++, table, name));
        }
    }
    return manifest;
}

// A rectangle, left, top, right and bottom, in screen or scene pixels.
struct Box
{
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Box& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// What a level shows of its scene: the map view's window on the screen and
// what the story screen draws over it while the player searches, each named
// by its manifest member.
struct PlayView
{
    Box window;
    std::vector<std::pair<std::string, Box>> hud;
};

// Read from the story screen's manifest and the common layout's it derives
// from: the map view's rectangle, and every widget that is shown from the
// start (every container above it too), draws something itself (no plain
// container) and lies over the map view without belonging to it.
PlayView storyPlayView()
{
    std::vector<ManifestWidget> widgets;
    for (const char* file : {"006.lua", "029.lua"})
        for (const ManifestWidget& w : readScreenManifest(std::string(SCREEN_MANIFESTS) + "/" + file).widgets)
            widgets.push_back(w);
    std::map<uint32_t, const ManifestWidget*> byId;
    for (const ManifestWidget& w : widgets)
        byId[w.id] = &w;
    // The widget's rectangle on the screen, whether it and every container
    // above it shows, and whether it lies in the map view.
    struct Placed
    {
        Box box;
        bool shown = true;
        bool inMap = false;
    };
    const auto place = [&](const ManifestWidget& w) {
        Placed p;
        p.box = {double(w.rect[0]), double(w.rect[1]), double(w.rect[0] + w.rect[2]),
                 double(w.rect[1] + w.rect[3])};
        for (const ManifestWidget* at = &w; at != nullptr;) {
            p.shown = p.shown && at->visible;
            p.inMap = p.inMap || (at != &w && at->type == FWidgetTypes::k_mapView);
            const auto parent = byId.find(at->parent);
            at = at->parent != 0 && parent != byId.end() ? parent->second : nullptr;
            if (at != nullptr) {
                p.box.left += at->rect[0];
                p.box.right += at->rect[0];
                p.box.top += at->rect[1];
                p.box.bottom += at->rect[1];
            }
        }
        return p;
    };
    PlayView view;
    for (const ManifestWidget& w : widgets)
        if (w.type == FWidgetTypes::k_mapView) view.window = place(w).box;
    for (const ManifestWidget& w : widgets) {
        if (w.type == FWidgetTypes::k_mapView || w.type == FWidgetTypes::k_container ||
            w.type == FWidgetTypes::k_factoryContainer)
            continue;
        const Placed p = place(w);
        if (p.shown && !p.inMap && p.box.overlaps(view.window)) view.hud.emplace_back(w.member, p.box);
    }
    return view;
}

// Whether some view of the scene shows the item's box (scene pixels) whole
// and clear of everything drawn over the window, the scene shown at `zoom`:
// the map view scrolls the scene anywhere that keeps the window on it.
bool showsClear(const Box& item, const PlayView& view, double zoom)
{
    const double vw = view.window.right - view.window.left, vh = view.window.bottom - view.window.top;
    const double w = (item.right - item.left) * zoom, h = (item.bottom - item.top) * zoom;
    // Where the item's top-left can come on the screen: the scene's left
    // edge no further right than the window's, its right edge no further
    // left; and the item whole inside the window.
    const double xLow = std::max(item.left * zoom - (2400 * zoom - vw), 0.0) + view.window.left;
    const double xHigh = std::min(item.left * zoom, vw - w) + view.window.left;
    const double yLow = std::max(item.top * zoom - (1600 * zoom - vh), 0.0) + view.window.top;
    const double yHigh = std::min(item.top * zoom, vh - h) + view.window.top;
    if (xLow > xHigh || yLow > yHigh) return false;
    // A clear place, if there is one, can be slid until it meets an edge of
    // the range or of something drawn over the window: only those are tried.
    std::vector<double> xs{xLow, xHigh}, ys{yLow, yHigh};
    for (const auto& [name, e] : view.hud) {
        xs.insert(xs.end(), {e.right, e.left - w});
        ys.insert(ys.end(), {e.bottom, e.top - h});
    }
    for (double x : xs) {
        if (x < xLow || x > xHigh) continue;
        for (double y : ys) {
            if (y < yLow || y > yHigh) continue;
            const Box at{x, y, x + w, y + h};
            if (std::none_of(view.hud.begin(), view.hud.end(),
                             [&](const auto& element) { return element.second.overlaps(at); }))
                return true;
        }
    }
    return false;
}

} // namespace

// Nothing the strip can ask for hides under what the story screen draws over
// its scene (the hint counter, the timer bar, the pause button): at either
// zoom a level shows its scene at, every item of every world can be brought
// into view whole and clear of all of it.
TEST(KitItemLayoutTest, NoItemOfAnyWorldStaysUnderWhatTheStoryScreenDrawsOverItsScene)
{
    const PlayView view = storyPlayView();
    ASSERT_EQ(view.window.right - view.window.left, 800) << "the map view";
    ASSERT_GT(view.window.bottom - view.window.top, 300) << "the map view";
    std::set<std::string> named;
    for (const auto& [name, box] : view.hud)
        named.insert(name);
    for (const char* wanted : {"hintBadge", "timerFrame", "pauseButton"})
        EXPECT_EQ(named.count(wanted), 1u) << wanted << " is drawn over the scene";
    int32_t items = 0;
    for (int32_t world = 1; world <= 12; ++world) {
        const ScreenManifest manifest = kitWorld(world);
        const KitItemLayout layout(manifest);
        std::set<std::string> keys;
        for (const ManifestAsset& a : manifest.assets)
            if (const KitItemLayout::Place* place = layout.find(a.member);
                place != nullptr && keys.insert(a.member).second) {
                ++items;
                const double half = place->reach() / 2;
                const Box box{place->x - half, place->y - half, place->x + half, place->y + half};
                for (const double zoom : {0.75, 1.0})
                    EXPECT_TRUE(showsClear(box, view, zoom))
                        << a.member << " (" << place->emoji << ") of world " << manifest.world << " at zoom "
                        << zoom << ", in " << box.left << "," << box.top << " .. " << box.right << ","
                        << box.bottom;
            }
    }
    EXPECT_GT(items, 12 * 100) << "every world's items were looked at";
}

// A level asks for a character with the character's own picture in the strip
// (and shows it again when found): the item hidden in the scene must look the
// same, or the player hunts for a star while an egg is the answer.
TEST(KitItemLayoutTest, ACharactersItemsShowTheCharactersStripPictureAndNoOtherItemDoes)
{
    struct Row
    {
        const char* table;
        const char* manifest;
        const char* member;
    };
    const Row rows[] = {
        {"SpecialZibbo", "006.lua", "zibboPanelImage"},
        {"SpecialZibbo", "006.lua", "zibboSkyPanelImage"},
        {"SpecialZibbo", "006.lua", "zibboBlingImage"},
        {"SpecialVessa", "006.lua", "vessaPanelImage"},
        {"SpecialVessa", "006.lua", "vessaBlingImage"},
        {"SpecialStarmantle", "006.lua", "starmantlePanelImage"},
        {"SpecialStarmantle", "006.lua", "starmantleBlingImage"},
        {"SpecialTuff", "029.lua", "tuffPanel"},
        {"SpecialDrabb", "006.lua", "photoPanelImage"},
    };
    for (const int32_t world : {1, 7, 12}) {
        const ScreenManifest manifest = worldWithCharacters(world);
        const KitItemLayout layout(manifest);
        std::set<std::string> characterGlyphs;
        for (const Row& row : rows) {
            const std::string wanted = manifestEmoji(row.manifest, row.member);
            ASSERT_FALSE(wanted.empty()) << row.manifest << " " << row.member;
            characterGlyphs.insert(wanted);
            for (int item = 1; item <= 5; ++item) {
                char key[64];
                std::snprintf(key, sizeof key, "World%02d%s%02d", world, row.table, item);
                const KitItemLayout::Place* place = layout.find(key);
                ASSERT_NE(place, nullptr) << key;
                EXPECT_EQ(place->emoji, wanted) << key << " against " << row.member << " in world " << world;
            }
        }
        std::set<std::string> pictures;
        for (int item = 1; item <= 60; ++item) {
            char key[64];
            std::snprintf(key, sizeof key, "World%02dPicture%02d", world, item);
            const KitItemLayout::Place* place = layout.find(key);
            ASSERT_NE(place, nullptr) << key;
            EXPECT_EQ(characterGlyphs.count(place->emoji), 0u)
                << key << " looks like a character: " << place->emoji;
            pictures.insert(place->emoji);
        }
        EXPECT_EQ(pictures.size(), 60u) << "two pictures of world " << world << " look alike";
    }
}

// The scroll's strip entry is its own item's panel picture, under the words
// "Find the scroll": in every world of the kit, the items of a table that
// names one thing (the scroll, the bone) show that thing, and no other item
// of the world shows it, or the player is sent after a scroll while a
// strawberry is the answer.
TEST(KitItemLayoutTest, EveryWorldsScrollAndBoneShowWhatTheirNamesSay)
{
    const std::map<std::string, std::string> named = {{"SpecialScroll", "scroll"}, {"SpecialBone", "bone"}};
    std::map<std::string, int32_t> seen;
    forEachKitItem(
        [&](const ScreenManifest& manifest, const ManifestAsset& a, const KitItemLayout::Place& place) {
            const auto wanted = named.find(a.table);
            if (wanted != named.end()) {
                ++seen[a.table];
                EXPECT_EQ(place.emoji, wanted->second) << a.member << " of world " << manifest.world;
            } else {
                for (const auto& [table, glyph] : named)
                    EXPECT_NE(place.emoji, glyph)
                        << a.member << " of world " << manifest.world << " looks like the " << glyph;
            }
        });
    EXPECT_EQ(seen["SpecialScroll"], 12) << "every world hides one scroll";
    EXPECT_GT(seen["SpecialBone"], 0) << "a world hides bones";
}

// A travelers search lists the world's travelers in their own order, and the
// strip shows the n-th with the level's n-th hint picture: in every world of
// the kit, traveler n must be drawn as that picture, and no other item of the
// world as any of them, or the strip asks for a key while a telephone is the
// answer.
TEST(KitItemLayoutTest, EveryWorldsTravelersShowTheStripsPictureForTheirPlace)
{
    std::map<std::string, int32_t> stripPictures;
    for (int32_t n = 1; n <= 10; ++n) {
        const std::string panel = manifestEmoji("006.lua", "hintPanel" + std::to_string(n) + "Image");
        ASSERT_FALSE(panel.empty()) << "hintPanel" << n << "Image";
        EXPECT_EQ(manifestEmoji("006.lua", "hintBling" + std::to_string(n) + "Image"), panel) << n;
        stripPictures.emplace(panel, n);
    }
    ASSERT_EQ(stripPictures.size(), 10u) << "two places of the strip look alike";
    int32_t travelers = 0;
    forEachKitItem(
        [&](const ScreenManifest& manifest, const ManifestAsset& a, const KitItemLayout::Place& place) {
            const auto picture = stripPictures.find(place.emoji);
            if (a.table != "Travelers") {
                EXPECT_EQ(picture, stripPictures.end()) << a.member << " of world " << manifest.world
                                                        << " looks like traveler " << picture->second;
                return;
            }
            const int32_t number = std::stoi(a.member.substr(a.member.size() - 2));
            if (number > 10) return; // a search shows ten at most
            ++travelers;
            EXPECT_TRUE(picture != stripPictures.end() && picture->second == number)
                << a.member << " of world " << manifest.world << " is drawn as " << place.emoji;
        });
    EXPECT_EQ(travelers, 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 10)
        << "every world's travelers were looked at";
}

// Each character looks the same wherever the game shows it: in the strip,
// its find and the clip that cheers the find, in the level's talking clips
// and on the world map's guide panels, whose name plates say who speaks.
TEST(KitItemLayoutTest, EveryPictureOfACharacterShowsTheSameThing)
{
    struct Row
    {
        const char* character;
        const char* manifest;
        const char* member;
    };
    const Row rows[] = {
        {"Zibbo", "006.lua", "zibboPanelImage"},        {"Zibbo", "006.lua", "swapPictureAImage"},
        {"Zibbo", "006.lua", "zibboFoundClip"},         {"Zibbo", "029.lua", "characterPose1Clip"},
        {"Zibbo", "029.lua", "characterStill"},         {"Vessa", "006.lua", "vessaPanelImage"},
        {"Vessa", "006.lua", "vessaFoundClip"},         {"Vessa", "029.lua", "altCharacterIdleClip"},
        {"Vessa", "005.lua", "speakerAClip1"},          {"Vessa", "029.lua", "portraitImage"},
        {"Vessa", "005.lua", "speakerAClip2"},          {"Starmantle", "006.lua", "starmantlePanelImage"},
        {"Starmantle", "006.lua", "swapPictureBImage"}, {"Starmantle", "006.lua", "starmantleFoundClip"},
        {"Starmantle", "005.lua", "speakerBClip1"},     {"Starmantle", "005.lua", "speakerBClip2"},
    };
    std::map<std::string, std::string> first;
    std::map<std::string, std::string> characterOf;
    for (const Row& row : rows) {
        const std::string emoji = manifestEmoji(row.manifest, row.member);
        ASSERT_FALSE(emoji.empty()) << row.manifest << " " << row.member;
        const auto [seen, isNew] = first.emplace(row.character, emoji);
        EXPECT_EQ(emoji, seen->second) << row.character << " in " << row.manifest << " " << row.member;
        const auto [owner, fresh] = characterOf.emplace(emoji, row.character);
        EXPECT_EQ(owner->second, row.character) << emoji << " stands for two characters";
    }
}

// The spot-the-differences quest shows the scene's top-left corner through
// the story layout's map area, at full size for the Kids and zoomed out
// (0.75) otherwise, and nothing scrolls it: a difference placed anywhere
// else cannot be found. Every difference lies wholly inside that corner,
// above the level timer bar's markers, apart from the others; the other
// tables still spread over the whole scene.
TEST(KitItemLayoutTest, EveryDifferenceLiesWhereTheDifferenceViewsShowTheScene)
{
    const std::array<double, 4> view = manifestRect("029.lua", "mapArea");
    const std::array<double, 4> markers = manifestRect("029.lua", "timerMarkers");
    ASSERT_GT(view[2], 0);
    ASSERT_GT(markers[1], 0);
    // At full size a scene pixel is a window pixel, from the corner on.
    const double right = view[0] + view[2];
    const double bottom = std::min(view[1] + view[3], markers[1]);
    for (const int32_t world : {1, 5, 12}) {
        ScreenManifest manifest = worldWithCharacters(world);
        int32_t id = 30000;
        for (int item = 1; item <= 18; ++item) {
            char key[64];
            std::snprintf(key, sizeof key, "World%02dDifferences%02d", world, item);
            manifest.assets.push_back(imageAsset(id++, "Difference", key));
        }
        const KitItemLayout layout(manifest);
        struct Box
        {
            double left, top, right, bottom;
        };
        std::vector<Box> boxes;
        for (int item = 1; item <= 18; ++item) {
            char key[64];
            std::snprintf(key, sizeof key, "World%02dDifferences%02d", world, item);
            const KitItemLayout::Place* place = layout.find(key);
            ASSERT_NE(place, nullptr) << key;
            // The turned glyph's box.
            const double turn =
                std::abs(std::cos(place->angle * M_PI / 180)) + std::abs(std::sin(place->angle * M_PI / 180));
            const double half = place->size * turn / 2;
            const Box box{place->x - half, place->y - half, place->x + half, place->y + half};
            EXPECT_GE(box.left, view[0]) << key;
            EXPECT_GE(box.top, view[1]) << key;
            EXPECT_LE(box.right, right) << key;
            EXPECT_LE(box.bottom, bottom) << key;
            EXPECT_GE(place->size, 30) << key << " is too small to see";
            for (const Box& other : boxes)
                EXPECT_FALSE(box.left < other.right && other.left < box.right && box.top < other.bottom &&
                             other.top < box.bottom)
                    << key << " covers another difference";
            boxes.push_back(box);
        }
        double farthest = 0;
        for (int item = 1; item <= 60; ++item) {
            char key[64];
            std::snprintf(key, sizeof key, "World%02dPicture%02d", world, item);
            if (const KitItemLayout::Place* place = layout.find(key)) farthest = std::max(farthest, place->x);
        }
        EXPECT_GT(farthest, 2000) << "the pictures of world " << world << " keep to a corner";
    }
}

// The spot-the-differences views show only the scene's top-left corner and
// nothing scrolls them: the scene picture the kit makes for each world (the
// base image both views draw) must show land and things there, not the bare
// sky, or the player compares two empty skies.
TEST(KitItemLayoutTest, TheDifferenceViewsShowLandAndThingsInEveryWorldsScene)
{
    const int32_t vw = static_cast<int32_t>(KitItemLayout::k_differencesViewWidth);
    const int32_t vh = static_cast<int32_t>(KitItemLayout::k_differencesViewHeight);
    EXPECT_EQ(manifestRect("029.lua", "mapArea")[2], vw) << "a view is the story layout's map area";
    EXPECT_EQ(manifestRect("029.lua", "mapArea")[3], vh) << "a view is the story layout's map area";
    for (int32_t world = 1; world <= 12; ++world) {
        const ScreenManifest manifest = kitWorld(world);
        const auto base = std::find_if(manifest.assets.begin(), manifest.assets.end(),
                                       [](const ManifestAsset& a) { return a.table == "BaseImage"; });
        ASSERT_NE(base, manifest.assets.end()) << manifest.path;
        const std::optional<Recipe> recipe = kitDemoRecipe(manifest, *base);
        ASSERT_TRUE(recipe.has_value()) << manifest.path;
        RecipeAsset asset = makeRecipeAsset(*recipe);
        ASSERT_EQ(asset.extension, ".png");
        FImage image;
        FInStream stream(engineNew<FMemoryStreambuf>(k_memStream, asset.bytes.data(),
                                                     static_cast<int64_t>(asset.bytes.size())));
        FPngLoader::load(stream, image);
        // The bare sky: the scene's vertical gradient from the palette's sky
        // through the horizon (at 55 %) to the ground.
        const RecipePalette& palette = RecipePalette::ofWorld(manifest.world);
        const RecipeColour horizon = palette.sky.mix(palette.light, 0.6);
        const double height = 1600;
        int32_t sky = 0;
        for (int32_t y = 0; y < vh; y += 2) {
            const double t = y / height;
            const RecipeColour bare = t < 0.55 ? palette.sky.mix(horizon, t / 0.55)
                                               : horizon.mix(palette.ground, (t - 0.55) / 0.45);
            for (int32_t x = 0; x < vw; x += 2) {
                // (The engine's pictures count their rows from the bottom.)
                const std::array<uint8_t, 4> bgra = getImagePixel(image, {x, image.pixelRect().top - 1 - y});
                const auto near = [](uint8_t byte, double c) { return std::abs(byte - c * 255) <= 8; };
                if (near(bgra[2], bare.r) && near(bgra[1], bare.g) && near(bgra[0], bare.b)) ++sky;
            }
        }
        const double share = sky / double((vw / 2) * (vh / 2));
        EXPECT_LT(share, 0.5) << "world " << manifest.world << ": " << int(share * 100)
                              << " % of what the difference views show is bare sky";
    }
}
