/*
 * Reads the Lua manifests that describe screen layouts, layout parts and world scenes into
 * ScreenManifest values, and rejects any manifest that breaks their rules. readScreenManifests
 * picks the NNN.lua files of a folder in order and passes each to readScreenManifest, which reads
 * the top-level fields, then the asset, text, widget, button and list entries, then runs
 * checkShape and checkIds. After that, readScreenManifests checks across manifests that each
 * file's name matches its folder, that named parts exist, and the kit skins. Faults are
 * std::runtime_error messages that begin with the manifest's where() and go on to name the entry
 * and its key.
 */
#include "tools/kittool/KitManifest.h"

#include "tools/gamedata/LuaTable.h"
#include "tools/kittool/KitSkin.h"
#include "tools/recipes/RecipeLua.h"
#include "ui/FWidgetTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Layout records carry asset and text ids in 16 bits.
constexpr int32_t k_largestId = 0x7FFF;

// Formats an id as "0x" and eight lower-case hex digits, so 31 gives "0x0000001f". The ten
// characters and terminator fit the buffer.
std::string hexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

// Builds messages such as "manifest 012.lua, folder 12, widget 0x0000001f, key 'parent': ...".
// readEntry relies on that where() prefix to tell these faults from raw LuaTable failures.
[[noreturn]] void fault(const ScreenManifest& m, const std::string& what, const std::string& key,
                        const std::string& problem)
{
    throw std::runtime_error(m.where() + ", " + what + ", key '" + key + "': " + problem);
}

