// Every quest of the demo kit's game data that is not a stub, played
// through on the real game as the first run plays the tutorial, one world at
// a time: a profile that has just reached the world, by the road a new player
// takes (the tutorial, then each quest in the order the game opened it, each
// finished by the game's own rules, until the world holds a quest to play),
// written by the game's own profile and save code; the main menu;
// the world map, where the world is pressed and the quest it offers (its
// tag's, or one of its chooser's) is started from its scroll, answering its
// question to play the quest itself; each level played from its loading
// screen to its awards (every item pressed where it is drawn, strip entries
// for those out of sight, the story's steps pressed on), the task watch
// checking that each task, once over, gives way to the next or to the
// awards in time, and that no step stands still with nothing saying that a
// press goes on; then the world map again, until every quest of the world
// was played; the main menu, where the window is closed. The profile on the
// disk then records every one of the world's quests as completed. One more
// run plays the first world, which holds a quest of every quest type, at
// the Kids difficulty.
//
// The game's clock runs eight times faster than real time (slower, down to
// real time, while a loaded machine keeps the game waiting): every screen,
// tween, timer and level timer counts in it, so each level lasts as long in
// the game's time as it would for a player, and the checks judge each step
// by the game's time. The worlds run as separate tests, each in its own
// scratch folder under its own instance name, side by side.

#include "game/playthrough/ScriptedPlayer.h"

#include "game/GameDataTestSupport.h"
#include "game/QuestChain.h"
#include "game/core/GameDataAssets.h"
#include "game/core/GameSession.h"
#include "game/core/GameStructure.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/Quest.h"
#include "game/core/QuestProgress.h"
#include "game/core/SaveManager.h"
#include "game/core/World.h"
#include "support/DemoKit.h"
#include "support/GameRunFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace playthrough;

// How many times faster than real time the game's clock runs at most.
constexpr uint32_t k_clockRate = 8;

struct KitQuest
{
    int32_t id = -1;
    int32_t type = -1;
    int32_t world = -1;
};

