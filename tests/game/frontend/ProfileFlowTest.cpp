// The profile list (folder 26), the avatar choice (folder 2), the difficulty
// choice (folder 8) and the story prologue (folder 13), and a scripted run
// from the main menu through a new profile to the loading screen.

#include "game/frontend/MenuTestSupport.h"

#include "game/core/GameSaveData.h"
#include "game/core/GameSession.h"
#include "game/core/GameStructure.h"
#include "game/core/GlobalSettings.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/ProfileNameBuffer.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/AvatarSelectScreen.h"
#include "game/frontend/GameModeScreen.h"
#include "game/frontend/MainMenuScreen.h"
#include "game/frontend/NameEntryScreen.h"
#include "game/frontend/ProfileMenuScreen.h"
#include "game/frontend/ProfileScreen.h"
#include "game/frontend/ZibboSplashScreen.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/VideoSprite.h"
#include "ui/FLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace frontendtest;

namespace {

class ProfileFlowTest : public testing::Test, protected MenuFixture
{
protected:
    // Builds a profile the way the new-profile path does: beginNewProfile stages a record, the
    // record gets its name and avatar, the edit slot picks the slot it lands in, and
    // commitNewProfile stores it. The edit slot goes back to -1 afterwards, so later screens do
    // not start with this slot chosen. A failed commit ends only this helper, as gtest's ASSERT
    // does, and the calling test goes on.
    void addProfile(int32_t slot, const char* name, int16_t avatar)
    {
        module.beginNewProfile();
        module.saveData().newProfile()->name = FString(name);
        module.saveData().newProfile()->avatar = avatar;
        module.saveData().setEditProfileSlot(slot);
        ASSERT_TRUE(module.commitNewProfile());
        module.saveData().setEditProfileSlot(-1);
    }
    // True if the kind appears anywhere in the module's list of screen requests; it ignores their
    // order and how often they appear.
    bool requested(int32_t kind) const
    {
        return std::find(module.screens.begin(), module.screens.end(), kind) != module.screens.end();
    }
    // Reads the slot's profile through the profile manager; tests compare this pointer with the
    // current profile.
    PlayerProfile* profile(int32_t slot) { return module.profileManager()->getProfile(slot); }
};

// With no profiles, the edit button is hidden, delete is disabled and slot 0 shows the new-player
// caption. With three profiles, those controls come back, and each used slot shows its name, icon
// and badge as its avatar allows.
TEST_F(ProfileFlowTest, ModeButtonsShowOnlyWithAnAvatar)
{
    ProfileScreen& empty = show<ProfileScreen>(k_profileScreen);
    EXPECT_FALSE(empty.m_editButton->isVisible());
    EXPECT_FALSE(empty.m_deleteButton->isEnabled());
    EXPECT_FALSE(empty.m_editCaption->isVisible());
    EXPECT_TRUE(empty.isSlotEmpty(0));
    EXPECT_EQ(empty.slotMenuButton(0)->caption()->text(), FString("- new player -"));

    // Slots 1, 2 and 4 get avatars 0, 3 and 9; only avatar 3 has a picture among them.
    addProfile(1, "ANN", 0);
    addProfile(2, "BOB", 3);
    addProfile(4, "CY", 9);
    // A second screen is shown so that its slots are built from the profiles added above.
    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    EXPECT_TRUE(screen.m_editButton->isVisible());
    EXPECT_TRUE(screen.m_deleteButton->isEnabled());
    EXPECT_TRUE(screen.m_deleteCaption->isVisible());
    EXPECT_EQ(screen.slotMenuButton(2)->caption()->text(), FString("BOB"));
    EXPECT_EQ(screen.slotMenuButton(2)->icon(), screen.m_avatarPictureTwo.get());
    EXPECT_TRUE(screen.slotMenuButton(2)->badgeLabel()->isVisible());
    EXPECT_EQ(screen.slotMenuButton(2)->badgeLabel()->text(), FString("0"));
    // Avatar 0 and 9 have no picture: no icon, no stars.
    EXPECT_EQ(screen.slotMenuButton(1)->icon(), nullptr);
    EXPECT_EQ(screen.slotMenuButton(4)->icon(), nullptr);
    EXPECT_FALSE(screen.slotMenuButton(4)->badgeLabel()->isVisible());
}

TEST_F(ProfileFlowTest, AnEmptySlotStartsANewProfileAndAUsedOneThePrologue)
{
    addProfile(2, "BOB", 3);
    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    // The click on used slot 2 right after the click on empty slot 0 takes no effect: the edit
    // slot stays 0 and the flow reaches name entry, not the prologue.
    screen.onSlotZeroClicked(*screen.slotClickArea(0));
    screen.onSlotTwoClicked(*screen.slotClickArea(2));
    EXPECT_EQ(module.saveData().editProfileSlot(), 0);
    // False here: a profile is being created, not edited.
    EXPECT_FALSE(module.saveData().returnToProfileScreen());
    ASSERT_TRUE(runUntil(k_nameEntryScreen, 4000));

    ProfileScreen& again = show<ProfileScreen>(k_profileScreen);
    // A used slot makes its profile current and records its name as the last profile in the global
    // settings.
    again.onSlotTwoClicked(*again.slotClickArea(2));
    EXPECT_EQ(module.profileManager()->getCurrentProfile(), profile(2));
    EXPECT_EQ(module.getGlobalSettings()->lastProfile(), FString("BOB"));
    ASSERT_TRUE(runUntil(k_gameModeScreen, 4000));
}

// A used slot leads on by the profile's progress: to the story prologue until
// its first quest is done, then straight to the world map through the
// loading screen (no exit animation of the backdrop in between).
TEST_F(ProfileFlowTest, AUsedSlotLeadsToThePrologueUntilTheFirstQuestIsDoneThenToTheWorldMap)
{
    loadGameData();
    // Slot 2 keeps its first quest open and should reach the prologue; slot 3 has it done and
    // should reach the world map.
    const struct
    {
        int32_t slot;
        const char* name;
        bool firstQuestDone;
        int32_t reached;
    } cases[] = {{2, "BOB", false, k_gameModeScreen}, {3, "CY", true, k_worldMapScreen}};
    for (const auto& c : cases)
        addProfile(c.slot, c.name, 1);
    for (const auto& c : cases)
        if (c.firstQuestDone) {
            profile(c.slot)->unlockQuest(0, 0);
            // The result call must return non-null, or the case would test a profile whose first
            // quest is still open.
            ASSERT_NE(profile(c.slot)->setQuestResult(0, 4), nullptr);
        }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
        // Each case settles a fresh screen, then clears the request list and sets the pending
        // screen to k_noScreen, so the checks below see only what the click causes.
        settle();
        module.screens.clear();
        module.setPendingScreen(k_noScreen);
        (screen.*(c.slot == 2 ? &ProfileScreen::onSlotTwoClicked : &ProfileScreen::onSlotThreeClicked))(
            *screen.slotClickArea(c.slot));
        EXPECT_EQ(module.profileManager()->getCurrentProfile(), profile(c.slot));
        // The world map path requests the loading screen during the click itself, leaves the map
        // as the pending screen and puts the list back in select mode.
        if (c.reached == k_worldMapScreen) {
            // At once, with the map waiting behind the loading screen.
            EXPECT_EQ(module.screens, std::vector<int32_t>{k_loadingScreen});
            EXPECT_EQ(module.pendingScreen(), k_worldMapScreen);
            EXPECT_EQ(screen.mode(), ProfileScreen::k_select);
        } else {
            EXPECT_TRUE(module.screens.empty()) << "the backdrop leaves after its exit animation";
        }
        // On failure the message reports which screen kind was reached instead.
        ASSERT_TRUE(runUntil(c.reached, 4000)) << "now on kind " << module.currentKind();
    }
}

