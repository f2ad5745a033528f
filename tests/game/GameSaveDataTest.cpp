// The game's saved state as the game module sets it up (global settings, six
// profiles, a play session) and the creation of a profile by the front-end
// screens, over a fresh user data folder.

#include "game/core/GameSaveData.h"

#include "RefusingStorage.h"
#include "SaveFolder.h"
#include "SavedProfiles.h"
#include "game/core/GlobalSettings.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"

#include "asset/FRawDataModule.h"
#include "io/FMemoryInStream.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class GameSaveDataTest : public SaveFolderTest
{
protected:
    // Save data over the test's folder, as the splash screen leaves it.
    std::unique_ptr<GameSaveData> attached()
    {
        auto data = std::make_unique<GameSaveData>();
        data->saveManager()->attachDefaultFileSystem();
        return data;
    }
    // Set up, with a record for "Ann" started.
    std::unique_ptr<GameSaveData> creatingAnn()
    {
        std::unique_ptr<GameSaveData> data = attached();
        data->initSaveData(GameSession::Tuning{});
        data->beginNewProfile();
        data->newProfile()->name = FString("Ann");
        data->newProfile()->avatar = 3;
        data->newProfile()->difficulty = 1;
        return data;
    }
    static std::string fileOf(int slot) { return "Pdl_" + std::to_string(slot) + ".p"; }
    // A first run in a fresh folder that leaves "Bob" in `slot`.
    bool firstRunWithBobIn(int slot)
    {
        std::filesystem::remove_all(folder());
        std::unique_ptr<GameSaveData> first = attached();
        first->initSaveData(GameSession::Tuning{});
        first->beginNewProfile();
        first->newProfile()->name = FString("Bob");
        first->setEditProfileSlot(slot);
        return first->commitNewProfile(GameSaveData::Volumes{}, 0);
    }
};

TEST_F(GameSaveDataTest, TheFirstSetUpWritesTheSettingsAndSixFreeProfilesAndStartsASession)
{
    std::unique_ptr<GameSaveData> data = attached();
    EXPECT_TRUE(data->gameSession().isNull());
    data->initSaveData(GameSession::Tuning{});

    ASSERT_FALSE(data->globalSettings().isNull());
    EXPECT_EQ(data->globalSettings()->lastProfile(), FString("<>"));
    EXPECT_TRUE(data->globalSettings()->fullScreen());
    EXPECT_TRUE(exists("globalsDL.dat") && exists("globalsDL.dat.crc"));
    for (int slot = 0; slot < ProfileManager::k_slotCount; ++slot) {
        EXPECT_TRUE(exists(fileOf(slot)) && exists(fileOf(slot) + ".crc")) << slot;
        EXPECT_FALSE(data->isProfileSlotUsed(slot)) << slot;
    }
    ASSERT_FALSE(data->gameSession().isNull());
    EXPECT_EQ(data->gameSession()->profiles(), data->profileManager().get());
    EXPECT_TRUE(data->loadSaveData());
}

TEST_F(GameSaveDataTest, SettingUpAgainReplacesEveryObjectAndReadsWhatWasSaved)
{
    std::unique_ptr<GameSaveData> data = creatingAnn();
    ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
    // Held, so that a new object cannot take a freed one's address; the
    // session last, as it points at the profiles.
    const FRefT<ProfileManager> firstProfiles = data->profileManager();
    const FRefT<GlobalSettings> firstSettings = data->globalSettings();
    const FRefT<GameSession> firstSession = data->gameSession();

    data->initSaveData(GameSession::Tuning{});
    EXPECT_NE(data->gameSession().get(), firstSession.get());
    EXPECT_NE(data->profileManager().get(), firstProfiles.get());
    EXPECT_NE(data->globalSettings().get(), firstSettings.get());
    EXPECT_EQ(data->gameSession()->profiles(), data->profileManager().get());
    EXPECT_EQ(data->globalSettings()->lastProfile(), FString("Ann"));
    std::vector<FString> names;
    data->profileManager()->getUsedProfileNames(names);
    EXPECT_EQ(names, std::vector<FString>{FString("Ann")});
}