// The kit's game data (XML text).
std::string gameDataOfTheKit(const std::filesystem::path& scratch)
{
    char entry[32];
    std::snprintf(entry, sizeof entry, "%03d/%06d_0.xml", GameDataAssets::k_gameDataFolder,
                  GameDataAssets::k_gameDataAsset);
    const std::filesystem::path file = scratch / "gamedata.xml";
    const std::string unzip =
        std::string("unzip -p '") + DEMO_KIT + "' '" + entry + "' > '" + file.string() + "'";
    EXPECT_EQ(std::system(unzip.c_str()), 0) << unzip;
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The quests of the game data that are not stubs, read as the game reads
// them.
std::vector<KitQuest> questsOfTheKit(const std::string& text)
{
    GameSession session(nullptr, {});
    session.loadGameStructure(xmlStream(text));
    std::vector<KitQuest> quests;
    for (const World& world : session.structure().worlds())
        for (const Quest& quest : world.quests())
            if (!quest.tasks().empty()) quests.push_back({quest.questId(), quest.questType(), world.index()});
    return quests;
}

std::vector<KitQuest> questsOfTheWorld(const std::vector<KitQuest>& quests, int32_t world)
{
    std::vector<KitQuest> of;
    for (const KitQuest& quest : quests)
        if (quest.world == world) of.push_back(quest);
    return of;
}

// A player who has just reached world `world` (index), written by the
// game's own profile and save code into slot 0 as "BOB", at the Kids
// difficulty when `kids`: a new profile that has walked a new player's road
// (QuestChain.h) until the world holds a quest to play. Every player has
// finished the tutorial, which records quest 0, before the world map shows.
void saveAProfileThatReachedTheWorld(const std::string& gameData, int32_t world, bool kids)
{
    QuestChain::NewPlayer player(gameData, FString("BOB"), !kids);
    ASSERT_TRUE(player.ready());
    ASSERT_TRUE(player.reachTheWorld(world)) << "a new player's road never reaches world " << world + 1;
    ASSERT_TRUE(player.profiles().saveProfile(0));
}

// Plays every quest of world `world` (index) and checks the run, the
// levels and the profile on the disk.
void playEveryQuestOfTheWorld(int32_t world, bool kids)
{
    ScratchFolder scratch;
    const std::string gameData = gameDataOfTheKit(scratch.path());
    const std::vector<KitQuest> kit = questsOfTheKit(gameData);
    const std::vector<KitQuest> quests = questsOfTheWorld(kit, world);
    ASSERT_FALSE(quests.empty()) << "world " << world + 1 << " has no quest to play";
    std::vector<int32_t> ids;
    for (const KitQuest& quest : quests)
        ids.push_back(quest.id);
    const GameRunFolders folders(scratch.path(), DEMO_KIT,
                                 "every-quest-" + std::to_string(world + 1) + (kids ? "-kids" : ""));
    ASSERT_NO_FATAL_FAILURE(saveAProfileThatReachedTheWorld(gameData, world, kids));

    ScriptedPlayer player;
    player.m_clockRate = k_clockRate;
    const GameRun run = runGameWhilePlaying(player, scratch.path() / "stderr.txt", [&player, world, &ids] {
        return player.playEveryQuestOf(0, world, ids);
    });
    printScreenTimes(player, run.seconds);
    std::string played;
    for (int32_t quest : player.m_questsPlayed)
        played += std::to_string(quest) + " ";
    std::printf("world %d%s: quests played in order: %s(clock %u times real time)\n", world + 1,
                kids ? " (Kids)" : "", played.c_str(), k_clockRate);
    std::printf("levels: %d item presses, %d strip presses, %d presses on scene pictures over items, %d "
                "items found\n",
                player.m_itemPresses, player.m_entryPresses, player.m_storyPresses, player.m_itemsFound);
    expectTheRunEndedCleanly(run, player);
    expectWhatThePlayerMetReads(player);

    // Every quest was played, each from its loading screen to its awards.
    EXPECT_EQ(std::multiset<int32_t>(player.m_questsPlayed.begin(), player.m_questsPlayed.end()),
              std::multiset<int32_t>(ids.begin(), ids.end()));
    EXPECT_EQ(player.m_awardsSeen.size(), ids.size());

    // The profile on the disk, read by the game's own loader, records each
    // quest as completed.
    const std::optional<PlayerProfile> profile = theSavedProfile(0);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->difficulty(), !kids);
    for (int32_t quest : ids)
        EXPECT_GT(profile->getQuestState(quest), QuestProgress::k_open)
            << "quest " << quest << " of world " << world + 1 << " is not recorded as completed";
}

class EveryQuestPlayedThroughTest : public testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    }
};

TEST_P(EveryQuestPlayedThroughTest, EveryQuestOfTheWorldPlaysFromItsLoadingScreenToItsAwards)
{
    playEveryQuestOfTheWorld(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(TwelveWorlds, EveryQuestPlayedThroughTest, testing::Range(0, 12),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "World%02d", info.param + 1);
                             return std::string(name);
                         });

// The first world holds a quest of each quest type (story, picture hunt,
// spot the differences, character hunt): each played at the Kids difficulty.
TEST(EveryQuestPlayedThroughKidsTest, EveryQuestTypeOfTheFirstWorldPlaysToItsAwardsAtTheKidsDifficulty)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    {
        ScratchFolder scratch;
        std::set<int32_t> types;
        for (const KitQuest& quest : questsOfTheWorld(questsOfTheKit(gameDataOfTheKit(scratch.path())), 0))
            types.insert(quest.type);
        ASSERT_EQ(types, (std::set<int32_t>{0, 1, 2, 3}));
    }
    playEveryQuestOfTheWorld(0, true);
}

} // namespace
