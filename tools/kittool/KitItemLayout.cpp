#include "tools/kittool/KitItemLayout.h"

#include "tools/kittool/KitManifest.h"
#include "tools/recipes/EmojiGlyphs.h"
#include "tools/recipes/RecipeRandom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr double k_sceneWidth = 2400;
constexpr double k_sceneHeight = 1600;
constexpr double k_margin = 70;

// Where a table's items lie in the scene.
struct Area
{
    double left, top, right, bottom;
};

// The spot-the-differences quest shows the scene through two views side by
// side, each of the story layout's map area (400 x 480, content/screens/
// 029.lua), from the scene's top-left corner, at full size for the Kids and
// zoomed out otherwise; nothing scrolls them and the strip takes no presses
// in that task. Its items lie where both zooms show them, clear of the
// level timer bar over the map area's foot.
constexpr Area k_differencesArea{20, 20, 380, 430};

Area areaOf(const std::string& table)
{
    if (table == "Difference") return k_differencesArea;
    return {k_margin, k_margin, k_sceneWidth - k_margin, k_sceneHeight - k_margin};
}

// The tables whose assets are no hidden items.
bool isScenery(const std::string& table)
{
    static const std::set<std::string> k_scenery = {"BaseImage",    "BG",      "Anim",      "Music",
                                                    "AmbientSound", "HotSpot", "ExtraAsset"};
    return table.empty() || k_scenery.count(table) != 0;
}

std::string withoutCompanion(const std::string& key)
{
    for (const char* suffix : {"Bling", "Panel"})
        if (key.ends_with(suffix)) return key.substr(0, key.size() - 5);
    return key;
}

std::string itemOf(const std::string& key)
{
    const std::size_t multiple = key.find("Multiple");
    return multiple == std::string::npos ? key : key.substr(0, multiple);
}

// The tables whose items are one named thing, each drawn as that thing, and
// no other item of the world takes its glyph. For a character the strip
// shows the character's own picture (content/screens/006.lua and 029.lua),
// not the item's; the scroll's strip entry is its own item's panel picture
// under "Find the scroll", and a bone is a bone.
const std::map<std::string, std::string>& namedThingGlyphs()
{
    static const std::map<std::string, std::string> k_glyphs = {
        {"SpecialZibbo", "fox"},     {"SpecialVessa", "owl"},    {"SpecialStarmantle", "star"},
        {"SpecialTuff", "hedgehog"}, {"SpecialDrabb", "camera"}, {"SpecialScroll", "scroll"},
        {"SpecialBone", "bone"},
    };
    return k_glyphs;
}

// A travelers search lists every traveler of the world in its own order, and
// the strip shows the n-th of them with the n-th of the level's ten hint
// pictures (content/screens/006.lua, hintPanel1Image to hintPanel10Image),
// not with the item's own: so traveler n of every world is drawn as that
// picture, and no other item of the world takes one of them.
const std::vector<std::string>& travelerGlyphs()
{
    static const std::vector<std::string> k_glyphs = {"key",   "coin",  "gem",  "bell", "feather",
                                                      "shell", "acorn", "leaf", "ring", "compass"};
    return k_glyphs;
}

// The number a key ends with (its last two digits), 0 for none.
int32_t keyNumber(const std::string& key)
{
    if (key.size() < 2 || !std::isdigit(static_cast<unsigned char>(key[key.size() - 1])) ||
        !std::isdigit(static_cast<unsigned char>(key[key.size() - 2])))
        return 0;
    return std::stoi(key.substr(key.size() - 2));
}

template <class T> void shuffle(std::vector<T>& items, RecipeRandom& random)
{
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<std::size_t>(random.below(0, static_cast<int32_t>(i)))]);
}

} // namespace