TEST_F(GameSaveDataTest, SettingsThatFailTheirCheckAreRebuiltAndAFolderThatCannotBeWrittenIsReported)
{
    // In this order: the second case makes the folder unreachable.
    enum Fault { k_damagedSettings, k_noFolder };
    for (Fault fault : {k_damagedSettings, k_noFolder}) {
        SCOPED_TRACE(fault);
        if (fault == k_damagedSettings) {
            writeFile("globalsDL.dat",
                      "<root><lastProfile>Bo</lastProfile><fullScreen>true</fullScreen></root>");
            writeFile("globalsDL.dat.crc", std::string(20, 'x'));
        } else {
            blockDataFolder();
        }
        std::unique_ptr<GameSaveData> data = attached();
        data->initSaveData(GameSession::Tuning{});
        EXPECT_EQ(data->globalSettings()->lastProfile(), FString("<>"));
        EXPECT_EQ(data->takePendingSaveError(), fault == k_damagedSettings
                                                    ? GameSaveData::k_saveErrorFileReplaced
                                                    : GameSaveData::k_saveErrorCannotWrite);
        if (fault == k_damagedSettings) {
            // The profiles were set up all the same.
            EXPECT_TRUE(exists(fileOf(0)));
            EXPECT_TRUE(data->globalSettings()->replacedDamagedFile());
        }
        // Loading again: the rebuilt file loads; the folder stays unwritable.
        EXPECT_EQ(data->loadSaveData(), fault == k_damagedSettings);
        EXPECT_FALSE(data->globalSettings()->replacedDamagedFile());
        // The game goes on with a session over six free profiles.
        ASSERT_FALSE(data->gameSession().isNull());
        EXPECT_FALSE(data->isProfileSlotUsed(0));
    }
}

TEST_F(GameSaveDataTest, ACommittedProfileTakesTheRecordTheVolumesAndTheLanguageAndBecomesTheLastProfile)
{
    std::unique_ptr<GameSaveData> data = creatingAnn();
    data->setEditProfileSlot(2);
    ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{30, 20, 4}, 1));
    EXPECT_EQ(data->newProfile(), nullptr);
    EXPECT_EQ(data->globalSettings()->lastProfile(), FString("Ann"));

    std::vector<PlayerProfile> profiles;
    data->copyProfiles(profiles);
    ASSERT_EQ(profiles.size(), 6u);
    const PlayerProfile& ann = profiles[2];
    EXPECT_EQ(ann.name(), FString("Ann"));
    EXPECT_EQ(ann.avatar(), 3);
    EXPECT_TRUE(ann.difficulty());
    EXPECT_EQ(ann.voiceVolume(), 30);
    EXPECT_EQ(ann.musicVolume(), 20);
    EXPECT_EQ(ann.effectVolume(), 4);
    EXPECT_EQ(ann.creationLanguage(), 1);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(data->isProfileSlotUsed(slot), slot == 2) << slot;
    EXPECT_NE(readFile(fileOf(2)).find("Ann"), std::string::npos);

    // Any free slot when none is being edited.
    data->beginNewProfile();
    data->newProfile()->name = FString("Bo");
    data->setEditProfileSlot(-1);
    ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
    EXPECT_TRUE(data->isProfileSlotUsed(0));
}