TEST_F(ProfileFlowTest, EditAndDeleteModesEndOnAnEmptySlotWithoutASound)
{
    addProfile(1, "ANN", 2);
    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    // Maps the screen's confirm sound to the name "confirm", so that a played confirm sound would
    // show up as a line in module.take().
    module.soundNames = {{"confirm", screen.m_confirmSound.get()}};
    for (auto mode : {&ProfileScreen::onEditClicked, &ProfileScreen::onDeleteClicked}) {
        (screen.*mode)(*screen.m_editButton);
        EXPECT_NE(screen.mode(), ProfileScreen::k_select);
        // Drains the lines from entering the mode, so the check after the slot click sees only
        // what that click produced.
        module.take();
        // Slot 5 is empty; in either mode a click on it returns to select mode with no sound and
        // leaves the screen idle.
        screen.onSlotFiveClicked(*screen.slotClickArea(5));
        EXPECT_EQ(screen.mode(), ProfileScreen::k_select);
        EXPECT_TRUE(module.take().empty());
        EXPECT_FALSE(screen.isBusy());
    }
    screen.onEditClicked(*screen.m_editButton);
    // Editing a used slot marks the flow to come back to the profile list and sets the edit slot
    // to 1, then goes on to name entry.
    screen.onSlotOneClicked(*screen.slotClickArea(1));
    EXPECT_TRUE(module.saveData().returnToProfileScreen());
    EXPECT_EQ(module.saveData().editProfileSlot(), 1);
    ASSERT_TRUE(runUntil(k_nameEntryScreen, 4000));
}

