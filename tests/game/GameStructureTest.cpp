/*
 * Checks that reading kit game data into a GameStructure builds twelve worlds of quests and tasks
 * in file order, refuses data the game cannot play with a report naming the quest and task, and
 * leaves the structure unchanged after a refusal. It also checks the special quest the program
 * builds itself, the task cursor, and unlocks written through a ProfileManager. Each case composes
 * XML with the GameDataText helpers and feeds it through read. Refusals are caught by refusal,
 * which records the first error text. The unlock cases call initialize after read, so worlds and
 * quests take their state from the profile.
 */
#include "GameDataTestSupport.h"
#include "SaveFolder.h"

#include "game/core/GameStructure.h"
#include "game/core/ProfileManager.h"
#include "game/core/TaskData_PictureSearch.h"
#include "game/core/TaskData_Ratios.h"

#include "core/FDebug.h"
#include "core/FLocalizedMessages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GameDataText;

// As the game reads its game data: a document of the kit.
void read(GameStructure& structure, const std::string& text)
{
    FXmlSerializer serializer(xmlStream(text), FXmlSerializer::ForContent{});
    // serialize does the reading and the checking, so a refusal throws out of this call, which
    // refusal relies on.
    structure.serialize(serializer);
}

// The failure report raised by reading `text`.
std::string refusal(const std::string& text)
{
    // The handler exists before the read so it records the report the failed read raises. Only the
    // first text is returned; if nothing was recorded, the empty string fails the caller's
    // comparison.
    RecordingErrorHandler handler;
    GameStructure structure(nullptr);
    EXPECT_THROW(read(structure, text), FDebug::VellumcoreException);
    return handler.texts.empty() ? std::string() : utf8(handler.texts[0]);
}

