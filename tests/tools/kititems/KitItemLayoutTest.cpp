#include "tools/kittool/KitItemLayout.h"
#include "tools/kittool/KitManifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

} // namespace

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
