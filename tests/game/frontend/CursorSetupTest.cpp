// The players' pointer pictures in the running front end: the first splash
// screen hands its prompt part's three pictures to the game's cursors, which
// install both players' default cursors; the profile screen's edit and delete
// modes show their special cursors and every way out puts the default back.

#include "game/SaveFolder.h"
#include "game/frontend/FrontEndTestSupport.h"

#include "LayoutPart12.h"
#include "game/core/GameCursors.h"
#include "game/core/GameParams.h"
#include "game/core/GameSaveData.h"
#include "game/core/PlayerProfile.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/ProfileScreen.h"
#include "game/frontend/ZibboSplashScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace frontendtest;

namespace {

using Calls = std::vector<std::string>;

// The game's own tuning values (custom cursors on), the real front-end
// screens, and a cursor device that names each cursor after its picture.
class CursorSetupTest : public SaveFolderTest, protected FrontEndFixture
{
protected:
    CursorSetupTest()
    {
        std::filesystem::create_directories(scratch.path() / "Scripts");
        std::filesystem::copy_file(std::filesystem::path(SCREEN_MANIFESTS) / ".." / "Scripts" / "params.lua",
                                   scratch.path() / "Scripts" / "params.lua");
        // The launch reads the tuning values.
        module.launch();
        module.run();
    }
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        module.getSaveManager()->attachDefaultFileSystem();
        // The folder's pictures are the registry's: the splash screen's part
        // holds the very same ones.
        cursorDevice.imageIds[FRefT<FImage>(part.m_cursorImage).get()] = GameCursors::k_defaultImage;
        cursorDevice.imageIds[FRefT<FImage>(part.m_specialCursor5).get()] = GameCursors::k_style5Image;
        cursorDevice.imageIds[FRefT<FImage>(part.m_specialCursor4).get()] = GameCursors::k_style4Image;
    }

    // The device calls that build or show cursors (the controller manager's
    // system-pointer calls left out).
    Calls cursorCalls()
    {
        Calls out;
        for (std::string& call : cursorDevice.take())
            if (call != "show" && call != "hide") out.push_back(std::move(call));
        return out;
    }
    template <class Screen> Screen& show(int32_t kind)
    {
        module.showScreen(kind);
        held = module.currentScreen();
        return *dynamic_cast<Screen*>(held.get());
    }

    LayoutPart12 part;
    FRefT<FScreen> held;
};

TEST_F(CursorSetupTest, TheFirstSplashBuildsTheCursorsFromItsPromptPartAndInstallsBothPlayersDefaults)
{
    ASSERT_NE(module.params(), nullptr);
    ASSERT_TRUE(module.params()->customCursor());
    EXPECT_TRUE(cursorCalls().empty());

    show<ZibboSplashScreen>(k_splashScreen);
    EXPECT_EQ(cursorCalls(),
              (Calls{"make 6641#0", "make 6641#1", "make 6643#2", "make 6642#3", "default 0 6641#0",
                     "graph 0 6641#0", "default 1 6641#1", "graph 1 6641#1"}));
    GameCursors& cursors = *module.cursors();
    EXPECT_EQ(cursors.cursorState(0), GameCursors::k_stateDefault);
    for (const FRefT<FCursorImage>* cursor : {&cursors.playerCursor(0), &cursors.playerCursor(1),
                                              &cursors.cursorStyle4(), &cursors.cursorStyle5()}) {
        ASSERT_NE(cursor->get(), nullptr);
        EXPECT_EQ((*cursor)->hotSpot(), (FPointI{5, 5}));
    }

    // Another splash (a screen change first puts both players back on their
    // defaults) builds nothing more.
    show<ZibboSplashScreen>(k_splashScreen);
    EXPECT_EQ(cursorCalls(),
              (Calls{"default 0 6641#0", "graph 0 6641#0", "default 1 6641#1", "graph 1 6641#1"}));
}

TEST_F(CursorSetupTest, TheProfileScreensEditAndDeleteModesShowTheirCursorsUntilTheyEnd)
{
    show<ZibboSplashScreen>(k_splashScreen);
    module.initSaveData();
    module.beginNewProfile();
    module.saveData().newProfile()->name = FString("ANN");
    module.saveData().newProfile()->avatar = 2;
    module.saveData().setEditProfileSlot(1);
    ASSERT_TRUE(module.commitNewProfile());
    module.saveData().setEditProfileSlot(-1);

    ProfileScreen& screen = show<ProfileScreen>(k_profileScreen);
    ASSERT_TRUE(screen.m_editButton->isVisible());
    cursorCalls();
    const GameCursors& cursors = *module.cursors();

    screen.onEditClicked(*screen.m_editButton);
    EXPECT_EQ(cursorCalls(), (Calls{"default 0 6643#2", "graph 0 6643#2"}));
    EXPECT_EQ(cursors.cursorState(0), GameCursors::k_stateStyle4);
    // An empty slot ends the mode.
    screen.onSlotFiveClicked(*screen.slotClickArea(5));
    EXPECT_EQ(cursorCalls(), (Calls{"default 0 6641#0", "graph 0 6641#0"}));
    EXPECT_EQ(cursors.cursorState(0), GameCursors::k_stateDefault);

    screen.onDeleteClicked(*screen.m_deleteButton);
    EXPECT_EQ(cursorCalls(), (Calls{"default 0 6642#3", "graph 0 6642#3"}));
    EXPECT_EQ(cursors.cursorState(0), GameCursors::k_stateStyle5);
    EXPECT_EQ(cursors.previousCursorState(0), GameCursors::k_stateDefault);
    // Back ends it too; player 1's cursor was never touched.
    screen.onBackClicked(*screen.m_backButton);
    const Calls back = cursorCalls();
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ((Calls{back[0], back[1]}), (Calls{"default 0 6641#0", "graph 0 6641#0"}));
    EXPECT_EQ(cursors.cursorState(0), GameCursors::k_stateDefault);
    EXPECT_EQ(cursors.previousCursorState(0), GameCursors::k_stateStyle5);
}

} // namespace
