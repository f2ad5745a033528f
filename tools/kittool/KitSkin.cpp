/*
 * Turns a skin asset's recipe into per-state button data, and checks a folder's skins against the
 * assets they name. kitSkinData rejects unknown keys and out-of-range colours or insets, then
 * gives all four states one font, sound and text colour but each its own image id. checkKitSkins
 * runs it on every asset of kind code 6, requires every face with a recipe size to share one size,
 * and confirms each named id exists with the right kind. Every failure throws std::runtime_error
 * naming the folder, asset and key.
 */
#include "tools/kittool/KitSkin.h"

#include "tools/kittool/KitManifest.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The order ties state s of SkinData to the recipe key k_states[s], and faults quote these names.
const char* const k_states[4] = {"normal", "hover", "pressed", "disabled"};
// Kind codes that check() demands of a skin's images, font and sound.
constexpr int16_t k_image = 3;
constexpr int16_t k_font = 1;
constexpr int16_t k_sample = 4;

[[noreturn]] void fault(const ScreenManifest& m, const ManifestAsset& a, const std::string& key,
                        const std::string& problem)
{
    throw std::runtime_error(m.where() + ", asset " + std::to_string(a.id) + ", key '" + key +
                             "': " + problem);
}

int16_t idOf(const Recipe& recipe, const char* key)
{
    // The value is held to 0..0x7FFF, so the cast to int16_t cannot wrap; checkKitSkins treats an
    // id of 0 as naming nothing.
    return static_cast<int16_t>(recipe.integer(key, 0, 0x7FFF, 0));
}

} // namespace

SkinData kitSkinData(const ScreenManifest& m, const ManifestAsset& a)
{
    SkinData skin;
    // An asset without a recipe yields a default SkinData with nothing checked.
    if (!a.recipe) return skin;
    const Recipe& recipe = *a.recipe;
    if (recipe.text("kind", "") != "skin") fault(m, a, "kind", "a skin's recipe is of kind \"skin\"");
    // Each recipe key must be one of the nine below, so a misspelt key faults rather than being
    // ignored.
    for (const auto& [key, value] : recipe.values()) {
        static const std::string k_keys[] = {"kind", "normal", "hover",  "pressed", "disabled",
                                             "font", "sound",  "insets", "text"};
        if (std::find(std::begin(k_keys), std::end(k_keys), key) == std::end(k_keys))
            fault(m, a, key, "no key of a skin");
    }
    // Opaque black by default; three numbers leave alpha at 255.
    std::array<uint8_t, 4> text{0, 0, 0, 255};
    if (recipe.has("text")) {
        // An alpha of 0 keeps a button's caption undrawn where a label of
        // its own shows the words (the front-end menu buttons).
        const std::vector<double> rgba = recipe.numbers("text");
        if (rgba.size() != 3 && rgba.size() != 4)
            fault(m, a, "text", "three or four numbers (red, green, blue, alpha) expected");
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            if (rgba[i] < 0 || rgba[i] > 255) fault(m, a, "text", "colour values lie in 0..255");
            // A fraction is truncated, so 200.7 becomes 200.
            text[i] = static_cast<uint8_t>(rgba[i]);
        }
    }
    for (std::size_t s = 0; s < 4; ++s) {
        SkinState& state = skin.states[s];
        state.imageId = idOf(recipe, k_states[s]);
        // The font and sound are shared by every state.
        state.fontId = idOf(recipe, "font");
        state.soundId = idOf(recipe, "sound");
        state.textRgba = text;
    }
    if (recipe.has("insets")) {
        const std::vector<double> insets = recipe.numbers("insets");
        if (insets.size() != 4) fault(m, a, "insets", "four numbers (left, top, right, bottom) expected");
        for (std::size_t i = 0; i < 4; ++i) {
            if (insets[i] < 0 || insets[i] > 4096) fault(m, a, "insets", "insets lie in 0..4096 pixels");
            skin.insets[i] = static_cast<int16_t>(insets[i]);
        }
    }
    return skin;
}

void checkKitSkins(const ScreenManifest& m, const std::map<int32_t, const ScreenManifest*>& byFolder)
{
    // Searches the folder's own assets first, then each part folder that has a manifest; -1 means
    // the id was found nowhere.
    auto kindOf = [&](int32_t id) -> int16_t {
        for (const ManifestAsset& a : m.assets)
            if (a.id == id) return a.kindCode;
        for (int32_t part : m.parts) {
            const auto found = byFolder.find(part);
            if (found == byFolder.end()) continue;
            for (const ManifestAsset& a : found->second->assets)
                if (a.id == id) return a.kindCode;
        }
        return -1;
    };
    // The size a recipe draws an image at, when it states one (w and h).
    auto recipeSizeOf = [&](int32_t id) -> std::optional<std::pair<int32_t, int32_t>> {
        // Only the folder's own assets are searched, so a face from a part folder has no size here
        // and escapes the size check.
        for (const ManifestAsset& a : m.assets)
            if (a.id == id && a.recipe && a.recipe->has("w") && a.recipe->has("h"))
                return std::pair{a.recipe->integer("w", 0, 0x7FFF, 0), a.recipe->integer("h", 0, 0x7FFF, 0)};
        return std::nullopt;
    };
    for (const ManifestAsset& a : m.assets) {
        if (a.kindCode != 6) continue;
        const SkinData skin = kitSkinData(m, a);
        // A button measures its three-slice insets on the first face it
        // finds and draws every state with them, so a face of another size
        // comes out torn (a square key's face on a wide button).
        std::optional<std::pair<int32_t, int32_t>> firstSize;
        const char* firstState = nullptr;
        for (std::size_t s = 0; s < 4; ++s) {
            // A state with no image, or whose image states no size, is skipped; if normal is 64x32
            // and pressed is 64x30, the fault names "pressed".
            if (skin.states[s].imageId == 0) continue;
            const auto size = recipeSizeOf(skin.states[s].imageId);
            if (!size) continue;
            if (!firstSize) {
                firstSize = size;
                firstState = k_states[s];
            } else if (*size != *firstSize) {
                fault(m, a, k_states[s],
                      "face " + std::to_string(skin.states[s].imageId) + " is " +
                          std::to_string(size->first) + "x" + std::to_string(size->second) + " while the " +
                          firstState + " face is " + std::to_string(firstSize->first) + "x" +
                          std::to_string(firstSize->second) + "; every face of a skin has one size");
            }
        }
        auto check = [&](const char* key, int16_t id, int16_t kind, const char* kindName) {
            // An id of 0 is no reference and passes; otherwise a missing id and a wrong kind give
            // different faults.
            if (id == 0) return;
            const int16_t found = kindOf(id);
            if (found < 0) fault(m, a, key, std::to_string(id) + " is no asset of the folder or its parts");
            if (found != kind) fault(m, a, key, std::to_string(id) + " is no " + kindName + " asset");
        };
        for (std::size_t s = 0; s < 4; ++s)
            check(k_states[s], skin.states[s].imageId, k_image, "image");
        // All states hold the same font and sound, so state 0 stands for them all.
        check("font", skin.states[0].fontId, k_font, "font");
        check("sound", skin.states[0].soundId, k_sample, "sample");
    }
}
