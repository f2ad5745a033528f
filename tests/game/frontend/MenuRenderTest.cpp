// The front-end screens drawn from the demo kit through the OpenGL device
// (offscreen, llvmpipe): each frame shows a picture, and when
// ZIBBO_MENU_PNG_DIR names a folder each is written there (the menus as
// kind-NN.png, the others by name) for people to look at.
#include "engine/platform/gl/GlRenderSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/ScratchFileModules.h"

#include "asset/FAsset.h"
#include "asset/FRawDataModule.h"
#include "asset/FScreenModule.h"
#include "core/FLocalizedMessages.h"
#include "game/app/QuitQuestion.h"
#include "game/core/ScreenKind.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/factories/ScreenFactory.h"
#include "game/frontend/ZibboSplashScreen.h"
#include "game/screenbase/PromptScreen.h"
#include "game/screenbase/SystemMessageScreen.h"
#include "graphics/FDrawContext.h"
#include "image/FImageLoaderModule.h"
#include "image/FJpegLoader.h"
#include "image/FPngLoader.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FAssetKinds.h"
#include "ui/FFontModule.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The demo kit unpacked, the OpenGL device on an offscreen window and the
// screens' folders, for screens the game's factory builds.
class MenuRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, modules.scratch.path(), graph));
        GameWidgetFactory::registerTypes();
    }

    // Builds and activates `kind`, runs it for `ms` and draws it; checks that
    // the frame is a picture of more than `colours` sampled colours and
    // writes it as `name`.png.
    void drawKind(int32_t kind, int32_t ms, const std::string& name, std::size_t colours)
    {
        SCOPED_TRACE(name);
        FRefT<FScreen> screen = showKind(kind, ms);
        ASSERT_FALSE(screen.isNull());
        drawScreen(*screen, name, colours);
    }
    // Builds and activates `kind` and runs it for `ms`.
    static FRefT<FScreen> showKind(int32_t kind, int32_t ms)
    {
        FRefT<FScreen> screen = createScreen(kind);
        if (screen.isNull()) return screen;
        screen->setWidgetRect({0, 0, 800, 600});
        screen->onActivate();
        run(*screen, ms);
        return screen;
    }
    static void run(FScreen& screen, int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20)
            screen.update(20);
    }
    void drawScreen(FScreen& screen, const std::string& name, std::size_t colours)
    {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen.draw(context); });
        ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
        EXPECT_GT(glrender::sampledColours(readBack.pixels), colours);
        if (const char* folder = std::getenv("ZIBBO_MENU_PNG_DIR")) {
            framepng::write(readBack.pixels, fs::path(folder) / (name + ".png"));
        }
    }

    ScratchFileModules modules;
    FRawDataModule rawData;
    demokit::Loaders loaders;
    RecordingErrorHandler handler;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{modules.application.serviceSlot(k_slotInvalidation), graph};
    FScreenModule screens{&demokit::makeSilentSoundObject};
};

TEST_F(MenuRenderTest, TheMenusFromTheDemoKitDraw)
{
    for (int32_t kind : {k_mainMenuScreen, k_profileScreen, k_nameEntryScreen, k_avatarSelectScreen,
                         k_profileMenuScreen, k_gameModeScreen})
        drawKind(kind, 2400, "kind-" + std::to_string(kind), 20);
}

// Each at a moment of its own timeline.
TEST_F(MenuRenderTest, TheStartUpAndClosingScreensFromTheDemoKitDraw)
{
    const struct
    {
        int32_t kind;
        int32_t ms;
        const char* name;
    } cases[] = {
        {k_introScreen, 1200, "intro"},
        {k_introSlidesScreen, 1200, "slides"},
        {k_introAnimationScreen, 1000, "intro-animation"},
        {k_splashScreen, 2000, "splash"},
        {k_loadingScreen, 300, "loading"},
        {k_legalScreen, 1500, "legal"},
        {k_legalScreen, 8000, "legal-later"},
        {k_textSequenceScreen, 3000, "text-sequence"},
        {k_animationScreen, 1000, "animation"},
    };
    for (const auto& c : cases)
        drawKind(c.kind, c.ms, c.name, 3);
}

// The moments a player meets that no timeline reaches by itself: the splash
// screen once the menu is ready, and the quit question over the prologue.
TEST_F(MenuRenderTest, TheSplashReadyLabelAndTheQuitQuestionDraw)
{
    FRefT<FScreen> splash = showKind(k_splashScreen, 200);
    ASSERT_FALSE(splash.isNull());
    auto& ready = dynamic_cast<ZibboSplashScreen&>(*splash);
    ready.m_readyGroup->setVisible(true);
    dynamic_cast<FLabel&>(*ready.m_pressLabel).setAlpha(255);
    drawScreen(*splash, "splash-ready", 20);

    for (const auto& [kind, name] :
         {std::pair{k_gameModeScreen, "prologue-quit"}, {k_mainMenuScreen, "menu-quit"}}) {
        SCOPED_TRACE(name);
        FRefT<FScreen> asked = showKind(kind, 1500);
        ASSERT_FALSE(asked.isNull());
        auto& prompt = dynamic_cast<PromptScreen&>(*asked);
        prompt.pushQuestion(prompt.m_quitQuestion, prompt.m_confirmLabel, prompt.m_cancelLabel,
                            QuitQuestion::k_messageKind, true, true);
        run(*asked, 1000);
        ASSERT_EQ(prompt.getFrontMessageKind(), QuitQuestion::k_messageKind);
        drawScreen(*asked, name, 20);
    }
}

// The save prompts the splash screen raises, each over the splash as a
// player meets it: the damaged-file notice, the write-failure question, the
// two warnings and the offer to play on without saving.
TEST_F(MenuRenderTest, TheSavePromptsDrawOverTheSplash)
{
    const struct
    {
        const char* name;
        void (*raise)(SystemMessageScreen&);
    } cases[] = {
        {"save-error-damaged", [](SystemMessageScreen& s) { s.onSaveGameError(2); }},
        {"save-error-unwritable", [](SystemMessageScreen& s) { s.onSaveGameError(3); }},
        {"save-warning-space", [](SystemMessageScreen& s) { s.onSaveGameWarning(1, 0); }},
        {"save-warning", [](SystemMessageScreen& s) { s.onSaveGameWarning(2, 0); }},
        {"save-play-on", [](SystemMessageScreen& s) { s.pushNoSavesConfirmation(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FRefT<FScreen> splash = showKind(k_splashScreen, 200);
        ASSERT_FALSE(splash.isNull());
        auto& prompt = dynamic_cast<SystemMessageScreen&>(*splash);
        c.raise(prompt);
        run(*splash, 400);
        ASSERT_TRUE(prompt.isOpen());
        // Every wrapped line fits the label: a line drawn wider loses its
        // last letters.
        auto& message = *prompt.m_messageLabel.as<FLabel>();
        ASSERT_TRUE(message.isVisible());
        EXPECT_GT(message.measureText().x, 0);
        EXPECT_LE(message.measureText().x, message.width());
        EXPECT_LE(message.measureText().y, message.height());
        drawScreen(*splash, c.name, 20);
    }
}

} // namespace