TEST_F(ProfileFlowTest, DeletingAsksAndRemovesEverySlotOfThatName)
{
    addProfile(0, "ANN", 2);
    // A new profile may not take a used name; saves from elsewhere may hold
    // one twice, so the second is renamed in place.
    addProfile(3, "ANX", 4);
    profile(3)->setName(FString("ANN"));
    // Slot 5 keeps a different name and should survive the deletion.
    addProfile(5, "BOB", 1);
    module.getGlobalSettings()->setLastProfile(FString("ANN"));
    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    screen.onDeleteClicked(*screen.m_deleteButton);
    screen.onSlotZeroClicked(*screen.slotClickArea(0));
    ASSERT_EQ(screen.getFrontMessageKind(), ProfileScreen::k_deleteProfileConfirmation);
    // Cancelling the confirmation leaves select mode with slot 0 unchanged.
    screen.onCancel();
    EXPECT_EQ(screen.mode(), ProfileScreen::k_select);
    EXPECT_EQ(profile(0)->name(), FString("ANN"));
    advance(1000);

    screen.onDeleteClicked(*screen.m_deleteButton);
    screen.onSlotThreeClicked(*screen.slotClickArea(3));
    ASSERT_EQ(screen.getFrontMessageKind(), ProfileScreen::k_deleteProfileConfirmation);
    // Confirming removes both slots named ANN, slot 3 as picked and slot 0 as well, and the
    // last-profile setting no longer names ANN.
    screen.onConfirmMessage(ProfileScreen::k_deleteProfileConfirmation);
    EXPECT_EQ(profile(0)->name(), FString("<>"));
    EXPECT_EQ(profile(3)->name(), FString("<>"));
    EXPECT_EQ(profile(5)->name(), FString("BOB"));
    EXPECT_NE(module.getGlobalSettings()->lastProfile(), FString("ANN"));
    EXPECT_TRUE(screen.isSlotEmpty(3));
    EXPECT_EQ(screen.slotMenuButton(3)->caption()->text(), FString("- new player -"));
    EXPECT_FALSE(screen.slotMenuButton(3)->badgeLabel()->isVisible());
    // -1 after the deletion: no slot remains marked for deletion.
    EXPECT_EQ(screen.slotToDelete(), -1);
    // BOB still exists, so the edit button stays visible.
    EXPECT_TRUE(screen.m_editButton->isVisible());
}

TEST_F(ProfileFlowTest, BackLeavesForTheMainMenuOnce)
{
    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    module.soundNames = {{"cancel", screen.m_cancelSound.get()}};
    module.take();
    screen.onBackClicked(*screen.m_backButton);
    // The second click is ignored: module.take() holds one cancel sound, and the screen still
    // reaches the main menu.
    screen.onBackClicked(*screen.m_backButton);
    EXPECT_EQ(module.take(), (gameplaytest::Lines{"sound cancel at 63"}));
    ASSERT_TRUE(runUntil(k_mainMenuScreen, 4000));
}