// Two quests go in world 0 and a stub in world 1. The timers, the 0.1 reward and the power-up list
// checked below are values this case never sets. Every task must know its position and its quest.
TEST(GameStructureTest, ReadsWorldsQuestsAndTasksInFileOrder)
{
    QuestText first;
    first.id = 0;
    first.type = 0;
    first.unlocks = {1, 2};
    // Task types in order, so the item counts below are checked by position: index 2 is the type-6
    // task.
    first.tasks = {15, 0, 6, 9, 16};
    QuestText second;
    second.id = 1;
    second.tasks = {8, 5};
    GameStructure structure(nullptr);
    // gameData takes one list of entries per world. The omitted world count still yields the 12
    // worlds the game requires, as the size check shows.
    read(structure, gameData({{quest(first), quest(second)}, {element("QuestId", "14")}}));

    ASSERT_EQ(structure.worlds().size(), 12u);
    EXPECT_EQ(structure.worlds()[3].index(), 3);
    ASSERT_EQ(structure.worlds()[0].quests().size(), 2u);
    Quest& quest0 = structure.worlds()[0].quests()[0];
    EXPECT_EQ(quest0.questId(), 0);
    EXPECT_EQ(quest0.questType(), 0);
    EXPECT_EQ(quest0.owner(), &structure);
    EXPECT_EQ(quest0.unlockedQuestIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(quest0.hasTimer());
    EXPECT_EQ(quest0.timerLength(true), 300000);
    EXPECT_EQ(quest0.timerLength(false), 400000);
    EXPECT_DOUBLE_EQ(quest0.timeReward(false), 0.1);
    ASSERT_EQ(quest0.tasks().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(quest0.tasks()[i]->index(), static_cast<std::int32_t>(i));
        EXPECT_EQ(quest0.tasks()[i]->quest(), &quest0);
    }
    EXPECT_TRUE(quest0.tasks()[0]->usesLargeCharacter());
    EXPECT_EQ(quest0.tasks()[1]->getItemCount(true), 1);
    EXPECT_EQ(quest0.tasks()[2]->getItemCount(true), 8);  // 1 x 3 + 4 + 1
    EXPECT_EQ(quest0.tasks()[2]->getItemCount(false), 5); // 1 x 2 + 2 + 1
    EXPECT_EQ(quest0.tasks()[3]->getItemCount(true), 4);
    EXPECT_EQ(structure.worlds()[0].quests()[1].tasks()[0]->getItemCount(true), 3);
    // A stub quest needs only its id and has no tasks.
    const Quest& stub = structure.worlds()[1].quests()[0];
    EXPECT_EQ(stub.questId(), 14);
    EXPECT_TRUE(stub.tasks().empty());
    EXPECT_EQ(structure.multiplayerPowerUps(), (std::vector<std::int32_t>{0, 1, 2}));
    // No recordQuestResult has run, and lastResult().state reads -2; compare the unlock case,
    // where a recorded result changes it.
    EXPECT_EQ(structure.lastResult().state, -2);
}

// Each case breaks one rule: task type 0 to 21, at most 5 DiffRatios summing to at least 100,
// quest id 0 to 47, 1 to 64 tasks, power-up kinds 0 to 7, NumPhotographs 0 to 99, exactly 12
// worlds. Each report must begin with the localized file-corrupted message, a blank line, then the
// expected text.
TEST(GameStructureTest, RefusesDataTheGameCannotPlayNamingWhereItIs)
{
    QuestText base;
    base.id = 13;
    base.tasks = {0, 6};
    // Copies the valid base quest, lets the lambda change one field and wraps it as one-world
    // data, so each case differs from a playable quest in one place.
    auto with = [&](auto change) {
        QuestText q = base;
        change(q);
        return gameData({{quest(q)}});
    };
    // A full ratio body with seven ratios. The "ratios below 100" case reuses everything before
    // its DiffRatios tag.
    const std::string sevenRatios = element("MinVignettes", "1") + element("MaxVignettes", "1") +
                                    element("MinCommonObj", "4") + element("MaxCommonObj", "4") +
                                    element("MinMultiples", "1") + element("MaxMultiples", "1") +
                                    element("MinMultipleCopies", "3") + element("MaxMultipleCopies", "3") +
                                    intList("DiffRatios", {10, 10, 10, 10, 10, 10, 40});
    struct Case
    {
        const char* name;
        std::string text;
        const char* report;
    };
    const Case cases[] = {
        {"missing key", gameData({{element("QuestId", "13")}}), "Could not go in section QuestType"},
        {"task type 22", with([](QuestText& q) {
             q.tasks = {0, 22};
         }),
         "Game data: quest 13, task 1: TaskType_1 is 22, not 0 to 21"},
        {"negative task type", with([](QuestText& q) { q.tasks = {-1}; }),
         "Game data: quest 13, task 0: TaskType_0 is -1, not 0 to 21"},
        {"seventh ratio", with([&](QuestText& q) { q.tasks = {6}, q.taskData = sevenRatios; }),
         "Game data: quest 13, task 0: DiffRatios holds 7 entries, at most 5"},
        {"sixth ratio", with([](QuestText& q) {
             // These six ratios sum to 100, so only their count is refused. The limit of 5 applies
             // to a type-0 task as well as to type 6.
             q.tasks = {0}, q.taskData = intList("DiffRatios", {20, 20, 20, 20, 10, 10});
         }),
         "Game data: quest 13, task 0: DiffRatios holds 6 entries, at most 5"},
        {"ratios below 100", with([&](QuestText& q) {
             // The comma-free form here: keep the seven-ratio body up to "<DiffRatios" and append
             // {10, 20}. The count passes, and only the sum of 30 is refused.
             q.tasks = {6};
             q.taskData =
                 sevenRatios.substr(0, sevenRatios.find("<DiffRatios")) + intList("DiffRatios", {10, 20});
         }),
         "Game data: quest 13, task 0: DiffRatios sum to 30, less than 100"},
        {"quest id 48", with([](QuestText& q) { q.id = 48; }),
         "Game data: quest 48: QuestId is 48, not 0 to 47"},
        {"no tasks", with([](QuestText& q) { q.tasks = {}; }),
         "Game data: quest 13: TaskCount is 0, not 1 to 64"},
        {"power-up kind 8", with([](QuestText& q) {
             q.initialPowerUps = {1, 8};
         }),
         "Game data: quest 13: InitialPowerUps is 8, not 0 to 7"},
        {"negative photographs",
         with([](QuestText& q) { q.tasks = {8}, q.taskData = element("NumPhotographs", "-2"); }),
         "Game data: quest 13, task 0: NumPhotographs is -2, not 0 to 99"},
        {"eleven worlds", gameData({{quest(base)}}, 11), "Game data: 11 worlds, the game has 12"},
        {"thirteen worlds", gameData({{quest(base)}}, 13), "Game data: 13 worlds, the game has 12"},
    };
    // Game data that the game refuses is a damaged file of the kit, as the
    // player is told.
    const std::string corrupted = utf8(FLocalizedMessages::text(msgFileCorrupted)) + "\n\n";
    for (const Case& c : cases) {
        const std::string report = refusal(c.text);
        // Only a prefix as long as the expected text is compared, so anything the report adds
        // after it is ignored. A shorter report fails because substr then returns all of it.
        EXPECT_EQ(report.substr(0, corrupted.size() + std::string(c.report).size()), corrupted + c.report)
            << c.name << ": " << report;
    }
}

// A second read that throws must not disturb what the first read built: 12 worlds and the good
// quest's single task survive.
TEST(GameStructureTest, RefusedDataLeavesTheStructureAsItWas)
{
    QuestText good;
    good.id = 3;
    GameStructure structure(nullptr);
    read(structure, gameData({{quest(good)}}));
    QuestText bad = good;
    // Type 22 is one past the allowed 0 to 21, so this read throws.
    bad.tasks = {0, 22};
    RecordingErrorHandler handler;
    EXPECT_THROW(read(structure, gameData({{quest(bad)}})), FDebug::VellumcoreException);
    ASSERT_EQ(structure.worlds().size(), 12u);
    EXPECT_EQ(structure.worlds()[0].quests()[0].tasks().size(), 1u);
}

// No data is read: the special quest exists as soon as the structure is constructed.
TEST(GameStructureTest, TheSpecialQuestIsBuiltByTheProgram)
{
    GameStructure structure(nullptr);
    Quest& special = structure.specialQuest();
    EXPECT_EQ(special.questType(), 6);
    EXPECT_EQ(special.timerLength(true), 180000);
    EXPECT_EQ(special.timerLength(false), 132000);
    EXPECT_EQ(special.numBones(true), 5);
    EXPECT_EQ(special.starsPos(), (std::vector<std::int32_t>{10, 30, 50, 70, 90}));
    ASSERT_EQ(special.tasks().size(), 6u);
    const std::int32_t types[] = {16, 1, 0, 6, 7, 18};
    // The first and last tasks (types 16 and 18) carry index -1; only the middle four are
    // numbered, 0 to 3.
    const std::int32_t indexes[] = {-1, 0, 1, 2, 3, -1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(special.tasks()[i]->taskType(), types[i]);
        EXPECT_EQ(special.tasks()[i]->index(), indexes[i]);
    }
    // The fourth task, type 6, is a search whose counts and ratios are built in, with every
    // difficulty ratio at 100.
    const TaskData& search = *special.tasks()[3];
    EXPECT_EQ(search.getItemCount(true), 5);
    EXPECT_EQ(search.getMultipleCount(false), 1);
    EXPECT_EQ(search.getMultipleCopyCount(true), 3);
    EXPECT_EQ(search.getCommonObjectCount(true), 5);
    EXPECT_EQ(search.getDiffRatios(false), (std::vector<std::int32_t>{100, 100, 100, 100, 100}));
}

// With types 6, 15 and 18, onlyLateTasksLeft turns true once the cursor reaches 15. After the last
// completion the quest is finished and completed, and the cursor stays on 18 instead of running
// past the end. resetTasks clears finished but keeps completed, and moves the cursor back to the
// first task.
TEST(GameStructureTest, TheTaskCursorSkipsDoneTasksAndStaysOnTheLast)
{
    QuestText q;
    q.tasks = {6, 15, 18};
    GameStructure structure(nullptr);
    read(structure, gameData({{quest(q)}}));
    Quest& quest0 = structure.worlds()[0].quests()[0];
    EXPECT_EQ(quest0.getCurrentTask()->taskType(), 6);
    EXPECT_FALSE(quest0.onlyLateTasksLeft());
    quest0.completeCurrentTask();
    EXPECT_EQ(quest0.getCurrentTask()->taskType(), 15);
    EXPECT_TRUE(quest0.onlyLateTasksLeft());
    quest0.completeCurrentTask();
    // Each completeCurrentTask here follows a getCurrentTask call, the same order the unlock case
    // keeps.
    quest0.getCurrentTask();
    quest0.completeCurrentTask();
    EXPECT_TRUE(quest0.isFinished());
    EXPECT_TRUE(quest0.isCompleted());
    EXPECT_EQ(quest0.getCurrentTask()->taskType(), 18);
    quest0.resetTasks();
    EXPECT_FALSE(quest0.isFinished());
    EXPECT_TRUE(quest0.isCompleted());
    EXPECT_EQ(quest0.getCurrentTask()->taskType(), 6);
}

// Each case gets a save folder holding one profile, Ada. The last argument, 2, matches the
// getProfile(2) read back later.
class GameStructureUnlockTest : public SaveFolderTest
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // The file system is attached before the ProfileManager is built on this SaveManager.
        m_saves.attachDefaultFileSystem();
        m_profiles = std::make_unique<ProfileManager>(m_saves);
        // The initial files must exist before a profile can be added.
        ASSERT_TRUE(m_profiles->createInitialFiles());
        ASSERT_TRUE(m_profiles->addProfile(FString(u"Ada"), 0, 2));
    }

    SaveManager m_saves;
    std::unique_ptr<ProfileManager> m_profiles;
};