// Accepts C-style names only: not empty, not starting with a digit, and made of letters, digits
// and underscores. "_a1" passes, while "1a" and "a-b" fail.
bool isIdentifier(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// An absent key and an empty text read the same to callers; for example, an empty map or name
// counts as unset.
std::string optionalText(const LuaTable& table, const char* key)
{
    return table.has(key) ? table.text(key) : std::string();
}

// The engine's alignment code of a word of the manifest (`align`, `valign`),
// or `fallback` when the key is absent.
int32_t alignmentOf(const LuaTable& entry, const char* key, const std::map<std::string, int32_t>& words,
                    int32_t fallback)
{
    // Maps a word through `words`. With the valign table, "middle" gives 2. An unknown word
    // throws, listing the known words in the map's sorted order, such as "baseline, bottom,
    // middle, top". The "x.<key>: ..." shape lets readEntry pull out the key.
    if (!entry.has(key)) return fallback;
    const std::string word = entry.text(key);
    const auto found = words.find(word);
    if (found != words.end()) return found->second;
    std::string known;
    for (const auto& [name, code] : words)
        known += (known.empty() ? "" : ", ") + name;
    throw std::runtime_error(std::string("x.") + key + ": '" + word + "' is none of " + known);
}

// Reads one entry of a list; a LuaTable failure is reported with the entry's
// id, which the caller names.
template <class Read> void readEntry(const ScreenManifest& m, const std::string& what, Read read)
{
    // Faults already prefixed with m.where() pass through unchanged. Any other message is split
    // into a key (the text between the last '.' before the first ':' and that ':') and a problem
    // (the text after ": "). So "x.rect: four numbers ... expected" becomes key 'rect' with that
    // problem.
    try {
        read();
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        if (message.rfind(m.where(), 0) == 0) throw;
        const auto dot = message.rfind('.', message.find(':'));
        const std::string key = message.substr(dot + 1, message.find(':') - dot - 1);
        fault(m, what, key, message.substr(message.find(':') + 2));
    }
}

// Reads each entry of list `key` with `read`(entry, what); `what` names the
// entry by its id (`idKey`) for the messages, or by its position.
template <class Read>
void readList(const LuaTable& root, const char* key, const char* idKey, bool hexIds, const char* name,
              ScreenManifest& m, Read read)
{
    // A missing list reads as no entries.
    if (!root.has(key)) return;
    const LuaTable list = root.table(key);
    // Lua lists are 1-based, so the loop runs from 1 to size inclusive.
    for (std::size_t i = 1; i <= list.size(); ++i) {
        const LuaTable entry = list.at(i);
        // An entry is first named by its position, as in "asset #3". If its id reads as a number,
        // the id replaces that, as in "asset 12" or, with hexIds, "widget 0x00000010".
        std::string what = std::string(name) + " #" + std::to_string(i);
        try {
            if (entry.has(idKey)) {
                const int32_t id = entry.integer(idKey);
                what = std::string(name) + " " +
                       (hexIds ? hexId(static_cast<uint32_t>(id)) : std::to_string(id));
            }
        } catch (const std::runtime_error&) {
            // the reading below reports the id that is not a number
        }
        readEntry(m, what, [&] { read(entry, what); });
    }
}

// The lists are read in this order and appended in file order; cross-checks between them wait for
// checkIds.
void readLists(const LuaTable& root, ScreenManifest& m)
{
    readList(root, "assets", "id", false, "asset", m, [&](const LuaTable& entry, const std::string& what) {
        ManifestAsset asset;
        asset.id = entry.integer("id");
        asset.kind = entry.text("kind");
        // A world scene's assets are named by their item key.
        asset.member = entry.has("key") ? entry.text("key") : entry.text("member");
        asset.role = optionalText(entry, "role");
        // chosen is true only when the key is present and true.
        asset.chosen = entry.has("chosen") && entry.boolean("chosen");
        if (entry.has("recipe")) {
            // Named for its messages as every fault of a manifest is: file, folder, asset.
            const std::string name = m.where() + ", asset " + std::to_string(asset.id);
            // Index -1 is the top of the Lua stack, where the callback finds the recipe value.
            entry.readField("recipe", [&](lua_State* lua) {
                try {
                    asset.recipe = recipeFromLua(lua, -1, name);
                } catch (const RecipeError& e) {
                    // Rewrapping a RecipeError as a fault gives it the where() prefix, so
                    // readEntry rethrows it as it is, under key 'recipe'.
                    fault(m, what, "recipe", e.what());
                }
            });
        }
        asset.table = optionalText(entry, "table");
        asset.map = optionalText(entry, "map");
        asset.name = optionalText(entry, "name");
        asset.kindCode = manifestKindCode(asset.kind);
        // manifestKindCode returns -1 for any word outside its table. For example, "video" gives
        // 7, while "sprite" stops the read here.
        if (asset.kindCode < 0) fault(m, what, "kind", "unknown kind '" + asset.kind + "'");
        m.assets.push_back(asset);
    });
    readList(root, "texts", "id", false, "text", m, [&](const LuaTable& entry, const std::string& what) {
        ManifestText text;
        text.id = entry.integer("id");
        text.member = entry.has("key") ? entry.text("key") : entry.text("member");
        text.strings = entry.texts("strings");
        text.map = optionalText(entry, "map");
        text.name = optionalText(entry, "name");
        // Every text entry must carry at least one string.
        if (text.strings.empty()) fault(m, what, "strings", "no English string");
        m.texts.push_back(text);
    });
    readList(root, "widgets", "id", true, "widget", m, [&](const LuaTable& entry, const std::string&) {
        ManifestWidget widget;
        widget.id = static_cast<uint32_t>(entry.integer("id"));
        widget.type = static_cast<uint32_t>(entry.integer("type"));
        widget.member = entry.text("member");
        // Parent 0 means the widget has none; checkIds only looks up nonzero parents.
        widget.parent = static_cast<uint32_t>(entry.integer("parent", 0));
        const std::vector<int32_t> rect = entry.integers("rect");
        // The "x.rect" shape lets readEntry report this under key 'rect'.
        if (rect.size() != 4) throw std::runtime_error("x.rect: four numbers (x, y, width, height) expected");
        std::copy(rect.begin(), rect.end(), widget.rect);
        // A widget is visible unless the key says false. Wrap, by contrast, is off unless it says
        // true.
        widget.visible = !entry.has("visible") || entry.boolean("visible");
        widget.text = entry.integer("text", 0);
        widget.font = entry.integer("font", 0);
        widget.image = entry.integer("image", 0);
        widget.skin = entry.integer("skin", 0);
        widget.wrap = entry.has("wrap") && entry.boolean("wrap");
        // When a key is absent, the fallback keeps the widget's current value. checkIds then
        // requires 1 and 3 on every widget other than labels and edit boxes.
        widget.horizontalAlignment = alignmentOf(entry, "align", {{"left", 1}, {"centre", 2}, {"right", 3}},
                                                 widget.horizontalAlignment);
        widget.verticalAlignment =
            alignmentOf(entry, "valign", {{"top", 1}, {"middle", 2}, {"baseline", 3}, {"bottom", 5}},
                        widget.verticalAlignment);
        // Setting an origin marks it explicit, which checkIds allows only on labels and edit
        // boxes.
        if (entry.has("origin")) {
            const std::vector<int32_t> origin = entry.integers("origin");
            if (origin.size() != 2) throw std::runtime_error("x.origin: two numbers (x, y) expected");
            widget.explicitOrigin = true;
            std::copy(origin.begin(), origin.end(), widget.origin);
        }
        m.widgets.push_back(widget);
    });
    // Buttons are named by their widget's hex id, because the widget field is their idKey.
    readList(root, "buttons", "widget", true, "button", m, [&](const LuaTable& entry, const std::string&) {
        ManifestButton button;
        button.widget = static_cast<uint32_t>(entry.integer("widget"));
        button.handler = entry.text("handler");
        m.buttons.push_back(button);
    });
    readList(root, "lists", "", false, "list", m, [&](const LuaTable& entry, const std::string&) {
        ManifestList list;
        list.member = entry.text("member");
        for (int32_t id : entry.integers("widgets"))
            list.widgets.push_back(static_cast<uint32_t>(id));
        m.lists.push_back(list);
    });
}

// One member set serves assets, name maps, texts, widgets, button handlers and lists alike. So an
// asset member "title" and a widget member "title" fault as a name used twice. The filed set is
// likewise shared, so a (map, name) pair may be filed once across assets and texts.
void checkIds(const ScreenManifest& m)
{
    std::set<std::string> members;
    auto member = [&](const std::string& what, const std::string& name) {
        if (!isIdentifier(name)) fault(m, what, "member", "'" + name + "' is no name for a member");
        if (!members.insert(name).second) fault(m, what, "member", "'" + name + "' is used twice");
    };
    std::set<int32_t> assets;
    std::set<std::pair<std::string, std::string>> filed;
    for (const ManifestAsset& a : m.assets) {
        const std::string what = "asset " + std::to_string(a.id);
        if (a.id <= 0 || a.id > k_largestId) fault(m, what, "id", "out of the range 1 to 32767");
        if (!assets.insert(a.id).second) fault(m, what, "id", "listed twice in the asset map");
        member(what, a.member);
        // A filed asset must use a declared name map, must be a sample, and must have a name that
        // is unique within that map.
        if (a.isFiled()) {
            if (std::find(m.nameMaps.begin(), m.nameMaps.end(), a.map) == m.nameMaps.end())
                fault(m, what, "map", "'" + a.map + "' is none of the manifest's nameMaps");
            if (a.kind != "sample") fault(m, what, "map", "only samples are filed by name");
            if (a.name.empty()) fault(m, what, "name", "a filed sample needs its name");
            if (!filed.insert({a.map, a.name}).second)
                fault(m, what, "name", "'" + a.name + "' is filed twice in " + a.map);
        } else if (!a.name.empty()) {
            fault(m, what, "name", "a name without a map");
        }
    }
    // Name maps are checked as members after the assets, so a map that shares an asset's member
    // name faults here.
    for (const std::string& map : m.nameMaps)
        member("name map " + map, map);
    std::set<int32_t> texts;
    for (const ManifestText& t : m.texts) {
        const std::string what = "text " + std::to_string(t.id);
        if (t.id <= 0 || t.id > k_largestId) fault(m, what, "id", "out of the range 1 to 32767");
        if (!texts.insert(t.id).second) fault(m, what, "id", "listed twice in the text map");
        member(what, t.member);
        if (t.isFiled()) {
            if (std::find(m.nameMaps.begin(), m.nameMaps.end(), t.map) == m.nameMaps.end())
                fault(m, what, "map", "'" + t.map + "' is none of the manifest's nameMaps");
            if (t.name.empty()) fault(m, what, "name", "a filed text needs its key");
            if (!filed.insert({t.map, t.name}).second)
                fault(m, what, "name", "'" + t.name + "' is filed twice in " + t.map);
            // A text's map may not be the map of any asset, so texts and samples never share a
            // name map.
            for (const ManifestAsset& a : m.assets)
                if (a.map == t.map)
                    fault(m, what, "map", "'" + t.map + "' files samples; texts need a map of their own");
        } else if (!t.name.empty()) {
            fault(m, what, "name", "a name without a map");
        }
    }
    // Widgets go into the map in manifest order, so a parent lookup sees only earlier widgets; a
    // parent must be listed before its children.
    std::map<uint32_t, const ManifestWidget*> widgets;
    for (const ManifestWidget& w : m.widgets) {
        const std::string what = "widget " + hexId(w.id);
        if (w.id == 0) fault(m, what, "id", "0 names no widget");
        if (!widgets.emplace(w.id, &w).second) fault(m, what, "id", "listed twice in the widget map");
        if (FWidgetTypes::className(w.type) == nullptr)
            fault(m, what, "type", "unknown type code " + hexId(w.type));
        if (w.parent != 0) {
            const auto parent = widgets.find(w.parent);
            if (parent == widgets.end() || parent->second == &w)
                fault(m, what, "parent", hexId(w.parent) + " is no widget listed before it");
            if (!isContainerType(parent->second->type))
                fault(m, what, "parent", hexId(w.parent) + " is no container");
        }
        const bool textWidget = w.type == FWidgetTypes::k_label || w.type == FWidgetTypes::k_editBox;
        if (!textWidget &&
            (w.horizontalAlignment != 1 || w.verticalAlignment != 3 || w.explicitOrigin || w.wrap))
            fault(m, what, "align", "only labels and edit boxes align, wrap or place their text");
        // All texts were read and checked above, so a text id here must name one of them.
        if (w.text != 0 && texts.count(w.text) == 0)
            fault(m, what, "text", std::to_string(w.text) + " is no text of the manifest");
        // An id of 0 means no font, image or skin. Any other id must be an asset of this manifest.
        for (auto [key, id] : {std::pair{"font", w.font}, {"image", w.image}, {"skin", w.skin}}) {
            if (id != 0 && assets.count(id) == 0)
                fault(m, what, key, std::to_string(id) + " is no asset of the manifest");
        }
        member(what, w.member);
    }
    // Each button widget may be wired once; its handler name takes a place in the shared member
    // set.
    std::set<uint32_t> wired;
    for (const ManifestButton& b : m.buttons) {
        const std::string what = "button " + hexId(b.widget);
        const auto widget = widgets.find(b.widget);
        if (widget == widgets.end()) fault(m, what, "widget", "no widget of the manifest");
        if (!isButtonType(widget->second->type)) fault(m, what, "widget", "not a button");
        if (!wired.insert(b.widget).second) fault(m, what, "widget", "wired twice");
        member(what, b.handler);
    }
    for (const ManifestList& l : m.lists) {
        const std::string what = "list " + l.member;
        member(what, l.member);
        for (uint32_t id : l.widgets) {
            if (widgets.count(id) == 0)
                fault(m, what, "widgets", hexId(id) + " is no widget of the manifest");
        }
    }
}

// A nonzero world makes the manifest a world scene, whose class must be "World%02dSceneLayout".
// For example, world 3 needs "World03SceneLayout". Other classes must start with LayoutPart or
// ScreenLayout. A part holds no widgets and needs a hint of exactly held ids plus six: 6 ids held
// gives 12. A screen needs a base, a header unless the base is FScreen, and a hint of at least the
// held ids.
void checkShape(const ScreenManifest& m)
{
    if (m.folder < 0 || m.folder > 999) fault(m, "the folder", "folder", "out of the range 0 to 999");
    const std::size_t held = m.heldIds();
    if (m.world != 0) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "World%02dSceneLayout", static_cast<int>(m.world));
        if (m.className != expected)
            fault(m, "the class", "class", "a world scene's class is " + std::string(expected));
        if (!m.widgets.empty() || !m.buttons.empty() || !m.parts.empty())
            fault(m, "the class", "widgets", "a world scene holds no widgets, buttons or parts");
    } else if (!isIdentifier(m.className) ||
               (m.className.rfind("LayoutPart", 0) != 0 && m.className.rfind("ScreenLayout", 0) != 0)) {
        fault(m, "the class", "class", "'" + m.className + "' is neither LayoutPartNN nor ScreenLayoutNN");
    } else if (m.isPart()) {
        if (!m.widgets.empty() || !m.buttons.empty() || !m.parts.empty() || !m.lists.empty() ||
            !m.nameMaps.empty())
            fault(m, "the class", "widgets", "a layout part holds no widgets, buttons, parts or name maps");
        // A part reserves six entries beyond the ids it holds.
        if (m.hint != static_cast<int32_t>(held) + 6)
            fault(m, "the folder", "hint",
                  std::to_string(m.hint) + " is not six more than the " + std::to_string(held) + " ids held");
    } else {
        if (m.base.empty()) fault(m, "the class", "base", "a screen layout names its main base");
        if (m.base != "FScreen" && m.baseHeader.empty())
            fault(m, "the class", "baseHeader", "the main base " + m.base + " needs its header");
        if (m.hint < static_cast<int32_t>(held))
            fault(m, "the folder", "hint",
                  std::to_string(m.hint) + " is less than the " + std::to_string(held) + " ids held");
        // Strictly ascending order also rules out a part being listed twice.
        for (std::size_t i = 1; i < m.parts.size(); ++i) {
            if (m.parts[i] <= m.parts[i - 1])
                fault(m, "the class", "parts", "layout parts go in ascending folder order");
        }
    }
    // The id and member checks run only after the shape checks pass.
    checkIds(m);
}

} // namespace