TEST_F(ProfileFlowTest, AnAvatarGoesIntoTheNewRecordOrIsSavedWithTheEditedProfile)
{
    module.beginNewProfile();
    AvatarSelectScreen& creating = show<AvatarSelectScreen>(k_avatarSelectScreen);
    creating.onAvatar3Clicked(*creating.m_avatar3Button);
    // The second choice is ignored; the new record keeps avatar 3, and the flow goes on to the
    // difficulty screen.
    creating.onAvatar1Clicked(*creating.m_avatar1Button);
    EXPECT_EQ(module.saveData().newProfile()->avatar, 3);
    ASSERT_TRUE(runUntil(k_profileMenuScreen, 4000));

    addProfile(4, "ANN", 2);
    module.saveData().setEditProfileSlot(4);
    module.saveData().setReturnToProfileScreen(true);
    // With the edit slot set to 4 and the flag set to return, showing the avatar screen already
    // writes the new name into profile 4, as the next check shows.
    module.setNewProfileName(FString("ANNA"));
    AvatarSelectScreen& editing = show<AvatarSelectScreen>(k_avatarSelectScreen);
    EXPECT_EQ(profile(4)->name(), FString("ANNA"));
    editing.onAvatar5Clicked(*editing.m_avatar5Button);
    // Choosing an avatar while editing clears the return flag, and the flow goes back to the
    // profile list.
    EXPECT_FALSE(module.saveData().returnToProfileScreen());
    ASSERT_TRUE(runUntil(k_profileScreen, 4000));
    // Read again from the files: the new avatar was saved.
    held.release();
    module.initSaveData();
    EXPECT_EQ(profile(4)->name(), FString("ANNA"));
    EXPECT_EQ(profile(4)->avatar(), 5);
}

TEST_F(ProfileFlowTest, AFaceGrowsUnderThePointerAndShrinksBack)
{
    module.beginNewProfile();
    AvatarSelectScreen& screen = show<AvatarSelectScreen>(k_avatarSelectScreen);
    settle();
    // The resting rect is relative to the backdrop panel, so the panel's absolute origin is added
    // to get a screen point 5 pixels inside its top left.
    const FRectI rest = screen.restingRect(1);
    const FPointI origin = screen.m_backdropPanel->getAbsolutePosition();
    screen.onPointerMove(0, {origin.x + rest.left + 5, origin.y + rest.top + 5});
    EXPECT_TRUE(screen.isHovered(1));
    const FRectI grown = screen.choiceButton(1)->rect();
    // Hovering widens the face by 15%, within a pixel: a resting width of 100 grows to about 115.
    EXPECT_NEAR(grown.right - grown.left, (rest.right - rest.left) * 1.15, 1.0);
    // The right edge is outside.
    screen.onPointerMove(0, {origin.x + grown.right, origin.y + rest.top + 5});
    EXPECT_FALSE(screen.isHovered(1));
    EXPECT_EQ(screen.choiceButton(1)->rect().left, rest.left);
    EXPECT_EQ(screen.choiceButton(1)->rect().right, rest.right);
}

TEST_F(ProfileFlowTest, ARefusedProfileStaysOnTheDifficultyScreenWithANotice)
{
    ProfileMenuScreen& screen = show<ProfileMenuScreen>(k_profileMenuScreen);
    // No pending record: nothing can be created.
    screen.onRegularClicked(*screen.m_regularClickArea);
    EXPECT_EQ(screen.getFrontMessageKind(), ProfileMenuScreen::k_profileRefused);
    EXPECT_FALSE(screen.isLeaving());
    EXPECT_FALSE(screen.isGoOnPending());
    // Even 3000 ms later the module still shows the difficulty screen.
    advance(3000);
    EXPECT_EQ(module.currentKind(), k_profileMenuScreen);
}

