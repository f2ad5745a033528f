// The options overlay, the pause overlay, the common gameplay screen and the
// story screen's interrupt overlay drawn from the demo kit through the OpenGL
// device (offscreen, llvmpipe): each frame is a picture, and is written as
// "options.png", "pause.png", "common.png" and "interrupt.png" into the
// folder ZIBBO_GAMEPLAY_PNG_DIR names, for people to look at.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/GameplayTestSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/ScratchFileModules.h"

#include "asset/FAsset.h"
#include "asset/FRawDataModule.h"
#include "asset/FScreenModule.h"
#include "core/FLocalizedMessages.h"
#include "game/core/StoryTaskStepper.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/gameplay/OptionsHostScreen.h"
#include "game/gameplay/PauseHostScreen.h"
#include "game/gameplay/StoryModeScreen.h"
#include "graphics/FDrawContext.h"
#include "graphics/FShapeEmitter.h"
#include "image/FImageLoaderModule.h"
#include "image/FJpegLoader.h"
#include "image/FPngLoader.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FAssetKinds.h"
#include "ui/FButton.h"
#include "ui/FFont.h"
#include "ui/FFontModule.h"
#include "ui/FLabel.h"
#include "ui/FSkin.h"
#include "ui/FWidgetFactory.h"
#include "ui/FWidgetTypes.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GameplayRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, modules.scratch.path(), graph));
        GameWidgetFactory::registerTypes();
    }

    // Draws the screen, checks that the frame is a picture and writes it.
    void drawAndKeep(FScreen& screen, const char* name)
    {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen.draw(context); });
        ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
        EXPECT_GT(glrender::sampledColours(readBack.pixels), 20u) << name;
        if (const char* out = std::getenv("ZIBBO_GAMEPLAY_PNG_DIR")) {
            framepng::write(readBack.pixels, (fs::path(out) / name).string());
        }
    }

    // Each button's words have room at both ends of its face: words that
    // fill a button run into its rounded ends.
    static void expectRoomForTheirWords(std::initializer_list<FButton*> buttons)
    {
        for (FButton* button : buttons) {
            SCOPED_TRACE(button->caption().text().toUtf8());
            button->caption().setFont(FRefT<FFont>(button->skin()->state(FSkin::k_normal).font.asset));
            EXPECT_LE(button->caption().measureText().x, button->width() - 2 * 24)
                << "in " << button->width();
        }
    }

    ScratchFileModules modules;
    demokit::Loaders loaders;
    FRawDataModule rawData;
    RecordingErrorHandler handler;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{modules.application.serviceSlot(k_slotInvalidation), graph};
    FScreenModule screens{&demokit::makeSilentSoundObject};
};

TEST_F(GameplayRenderTest, TheOptionsOverlayDrawsOpen)
{
    FRefT<OptionsHostScreen> screen(makeRef(engineNew<OptionsHostScreen>(k_memObject)));
    screen->onActivate();
    screen->openMenuPanel();
    screen->update(OptionsHostScreen::k_slideMs);
    screen->update(OptionsHostScreen::k_coverFadeMs);
    for (int frame = 0; frame < 30; ++frame)
        screen->update(20);
    expectRoomForTheirWords({screen->m_resetButton.get(), screen->m_displayModeButton.get(),
                             screen->m_legalButton.get(), screen->m_okButton.get(),
                             screen->m_cancelButton.get()});
    drawAndKeep(*screen, "options.png");
}

TEST_F(GameplayRenderTest, ThePauseOverlayDrawsOpen)
{
    FRefT<PauseHostScreen> screen(makeRef(engineNew<PauseHostScreen>(k_memObject)));
    screen->onActivate();
    screen->m_pauseContainer->setVisible(true);
    screen->update(0);
    screen->update(PauseHostScreen::k_slideMs);
    screen->update(PauseHostScreen::k_coverFadeMs);
    for (int frame = 0; frame < 30; ++frame)
        screen->update(20);
    // The title stands in the panel's middle.
    expectRoomForTheirWords({screen->m_resumeButton.get(), screen->m_optionsButton.get(),
                             screen->m_quitMenuButton.get(), screen->m_quitMapButton.get()});
    std::vector<uint8_t> with, without;
    const glrender::Ink title = glrender::inkOf(
        graph, readBack, *screen->m_titleLabel, [&](FDrawContext& context) { screen->draw(context); }, with,
        without);
    ASSERT_FALSE(title.empty());
    const FRectI panel = screen->m_pausePanel->rect();
    EXPECT_NEAR(title.centreX(), (panel.left + panel.right) / 2.0, 3.0);
    // Nothing of the level shows through the open panel: a white field under
    // the overlay leaves every pixel between the rollers as it was (but for
    // the face's rounded rim at the screen's sides).
    const std::vector<uint8_t> over = glrender::paintFrame(graph, readBack, [&](FDrawContext& context) {
        FShapeEmitter::pushColouredPolygon(context, 0xFFFFFFFFu, {0, 0, 800, 600});
        screen->draw(context);
    });
    const std::vector<uint8_t> plain =
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen->draw(context); });
    ASSERT_EQ(over.size(), plain.size());
    const int32_t top = screen->m_topRoller->rect().bottom, bottom = screen->m_bottomRoller->rect().top;
    int32_t through = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = panel.left + (panel.right - panel.left) / 20;
             x < panel.right - (panel.right - panel.left) / 20; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 800u + static_cast<std::size_t>(x)) * 4u;
            if (!std::equal(&over[i], &over[i] + 3, &plain[i])) ++through;
        }
    EXPECT_EQ(through, 0) << "pixels of what lies under the pause panel show through it";
    drawAndKeep(*screen, "pause.png");
}

TEST_F(GameplayRenderTest, TheCommonScreenDrawsItsBackdropAndTaskLabel)
{
    FRefT<gameplaytest::TestCommonScreen> screen(
        makeRef(engineNew<gameplaytest::TestCommonScreen>(k_memObject)));
    screen->onActivate();
    // The backdrop the options overlay opens over from the pause, and the
    // task label as a task start shows it.
    screen->showPauseBackdrop();
    FLabel& label = *screen->m_taskLabel;
    label.setVisible(true);
    label.setAlpha(255);
    label.rebuildGlyphRuns();
    for (int frame = 0; frame < 10; ++frame)
        screen->update(20);
    drawAndKeep(*screen, "common.png");
}

TEST_F(GameplayRenderTest, TheInterruptOverlayDrawsItsClipOverItsPanel)
{
    // The story panel's widget class comes with the story script.
    FWidgetFactory::registerType(FWidgetTypes::k_storyPanel, &FWidgetFactory::createChild<FContainer>);
    FRefT<StoryModeScreen> screen(makeRef(engineNew<StoryModeScreen>(k_memObject)));
    screen->onActivate();
    StoryTaskStepper stepper{screen.get(), nullptr, 1};
    screen->showAnimatedOverlay(stepper);
    for (int frame = 0; frame < 12; ++frame)
        screen->update(83);
    EXPECT_TRUE(static_cast<FWidget*>(screen->m_overlayContainer.get())->isVisible());
    drawAndKeep(*screen, "interrupt.png");
}

} // namespace
