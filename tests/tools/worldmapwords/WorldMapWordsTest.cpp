// The world map's words agree with each other and with the game: a quest
// scroll shows the very words its spoken line says, and a story break that
// speaks of a world's folk speaks of the world whose quest it follows.
#include "game/worldmap/WorldMapLines.h"
#include "tools/gamedata/LuaTable.h"
#include "tools/kittool/KitManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const ScreenManifest& worldMap()
{
    static const ScreenManifest manifest = readScreenManifest(SCREEN_MANIFESTS "/014.lua");
    return manifest;
}

// The English string of a text of the manifest, or "" when it has none.
std::string textOf(int32_t id)
{
    for (const ManifestText& text : worldMap().texts)
        if (text.id == id && !text.strings.empty()) return text.strings.front();
    return "";
}

// What a spoken line of the manifest says, or "" when it is no speech.
std::string lineOf(int32_t id)
{
    for (const ManifestAsset& asset : worldMap().assets)
        if (asset.id == id && asset.recipe.has_value() && asset.recipe->kind() == "speech")
            return asset.recipe->text("text");
    return "";
}

std::vector<std::string> lowerWords(const std::string& text)
{
    std::string plain;
    for (char c : text)
        plain += std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : ' ';
    std::istringstream in(plain);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

TEST(WorldMapWordsTest, EachQuestScrollShowsWhatItsLineSays)
{
    for (int32_t world = 0; world < WorldMapLines::k_worldCount; ++world) {
        for (int32_t quest = 0; quest < WorldMapLines::k_questKinds; ++quest) {
            SCOPED_TRACE("world " + std::to_string(world) + ", quest " + std::to_string(quest));
            const std::string shown = textOf(WorldMapLines::questDescriptionId(quest, world));
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown, lineOf(WorldMapLines::questVoiceId(world, quest)));
        }
    }
}

TEST(WorldMapWordsTest, AStoryBreakSpeaksOfTheFolkOfTheWorldWhoseQuestItFollows)
{
    // The world (1 to 12) of each quest of the game data.
    std::map<int32_t, int32_t> worldOf;
    const LuaTable worlds = LuaTable::load(GAME_DATA_SOURCE).table("worlds");
    for (std::size_t w = 1; w <= worlds.size(); ++w) {
        const LuaTable quests = worlds.at(w);
        for (std::size_t q = 1; q <= quests.size(); ++q) {
            const LuaTable quest = quests.at(q);
            if (quest.has("world")) worldOf[quest.integer("id")] = quest.integer("world");
        }
    }
    // The words of each world's name, as the map shows it.
    std::map<int32_t, std::vector<std::string>> nameWords;
    for (const ManifestText& text : worldMap().texts) {
        const std::string prefix = "worldName";
        if (text.member.rfind(prefix, 0) == 0 && !text.strings.empty())
            nameWords[std::stoi(text.member.substr(prefix.size())) + 1] = lowerWords(text.strings.front());
    }
    ASSERT_EQ(nameWords.size(), 12u);

    int32_t folkLines = 0;
    for (const int32_t quest : WorldMapLines::k_storyBreakQuests) {
        ASSERT_EQ(worldOf.count(quest), 1u) << "quest " << quest;
        const std::vector<std::string>& own = nameWords[worldOf[quest]];
        const WorldMapLines::StoryBreak row = WorldMapLines::storyBreakAfter(quest);
        for (std::size_t i = 0; i < row.count; ++i) {
            const std::string said = lineOf(row.lines[i].line);
            ASSERT_FALSE(said.empty()) << "line " << row.lines[i].line;
            const std::vector<std::string> words = lowerWords(said);
            const auto folk = std::find(words.begin(), words.end(), "folk");
            if (folk == words.end() || folk == words.begin()) continue;
            ++folkLines;
            EXPECT_TRUE(std::find(own.begin(), own.end(), *(folk - 1)) != own.end())
                << "after quest " << quest << " (world " << worldOf[quest] << "): \"" << said << "\"";
        }
    }
    EXPECT_GT(folkLines, 0);
}

} // namespace