TEST_F(ProfileFlowTest, AChoiceCreatesTheProfileAndGoesOnAfterAnUpdate)
{
    for (bool regular : {true, false}) {
        module.beginNewProfile();
        module.saveData().newProfile()->name = FString(regular ? "REG" : "KID");
        module.saveData().newProfile()->avatar = 4;
        // Regular goes to slot 1 as REG and kids to slot 2 as KID; difficulty() reads true only
        // for regular.
        module.saveData().setEditProfileSlot(regular ? 1 : 2);
        ProfileMenuScreen& screen = show<ProfileMenuScreen>(k_profileMenuScreen);
        if (regular)
            screen.onRegularClicked(*screen.m_regularClickArea);
        else
            screen.onKidsClicked(*screen.m_kidsClickArea);
        // Back right after a choice does not undo it: the profile exists, the step on is still
        // pending, and the flow still reaches the prologue.
        screen.onBackClicked(*screen.m_backButton);
        PlayerProfile* current = module.profileManager()->getCurrentProfile();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->name(), FString(regular ? "REG" : "KID"));
        EXPECT_EQ(current->difficulty(), regular);
        EXPECT_EQ(current->avatar(), 4);
        EXPECT_EQ(module.getGlobalSettings()->lastProfile(), current->name());
        EXPECT_TRUE(screen.isGoOnPending());
        // The system pause lives in the sound channels: without them there
        // is no pause to hold the step back.
        if (module.sounds() != nullptr) {
            module.pauseAudioAndCursor(false);
            screen.update(10);
            EXPECT_TRUE(screen.isGoOnPending());
            module.resumeAudioAndCursor(true);
        }
        screen.update(10);
        EXPECT_FALSE(screen.isGoOnPending());
        ASSERT_TRUE(runUntil(k_gameModeScreen, 4000));
    }
}

// Presses until the prologue has set the session up; false when it hangs.
bool runPrologue(MenuFixture& fixture, GameModeScreen& prologue, std::vector<int32_t>* intervals)
{
    // Presses every 50 ms for at most 60000 ms, that is up to 1200 presses, and stops as soon as
    // the prologue reports done.
    for (int32_t t = 0; t < 60000 && !prologue.isDone(); t += 50) {
        // Records the typing interval only when it differs from the last one recorded, so each
        // caption's speed appears once in order.
        if (intervals != nullptr && (intervals->empty() || intervals->back() != prologue.typeInterval()))
            intervals->push_back(prologue.typeInterval());
        prologue.onPointerDown(0, 8, {400, 300});
        fixture.advance(50);
    }
    // The caller asserts on this, so a prologue that never finishes fails the test instead of
    // running on.
    return prologue.isDone();
}

TEST_F(ProfileFlowTest, ThePrologueTypesFourCaptionsAndSetsUpTheSpecialQuest)
{
    loadGameData();
    addProfile(0, "BOB", 3);
    GameModeScreen& prologue = show<GameModeScreen>(k_gameModeScreen);
    EXPECT_EQ(prologue.typeInterval(), 72);
    // At 72 ms a character, 380 ms types five characters, which are "Long " with its trailing
    // space; typing is still under way.
    advance(72 * 5 + 20);
    EXPECT_TRUE(prologue.isTyping());
    EXPECT_FALSE(prologue.isCaptionComplete());
    EXPECT_EQ(prologue.m_captionLabel->text(), FString("Long "));
    // A press completes, the next moves on to the first clip.
    prologue.onPointerDown(0, 8, {10, 10});
    EXPECT_TRUE(prologue.isCaptionComplete());
    EXPECT_EQ(prologue.step(), 0);
    prologue.onPointerDown(0, 8, {10, 10});
    EXPECT_EQ(prologue.step(), 1);
    EXPECT_TRUE(prologue.clipFade().isActive());
    // Presses during the fade do nothing.
    prologue.onPointerDown(0, 8, {10, 10});
    EXPECT_EQ(prologue.step(), 1);

    std::vector<int32_t> intervals;
    ASSERT_TRUE(runPrologue(*this, prologue, &intervals));
    // Four captions, each typed 3 ms faster than the one before.
    EXPECT_EQ(intervals, (std::vector<int32_t>{72, 69, 66, 63}));
    const FRefT<GameSession> session = module.getGameSession();
    EXPECT_EQ(session->currentWorldIndex(), 0);
    EXPECT_EQ(session->currentWorld(), &session->structure().worlds().front());
    EXPECT_EQ(session->currentQuestType(), GameStructure::k_specialQuestType);
    EXPECT_EQ(session->currentQuest(), &session->structure().specialQuest());
    EXPECT_TRUE(session->isSpecialQuest());
    module.screens.clear();
    // Between 300 ms and 400 ms after the prologue ends, it requests the loading screen.
    advance(300);
    EXPECT_FALSE(requested(k_loadingScreen));
    advance(100);
    EXPECT_TRUE(requested(k_loadingScreen));
}

