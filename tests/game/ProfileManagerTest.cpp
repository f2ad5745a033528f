/*
 * Checks the profile manager over a real save folder. The first run writes six free profiles named
 * "<>", each with a 20-byte side file, and later starts load them back. Each test gets managers
 * from started(), which replaces any earlier manager with a fresh one over the same SaveManager,
 * so a second call acts as the game's next start. Adding, saving and deleting are checked against
 * the current index and each profile's changed flag. Damaged, oversized or malformed files are
 * shown to be kept aside as .bad copies and rewritten as free profiles.
 */
#include "game/core/ProfileManager.h"

#include "SaveFolder.h"
#include "engine/core/RuntimeTestSupport.h"
#include "game/core/GlobalSettings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ProfileManagerTest : public SaveFolderTest
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // Attached after the base SetUp, so every manager made by started() reads and writes the
        // test's folder.
        m_manager.attachDefaultFileSystem();
    }

    static std::string fileOf(int slot) { return "Pdl_" + std::to_string(slot) + ".p"; }

    // A manager over the folder with its six profiles loaded or created.
    ProfileManager& started()
    {
        // Assigning the unique_ptr destroys any earlier manager, so the new one sees only the
        // files the last one left.
        m_profiles = std::make_unique<ProfileManager>(m_manager);
        EXPECT_TRUE(m_profiles->createInitialFiles());
        return *m_profiles;
    }

    SaveManager m_manager;
    std::unique_ptr<ProfileManager> m_profiles;
};

TEST_F(ProfileManagerTest, TheFirstRunWritesSixFreeProfiles)
{
    ProfileManager& profiles = started();
    // After writing all six free files, the first run leaves the last one, slot 5, current.
    EXPECT_EQ(profiles.currentIndex(), 5);
    for (int slot = 0; slot < 6; ++slot) {
        // rfind at position 0 tests for a prefix: the free name "<>" is stored escaped as
        // &lt;&gt;.
        EXPECT_EQ(readFile(fileOf(slot)).rfind("<root><name>&lt;&gt;</name>", 0), 0u) << slot;
        EXPECT_EQ(readFile(fileOf(slot) + ".crc").size(), 20u) << slot;
    }
    // Indices out of range give null here, while saveProfile throws for 6.
    EXPECT_EQ(profiles.getProfile(6), nullptr);
    EXPECT_EQ(profiles.getProfile(-1), nullptr);
    // The stale entry shows the list is cleared first; free profiles are not listed.
    std::vector<FString> names{FString("stale")};
    profiles.getUsedProfileNames(names);
    EXPECT_TRUE(names.empty());

    // The next start loads all six and has no current profile.
    ProfileManager& again = started();
    // A start that only loads files leaves no profile current.
    EXPECT_EQ(again.currentIndex(), -1);
    EXPECT_EQ(again.getCurrentProfile(), nullptr);
}

TEST_F(ProfileManagerTest, ProfilesTakeTheWishedOrTheFirstFreeSlot)
{
    ProfileManager& profiles = started();
    profiles.newProfileTemplate().avatar = 4;
    profiles.newProfileTemplate().musicVolume = 10;
    // The template supplies avatar and volume, the call supplies language 2 and slot 3; thirteen
    // units throw, as checked below.
    ASSERT_TRUE(profiles.addProfile(FString("ABCDEFGHIJKL"), 2, 3)); // exactly 12 units
    EXPECT_EQ(profiles.currentIndex(), 3);
    const PlayerProfile* added = profiles.getCurrentProfile();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->avatar(), 4);
    EXPECT_EQ(added->musicVolume(), 10);
    EXPECT_FALSE(added->difficulty());
    EXPECT_EQ(added->creationLanguage(), 2);
    // addProfile saves at once, so the new profile is not left marked changed.
    EXPECT_FALSE(added->isChanged());

    // Traced: slot 3 already holds the first name, so Bo lands in slot 0, the first free one; Di
    // with -1 then takes slot 1.
    const struct
    {
        const char* name;
        int32_t slot;
        bool added;
        int32_t current; // afterwards
    } cases[] = {
        {"Bo", 3, true, 0},            // wished slot taken: the first free one
        {"Cy", 7, false, 0},           // no such slot, although slots are free
        {"Bo", -1, false, 0},          // the name is in use
        {"Di", -1, true, 1},           // any slot
        {"ABCDEFGHIJKL", 2, false, 1}, // in use, before any slot is looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused add leaves the current index where the previous case put it.
        EXPECT_EQ(profiles.addProfile(FString(c.name), 0, c.slot), c.added);
        EXPECT_EQ(profiles.currentIndex(), c.current);
    }
    EXPECT_ANY_THROW(profiles.addProfile(FString("ABCDEFGHIJKLM"), 0, -1));
    std::vector<FString> names;
    profiles.getUsedProfileNames(names);
    // Names come in slot order (0, 1, 3), not in the order they were added.
    EXPECT_EQ(names, (std::vector<FString>{FString("Bo"), FString("Di"), FString("ABCDEFGHIJKL")}));

    // Filling every slot leaves none.
    ASSERT_TRUE(profiles.addProfile(FString("E"), 0, -1));
    ASSERT_TRUE(profiles.addProfile(FString("F"), 0, -1));
    ASSERT_TRUE(profiles.addProfile(FString("G"), 0, -1));
    // E, F and G filled slots 2, 4 and 5, so H finds no free slot.
    EXPECT_FALSE(profiles.addProfile(FString("H"), 0, -1));

    // The profiles come back on the next start.
    ProfileManager& again = started();
    EXPECT_EQ(again.getProfile(3)->name(), FString("ABCDEFGHIJKL"));
    EXPECT_EQ(again.getProfile(3)->avatar(), 4);
}