TEST_F(GameSaveDataTest, ARefusedOrImpossibleCommitKeepsWhatThereIs)
{
    // A name in use: the record stays for another try, nothing is recorded.
    std::unique_ptr<GameSaveData> data = creatingAnn();
    ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
    data->globalSettings()->setLastProfile(FString("<>"));
    data->beginNewProfile();
    data->newProfile()->name = FString("Ann");
    EXPECT_FALSE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
    ASSERT_NE(data->newProfile(), nullptr);
    EXPECT_EQ(data->newProfile()->name, FString("Ann"));
    EXPECT_EQ(data->globalSettings()->lastProfile(), FString("<>"));

    // Cancelling frees the record and leaves the edit slot.
    data->setEditProfileSlot(4);
    data->cancelNewProfile();
    EXPECT_EQ(data->newProfile(), nullptr);
    EXPECT_EQ(data->editProfileSlot(), -1);
    // Without a record there is nothing to add.
    EXPECT_FALSE(data->commitNewProfile(GameSaveData::Volumes{}, 0));

    // Before the set-up there is no profile manager to add to.
    std::unique_ptr<GameSaveData> early = attached();
    early->beginNewProfile();
    early->newProfile()->name = FString("Cy");
    EXPECT_FALSE(early->commitNewProfile(GameSaveData::Volumes{}, 0));
    EXPECT_NE(early->newProfile(), nullptr);
    std::vector<PlayerProfile> none;
    early->copyProfiles(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(GameSaveDataTest, ASlotOutsideTheSixProfilesIsARangeFailure)
{
    std::unique_ptr<GameSaveData> data = attached();
    data->initSaveData(GameSession::Tuning{});
    for (int32_t slot : {-1, 6, 100})
        EXPECT_THROW(data->isProfileSlotUsed(slot), std::out_of_range) << slot;
    EXPECT_NO_THROW(data->isProfileSlotUsed(5));
}

TEST_F(GameSaveDataTest, ADamagedSettingsFileNeverCostsAProfile)
{
    enum Fault { k_flippedByte, k_missingSideFile };
    for (Fault fault : {k_flippedByte, k_missingSideFile}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(firstRunWithBobIn(2));
        const std::string bob = readFile(fileOf(2));
        ASSERT_NE(bob.find("<name>Bob</name>"), std::string::npos);
        std::string settings = readFile("globalsDL.dat");
        if (fault == k_flippedByte) {
            ASSERT_GT(settings.size(), 20u);
            settings[20] = static_cast<char>(~settings[20]);
            writeFile("globalsDL.dat", settings);
        } else {
            std::filesystem::remove(folder() / "globalsDL.dat.crc");
        }

        // The next start: the player creates "Alice" in the slot that holds Bob.
        std::unique_ptr<GameSaveData> data = attached();
        data->initSaveData(GameSession::Tuning{});
        EXPECT_TRUE(data->isProfileSlotUsed(2));
        data->beginNewProfile();
        data->newProfile()->name = FString("Alice");
        data->setEditProfileSlot(2);
        ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
        EXPECT_EQ(readFile(fileOf(2)), bob);
        EXPECT_EQ(data->profileManager()->getProfile(2)->name(), FString("Bob"));
        EXPECT_EQ(data->profileManager()->getProfile(0)->name(), FString("Alice"));

        // The damaged settings were kept aside and rebuilt; the player is told.
        EXPECT_EQ(readFile("globalsDL.dat.bad"), settings);
        EXPECT_TRUE(data->saveManager()->verifyChecksum(FString("globalsDL.dat")));
        EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorFileReplaced);
        EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);

        // Both profiles are there at the start after.
        std::unique_ptr<GameSaveData> later = attached();
        later->initSaveData(GameSession::Tuning{});
        std::vector<FString> names;
        later->profileManager()->getUsedProfileNames(names);
        EXPECT_EQ(names, (std::vector<FString>{FString("Alice"), FString("Bob")}));
        EXPECT_EQ(later->globalSettings()->lastProfile(), FString("Alice"));
        EXPECT_EQ(later->takePendingSaveError(), GameSaveData::k_noSaveError);
    }
}