KitItemLayout::KitItemLayout(const ScreenManifest& world)
{
    // The placed keys of each table and the distinct items, in manifest order
    // with the Picture table's first.
    std::map<std::string, std::vector<std::string>> keysByTable;
    std::vector<std::string> items;
    std::set<std::string> seenKeys, seenItems;
    for (const bool pictures : {true, false}) {
        for (const ManifestAsset& a : world.assets) {
            if (isScenery(a.table) || (a.table == "Picture") != pictures) continue;
            const std::string key = withoutCompanion(a.member);
            if (seenKeys.insert(key).second) keysByTable[a.table].push_back(key);
            if (seenItems.insert(itemOf(key)).second) items.push_back(itemOf(key));
        }
    }
    RecipeRandom random(static_cast<uint32_t>(world.world) * 7919u + 17u);
    std::vector<std::string> glyphs = EmojiGlyphs::names();
    shuffle(glyphs, random);
    std::map<std::string, std::string> emojiOf;
    for (std::size_t i = 0; i < items.size(); ++i)
        emojiOf[items[i]] = glyphs[i % glyphs.size()];
    // The named things' items take their pictures; another item that drew
    // one of those takes a glyph no item drew, and the rest keep theirs.
    std::set<std::string> reserved;
    std::set<std::string> namedItems;
    for (const auto& [table, glyph] : namedThingGlyphs()) {
        reserved.insert(glyph);
        if (const auto keys = keysByTable.find(table); keys != keysByTable.end())
            for (const std::string& key : keys->second) {
                emojiOf[itemOf(key)] = glyph;
                namedItems.insert(itemOf(key));
            }
    }
    for (const std::string& glyph : travelerGlyphs())
        reserved.insert(glyph);
    if (const auto keys = keysByTable.find("Travelers"); keys != keysByTable.end())
        for (const std::string& key : keys->second) {
            const int32_t number = keyNumber(key);
            if (number < 1 || number > static_cast<int32_t>(travelerGlyphs().size())) continue;
            emojiOf[itemOf(key)] = travelerGlyphs()[static_cast<std::size_t>(number - 1)];
            namedItems.insert(itemOf(key));
        }
    std::set<std::string> drawn;
    for (const auto& [item, glyph] : emojiOf)
        drawn.insert(glyph);
    std::vector<std::string> spare;
    for (const std::string& glyph : glyphs)
        if (!drawn.contains(glyph) && !reserved.contains(glyph)) spare.push_back(glyph);
    std::size_t next = 0;
    for (const std::string& item : items)
        if (reserved.contains(emojiOf[item]) && !namedItems.contains(item) && !spare.empty())
            emojiOf[item] = spare[next++ % spare.size()];

    for (const auto& [table, keys] : keysByTable) {
        const std::size_t count = keys.size();
        const Area area = areaOf(table);
        // A grid of about the scene's shape, laid across an area taller than
        // wide the other way round (the same cells, so that every table
        // draws as many numbers as ever and the other tables keep their
        // places).
        std::size_t columns = static_cast<std::size_t>(std::ceil(std::sqrt(count * 1.5)));
        std::size_t rows = (count + columns - 1) / columns;
        if (area.bottom - area.top > area.right - area.left) std::swap(columns, rows);
        const double cellW = (area.right - area.left) / static_cast<double>(columns);
        const double cellH = (area.bottom - area.top) / static_cast<double>(rows);
        std::vector<std::size_t> cells(columns * rows);
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c] = c;
        shuffle(cells, random);
        for (std::size_t i = 0; i < count; ++i) {
            Place place;
            place.emoji = emojiOf.at(itemOf(keys[i]));
            place.angle = std::round(random.uniform(-30, 30));
            // The turned glyph's box stays inside its cell.
            const double turn = Place{"", 0, 0, 1, place.angle}.reach();
            place.size = std::round(std::min(random.uniform(80, 150), std::min(cellW, cellH) * 0.8 / turn));
            const double reach = place.reach();
            const double slackX = std::max(0.0, (cellW - reach) / 2 - 1);
            const double slackY = std::max(0.0, (cellH - reach) / 2 - 1);
            place.x = area.left + (static_cast<double>(cells[i] % columns) + 0.5) * cellW +
                      random.uniform(-slackX, slackX);
            place.y = area.top + (static_cast<double>(cells[i] / columns) + 0.5) * cellH +
                      random.uniform(-slackY, slackY);
            place.x = std::round(place.x);
            place.y = std::round(place.y);
            m_places.emplace(keys[i], std::move(place));
        }
    }
}

double KitItemLayout::Place::reach() const
{
    const double turn = std::abs(std::cos(angle * M_PI / 180)) + std::abs(std::sin(angle * M_PI / 180));
    return size * turn * 1.1;
}

const KitItemLayout::Place* KitItemLayout::find(const std::string& key) const
{
    const auto found = m_places.find(key);
    return found == m_places.end() ? nullptr : &found->second;
}

const KitItemLayout& KitItemLayout::of(const ScreenManifest& world)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<KitItemLayout>> layouts;
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<KitItemLayout>& layout = layouts[world.path];
    if (!layout) layout = std::make_unique<KitItemLayout>(world);
    return *layout;
}
