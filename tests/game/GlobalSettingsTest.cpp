/*
 * Checks GlobalSettings, which keeps the last profile name and the full-screen flag in
 * globalsDL.dat with a checksum side file, through the SaveManager it is given. The first load
 * writes the defaults, and setLastProfile saves only when the name changes. A file whose checksum
 * fails or whose content is malformed is renamed with a .bad suffix and rebuilt from defaults.
 * Each case gets a fresh folder from SaveFolderTest, and the manager is attached to the default
 * file system before any settings use it.
 */
#include "game/core/GlobalSettings.h"

#include "SaveFolder.h"

namespace {

class GlobalSettingsTest : public SaveFolderTest
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        m_manager.attachDefaultFileSystem();
    }

    SaveManager m_manager;
};

// The exact default file. The stored name is "<>", escaped as &lt;&gt;, and full screen is on.
const char k_firstRun[] = "<root><lastProfile>&lt;&gt;</lastProfile><fullScreen>true</fullScreen></root>";

TEST_F(GlobalSettingsTest, TheFirstRunWritesTheDefaults)
{
    GlobalSettings settings(m_manager);
    EXPECT_TRUE(settings.load());
    EXPECT_EQ(readFile("globalsDL.dat"), k_firstRun);
    EXPECT_EQ(readFile("globalsDL.dat.crc").size(), 20u);

    // The change is saved at once: the second instance loads Ann with no explicit save call.
    settings.setLastProfile(FString("Ann"));
    GlobalSettings again(m_manager);
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.lastProfile(), FString("Ann"));
    EXPECT_TRUE(again.fullScreen());
}

TEST_F(GlobalSettingsTest, TheLastProfileIsSavedOnlyWhenItChanges)
{
    GlobalSettings settings(m_manager);
    ASSERT_TRUE(settings.load());
    const struct
    {
        const char* name;
        bool saves;
        const char* stored;
    } steps[] = {
        {"<>", false, "<>"}, // equal: nothing written
        {"", true, "<>"},    // empty differs from "<>": stored as "<>" and saved
        {"Bo", true, "Bo"},
        {"Bo", false, "Bo"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Deleting the file before each step makes its reappearance proof that this step saved.
        std::filesystem::remove(folder() / "globalsDL.dat");
        settings.setLastProfile(FString(step.name));
        EXPECT_EQ(settings.lastProfile(), FString(step.stored));
        EXPECT_EQ(exists("globalsDL.dat"), step.saves);
    }
}

// Three phases. With the side file removed, the data file is kept as .bad with no side file to
// keep, and a valid default file replaces it. With a valid checksum over content this program
// never writes, the data file and its side file are both kept aside. Numeric full screen and a
// 12-unit name still load.
TEST_F(GlobalSettingsTest, AFileThatFailsItsCheckOrIsMalformedIsKeptAsideAndRebuilt)
{
    GlobalSettings first(m_manager);
    ASSERT_TRUE(first.load());
    EXPECT_FALSE(first.replacedDamagedFile());
    first.setLastProfile(FString("Ann"));
    const std::string good = readFile("globalsDL.dat");

    std::filesystem::remove(folder() / "globalsDL.dat.crc");
    GlobalSettings noSide(m_manager);
    EXPECT_TRUE(noSide.load());
    EXPECT_TRUE(noSide.replacedDamagedFile());
    EXPECT_EQ(noSide.lastProfile(), FString("<>"));
    EXPECT_EQ(readFile("globalsDL.dat.bad"), good);
    EXPECT_FALSE(exists("globalsDL.dat.crc.bad"));
    EXPECT_TRUE(m_manager.verifyChecksum(FString("globalsDL.dat")));
    // After the rebuild, saving and reloading work normally with no damage reported.
    noSide.setLastProfile(FString("Cy"));
    GlobalSettings reread(m_manager);
    EXPECT_TRUE(reread.load());
    EXPECT_FALSE(reread.replacedDamagedFile());
    EXPECT_EQ(reread.lastProfile(), FString("Cy"));

    // A valid side file over content this program never writes.
    for (const char* text :
         {"<root><lastProfile>Ann</lastProfile></root>", "<root><fullScreen>1</fullScreen>",
          "<root><lastProfile>\xff</lastProfile><fullScreen>1</fullScreen></root>",
          // One unit past the longest profile name.
          "<root><lastProfile>ABCDEFGHIJKLM</lastProfile><fullScreen>1</fullScreen></root>"}) {
        SCOPED_TRACE(text);
        writeFile("globalsDL.dat", text);
        // A fresh checksum makes the check pass, so only the content decides.
        ASSERT_TRUE(m_manager.writeChecksum(FString("globalsDL.dat")));
        GlobalSettings malformed(m_manager);
        EXPECT_TRUE(malformed.load());
        EXPECT_TRUE(malformed.replacedDamagedFile());
        EXPECT_EQ(malformed.lastProfile(), FString("<>"));
        EXPECT_EQ(readFile("globalsDL.dat.bad"), text);
        EXPECT_TRUE(exists("globalsDL.dat.crc.bad"));
        EXPECT_TRUE(m_manager.verifyChecksum(FString("globalsDL.dat")));
    }
    // Full screen written as 1 reads as true.
    writeFile("globalsDL.dat", "<root><lastProfile>Di</lastProfile><fullScreen>1</fullScreen></root>");
    ASSERT_TRUE(m_manager.writeChecksum(FString("globalsDL.dat")));
    GlobalSettings numeric(m_manager);
    EXPECT_TRUE(numeric.load());
    EXPECT_EQ(numeric.lastProfile(), FString("Di"));
    EXPECT_TRUE(numeric.fullScreen());
    // The longest name a profile can have.
    writeFile("globalsDL.dat",
              "<root><lastProfile>ABCDEFGHIJKL</lastProfile><fullScreen>false</fullScreen></root>");
    ASSERT_TRUE(m_manager.writeChecksum(FString("globalsDL.dat")));
    GlobalSettings longest(m_manager);
    EXPECT_TRUE(longest.load());
    EXPECT_FALSE(longest.replacedDamagedFile());
    EXPECT_EQ(longest.lastProfile(), FString("ABCDEFGHIJKL"));
    EXPECT_FALSE(longest.fullScreen());
}

// With saves disabled, load and save both report success, yet no file appears.
TEST_F(GlobalSettingsTest, WithSavesDisabledNothingTouchesTheDisk)
{
    m_manager.disableSaves();
    GlobalSettings settings(m_manager);
    EXPECT_TRUE(settings.load());
    EXPECT_TRUE(settings.save());
    settings.setLastProfile(FString("Ann"));
    EXPECT_FALSE(exists("globalsDL.dat"));
}

TEST_F(GlobalSettingsTest, AFolderThatCannotBeMadeFailsTheFirstSave)
{
    // The save folder cannot be created, so the first-run write inside load fails and load returns
    // false. The SaveManager is built after the block so it meets the blocked folder.
    blockDataFolder();
    SaveManager blocked;
    blocked.attachDefaultFileSystem();
    GlobalSettings settings(blocked);
    EXPECT_FALSE(settings.load());
}

} // namespace
