// A new player's way into the game, played through on the real game: a new
// profile made on the game's own screens (a name, a face, a difficulty), the
// prologue pressed through, the tutorial the prologue starts played to its
// awards, and then, from the world map, the quests a new player goes on to,
// chosen on the map as a player chooses them (a world pressed; the scroll its
// tag opens, or its chooser's entries): the quest the tutorial opens, the
// first world's other quests and the second world's story quest, each to its
// awards. The player comes to the map straight from a level every time, so
// the map's presentation runs in full (the award, the story break, a new
// world opening, the reminders of the new quests, the guide's lines) and is
// gone through as a player does: waited for, or a line ended by a press.
// Nothing is opened by hand and no profile is written by the test: what the
// profile on the disk holds at the end, read by the game's own loader, is
// what the game recorded.
//
// The game's clock runs up to eight times faster than real time (slower
// while a loaded machine keeps the game waiting); every check judges the
// game's steps in the game's time.

#include "game/playthrough/ScriptedPlayer.h"

#include "game/core/GameStructure.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/Quest.h"
#include "game/core/QuestProgress.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/core/World.h"
#include "support/DemoKit.h"
#include "support/GameRunFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace playthrough;

constexpr uint32_t k_clockRate = 8;

// The quests a new player goes on to after the tutorial, from the game data
// the game read: those the tutorial (the special quest) opens, the first
// world's other playable quests (the first world's story quest is the one
// whose result the tutorial records) and the second world's story quest.
// The world of each is noted in `worlds`.
std::vector<int32_t> theNewPlayersQuests(GameStructure& structure, std::map<int32_t, int32_t>& worlds)
{
    const Quest& tutorial = structure.specialQuest();
    std::vector<int32_t> quests;
    const auto add = [&quests](int32_t id) {
        if (std::find(quests.begin(), quests.end(), id) == quests.end()) quests.push_back(id);
    };
    for (int32_t id : tutorial.unlockedQuestIds())
        add(id);
    for (const World& world : structure.worlds())
        for (const Quest& quest : world.quests()) {
            worlds[quest.questId()] = world.index();
            if (quest.tasks().empty() || quest.questId() == tutorial.questId()) continue;
            if (world.index() == 0 || (world.index() == 1 && quest.questType() == 0)) add(quest.questId());
        }
    return quests;
}

std::string idList(const std::vector<int32_t>& ids)
{
    std::string text;
    for (int32_t id : ids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

TEST(NewPlayerPlayedThroughTest, TheTutorialLeadsIntoTheFirstWorldsQuestsAndTheSecondWorldsStoryQuest)
{
    if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch;
    const GameRunFolders folders(scratch.path(), DEMO_KIT, "new-player");

    ScriptedPlayer player;
    player.m_clockRate = k_clockRate;
    std::map<int32_t, int32_t> worldOf;
    const GameRun run = runGameWhilePlaying(player, scratch.path() / "stderr.txt", [&player, &worldOf] {
        return player.playAsANewPlayer(
            [&worldOf](GameStructure& structure) { return theNewPlayersQuests(structure, worldOf); });
    });
    printScreenTimes(player, run.seconds);
    std::printf("quests chosen: %s; played in order: %s; %d presses on the world map guide's lines\n",
                idList(player.m_wanted).c_str(), idList(player.m_questsPlayed).c_str(), player.m_linePresses);
    for (std::size_t v = 0; v < player.m_mapVisits.size(); ++v)
        std::printf("world map visit %zu: phases %s; new quests %s; worlds opened %s\n", v + 1,
                    idList(player.m_mapVisits[v].phases).c_str(),
                    idList(player.m_mapVisits[v].newQuests).c_str(),
                    idList(player.m_mapVisits[v].openedWorlds).c_str());
    expectTheRunEndedCleanly(run, player);
    expectWhatThePlayerMetReads(player);

    // The route made the profile and started the tutorial from the prologue.
    ASSERT_NO_FATAL_FAILURE(expectKindsInOrder(
        player.kinds(),
        {k_mainMenuScreen, k_profileScreen, k_nameEntryScreen, k_avatarSelectScreen, k_profileMenuScreen,
         k_gameModeScreen, k_loadingScreen, k_storyModeScreen, k_loadingScreen, k_worldMapScreen}));

    // The tutorial and every quest chosen were played to their awards, each
    // one once.
    EXPECT_NE(std::find(player.m_awardsSeen.begin(), player.m_awardsSeen.end(), "tutorial"),
              player.m_awardsSeen.end());
    ASSERT_FALSE(player.m_wanted.empty());
    EXPECT_EQ(std::multiset<int32_t>(player.m_questsPlayed.begin(), player.m_questsPlayed.end()),
              std::multiset<int32_t>(player.m_wanted.begin(), player.m_wanted.end()));
    for (int32_t quest : player.m_questsPlayed)
        EXPECT_NE(std::find(player.m_awardsSeen.begin(), player.m_awardsSeen.end(),
                            "quest-" + std::to_string(quest)),
                  player.m_awardsSeen.end())
            << "quest " << quest;

    // The map presented every quest the player went on to as a new one
    // (its reminder) on a visit before the player took it, and opened the
    // second world before the player was sent there.
    ASSERT_GE(player.m_mapVisits.size(), player.m_questsPlayed.size());
    for (std::size_t i = 0; i < player.m_questsPlayed.size(); ++i) {
        const int32_t quest = player.m_questsPlayed[i];
        bool presented = false;
        for (std::size_t v = 0; v <= i; ++v) {
            const std::vector<int32_t>& news = player.m_mapVisits[v].newQuests;
            presented = presented || std::find(news.begin(), news.end(), quest) != news.end();
        }
        EXPECT_TRUE(presented) << "quest " << quest << " was never presented as new before it was played";
    }
    bool secondWorldOpened = false;
    for (const ScriptedPlayer::MapVisit& visit : player.m_mapVisits)
        secondWorldOpened =
            secondWorldOpened ||
            std::find(visit.openedWorlds.begin(), visit.openedWorlds.end(), 1) != visit.openedWorlds.end();
    EXPECT_TRUE(secondWorldOpened) << "the map never opened the second world before the player";

    // The profile on the disk, read by the game's own loader: the one the
    // route made, with the tutorial's result and every quest played
    // completed, and the worlds of those quests open.
    const std::optional<PlayerProfile> profile = theSavedProfile(0);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->name().toUtf8(), "BOB");
    EXPECT_GT(profile->getQuestState(0), QuestProgress::k_open) << "the tutorial's result is not recorded";
    for (int32_t quest : player.m_wanted) {
        EXPECT_GT(profile->getQuestState(quest), QuestProgress::k_open)
            << "quest " << quest << " is not recorded as completed";
        if (worldOf.count(quest) != 0) {
            EXPECT_TRUE(profile->isWorldUnlocked(worldOf[quest]))
                << "world " << worldOf[quest] + 1 << " of quest " << quest << " is not open";
        }
    }
}

} // namespace