// Counts the ids a layout occupies: each asset and text that is not filed by name, plus each
// widget. Buttons and lists add none. With 5 assets (2 filed), 3 unfiled texts and 4 widgets, the
// count is 3 + 3 + 4 = 10.
std::size_t ScreenManifest::heldIds() const
{
    const auto filed =
        std::count_if(assets.begin(), assets.end(), [](const ManifestAsset& a) { return a.isFiled(); });
    const auto filedTexts =
        std::count_if(texts.begin(), texts.end(), [](const ManifestText& t) { return t.isFiled(); });
    return assets.size() - static_cast<std::size_t>(filed) + texts.size() -
           static_cast<std::size_t>(filedTexts) + widgets.size();
}

std::string ScreenManifest::where() const
{
    // Only the file name is shown, so "a/b/012.lua" in folder 12 gives "manifest 012.lua, folder
    // 12".
    return "manifest " + fs::path(path).filename().string() + ", folder " + std::to_string(folder);
}

// These are the widget types that checkIds accepts as a parent. The animated menu button is also a
// button type.
bool isContainerType(uint32_t type)
{
    using namespace FWidgetTypes;
    switch (type) {
    case k_container:
    case k_animatedMenuButton:
    case k_mapView:
    case k_hudPanel:
    case k_storyPanel:
    case k_awardsViewport:
    case k_factoryContainer:
    case k_fadeSwapWidget:
        return true;
    default:
        return false;
    }
}