// Quest 0 unlocks quest 5 in its own world and quest 6 in world 3. Finishing its only task must
// unlock both quests and world 3, and write them to the profile on disk. A fresh structure over
// the same profile must then read them back.
TEST_F(GameStructureUnlockTest, FinishingAQuestUnlocksItsFollowersAndTheirWorldsInTheProfile)
{
    QuestText first;
    first.id = 0;
    first.type = 0;
    first.unlocks = {5, 6};
    first.tasks = {16};
    QuestText sameWorld;
    sameWorld.id = 5;
    QuestText nextWorld;
    nextWorld.id = 6;
    nextWorld.type = 0;
    GameStructure structure(m_profiles.get());
    read(structure, gameData({{quest(first), quest(sameWorld)}, {}, {}, {quest(nextWorld)}}));
    // initialize runs after read, so it sees the quests: world 0 and quest 0 start unlocked, while
    // quest 6 and world 3 start locked.
    structure.initialize();
    EXPECT_TRUE(structure.worlds()[0].isUnlocked());
    EXPECT_FALSE(structure.worlds()[3].isUnlocked());
    EXPECT_TRUE(structure.findQuest(0).first->isUnlocked());
    EXPECT_FALSE(structure.findQuest(6).first->isUnlocked());

    Quest& quest0 = *structure.findQuest(0).first;
    // Completing the only task finishes the quest and triggers its unlocks, including world 3.
    quest0.getCurrentTask();
    quest0.completeCurrentTask();
    EXPECT_TRUE(structure.findQuest(5).first->isUnlocked());
    EXPECT_TRUE(structure.findQuest(6).first->isUnlocked());
    EXPECT_TRUE(structure.worlds()[3].isUnlocked());

    // The unlocks reached the saved profile: a new manager reads them back.
    ProfileManager reread(m_saves);
    ASSERT_TRUE(reread.createInitialFiles());
    PlayerProfile& saved = *reread.getProfile(2);
    EXPECT_EQ(saved.getQuestState(5), 0);
    EXPECT_EQ(saved.getQuestState(6), 0);
    EXPECT_TRUE(saved.isWorldUnlocked(3));
    // No quest in this data has id 31, and unlock reports false.
    EXPECT_FALSE(structure.unlock(31));

    // Recording result 3 for quest 0 leaves state 4 in lastResult, not the 3 passed in.
    structure.recordQuestResult(0, 3);
    EXPECT_EQ(structure.lastResult().questId, 0);
    EXPECT_EQ(structure.lastResult().state, 4);

    // A second structure takes the unlocks from the profile.
    GameStructure again(m_profiles.get());
    read(again, gameData({{quest(first), quest(sameWorld)}, {}, {}, {quest(nextWorld)}}));
    // This structure learns the unlocks only from the profile, through initialize.
    again.initialize();
    EXPECT_TRUE(again.worlds()[3].isUnlocked());
    EXPECT_TRUE(again.findQuest(6).first->isUnlocked());
}

} // namespace