TEST_F(ProfileManagerTest, SavingAndDeletingFollowTheChangedFlag)
{
    ProfileManager& profiles = started();
    ASSERT_TRUE(profiles.addProfile(FString("Ann"), 0, 2));
    std::filesystem::remove(folder() / fileOf(2));
    EXPECT_TRUE(profiles.saveProfile(4));
    // An unchanged profile is not written, yet the call reports success and makes the slot
    // current.
    EXPECT_TRUE(profiles.saveProfile(2)); // unchanged: skipped, but current
    EXPECT_EQ(profiles.currentIndex(), 2);
    EXPECT_FALSE(exists(fileOf(2)));
    EXPECT_THROW(profiles.saveProfile(6), std::out_of_range);

    // Recording a quest result marks the profile changed, so the next save writes its file.
    profiles.getProfile(2)->setQuestResult(0, 3);
    EXPECT_TRUE(profiles.saveProfile(2));
    EXPECT_TRUE(exists(fileOf(2)));

    // Makes slot 1 current, so the next line shows that deleting an unknown name changes nothing.
    profiles.saveProfile(1);
    profiles.deleteProfile(FString("Nobody"));
    EXPECT_EQ(profiles.currentIndex(), 1);
    profiles.deleteProfile(FString("Ann"));
    // Deleting resets the slot to a free profile, writes it at once and makes it current.
    EXPECT_EQ(profiles.currentIndex(), 2);
    EXPECT_EQ(profiles.getProfile(2)->name(), FString("<>"));
    EXPECT_EQ(profiles.getProfile(2)->avatar(), 0);
    EXPECT_EQ(readFile(fileOf(2)).rfind("<root><name>&lt;&gt;</name>", 0), 0u);
}

TEST_F(ProfileManagerTest, ABadFileIsKeptAsideAndReplaced)
{
    {
        ProfileManager& profiles = started();
        ASSERT_TRUE(profiles.addProfile(FString("Ann"), 0, 1));
        ASSERT_TRUE(profiles.addProfile(FString("Bo"), 0, 2));
        ASSERT_TRUE(profiles.addProfile(FString("Cy"), 0, 4));
    }
    // Slot 1 fails its check; slot 2 passes it but is malformed; slot 4 is fine.
    const std::string tampered = readFile(fileOf(1)) + " ";
    writeFile(fileOf(1), tampered);
    writeFile(fileOf(2), "<root><name>Bo</name></root>");
    // A fresh side file lets slot 2 pass the check, so only its content can get it rejected.
    ASSERT_TRUE(m_manager.writeChecksum(FString(fileOf(2).c_str())));

    ProfileManager& profiles = started();
    EXPECT_EQ(profiles.getProfile(1)->name(), FString("<>"));
    EXPECT_EQ(profiles.getProfile(2)->name(), FString("<>"));
    EXPECT_EQ(profiles.getProfile(4)->name(), FString("Cy"));
    EXPECT_EQ(profiles.currentIndex(), 2);
    EXPECT_EQ(readFile(fileOf(1) + ".bad"), tampered);
    EXPECT_EQ(readFile(fileOf(2) + ".bad"), "<root><name>Bo</name></root>");
    EXPECT_TRUE(exists(fileOf(1) + ".crc.bad"));
    // The free profile written into slot 1 has a matching side file.
    EXPECT_TRUE(m_manager.verifyChecksum(FString(fileOf(1).c_str())));
}