int16_t manifestKindCode(const std::string& kind)
{
    static const std::map<std::string, int16_t> k_codes = {
        {"raw", 0}, {"font", 1}, {"music", 2}, {"image", 3}, {"sample", 4}, {"skin", 6}, {"video", 7}};
    const auto found = k_codes.find(kind);
    return found != k_codes.end() ? found->second : int16_t(-1);
}

// Kinds with no entry (raw, font, skin and unknown codes) take any extension, while music's empty
// list takes none. The match is exact, dot and case included: image takes ".png", but not ".PNG"
// or ".vorbis".
bool manifestKindTakes(int16_t kindCode, const std::string& extension)
{
    static const std::map<int16_t, std::vector<std::string>> k_endings = {
        {2, {}},
        {3, {".png", ".ppm", ".jpg", ".j32"}},
        {4, {".gwsample", ".vorbis", ".speex"}},
        {7, {".theora", ".gwvideo"}},
    };
    const auto endings = k_endings.find(kindCode);
    return endings == k_endings.end() ||
           std::find(endings->second.begin(), endings->second.end(), extension) != endings->second.end();
}

bool isButtonType(uint32_t type)
{
    return type == FWidgetTypes::k_button || type == FWidgetTypes::k_invisibleButton ||
           type == FWidgetTypes::k_animatedMenuButton;
}

