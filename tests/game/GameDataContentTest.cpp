// Validates the game data and search data that tools/gamedata generates from
// content/data, so content that the game cannot play never lands.

#include "GameDataTestSupport.h"
#include "QuestChain.h"
#include "SaveFolder.h"

#include "game/core/GameDataAssets.h"
#include "game/core/TaskData_Characters.h"
#include "game/core/TaskData_PictureSearch.h"
#include "game/core/TaskData_StoryLines.h"
#include "game/worldcontent/WorldKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

std::string generated(const std::string& name)
{
    std::ifstream in(std::string(ZIBBO_GAME_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The item keys of a world's scene (world number 1 to 12): the names the
// search data may give.
std::set<std::string> sceneKeys(int world)
{
    std::set<std::string> keys;
    for (const WorldItem& item : worldItems(worldContent(world - 1))) {
        if (!item.key.empty()) {
            keys.insert(item.key);
        }
    }
    return keys;
}

// The word of the scene table each category names its items from, and
// whether a found item shows its "Bling" and "Panel" companions.
struct CategoryRule
{
    SearchListGenerator::Category category;
    const char* word;
    bool companions;
};

const CategoryRule k_rules[] = {
    {SearchListGenerator::k_creatures, "Creature", true},
    {SearchListGenerator::k_differences, "Difference", false},
    {SearchListGenerator::k_hints, "Hint", false},
    {SearchListGenerator::k_photos, "Photographs", true},
    {SearchListGenerator::k_pictures, "Picture", true},
    {SearchListGenerator::k_pictureMultiples, "Picture", true},
    {SearchListGenerator::k_drabbs, "SpecialDrabb", false},
    {SearchListGenerator::k_zibbos, "SpecialZibbo", false},
    {SearchListGenerator::k_vessas, "SpecialVessa", false},
    {SearchListGenerator::k_starmantles, "SpecialStarmantle", false},
    {SearchListGenerator::k_tuffs, "SpecialTuff", false},
    {SearchListGenerator::k_scroll, "SpecialScroll", true},
    {SearchListGenerator::k_vignettes, "Vignette", true},
    {SearchListGenerator::k_travelers, "Travelers", false},
    {SearchListGenerator::k_watchers, "Watcher", true},
};

class GameDataContentTest : public testing::Test
{
protected:
    GameDataContentTest() : m_session(nullptr, {})
    {
        m_session.loadGameStructure(xmlStream(generated(GameDataAssets::k_gameDataFile)));
        for (int w = 0; w < 12; ++w) {
            m_worlds.push_back(engineNew<SearchListGenerator>(k_memObject, &m_session));
            FXmlSerializer serializer(xmlStream(generated(GameDataAssets::searchDataFile(w))));
            m_worlds.back()->readSearchData(serializer, w);
        }
    }
    ~GameDataContentTest() override
    {
        for (SearchListGenerator* world : m_worlds) {
            engineDelete(world);
        }
    }

    GameStructure& structure() { return m_session.structure(); }

    GameSession m_session;
    std::vector<SearchListGenerator*> m_worlds;
};

TEST_F(GameDataContentTest, QuestsAreAllThereEachWorldWithItsStoryQuestAndNoneOpensAStub)
{
    ASSERT_EQ(structure().worlds().size(), 12u);
    std::map<std::int32_t, std::int32_t> worldOf;
    std::set<std::int32_t> stubs;
    for (const World& world : structure().worlds()) {
        std::set<std::int32_t> types;
        bool storyQuest = false;
        for (const Quest& quest : world.quests()) {
            EXPECT_TRUE(worldOf.emplace(quest.questId(), world.index()).second)
                << "quest " << quest.questId();
            if (quest.tasks().empty()) {
                stubs.insert(quest.questId());
                continue;
            }
            EXPECT_TRUE(types.insert(quest.questType()).second) << "quest " << quest.questId();
            storyQuest = storyQuest || quest.questType() == 0;
        }
        EXPECT_TRUE(storyQuest) << "world " << world.index();
    }
    EXPECT_EQ(worldOf.size(), 48u);
    EXPECT_EQ(stubs, (std::set<std::int32_t>{12, 14, 15, 17, 19, 21, 37, 40, 42, 44, 46, 47}));
    EXPECT_EQ(worldOf[0], 0);
    for (const World& world : structure().worlds())
        for (const Quest& quest : world.quests())
            for (std::int32_t next : quest.unlockedQuestIds())
                EXPECT_FALSE(Quest::isStub(next)) << "quest " << quest.questId() << " opens stub " << next;
}

TEST_F(GameDataContentTest, EveryTaskTypeIsPlayedAndRatiosCoverAHundred)
{
    std::set<std::int32_t> taskTypes;
    for (const World& world : structure().worlds()) {
        for (const Quest& quest : world.quests()) {
            for (const FRefT<TaskData>& task : quest.tasks()) {
                taskTypes.insert(task->taskType());
                for (bool normal : {true, false}) {
                    const std::vector<std::int32_t> ratios = task->getDiffRatios(normal);
                    // Photographs, differences, story lines and the tasks without data hold no ratios.
                    const std::int32_t t = task->taskType();
                    if (t == 8 || t == 9 || t == 10 || t == 11 || t >= 15) {
                        continue;
                    }
                    EXPECT_LE(ratios.size(), 5u) << "quest " << quest.questId();
                    int sum = 0;
                    for (std::int32_t r : ratios) {
                        sum += r;
                    }
                    EXPECT_EQ(sum, 100) << "quest " << quest.questId() << " task " << task->index();
                }
            }
        }
    }
    EXPECT_EQ(taskTypes.size(), 22u);
    EXPECT_EQ(*taskTypes.begin(), 0);
    EXPECT_EQ(*taskTypes.rbegin(), 21);
}

TEST_F(GameDataContentTest, SearchDataNamesItemsOfTheWorldsScene)
{
    for (int w = 0; w < 12; ++w) {
        const std::set<std::string> keys = sceneKeys(w + 1);
        const std::string prefix = worldKeyPrefix(worldContent(w));
        for (const CategoryRule& rule : k_rules) {
            for (const auto& record : m_worlds[w]->category(rule.category)) {
                const std::string& name = record->fileName();
                EXPECT_EQ(name.rfind(prefix + rule.word, 0), 0u) << name;
                EXPECT_TRUE(keys.count(name)) << name << " is not in the scene of world " << w + 1;
                if (rule.companions) {
                    const std::string base =
                        name.find("Multiple") != std::string::npos ? name.substr(0, name.size() - 10) : name;
                    EXPECT_TRUE(keys.count(base + "Bling") && keys.count(base + "Panel")) << name;
                }
            }
        }
        // A travelers search shows at most ten.
        EXPECT_LE(m_worlds[w]->category(SearchListGenerator::k_travelers).size(), 10u);
    }
}

// The objects of `category` that a pick may take at the difficulty.
std::size_t qualifying(const SearchListGenerator& world, SearchListGenerator::Category category, bool normal)
{
    std::size_t count = 0;
    for (const auto& record : world.category(category)) {
        count += !record->isNotInGame() && (normal || !record->isNotForKids()) ? 1 : 0;
    }
    return count;
}

std::size_t largestGroup(const SearchListGenerator& world, SearchListGenerator::Category category,
                         std::size_t* groups)
{
    std::map<std::int32_t, std::size_t> sizes;
    for (const auto& record : world.category(category)) {
        sizes[record->multipleType()] += 1;
    }
    std::size_t smallest = sizes.empty() ? 0 : SIZE_MAX;
    for (const auto& [type, size] : sizes) {
        smallest = std::min(smallest, size);
    }
    *groups = sizes.size();
    return smallest;
}

TEST_F(GameDataContentTest, EveryPickFindsEnoughObjectsInItsWorld)
{
    using G = SearchListGenerator;
    for (const World& world : structure().worlds()) {
        const SearchListGenerator& data = *m_worlds[static_cast<std::size_t>(world.index())];
        for (const Quest& quest : world.quests()) {
            for (bool normal : {true, false}) {
                const std::string where =
                    "quest " + std::to_string(quest.questId()) + (normal ? "" : " (Kids)");
                EXPECT_GE(qualifying(data, G::k_hints, normal),
                          static_cast<std::size_t>(quest.numBones(normal)))
                    << where;
                if (quest.hasInterruption()) {
                    EXPECT_FALSE(data.category(G::k_drabbs).empty()) << where;
                }
                for (const FRefT<TaskData>& task : quest.tasks()) {
                    const auto need = [&](G::Category category, std::int32_t count) {
                        EXPECT_GE(qualifying(data, category, normal),
                                  static_cast<std::size_t>(std::max(count, 1)))
                            << where << " task " << task->index() << " type " << task->taskType();
                    };
                    const std::int32_t count = task->getItemCount(normal);
                    switch (task->taskType()) {
                    case 0:
                        need(G::k_zibbos, count);
                        break;
                    case 1:
                        need(G::k_starmantles, count);
                        break;
                    case 2:
                        need(G::k_vessas, count);
                        break;
                    case 3:
                        need(G::k_tuffs, count);
                        break;
                    case 4:
                        need(G::k_drabbs, count);
                        break;
                    case 5: {
                        const auto& c = dynamic_cast<const TaskData_Characters&>(*task);
                        EXPECT_TRUE(c.usesZibbo() || c.usesVessa() || c.usesStarmantle()) << where;
                        if (c.usesZibbo()) need(G::k_zibbos, count);
                        if (c.usesVessa()) need(G::k_vessas, count);
                        if (c.usesStarmantle()) need(G::k_starmantles, count);
                        break;
                    }
                    case 6: {
                        const auto& search = dynamic_cast<const TaskData_PictureSearch&>(*task);
                        const LevelConfiguration::Ranges& ranges =
                            normal ? search.configuration().plain : search.configuration().kids;
                        need(G::k_pictures, ranges.maxCommonObjects);
                        need(G::k_vignettes, ranges.maxVignettes);
                        std::size_t groups = 0;
                        const std::size_t copies = largestGroup(data, G::k_pictureMultiples, &groups);
                        EXPECT_GE(groups, static_cast<std::size_t>(ranges.maxMultiples)) << where;
                        EXPECT_GE(copies,
                                  static_cast<std::size_t>(search.configuration().plain.maxMultipleCopies))
                            << where;
                        break;
                    }
                    case 7:
                        need(G::k_scroll, count);
                        break;
                    case 8:
                        need(G::k_photos, count);
                        break;
                    case 9:
                        need(G::k_differences, count);
                        break;
                    case 12:
                        need(G::k_watchers, 1);
                        break;
                    case 13:
                        EXPECT_FALSE(data.category(G::k_travelers).empty()) << where;
                        break;
                    case 14:
                        need(G::k_creatures, 1);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
}

// One task as the end-of-quest check reads it.
struct TaskShape
{
    std::int32_t type;
    bool speaks; // a story step with a line to say
};

// Why a quest of `questType` with these tasks cannot be played to its end,
// or "" when it can. A level ends only when its awards (type 18) end; a
// search ends when what it lists is found, a line when it is said, the other
// late tasks by themselves. Types 10 and 11 list nothing to find and 19 does
// nothing: only the end delay that the end of a spot-the-differences task
// leaves running ends them, as it ends whatever task comes right after the
// differences (a search with items of its own there would be cut short).
// The differences' speaker says the line of the story step right before
// them; without one it waits for a click that nothing asks for.
std::string whyTheQuestCannotEnd(std::int32_t questType, const std::vector<TaskShape>& tasks)
{
    const auto at = [](std::size_t i, std::int32_t type) {
        return "task " + std::to_string(i) + " (type " + std::to_string(type) + ")";
    };
    if (tasks.empty() || tasks.back().type != 18)
        return "its last task is not the awards (type 18), so the level never ends";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const std::int32_t type = tasks[i].type;
        const std::int32_t before = i > 0 ? tasks[i - 1].type : -1;
        if (type == 18 && i + 1 < tasks.size())
            return at(i, type) + " is the awards before the last task: the level ends there";
        if ((type == 10 || type == 11 || type == 19) && before != 9)
            return at(i, type) + " ends by nothing of its own and does not follow spot-the-differences";
        if (before == 9 && type < 15 && type != 10 && type != 11)
            return at(i, type) + " is a search right after spot-the-differences, whose end delay ends it";
        if (type == 9 && questType != 2) return at(i, type) + " is spot-the-differences outside quest type 2";
        if (type == 9 && (before != 15 || !tasks[i - 1].speaks))
            return at(i, type) + " has no story step with a line right before it for its speaker to say";
    }
    return "";
}

} // namespace

// The check refuses each shape of quest that a player cannot finish, and
// passes the shapes that end.
TEST(QuestEndCheckTest, RefusesEveryQuestThatCannotBePlayedToItsAwards)
{
    struct Case
    {
        std::int32_t questType;
        std::vector<TaskShape> tasks;
        const char* why; // a part of the refusal; "" for a quest that ends
    };
    const Case cases[] = {
        {1, {{6, false}, {14, false}, {18, false}}, ""},
        {0, {{15, false}, {0, false}, {6, false}, {7, false}, {16, false}, {18, false}}, ""},
        {2, {{15, true}, {9, false}, {19, false}, {18, false}}, ""},
        {2, {{15, true}, {9, false}, {10, false}, {18, false}}, ""},
        {2, {{15, true}, {9, false}, {21, false}, {18, false}}, ""},
        {1, {{6, false}, {14, false}, {17, false}}, "last task is not the awards"},
        {1, {}, "last task is not the awards"},
        {3, {{12, false}, {18, false}, {5, false}, {18, false}}, "task 1 (type 18) is the awards before"},
        {3, {{13, false}, {2, false}, {10, false}, {18, false}}, "task 2 (type 10) ends by nothing"},
        {1, {{6, false}, {11, false}, {18, false}}, "task 1 (type 11) ends by nothing"},
        {3, {{12, false}, {19, false}, {18, false}}, "task 1 (type 19) ends by nothing"},
        {2, {{15, true}, {9, false}, {4, false}, {18, false}}, "task 2 (type 4) is a search right after"},
        {2, {{9, false}, {19, false}, {18, false}}, "task 0 (type 9) has no story step"},
        {2, {{15, false}, {9, false}, {19, false}, {18, false}}, "task 1 (type 9) has no story step"},
        {1, {{15, true}, {9, false}, {19, false}, {18, false}}, "outside quest type 2"},
    };
    for (const Case& c : cases) {
        const std::string why = whyTheQuestCannotEnd(c.questType, c.tasks);
        std::string shape = "quest type " + std::to_string(c.questType) + ":";
        for (const TaskShape& task : c.tasks)
            shape += " " + std::to_string(task.type) + (task.speaks ? "*" : "");
        if (std::string(c.why).empty())
            EXPECT_EQ(why, "") << shape;
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << shape << ": " << why;
    }
}

// Every quest of the game data that is not a stub can be played to its
// awards, and so records its result and leads back to the world map.
TEST_F(GameDataContentTest, EveryQuestCanBePlayedToItsAwards)
{
    int quests = 0;
    for (const World& world : structure().worlds()) {
        for (const Quest& quest : world.quests()) {
            if (quest.tasks().empty()) continue;
            ++quests;
            std::vector<TaskShape> tasks;
            for (const FRefT<TaskData>& task : quest.tasks()) {
                const auto* lines = dynamic_cast<const TaskData_StoryLines*>(task.get());
                tasks.push_back({task->taskType(), lines != nullptr && !lines->sampleNames().empty()});
            }
            EXPECT_EQ(whyTheQuestCannotEnd(quest.questType(), tasks), "") << "quest " << quest.questId();
        }
    }
    EXPECT_EQ(quests, 36);
}

// A new player's road through the game, walked from a new profile by the
// game's own rules: the tutorial opens what the game gives it, and each
// quest finished opens what its data names, until nothing opened is left to
// play. Every quest that is not a stub opens on the way, and every world
// with it. The game's ending plays after the first finish of quest 11 and
// the rest of that visit to the map is skipped, so quest 11 is the last
// world's and is finished only once every world is open.
class NewPlayerRoadTest : public SaveFolderTest
{
};

TEST_F(NewPlayerRoadTest, FromANewProfileEveryQuestAndEveryWorldOpensAndTheEndingComesInTheLastWorld)
{
    QuestChain::NewPlayer player(generated(GameDataAssets::k_gameDataFile), FString("Ann"), true);
    ASSERT_TRUE(player.ready());
    player.playEverything();

    std::string road;
    for (const QuestChain::Step& step : player.steps()) {
        road += "\n  " +
                (step.world < 0 ? std::string("the tutorial") : "quest " + std::to_string(step.quest)) +
                " opens";
        for (std::int32_t next : step.opened)
            road += " " + std::to_string(next);
    }
    // Worlds (numbered from 1) and quests that never open.
    std::vector<std::int32_t> closedWorlds;
    std::vector<std::int32_t> closedQuests;
    PlayerProfile& profile = player.profile();
    for (const World& world : player.structure().worlds()) {
        if (profile.worlds().at(static_cast<std::size_t>(world.index())) != 1 || !world.isUnlocked())
            closedWorlds.push_back(world.index() + 1);
        for (const Quest& quest : world.quests())
            if (!quest.tasks().empty() &&
                (profile.getQuestState(quest.questId()) == QuestProgress::k_locked || !quest.isUnlocked()))
                closedQuests.push_back(quest.questId());
    }
    EXPECT_EQ(closedWorlds, std::vector<std::int32_t>{}) << "worlds that never open; the road:" << road;
    EXPECT_EQ(closedQuests, std::vector<std::int32_t>{}) << "quests that never open";

    const std::int32_t k_endingQuest = 11;
    const auto& steps = player.steps();
    const auto ending = std::find_if(
        steps.begin(), steps.end(), [](const QuestChain::Step& step) { return step.quest == k_endingQuest; });
    ASSERT_NE(ending, steps.end()) << "the road never reaches quest 11, after which the ending plays:"
                                   << road;
    EXPECT_EQ(ending->world, 11) << "the ending plays in world " << ending->world + 1;
    EXPECT_TRUE(ending->everyWorldOpenBefore) << "the ending plays before every world is open:" << road;
    EXPECT_TRUE(ending->opened.empty()) << "quest 11 opens quests that the ending leaves behind";
}

// A story step speaks one of its lines, looked up by name in the level's
// voice map: a name the map lacks is a step that says nothing and ends at
// once. Each line is one of its own world's, and every world but the first
// (whose tutorial speaks its own welcome) has one to say.
TEST_F(GameDataContentTest, EveryStoryStepSpeaksLinesOfItsWorldThatTheLevelHas)
{
    std::ifstream in(std::string(ZIBBO_CONTENT_DIR) + "/screens/029.lua", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string voices((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int steps = 0;
    int world = 0;
    for (const World& each : structure().worlds()) {
        ++world;
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "KTQ_%02d_", world);
        for (const Quest& quest : each.quests()) {
            for (const FRefT<TaskData>& task : quest.tasks()) {
                const auto* lines = dynamic_cast<const TaskData_StoryLines*>(task.get());
                if (lines == nullptr) continue;
                ++steps;
                if (world > 1) {
                    EXPECT_FALSE(lines->sampleNames().empty()) << "quest " << quest.questId();
                }
                for (const std::string& name : lines->sampleNames()) {
                    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name << " in quest " << quest.questId();
                    EXPECT_NE(voices.find("map = \"voiceSamples\", name = \"" + name + "\""),
                              std::string::npos)
                        << name << " of quest " << quest.questId() << " is no line of the level's voice map";
                }
            }
        }
    }
    // A story quest's opening in every world, and the opening of every
    // spot-the-differences quest.
    EXPECT_EQ(steps, 20);
}
