/*
 * Chooses the recipe that makes each asset's media for the kit. kitCheckedAssetRecipe asks
 * kitAssetRecipe, which takes the manifest's own recipe when the asset carries one and otherwise a
 * demo recipe: world screens get theirs from the asset's table, other screens from its kind code.
 * The checked form then rejects a recipe whose file ending the asset's kind cannot load. Demo
 * recipes take their seeds and choices from the world number or a hash of the asset's key, so the
 * same manifest always gives the same recipes.
 */
#include "tools/kittool/KitDemoRecipe.h"

#include "tools/kittool/KitItemLayout.h"
#include "tools/kittool/KitManifest.h"
#include "tools/recipes/RecipeMaker.h"
#include "tools/recipes/RecipePalette.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t k_sceneWidth = 2400;
constexpr int32_t k_sceneHeight = 1600;
constexpr int32_t k_tileSize = 200; // 12 x 8 tiles cover the scene
// A tile of index i sits at column i % 12 and row i / 12; index 13, for example, lands at x 200, y
// 200.
constexpr int32_t k_tileColumns = k_sceneWidth / k_tileSize;

// A stable number from a text, so that the same key always lands alike.
uint32_t hashOf(const std::string& text)
{
    // FNV-1a: each byte is xored in, then the hash is multiplied by the prime, with unsigned
    // wrap-around keeping it in 32 bits.
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Each world's own palette, fitting its theme.
std::string worldPalette(int32_t world)
{
    return RecipePalette::ofWorld(world).name;
}

Recipe named(const ScreenManifest& m, const ManifestAsset& a, const char* kind)
{
    Recipe recipe(m.where() + ", asset " + std::to_string(a.id));
    recipe.set("kind", std::string(kind));
    return recipe;
}

// A hidden item and its companions: the companions take the emoji and the
// place of the item they belong to.
Recipe itemRecipe(const ScreenManifest& m, const ManifestAsset& a)
{
    // A companion's key is its item's key plus a five-letter ending; "RingBling", for example,
    // looks up "Ring" with kind item_bling, so it shares that item's emoji and place.
    std::string key = a.member;
    const char* kind = "item";
    if (key.ends_with("Bling")) {
        key.resize(key.size() - 5);
        kind = "item_bling";
    } else if (key.ends_with("Panel")) {
        key.resize(key.size() - 5);
        kind = "item_panel";
    }
    // A key with no placed item in the scene's layout throws, naming the asset and its full key.
    const KitItemLayout::Place* place = KitItemLayout::of(m).find(key);
    if (place == nullptr)
        throw std::runtime_error(m.where() + ", asset " + std::to_string(a.id) + ", key '" + a.member +
                                 "': no hidden item of the scene");
    Recipe recipe = named(m, a, kind);
    recipe.set("palette", worldPalette(m.world));
    recipe.set("emoji", place->emoji);
    recipe.set("x", place->x);
    recipe.set("y", place->y);
    recipe.set("size", place->size);
    recipe.set("angle", place->angle);
    return recipe;
}

// The scene's top-left corner is all that the spot-the-differences views
// show: a near hill with the theme's things fills it, where the sky alone
// would leave nothing to compare but the differences.
void setNearCorner(Recipe& recipe)
{
    recipe.set("corner_w", KitItemLayout::k_differencesViewWidth);
    recipe.set("corner_h", KitItemLayout::k_differencesViewHeight);
}

std::optional<Recipe> worldRecipe(const ScreenManifest& m, const ManifestAsset& a)
{
    const std::string& table = a.table;
    // The world number seeds the background, tiles and music, so worlds differ from each other
    // while each stays the same from build to build.
    const double seed = m.world;
    if (table == "BaseImage") {
        Recipe recipe = named(m, a, "background");
        recipe.set("palette", worldPalette(m.world));
        recipe.set("w", double(k_sceneWidth));
        recipe.set("h", double(k_sceneHeight));
        setNearCorner(recipe);
        recipe.set("seed", seed);
        return recipe;
    }
    if (table == "BG") {
        // The key's last two characters number the tile from 1; "...07" gives index 6, so x = 6 *
        // 200 = 1200 and y = 0.
        const int32_t index = std::stoi(a.member.substr(a.member.size() - 2)) - 1;
        Recipe recipe = named(m, a, "tile");
        recipe.set("palette", worldPalette(m.world));
        recipe.set("w", double(k_tileSize));
        recipe.set("h", double(k_tileSize));
        recipe.set("scene_w", double(k_sceneWidth));
        recipe.set("scene_h", double(k_sceneHeight));
        recipe.set("x", double(index % k_tileColumns * k_tileSize));
        recipe.set("y", double(index / k_tileColumns * k_tileSize));
        setNearCorner(recipe);
        recipe.set("seed", seed);
        return recipe;
    }
    if (table == "Anim") {
        // The scene's small life: glints drifting over it on a clear ground.
        // No figure: one would read as a hidden item to look for.
        Recipe recipe = named(m, a, "clip");
        recipe.set("palette", worldPalette(m.world));
        recipe.set("w", 160.0);
        recipe.set("h", 120.0);
        recipe.set("frames", 12.0);
        recipe.set("fps", 12.0);
        recipe.set("sparkles", 14.0);
        recipe.set("backdrop", std::string("none"));
        // Seeding from the key's hash gives each clip of a world its own glints.
        recipe.set("seed", double(hashOf(a.member) % 100000));
        return recipe;
    }
    if (table == "Music" || table == "AmbientSound") {
        Recipe recipe = named(m, a, "music");
        recipe.set("bars", table == "Music" ? 8.0 : 4.0);
        recipe.set("tempo", table == "Music" ? 96.0 : 60.0);
        recipe.set("rate", 22050.0);
        // The ambient track is offset by 100 so it does not share its seed with the world's music.
        recipe.set("seed", seed + (table == "Music" ? 0 : 100));
        return recipe;
    }
    if (table == "HotSpot") {
        static const char* const effects[] = {"chime", "pop", "whoosh", "click"};
        Recipe recipe = named(m, a, "effect");
        const uint32_t hash = hashOf(a.member);
        // The hash picks both the effect and the pitch: hash 22 gives 22 % 4 = 2, "whoosh", and 22
        // / 4 % 6 = 5, pitch 1.25; pitches run from 0.75 to 1.25 in steps of 0.1.
        recipe.set("effect", std::string(effects[hash % 4]));
        recipe.set("pitch", 0.75 + (hash / 4 % 6) * 0.1);
        return recipe;
    }
    if (table == "ExtraAsset") {
        Recipe recipe = named(m, a, "panel");
        recipe.set("palette", worldPalette(m.world));
        recipe.set("w", 128.0);
        recipe.set("h", 128.0);
        return recipe;
    }
    // Any other table is taken as a hidden item or one of its companions.
    return itemRecipe(m, a);
}

std::optional<Recipe> screenRecipe(const ScreenManifest& m, const ManifestAsset& a)
{
    // A kind code not listed here gets no recipe, and the build then writes a placeholder for it.
    switch (a.kindCode) {
    case 1: {
        Recipe recipe = named(m, a, "font");
        recipe.set("face", std::string("sans-bold"));
        recipe.set("size", 20.0);
        return recipe;
    }
    case 3: {
        const bool cursor = a.role.find("cursor") != std::string::npos;
        const bool fullScreen = a.role.find("full-screen") != std::string::npos;
        Recipe recipe = named(m, a, "panel");
        // A role naming "full-screen" wins over "cursor": 800 x 600, else 32 x 32, else 96 x 96.
        recipe.set("w", fullScreen ? 800.0 : cursor ? 32.0 : 96.0);
        recipe.set("h", fullScreen ? 600.0 : cursor ? 32.0 : 96.0);
        return recipe;
    }
    case 4: {
        Recipe recipe = named(m, a, "effect");
        recipe.set("effect", std::string(a.role.find("click") != std::string::npos ? "click" : "pop"));
        return recipe;
    }
    case 7: {
        Recipe recipe = named(m, a, "clip");
        recipe.set("w", 160.0);
        recipe.set("h", 120.0);
        recipe.set("frames", 12.0);
        recipe.set("fps", 12.0);
        recipe.set("seed", double(a.id));
        return recipe;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Recipe> kitDemoRecipe(const ScreenManifest& manifest, const ManifestAsset& asset)
{
    // World 0 marks a plain screen rather than a world's scene.
    return manifest.world != 0 ? worldRecipe(manifest, asset) : screenRecipe(manifest, asset);
}

std::optional<Recipe> kitAssetRecipe(const ScreenManifest& manifest, const ManifestAsset& asset)
{
    // A skin's recipe names the assets it is made of; it makes no file.
    if (asset.kindCode == 6) return std::nullopt;
    // A recipe written in the manifest takes precedence over the demo one.
    if (asset.recipe) return asset.recipe;
    return kitDemoRecipe(manifest, asset);
}

std::optional<Recipe> kitCheckedAssetRecipe(const ScreenManifest& manifest, const ManifestAsset& asset)
{
    std::optional<Recipe> recipe = kitAssetRecipe(manifest, asset);
    if (!recipe) return recipe;
    // What the recipe makes must have an ending the asset's kind loads; otherwise this throws,
    // naming the asset, the ending and the kind, with advice added for kind code 2.
    const std::string extension = recipeExtension(*recipe);
    if (manifestKindTakes(asset.kindCode, extension)) return recipe;
    // The game has no music loader: a track it plays is a sample.
    const std::string advice =
        asset.kindCode == 2 ? " (no loader fills a music asset; a track is a sample)" : "";
    throw std::runtime_error(manifest.where() + ", asset " + std::to_string(asset.id) + ", key '" +
                             asset.member + "': its recipe makes a " + extension + " file, which no " +
                             asset.kind + " asset loads" + advice);
}