ScreenManifest readScreenManifest(const std::string& path)
{
    ScreenManifest m;
    m.path = path;
    const LuaTable root = LuaTable::load(path);
    // A folder that cannot be read here is ignored. The full read below reports it under the key
    // 'folder'.
    try {
        m.folder = root.integer("folder", -1); // for the messages of the checks below
    } catch (const std::runtime_error&) {
    }
    readEntry(m, "the folder", [&] {
        m.folder = root.integer("folder");
        m.hint = root.integer("hint");
        m.className = root.text("class");
        // World 0 marks a manifest that is not a world scene; checkShape branches on this value.
        m.world = root.integer("world", 0);
        m.base = optionalText(root, "base");
        m.baseHeader = optionalText(root, "baseHeader");
        m.constructorParameters = optionalText(root, "constructor");
        m.baseArguments = optionalText(root, "baseArguments");
        if (root.has("parts")) m.parts = root.integers("parts");
        if (root.has("nameMaps")) m.nameMaps = root.texts("nameMaps");
        if (root.has("size")) {
            const std::vector<int32_t> size = root.integers("size");
            // The "x.size" shape lets readEntry report this under key 'size'.
            if (size.size() != 2) throw std::runtime_error("x.size: two numbers (width, height) expected");
            m.width = size[0];
            m.height = size[1];
        }
    });
    // Every list must be read before checkShape, because the checks compare assets, texts and
    // widgets with each other.
    readLists(root, m);
    checkShape(m);
    return m;
}