TEST_F(GameSaveDataTest, DeletingTheLastProfileClearsItFromTheSettings)
{
    const struct
    {
        const char* deleted;
        const char* lastAfter;
    } cases[] = {
        {"Bo", "<>"},    // the last profile
        {"Ann", "Bo"},   // another one: the settings keep naming Bo
        {"Nobody", "Bo"} // no such profile
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            std::filesystem::remove(entry.path());
        std::unique_ptr<GameSaveData> data = creatingAnn();
        ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
        data->beginNewProfile();
        data->newProfile()->name = FString("Bo");
        ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
        ASSERT_EQ(data->globalSettings()->lastProfile(), FString("Bo"));

        data->deleteProfile(FString(c.deleted));
        EXPECT_EQ(data->globalSettings()->lastProfile(), FString(c.lastAfter));
        std::vector<FString> names;
        data->profileManager()->getUsedProfileNames(names);
        EXPECT_EQ(std::count(names.begin(), names.end(), FString(c.deleted)), 0);

        // The file says so too.
        std::unique_ptr<GameSaveData> later = attached();
        later->initSaveData(GameSession::Tuning{});
        EXPECT_EQ(later->globalSettings()->lastProfile(), FString(c.lastAfter));
    }
}

// A profile named Ann in slot 0, as the front-end screens leave it.
void addAnn(GameSaveData& data)
{
    data.beginNewProfile();
    data.newProfile()->name = FString("Ann");
    data.setEditProfileSlot(0);
    ASSERT_TRUE(data.commitNewProfile(GameSaveData::Volumes{}, 0));
}

TEST_F(GameSaveDataTest, AProgressSaveThatFailsIsReportedOnceAndTryingAgainWritesIt)
{
    RefusingStorage storage;
    std::unique_ptr<GameSaveData> data = attached();
    data->initSaveData(GameSession::Tuning{});
    addAnn(*data);
    const FRefT<GameSession> session = data->gameSession();
    ProfileManager& profiles = *data->profileManager();

    // A level's result on a full disk.
    storage.refuse(RefusingStorage::k_write);
    profiles.getCurrentProfile()->setQuestResult(0, 4);
    EXPECT_FALSE(profiles.saveProfile(0));
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorCannotWrite);
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);
    EXPECT_EQ(savedQuestState(0), 0);

    // Trying again on a disk still full fails again and is reported again.
    data->retrySaving();
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorCannotWrite);

    // Another save of the file meanwhile (it fails too) leaves its newer
    // content to try again.
    profiles.getCurrentProfile()->setAvatar(5);
    EXPECT_FALSE(profiles.saveProfile(0));
    data->noteSaveFailures();

    // Once there is room, trying again writes the progress (the failure
    // noted meanwhile is covered by it); the play goes on in the same session
    // (setting up anew would read the old file back).
    storage.refuse(RefusingStorage::k_none);
    data->retrySaving();
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);
    EXPECT_FALSE(data->saveManager()->hasFailedSaves());
    EXPECT_EQ(data->gameSession().get(), session.get());
    EXPECT_EQ(savedQuestState(0), 5);
    EXPECT_NE(readFile(fileOf(0)).find("<avatar>5</avatar>"), std::string::npos);
}

TEST_F(GameSaveDataTest, AFailedSetUpIsSetUpAgainAtEveryTryAndKeepsTheGameData)
{
    RefusingStorage storage;
    storage.refuse(RefusingStorage::k_readOnly);
    std::unique_ptr<GameSaveData> data = attached();
    std::ifstream file(std::string(ZIBBO_GAME_DATA_DIR) + "/gamedata.xml", std::ios::binary);
    FRawDataModule loader;
    FRef gameData = FAsset::emptyHandle();
    loader.createFromStream(gameData,
                            FMemoryInStream::make(std::string(std::istreambuf_iterator<char>(file), {})));
    data->setGameData(gameData);
    data->initSaveData(GameSession::Tuning{});
    EXPECT_TRUE(data->setUpFailed());
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorCannotWrite);
    // The set-up's failures are its own error, not failed saves besides.
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);

    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable);
        const int refusedBefore = storage.refusedWrites();
        const FRefT<GameSession> before = data->gameSession();
        storage.refuse(writable ? RefusingStorage::k_none : RefusingStorage::k_readOnly);
        data->retrySaving();
        // The set-up ran again: a new session over the kept game data.
        EXPECT_NE(data->gameSession().get(), before.get());
        EXPECT_EQ(data->gameSession()->structure().worlds().size(), 12u);
        EXPECT_EQ(data->setUpFailed(), !writable);
        EXPECT_EQ(storage.refusedWrites() > refusedBefore, !writable);
        data->noteSaveFailures();
        EXPECT_EQ(data->takePendingSaveError(),
                  writable ? GameSaveData::k_noSaveError : GameSaveData::k_saveErrorCannotWrite);
    }
    EXPECT_TRUE(exists("globalsDL.dat") && exists(fileOf(5) + ".crc"));
}