// A saved file is read only up to the size bound: at the bound it is judged
// (here it fails its check); one byte over it is said to be too large, not to
// have failed its check. Either way it is kept aside and replaced.
TEST_F(ProfileManagerTest, AFileOverTheSizeBoundIsSaidToBeTooLarge)
{
    FApplication application;
    RecordingLogListener log(application);
    started();
    const std::string name = fileOf(1);
    const std::string tooLarge = "SaveManager: " + name + " is too large (more than " +
                                 std::to_string(SaveManager::k_maxFileBytes) + " bytes); it is not read.";
    for (const std::size_t size : {SaveManager::k_maxFileBytes, SaveManager::k_maxFileBytes + 1}) {
        SCOPED_TRACE(size);
        writeFile(name, std::string(size, ' '));
        // Twenty bytes give a side file of the right size that cannot match a file of spaces.
        writeFile(name + ".crc", std::string(20, 'x'));
        // Both passes log to one listener, so only lines logged from this start on are searched.
        const std::size_t from = log.lines().size();
        ProfileManager& profiles = started();
        EXPECT_EQ(profiles.replacedFiles(), 1);
        EXPECT_EQ(readFile(name + ".bad").size(), size);
        std::string said;
        const std::vector<RecordingLogListener::Line> lines = log.lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            said += lines[i].second + "\n";
        // The too-large message appears only at k_maxFileBytes + 1, never at the bound itself.
        EXPECT_EQ(said.find(tooLarge) != std::string::npos, size > SaveManager::k_maxFileBytes) << said;
        EXPECT_EQ(said.find("its check"), std::string::npos) << said;
        EXPECT_NE(said.find("SaveManager: " + name + " is kept as " + name + ".bad"), std::string::npos)
            << said;
    }
}

TEST_F(ProfileManagerTest, AFolderThatCannotBeMadeFailsTheFirstRun)
{
    blockDataFolder();
    SaveManager blocked;
    blocked.attachDefaultFileSystem();
    ProfileManager profiles(blocked);
    EXPECT_FALSE(profiles.createInitialFiles());
    // The folder cannot be made, so slot 0 is never written and keeps its changed flag.
    EXPECT_TRUE(profiles.getProfile(0)->isChanged());
}

TEST_F(ProfileManagerTest, EveryNameThatIsTakenReadsBackAsItWasWritten)
{
    // An emoji is a surrogate pair of two UTF-16 units, so six meet the twelve-unit bound exactly.
    // Tab, line feed, other control characters, unpaired surrogates and a zero unit are refused.
    const struct
    {
        const char* what;
        std::u16string name;
        bool taken;
    } cases[] = {
        {"plain", u"Ann", true},
        {"accents", u"Zo\u00eb \u00c9lise", true},
        {"CJK", u"\u4e2d\u6587\u540d", true},
        {"last BMP unit", u"a\uffff", true},
        {"byte-order mark inside", u"a\ufeffb", true},
        {"emoji", u"A\U0001F600b", true},
        {"six emoji, twelve units", u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605", true},
        {"highest plane", u"\U0010FFFD", true},
        {"spaces kept", u"  two  sp ", true},
        {"spaces only", u"   ", true},
        {"tab and line feed", u"a\tb\nc", false},
        {"markup", u"<&>\"'", true},
        {"character data end", u"]]>", true},
        {"entity text", u"&#65;&amp;", true},
        {"delete", u"a\u007fb", true},
        {"empty", u"", true},
        {"lone high surrogate", u"A\xD800", false},
        {"lone low surrogate", u"\xDC00z", false},
        {"reversed pair", u"\xDE00\xD83D", false},
        {"control character", u"a\u0001b", false},
        {"zero unit", std::u16string(u"a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the folder makes each first started() a first run with slot 2 free.
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            std::filesystem::remove(entry.path());
        const FString name(std::u16string_view(c.name));
        ProfileManager& profiles = started();
        EXPECT_EQ(profiles.addProfile(name, 0, 2), c.taken);
        if (!c.taken) {
            // A refused name leaves slot 2 holding the free profile.
            EXPECT_EQ(profiles.getProfile(2)->name(), FString("<>"));
            continue;
        }
        GlobalSettings settings(m_manager);
        ASSERT_TRUE(settings.load());
        // The name also goes into the global settings file, to be read back after the restart.
        settings.setLastProfile(name);

        ProfileManager& again = started();
        EXPECT_EQ(again.getProfile(2)->name(), name);
        // No replaced file means the written profile passed its check and parsed on reload.
        EXPECT_EQ(again.replacedFiles(), 0);
        GlobalSettings reread(m_manager);
        EXPECT_TRUE(reread.load());
        EXPECT_FALSE(reread.replacedDamagedFile());
        // An empty name is recorded as no profile.
        EXPECT_EQ(reread.lastProfile(), name.empty() ? FString("<>") : name);
    }
}

} // namespace