std::vector<ScreenManifest> readScreenManifests(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Only regular files named three digits plus ".lua", such as "029.lua", are taken;
        // "29.lua" and "abc.lua" are skipped.
        if (entry.is_regular_file() && name.size() == 7 && name.substr(3) == ".lua" &&
            std::all_of(name.begin(), name.begin() + 3,
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            paths.push_back(entry.path().string());
    }
    // With fixed three-digit names, sorting by path yields folder order.
    std::sort(paths.begin(), paths.end());
    std::vector<ScreenManifest> manifests;
    // byFolder is filled only after every push_back, since a push can reallocate the vector and
    // invalidate earlier pointers.
    std::map<int32_t, const ScreenManifest*> byFolder;
    for (const std::string& path : paths) {
        manifests.push_back(readScreenManifest(path));
        const ScreenManifest& m = manifests.back();
        // A file's three-digit name must equal its folder field. Because file names are distinct,
        // no two manifests share a folder key in byFolder.
        if (std::stoi(fs::path(path).filename().string().substr(0, 3)) != m.folder)
            fault(m, "the folder", "folder", "the file is named after another folder");
    }
    for (const ScreenManifest& m : manifests)
        byFolder[m.folder] = &m;
    for (const ScreenManifest& m : manifests) {
        // Each part a manifest lists must have a manifest of its own, and that manifest must be a
        // layout part.
        for (int32_t part : m.parts) {
            const auto found = byFolder.find(part);
            if (found == byFolder.end())
                fault(m, "the class", "parts", "folder " + std::to_string(part) + " has no manifest");
            if (!found->second->isPart())
                fault(m, "the class", "parts", "folder " + std::to_string(part) + " is no layout part");
        }
    }
    // Skin checks run last, once every manifest is read and indexed by folder.
    for (const ScreenManifest& m : manifests)
        checkKitSkins(m, byFolder);
    return manifests;
}