// The game data is read from its asset's own bytes, never from a copy the
// save data keeps: a set-up reads what the asset holds then.
TEST_F(GameSaveDataTest, EverySetUpReadsTheGameDataFromItsAsset)
{
    std::ifstream file(std::string(ZIBBO_GAME_DATA_DIR) + "/gamedata.xml", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    ASSERT_NE(text.find("<TimerLen>300000<"), std::string::npos);
    FRawDataModule loader;
    FRef gameData = FAsset::emptyHandle();
    loader.createFromStream(gameData, FMemoryInStream::make(text));
    std::unique_ptr<GameSaveData> data = attached();
    data->setGameData(gameData);
    data->initSaveData(GameSession::Tuning{});
    auto firstTimer = [&] {
        return data->gameSession()->structure().worlds()[0].quests()[0].timerLength(true);
    };
    EXPECT_EQ(firstTimer(), 300000);

    std::string changed = text;
    changed.replace(changed.find("<TimerLen>300000<"), 17, "<TimerLen>123456<");
    loader.createFromStream(gameData, FMemoryInStream::make(changed));
    data->initSaveData(GameSession::Tuning{});
    EXPECT_EQ(firstTimer(), 123456);
}

TEST_F(GameSaveDataTest, PlayingOnWithoutSavingAsksNoMoreAndLeavesEveryFreeSlotToPlayIn)
{
    RefusingStorage storage;
    storage.refuse(RefusingStorage::k_readOnly);
    std::unique_ptr<GameSaveData> data = attached();
    data->initSaveData(GameSession::Tuning{});
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorCannotWrite);

    // The player plays on without saving: the set-up runs again and asks
    // nothing, and a profile can be made although no file can be written.
    data->disableSaving();
    data->initSaveData(GameSession::Tuning{});
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);
    addAnn(*data);
    EXPECT_EQ(data->profileManager()->getCurrentProfile()->name(), FString("Ann"));

    // The profile is still written whenever it changes; a failure asks nothing.
    const int refusedBefore = storage.refusedWrites();
    data->profileManager()->getCurrentProfile()->setQuestResult(0, 2);
    EXPECT_FALSE(data->profileManager()->saveProfile(0));
    EXPECT_GT(storage.refusedWrites(), refusedBefore);
    data->noteSaveFailures();
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);
    EXPECT_FALSE(exists(fileOf(0)));
}

} // namespace