TEST_F(ProfileFlowTest, ANewProfileFromTheSplashToTheFirstLevel)
{
    module.showScreen(k_splashScreen);
    // The splash screen takes a press once the menu it goes to is built.
    advance(500);
    awaitLoad();
    advance(100);
    auto* splash = dynamic_cast<ZibboSplashScreen*>(module.currentScreen().get());
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->isReady());
    module.onPointerDown(0, 8, {400, 300});
    module.onPointerUp(0, 8, {400, 300});
    ASSERT_TRUE(runUntil(k_mainMenuScreen, 5000));
    auto& menu = *dynamic_cast<MainMenuScreen*>(module.currentScreen().get());
    settle();
    // The play button's click area opens the profile list.
    menu.onProfileButtonClicked(*menu.m_playClickArea);
    ASSERT_TRUE(runUntil(k_profileScreen, 5000));
    auto& list = *dynamic_cast<ProfileScreen*>(module.currentScreen().get());
    settle();
    list.onSlotZeroClicked(*list.slotClickArea(0));
    ASSERT_TRUE(runUntil(k_nameEntryScreen, 5000));
    auto& entry = *dynamic_cast<NameEntryScreen*>(module.currentScreen().get());
    settle();
    // Types B, O, B and confirms, which names the profile BOB.
    entry.onKeyB(*entry.m_keyB);
    entry.onKeyO(*entry.m_keyO);
    entry.onKeyB(*entry.m_keyB);
    entry.onOk(*entry.m_okButton);
    ASSERT_TRUE(runUntil(k_avatarSelectScreen, 5000));
    auto& faces = *dynamic_cast<AvatarSelectScreen*>(module.currentScreen().get());
    settle();
    faces.onAvatar3Clicked(*faces.m_avatar3Button);
    ASSERT_TRUE(runUntil(k_profileMenuScreen, 5000));
    auto& difficulty = *dynamic_cast<ProfileMenuScreen*>(module.currentScreen().get());
    settle();
    difficulty.onRegularClicked(*difficulty.m_regularClickArea);
    ASSERT_TRUE(runUntil(k_gameModeScreen, 5000));

    PlayerProfile* bob = profile(0);
    EXPECT_EQ(bob->name(), FString("BOB"));
    EXPECT_EQ(bob->avatar(), 3);
    EXPECT_TRUE(bob->difficulty());
    // Searches all of userdata and expects two matches: the files named Pdl_0.p and Pdl_0.p.crc.
    int32_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "userdata")) {
        const std::string name = entry.path().filename().string();
        if (name == "Pdl_0.p" || name == "Pdl_0.p.crc") ++files;
    }
    EXPECT_EQ(files, 2);

    // held keeps a reference to the prologue screen so that prologue stays backed while the module
    // moves on; it is released once the loading screen is reached.
    held = module.currentScreen();
    auto& prologue = *dynamic_cast<GameModeScreen*>(held.get());
    module.screens.clear();
    ASSERT_TRUE(runPrologue(*this, prologue, nullptr));
    // After the prologue, the loading screen comes within 2000 ms and the story mode screen within
    // 3000 ms more.
    ASSERT_TRUE(runUntil(k_loadingScreen, 2000));
    const FRefT<GameSession> session = module.getGameSession();
    EXPECT_EQ(session->currentWorldIndex(), 0);
    EXPECT_EQ(session->currentQuestType(), GameStructure::k_specialQuestType);
    EXPECT_TRUE(session->isSpecialQuest());
    held.release();
    ASSERT_TRUE(runUntil(k_storyModeScreen, 3000));

    // The files read back.
    module.initSaveData();
    // Read again from the files, slot 0 keeps the name and avatar chosen during the flow.
    EXPECT_EQ(profile(0)->name(), FString("BOB"));
    EXPECT_EQ(profile(0)->avatar(), 3);
}

} // namespace