namespace {

// The entries of the save folder, and what each is ("file", "pipe", "folder").
std::vector<std::string> entriesOf(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const char* kind = entry.is_fifo() ? "pipe" : entry.is_directory() ? "folder" : "file";
        entries.push_back(entry.path().filename().string() + " " + kind);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

// A saved file (or its side file) that is there but cannot be read is not
// damaged: nothing is known of what it holds. It is left as it is (a pipe is
// never waited on), its profile slot stays closed, the player is told, and
// once it can be read again it loads as before.
TEST_F(GameSaveDataTest, ASavedFileThatCannotBeReadIsLeftAsItIsAndThePlayerIsTold)
{
    enum Obstacle { k_pipe, k_folder, k_noRights };
    const struct
    {
        const char* file;
        Obstacle obstacle;
    } cases[] = {
        {"Pdl_0.p", k_pipe},           {"Pdl_0.p.crc", k_pipe}, {"globalsDL.dat", k_pipe},
        {"Pdl_0.p", k_folder},         {"Pdl_0.p", k_noRights}, {"Pdl_0.p.crc", k_noRights},
        {"globalsDL.dat", k_noRights},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.obstacle));
        // The superuser reads a file whatever its rights.
        if (c.obstacle == k_noRights && geteuid() == 0) continue;
        ASSERT_TRUE(firstRunWithBobIn(0));
        const std::filesystem::path blocked = folder() / c.file;
        const std::string kept = readFile(c.file);
        if (c.obstacle == k_noRights) {
            std::filesystem::permissions(blocked, std::filesystem::perms::none);
        } else {
            std::filesystem::remove(blocked);
            if (c.obstacle == k_pipe)
                ASSERT_EQ(mkfifo(blocked.c_str(), 0600), 0);
            else
                std::filesystem::create_directory(blocked);
        }
        const std::vector<std::string> before = entriesOf(folder());

        std::unique_ptr<GameSaveData> data = attached();
        auto setUp = std::async(std::launch::async, [&] { data->initSaveData(GameSession::Tuning{}); });
        if (setUp.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets a set-up that waits on the pipe go, so that the test can end.
            const int writer = open(blocked.c_str(), O_WRONLY | O_NONBLOCK);
            setUp.wait();
            if (writer >= 0) close(writer);
            FAIL() << "the set-up waited on the pipe";
        }
        setUp.get();
        EXPECT_FALSE(data->setUpFailed());
        EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_saveErrorFileUnreadable);
        // Nothing was moved aside, replaced or added.
        EXPECT_EQ(entriesOf(folder()), before);
        const bool profileBlocked = std::string(c.file) != "globalsDL.dat";
        EXPECT_EQ(data->isProfileSlotUsed(0), !profileBlocked);
        EXPECT_EQ(data->profileManager()->isSlotReady(0), !profileBlocked);
        EXPECT_TRUE(data->profileManager()->isSlotReady(1));
        // A new profile takes another slot; the settings are not saved over a
        // file that could not be read.
        data->beginNewProfile();
        data->newProfile()->name = FString("Cy");
        data->setEditProfileSlot(0);
        ASSERT_TRUE(data->commitNewProfile(GameSaveData::Volumes{}, 0));
        EXPECT_EQ(data->profileManager()->getProfile(profileBlocked ? 1 : 0)->name(),
                  FString(profileBlocked ? "Cy" : "Bob"));
        if (!profileBlocked) {
            EXPECT_EQ(entriesOf(folder()), before);
        }
        if (c.obstacle == k_noRights) {
            EXPECT_EQ(std::filesystem::status(blocked).permissions(), std::filesystem::perms::none);
        }

        // Readable again, it loads as it was.
        if (c.obstacle == k_noRights) {
            std::filesystem::permissions(blocked, std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_write);
        } else {
            std::filesystem::remove(blocked);
            writeFile(c.file, kept);
        }
        std::unique_ptr<GameSaveData> later = attached();
        later->initSaveData(GameSession::Tuning{});
        EXPECT_EQ(later->takePendingSaveError(), GameSaveData::k_noSaveError);
        EXPECT_EQ(later->profileManager()->getProfile(0)->name(), FString("Bob"));
    }
}

// A checksum left as "<name>.crc.new" that matches no data (garbage, or a
// copy from elsewhere) is no interrupted save: the good profile beside it
// loads, and nothing is kept aside or reported.
TEST_F(GameSaveDataTest, AStrayCommittedChecksumNeverCostsTheProfileBesideIt)
{
    ASSERT_TRUE(firstRunWithBobIn(0));
    const std::string bob = readFile(fileOf(0));
    writeFile(fileOf(0) + ".crc.new", std::string(20, '\x5a'));

    std::unique_ptr<GameSaveData> data = attached();
    data->initSaveData(GameSession::Tuning{});
    EXPECT_EQ(data->takePendingSaveError(), GameSaveData::k_noSaveError);
    EXPECT_EQ(data->profileManager()->getProfile(0)->name(), FString("Bob"));
    EXPECT_EQ(readFile(fileOf(0)), bob);
    EXPECT_FALSE(exists(fileOf(0) + ".bad"));
    EXPECT_FALSE(exists(fileOf(0) + ".crc.new"));
}
