// The front-end screens drawn from the demo kit through the OpenGL device
// (offscreen, llvmpipe): each frame shows a picture, and when
// ZIBBO_MENU_PNG_DIR names a folder each is written there (the menus as
// kind-NN.png, the others by name) for people to look at.
#include "engine/platform/gl/GlRenderSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/LabelFit.h"
#include "support/ScratchFileModules.h"

#include "asset/FAsset.h"
#include "asset/FRawDataModule.h"
#include "asset/FScreenModule.h"
#include "core/FLocalizedMessages.h"
#include "game/app/QuitQuestion.h"
#include "game/core/GameRandom.h"
#include "game/core/GameShuffle.h"
#include "game/core/ScreenKind.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/factories/ScreenFactory.h"
#include "game/frontend/AvatarSelectScreen.h"
#include "game/frontend/GameModeScreen.h"
#include "game/frontend/LegalScreen.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MainMenuScreen.h"
#include "game/frontend/NameEntryScreen.h"
#include "game/frontend/ProfileMenuScreen.h"
#include "game/frontend/ProfileScreen.h"
#include "game/frontend/TextSequenceScreen.h"
#include "game/frontend/ZibboSplashScreen.h"
#include "game/screenbase/PromptScreen.h"
#include "game/screenbase/SystemMessageScreen.h"
#include "game/widgets/AnimatedMenuButton.h"
#include "game/widgets/VideoSprite.h"
#include "graphics/FDrawContext.h"
#include "image/FImage.h"
#include "image/FImageLoaderModule.h"
#include "image/FJpegLoader.h"
#include "image/FPixelFormat.h"
#include "image/FPngLoader.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FAssetKinds.h"
#include "ui/FButton.h"
#include "ui/FFontModule.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"
#include "ui/FSkin.h"
#include "video/FVideo.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numeric>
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
    // Every label that shows words on one line (no word wrap) has room for
    // them, hidden ones too (they show later); every line of a wrapping one
    // is laid out whole: a cut word is what a player cannot read.
    static void expectLabelsFit(FWidget& widget)
    {
        for (const std::string& fault : labelfit::faults(widget, false))
            ADD_FAILURE() << fault;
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

    using Ink = glrender::Ink;
    Ink inkOf(FScreen& screen, FWidget& widget, std::vector<uint8_t>& with, std::vector<uint8_t>& without)
    {
        return glrender::inkOf(
            graph, readBack, widget, [&](FDrawContext& context) { screen.draw(context); }, with, without);
    }
    Ink inkOf(FScreen& screen, FWidget& widget)
    {
        std::vector<uint8_t> with, without;
        return inkOf(screen, widget, with, without);
    }
    // The contrast of a label's text colour against what lies behind its
    // letters.
    double textContrast(FScreen& screen, FLabel& label)
    {
        std::vector<uint8_t> with, without;
        const Ink ink = inkOf(screen, label, with, without);
        if (ink.empty()) return 0;
        const uint32_t c = label.colourTable()[0];
        return contrast::ratio(contrast::luminance(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF),
                               glrender::meanLuminance(without, ink.pixels));
    }
    // Every line of a wrapping label fits its width and all of them its
    // height, and together they hold the label's whole text.
    static void expectWrappedInside(FLabel& label)
    {
        ASSERT_TRUE(label.wordWrap());
        ASSERT_NE(label.font().get(), nullptr);
        std::u16string joined;
        for (std::size_t i = 0; i < label.lineCount(); ++i) {
            const FString line = label.getLine(static_cast<int32_t>(i));
            EXPECT_LE(label.font()->measureString(line).x, label.width())
                << "\"" << line.toUtf8() << "\" runs out of its label";
            joined += line.view();
        }
        for (const FLabel::GlyphRun& run : label.runs()) {
            EXPECT_EQ(run.line.glyphs.size(), run.line.text.length())
                << "\"" << run.line.text.toUtf8() << "\" loses letters at its label's edge";
        }
        EXPECT_LE(static_cast<int32_t>(label.lineCount()) * label.lineHeight(), label.height())
            << label.lineCount() << " lines in " << label.height() << " pixels";
        std::u16string text(label.text().view());
        std::erase_if(text, [](char16_t c) { return c == u' ' || c == u'\n'; });
        std::erase(joined, u' ');
        EXPECT_EQ(FString(joined).toUtf8(), FString(text).toUtf8()) << "the lines hold the whole text";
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
                         k_profileMenuScreen, k_gameModeScreen}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        FRefT<FScreen> screen = showKind(kind, 2400);
        ASSERT_FALSE(screen.isNull());
        drawScreen(*screen, "kind-" + std::to_string(kind), 20);
        expectLabelsFit(*screen);
    }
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

// The closing text sequence wraps each of its texts inside its label: the
// game's ending shows every one of them.
TEST_F(MenuRenderTest, EveryTextOfTheClosingSequenceWrapsInsideItsLabel)
{
    FRefT<FScreen> screen = showKind(k_textSequenceScreen, 0);
    ASSERT_FALSE(screen.isNull());
    auto& sequence = dynamic_cast<TextSequenceScreen&>(*screen);
    ASSERT_FALSE(sequence.m_texts.empty());
    FLabel& label = sequence.textLabel();
    for (const FRef& text : sequence.m_texts) {
        ASSERT_NE(text.as<FString>(), nullptr);
        label.setText(*text.as<FString>());
        label.setVisible(true);
        for (const std::string& fault : labelfit::faults(label, false))
            ADD_FAILURE() << fault;
    }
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
        expectLabelsFit(message);
        drawScreen(*splash, c.name, 20);
    }
}

// The loading screen centres most pictures on one point and three on points
// of their own; whichever comes first, a player sees it in the middle of the
// frame. The picture is told from the rest by drawing the screen with it and
// without it.
TEST_F(MenuRenderTest, TheLoadingPictureShowsInTheMiddleOfItsFrameWhereverTheScreenCentresIt)
{
    // Positions in the picture list: 0 is asset 1877, p from 1 on is 1878 + p.
    for (const int32_t wanted : {0, 1886 - 1878, 1889 - 1878, 1895 - 1878}) {
        SCOPED_TRACE("loading picture at list position " + std::to_string(wanted));
        // The seed of the game's shuffle that brings that picture first.
        uint32_t seed = 1;
        for (;; ++seed) {
            std::vector<int32_t> order(LoadingScreen::k_pictureCount);
            std::iota(order.begin(), order.end(), 0);
            GameRandom::srand(seed);
            gameShuffle(order);
            if (order.front() == wanted) break;
        }
        GameRandom::srand(seed);
        FRefT<FScreen> screen = showKind(k_loadingScreen, 300);
        ASSERT_FALSE(screen.isNull());
        auto& loading = dynamic_cast<LoadingScreen&>(*screen);
        const FRef unshuffled[] = {
            loading.m_loadingPicture0,  loading.m_loadingPicture2,  loading.m_loadingPicture3,
            loading.m_loadingPicture4,  loading.m_loadingPicture5,  loading.m_loadingPicture6,
            loading.m_loadingPicture7,  loading.m_loadingPicture8,  loading.m_loadingPicture9,
            loading.m_loadingPicture10, loading.m_loadingPicture11, loading.m_loadingPicture12,
            loading.m_loadingPicture13, loading.m_loadingPicture14, loading.m_loadingPicture15,
            loading.m_loadingPicture16, loading.m_loadingPicture17, loading.m_loadingPicture18,
            loading.m_loadingPicture19, loading.m_loadingPicture20, loading.m_loadingPicture21,
            loading.m_loadingPicture22, loading.m_loadingPicture23, loading.m_loadingPicture24};
        ASSERT_EQ(loading.picture().video().get(), unshuffled[wanted].get());

        drawScreen(*screen, "loading-" + std::to_string(wanted), 3);
        const Ink picture = inkOf(*screen, loading.picture());
        const int32_t left = picture.left, top = picture.top, right = picture.right, bottom = picture.bottom;
        ASSERT_GT(right - left, 80) << "the picture shows";
        ASSERT_GT(bottom - top, 60) << "the picture shows";
        const FRectI frame = loading.m_pictureFrame->rect();
        EXPECT_NEAR((left + right) / 2.0, (frame.left + frame.right) / 2.0, 1.0)
            << "picture " << left << ".." << right << " in frame " << frame.left << ".." << frame.right;
        EXPECT_NEAR((top + bottom) / 2.0, (frame.top + frame.bottom) / 2.0, 1.0)
            << "picture " << top << ".." << bottom << " in frame " << frame.top << ".." << frame.bottom;
        EXPECT_GE(left, frame.left);
        EXPECT_LE(right, frame.right);
        EXPECT_GE(top, frame.top);
        EXPECT_LE(bottom, frame.bottom);
        // And the frame stands in the middle of the screen, under the words
        // "Loading...", whichever point the screen centres the picture on.
        EXPECT_NEAR((frame.left + frame.right) / 2.0, 400.0, 1.0)
            << "frame " << frame.left << ".." << frame.right << " on an 800-pixel screen";
    }
}

// A menu button shows its words once: its own label, which tilts with its
// clip, while the click area under it draws no caption of its own (two
// captions a few pixels apart could not be read). The clips it plays over
// its face when the pointer comes and goes are stretched to its picture
// size: each must have that shape, or the player sees a squashed picture.
// The hovered menus are written for people to look at.
TEST_F(MenuRenderTest, TheMenuButtonsShowTheirWordsOnceAndClipsOfTheirShape)
{
    const auto buttonsOf = [](FScreen& screen) {
        std::vector<AnimatedMenuButton*> buttons;
        if (auto* menu = dynamic_cast<MainMenuScreen*>(&screen))
            buttons = {menu->playMenuButton(), menu->optionsMenuButton(), menu->quitMenuButton()};
        if (auto* profiles = dynamic_cast<ProfileScreen*>(&screen))
            for (int32_t slot = 0; slot < 6; ++slot)
                buttons.push_back(profiles->slotMenuButton(slot));
        if (auto* choice = dynamic_cast<ProfileMenuScreen*>(&screen))
            buttons = {choice->regularMenuButton(), choice->kidsMenuButton()};
        return buttons;
    };
    for (int32_t kind : {k_mainMenuScreen, k_profileScreen, k_profileMenuScreen}) {
        SCOPED_TRACE("screen kind " + std::to_string(kind));
        FRefT<FScreen> screen = showKind(kind, 2400);
        ASSERT_FALSE(screen.isNull());
        const std::vector<AnimatedMenuButton*> buttons = buttonsOf(*screen);
        ASSERT_FALSE(buttons.empty());
        for (AnimatedMenuButton* button : buttons) {
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->caption(), nullptr);
            EXPECT_FALSE(button->caption()->text().empty());
            for (FWidget* child : button->children()) {
                auto* clickArea = dynamic_cast<FButton*>(child);
                if (clickArea == nullptr || clickArea->caption().text().empty() || clickArea->skin().isNull())
                    continue;
                for (int state = 0; state < 4; ++state)
                    EXPECT_EQ(clickArea->skin()->state(state).font.colour >> 24, 0u)
                        << "the click area of \"" << button->caption()->text().toUtf8()
                        << "\" draws its caption too, in state " << state;
            }
            const FPointI size = button->imageSize();
            ASSERT_GT(size.x, 0);
            ASSERT_GT(size.y, 0);
            for (const FRefT<FVideo>& clip : {button->hoverClip(), button->returnClip()}) {
                ASSERT_FALSE(clip.isNull());
                if (clip->width() == 0) clip->complete();
                ASSERT_GT(clip->height(), 0);
                const double shape = static_cast<double>(clip->width()) / clip->height();
                const double wanted = static_cast<double>(size.x) / size.y;
                EXPECT_NEAR(shape, wanted, wanted * 0.05)
                    << "clip kind " << button->clipKind() << ": a " << clip->width() << " x "
                    << clip->height() << " clip on a " << size.x << " x " << size.y << " button";
            }
        }
        // The first button under the pointer, its hover clip half played;
        // the buttons shown as the menus' backdrop fades them in.
        for (AnimatedMenuButton* button : buttons)
            button->setAlpha(255);
        AnimatedMenuButton& first = *buttons.front();
        const FPointI at = first.getAbsolutePosition();
        first.onPointerMove(0, {at.x + first.width() / 2, at.y + first.height() / 2});
        run(*screen, 300);
        EXPECT_TRUE(first.isHovered());
        drawScreen(*screen, "kind-" + std::to_string(kind) + "-hover", 20);
    }
}

// The prologue's captions are typed onto a band: at every moment of the
// typing each line stays inside the caption's frame (a word that would not
// fit starts a new line), and the whole caption shows once typed, light on
// the dark band. A press goes on to the next caption once a clip has played.
TEST_F(MenuRenderTest, TheProloguesCaptionsWrapInsideTheirFrameAndShowWhole)
{
    FRefT<FScreen> screen = showKind(k_gameModeScreen, 0);
    ASSERT_FALSE(screen.isNull());
    auto& prologue = dynamic_cast<GameModeScreen&>(*screen);
    FLabel& caption = *prologue.m_captionLabel;
    const FRectI band = prologue.m_captionBand->rect();
    const FRectI frame = caption.rect();
    EXPECT_TRUE(frame.left >= band.left && frame.right <= band.right && frame.top >= band.top &&
                frame.bottom <= band.bottom)
        << "the caption's frame lies on its band";
    // A caption of three lines fills its frame; the words that say a press
    // goes on lie on the band below it, clear of any caption.
    EXPECT_GE(caption.height(), 3 * caption.lineHeight()) << "three lines fit the caption's frame";
    {
        FLabel& hint = *prologue.m_pressHintLabel;
        const Ink words = inkOf(*screen, hint);
        ASSERT_FALSE(words.empty());
        const FPointI at = caption.getAbsolutePosition();
        const bool clear = words.top >= at.y + caption.height() || words.bottom < at.y ||
                           words.left >= at.x + caption.width() || words.right < at.x;
        EXPECT_TRUE(clear) << "the press hint's words (" << words.left << ", " << words.top << " - "
                           << words.right << ", " << words.bottom << ") lie in the caption's frame";
        EXPECT_GE(words.top, band.top);
        EXPECT_LE(words.bottom, band.bottom);
        EXPECT_GE(textContrast(*screen, hint), 4.5);
    }
    for (int32_t step = 0; step < 4; ++step) {
        SCOPED_TRACE("caption " + std::to_string(step + 1));
        ASSERT_EQ(prologue.step(), step);
        for (int32_t t = 0; t < 8000 && !prologue.isCaptionComplete(); t += 20) {
            screen->update(20);
            if (caption.lineCount() > 0) {
                SCOPED_TRACE(std::to_string(t) + " ms into the typing");
                ASSERT_NO_FATAL_FAILURE(expectWrappedInside(caption));
            }
        }
        ASSERT_TRUE(prologue.isCaptionComplete());
        const FRef texts[] = {prologue.m_caption1, prologue.m_caption2, prologue.m_caption3,
                              prologue.m_caption4};
        EXPECT_EQ(caption.text().toUtf8(), texts[step].as<FString>()->toUtf8()) << "the caption shows whole";
        EXPECT_GT(caption.lineCount(), 1u) << "a caption this long takes more than one line";
        expectWrappedInside(caption);
        EXPECT_GE(textContrast(*screen, caption), 4.5);
        drawScreen(*screen, "prologue-caption-" + std::to_string(step + 1), 20);
        if (step == 3) break;
        // On to the next caption: a clip fades in, plays and fades out
        // after the first two; the third goes straight on.
        prologue.onPointerDown(0, 8, {400, 300});
        run(*screen, 6000);
    }
}

// The splash screen's words read on their band: the gold call to press and
// the light line that asks the player to wait. The scene behind pans as two
// copies of one picture side by side, which must meet without a seam.
TEST_F(MenuRenderTest, TheSplashWordsReadOnTheirBandAndItsScenePansWithoutASeam)
{
    FRefT<FScreen> screen = showKind(k_splashScreen, 200);
    ASSERT_FALSE(screen.isNull());
    auto& splash = dynamic_cast<ZibboSplashScreen&>(*screen);
    const auto expectReadsInTheMiddle = [&](FLabel& label) {
        SCOPED_TRACE(label.text().toUtf8());
        EXPECT_GE(textContrast(*screen, label), 4.5);
        const Ink words = inkOf(*screen, label);
        const FPointI at = label.getAbsolutePosition();
        EXPECT_NEAR(words.centreX(), at.x + label.width() / 2.0, 2.0);
        EXPECT_NEAR(words.centreY(), at.y + label.height() / 2.0, 4.0);
    };
    expectReadsInTheMiddle(*splash.m_waitLabel);
    splash.m_shownOnActivation->setVisible(false);
    splash.m_readyGroup->setVisible(true);
    splash.m_pressLabel->setAlpha(255);
    expectReadsInTheMiddle(*splash.m_pressLabel);

    // Each column of the picture continues into the next; the last one must
    // continue into the first as well as any two neighbours do.
    FRefT<FImage> image(splash.m_panImage);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image->hasPixels());
    const FImagePoint size = image->getRootImageSize();
    std::vector<uint8_t> rgba(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4u);
    image->copyRegionTo(rgba.data(), {size.x, size.y}, k_pixelRgba8, FTopDownRect{0, 0, size.x, size.y},
                        {0, 0});
    const auto step = [&](int32_t a, int32_t b) {
        double sum = 0;
        for (int32_t y = 0; y < size.y; ++y)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(rgba[(static_cast<size_t>(y) * size.x + a) * 4 + c] -
                                rgba[(static_cast<size_t>(y) * size.x + b) * 4 + c]);
        return sum;
    };
    double neighbours = 0;
    for (int32_t x = 0; x + 1 < size.x; ++x)
        neighbours = std::max(neighbours, step(x, x + 1));
    EXPECT_LE(step(size.x - 1, 0), neighbours)
        << "the picture's right edge does not run on into its left edge";
    // Half way through the pan the two copies meet in the middle of the
    // screen; at other moments elsewhere. Where they meet, the sky above the
    // panels runs on as it does between any two columns: no line.
    const auto expectNoLineWhereTheCopiesMeet = [&](const char* name) {
        SCOPED_TRACE(name);
        drawScreen(*screen, name, 20);
        const int32_t seam = splash.m_panImageB->getAbsolutePosition().x;
        ASSERT_GT(seam, 4);
        ASSERT_LT(seam, 796);
        const auto columnLight = [&](int32_t x) {
            double sum = 0;
            for (int32_t y = 0; y < 40; ++y)
                for (int c = 0; c < 3; ++c)
                    sum += readBack.pixels[(static_cast<size_t>(y) * 800u + static_cast<size_t>(x)) * 4u + c];
            return sum / (40.0 * 3.0);
        };
        const double around = (columnLight(seam - 4) + columnLight(seam + 3)) / 2;
        for (int32_t x = seam - 2; x <= seam + 1; ++x)
            EXPECT_NEAR(columnLight(x), around, 6.0)
                << "column " << x << " where the copies meet at " << seam;
    };
    run(*screen, ZibboSplashScreen::k_panMs / 2);
    expectNoLineWhereTheCopiesMeet("splash-seam");
    // Past the end of the first pan, which starts the next inside a frame.
    for (int32_t t = 0; t < ZibboSplashScreen::k_panMs * 3 / 5; t += 17)
        screen->update(17);
    expectNoLineWhereTheCopiesMeet("splash-seam-second-pan");
}

// The legal screen's "Click to continue" pulses in and out over the dark
// screen: half faded, its words still stand out from what lies behind it.
TEST_F(MenuRenderTest, TheLegalScreensPulsingHintReadsHalfFaded)
{
    FRefT<FScreen> screen = showKind(k_legalScreen, 100);
    ASSERT_FALSE(screen.isNull());
    auto& legal = dynamic_cast<LegalScreen&>(*screen);
    FImageWidget& pulse = *legal.m_pulseImage;
    // The words: inside the band's border, the pixels furthest from the
    // band's own face, told apart at full strength.
    pulse.setWidgetAlpha(255);
    std::vector<uint8_t> with, without;
    const Ink band = inkOf(*screen, pulse, with, without);
    ASSERT_FALSE(band.empty());
    const std::vector<std::size_t> words = glrender::letteringOnFace(with, band, pulse.height() / 5).letters;
    ASSERT_GT(words.size(), 100u) << "the band carries its words";
    pulse.setWidgetAlpha(128);
    inkOf(*screen, pulse, with, without);
    EXPECT_GE(contrast::ratio(glrender::meanLuminance(with, words), glrender::meanLuminance(without, words)),
              3.0)
        << "half faded, the words against the screen behind the band";
    drawScreen(*screen, "legal-half-faded", 3);
}

// A prompt that blinks may fade, but a player reads it much of the time: over
// two whole blinks (a frame every 50 ms) its words stand at 3:1 or more from
// the ground right around them in more than `share` of the frames. The legal
// screen's "Click to continue" pulses and reads in most frames. The splash
// screen's call to start keeps its gold and fades linearly from nothing to
// full and back, so even on black it reaches 3:1 only above about 60 % of its
// strength: its band must be dark enough that it does so for the brightest
// third of each blink.
TEST_F(MenuRenderTest, TheBlinkingPromptsReadMostOfTheTime)
{
    const auto expectMostlyReadable = [&](FScreen& screen, const glrender::Lettering& lettering,
                                          int32_t cycleMs, double minimumShare, const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_GT(lettering.letters.size(), 100u) << "the words show";
        ASSERT_GT(lettering.ground.size(), 100u) << "the ground shows";
        double worst = 0, best = 0;
        const double share = glrender::shareReadable(
            lettering, 3.0, 2 * cycleMs / 50, 50, [&](int32_t ms) { run(screen, ms); },
            [&] { return glrender::paintFrame(graph, readBack, [&](FDrawContext& c) { screen.draw(c); }); },
            worst, best);
        EXPECT_GT(share, minimumShare) << "3:1 or more in " << share * 100 << " % of the frames; from "
                                       << worst << ":1 to " << best << ":1";
        EXPECT_GE(best, 4.5) << "at its brightest the prompt reads as any text does";
        drawScreen(screen, name, 3);
    };
    {
        // The splash screen once the main menu is built: the band shows and
        // its words blink, fading in first.
        FRefT<FScreen> screen = showKind(k_splashScreen, 200);
        ASSERT_FALSE(screen.isNull());
        auto& splash = dynamic_cast<ZibboSplashScreen&>(*screen);
        splash.m_shownOnActivation->setVisible(false);
        splash.m_readyGroup->setVisible(true);
        FLabel& press = *splash.m_pressLabel;
        press.setAlpha(255);
        std::vector<uint8_t> with, without;
        const Ink words = inkOf(*screen, press, with, without);
        const glrender::Lettering lettering = glrender::letteringOver(with, without, words);
        press.setAlpha(0);
        startAlphaTween(splash.m_blinkFade, 255, ZibboSplashScreen::k_blinkMs);
        expectMostlyReadable(*screen, lettering, 2 * ZibboSplashScreen::k_blinkMs, 0.3, "splash-blink");
    }
    {
        FRefT<FScreen> screen = showKind(k_legalScreen, 100);
        ASSERT_FALSE(screen.isNull());
        auto& legal = dynamic_cast<LegalScreen&>(*screen);
        FImageWidget& pulse = *legal.m_pulseImage;
        const uint8_t alpha = static_cast<uint8_t>(pulse.widgetColour() >> 24);
        pulse.setWidgetAlpha(255);
        std::vector<uint8_t> with, without;
        const Ink band = inkOf(*screen, pulse, with, without);
        pulse.setWidgetAlpha(alpha);
        expectMostlyReadable(*screen, glrender::letteringOnFace(with, band, pulse.height() / 5),
                             2 * LegalScreen::k_pulseMs, 0.5, "legal-pulse");
    }
}

// The menus' buttons carry their words in the middle of their faces, and the
// play button's magnifier on its face.
TEST_F(MenuRenderTest, TheMenuButtonsCaptionsSitInTheMiddleOfTheirFaces)
{
    for (int32_t kind : {k_mainMenuScreen, k_profileScreen, k_profileMenuScreen}) {
        SCOPED_TRACE("screen kind " + std::to_string(kind));
        FRefT<FScreen> screen = showKind(kind, 2400);
        ASSERT_FALSE(screen.isNull());
        std::vector<AnimatedMenuButton*> buttons;
        if (auto* menu = dynamic_cast<MainMenuScreen*>(screen.get()))
            buttons = {menu->playMenuButton(), menu->optionsMenuButton(), menu->quitMenuButton()};
        if (auto* profiles = dynamic_cast<ProfileScreen*>(screen.get()))
            for (int32_t slot = 0; slot < 6; ++slot)
                buttons.push_back(profiles->slotMenuButton(slot));
        if (auto* choice = dynamic_cast<ProfileMenuScreen*>(screen.get()))
            buttons = {choice->regularMenuButton(), choice->kidsMenuButton()};
        ASSERT_FALSE(buttons.empty());
        for (AnimatedMenuButton* button : buttons) {
            button->stopWiggle();
            button->setAlpha(255);
        }
        for (AnimatedMenuButton* button : buttons) {
            ASSERT_NE(button->caption(), nullptr);
            SCOPED_TRACE(button->caption()->text().toUtf8());
            FButton* face = nullptr;
            for (FWidget* child : button->children())
                if (auto* clickArea = dynamic_cast<FButton*>(child);
                    clickArea != nullptr && !clickArea->skin().isNull())
                    face = clickArea;
            ASSERT_NE(face, nullptr);
            const FPointI at = face->getAbsolutePosition();
            const FRectI faceRect{at.x, at.y, at.x + face->width(), at.y + button->imageSize().y};
            const Ink words = inkOf(*screen, *button->caption());
            ASSERT_FALSE(words.empty());
            // Within a few pixels: a descender or an apostrophe moves the
            // words' box; a caption raised by a tenth of its face is 11 off.
            EXPECT_NEAR(words.centreY(), (faceRect.top + faceRect.bottom) / 2.0, 6.0)
                << "words " << words.top << ".." << words.bottom << " on a face " << faceRect.top << ".."
                << faceRect.bottom;
            EXPECT_TRUE(words.left >= faceRect.left && words.right <= faceRect.right)
                << "the words fit the face";
            if (FImageWidget* icon = button->icon()) {
                const Ink picture = inkOf(*screen, *icon);
                ASSERT_FALSE(picture.empty());
                const int32_t border = 4;
                EXPECT_TRUE(
                    picture.left >= faceRect.left + border && picture.right <= faceRect.right - border &&
                    picture.top >= faceRect.top + border && picture.bottom <= faceRect.bottom - border)
                    << "icon " << picture.left << "," << picture.top << ".." << picture.right << ","
                    << picture.bottom << " over the face's edge";
                EXPECT_LE(picture.right, words.left) << "the icon stands beside the words";
            }
        }
    }
}

// Without a profile the profile screen hides its edit and delete buttons:
// nothing of them shows where they stand, their pictures included (a picture
// without its button would be a button that does nothing).
TEST_F(MenuRenderTest, WithoutAProfileNothingOfTheEditAndDeleteButtonsShows)
{
    FRefT<FScreen> screen = showKind(k_profileScreen, 2400);
    ASSERT_FALSE(screen.isNull());
    auto& profiles = dynamic_cast<ProfileScreen&>(*screen);
    ASSERT_FALSE(profiles.m_editButton->isVisible());
    ASSERT_FALSE(profiles.m_deleteButton->isVisible());
    const FRectI edit = profiles.m_editButton->rect();
    const FRectI del = profiles.m_deleteButton->rect();
    const FRectI area{std::min(edit.left, del.left) - 48, std::min(edit.top, del.top),
                      std::max(edit.right, del.right) + 16, profiles.m_deleteCaption->rect().bottom};
    const std::vector<uint8_t> frame =
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen->draw(context); });
    ASSERT_EQ(frame.size(), 800u * 600u * 4u);
    // The screen behind them is one colour there.
    const std::size_t corner =
        (static_cast<std::size_t>(area.top) * 800u + static_cast<std::size_t>(area.left)) * 4u;
    int32_t drawn = 0;
    for (int32_t y = area.top; y < std::min(area.bottom, 600); ++y)
        for (int32_t x = std::max(area.left, 0); x < std::min(area.right, 800); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 800u + static_cast<std::size_t>(x)) * 4u;
            if (!std::equal(&frame[i], &frame[i] + 3, &frame[corner])) ++drawn;
        }
    EXPECT_LT(drawn, 40) << drawn << " pixels drawn where the hidden buttons stand";
    // With a profile they show, each with its picture on its face.
    for (FWidget* widget :
         std::initializer_list<FWidget*>{profiles.m_editButton.get(), profiles.m_deleteButton.get(),
                                         profiles.m_editCaption.get(), profiles.m_deleteCaption.get()})
        widget->setVisible(true);
    profiles.m_editButton->setEnabled(true);
    profiles.m_deleteButton->setEnabled(true);
    drawScreen(*screen, "kind-14-modes", 20);
    expectWrappedInside(*profiles.m_editCaption);
    expectWrappedInside(*profiles.m_deleteCaption);
}

// The menus' backdrop sets its caps on its panel's top and bottom edges,
// starting at the panel's left: each cap is as wide as the panel (a wider one
// would overhang on one side only), and where the caps come to rest they
// cover none of the screen's words or buttons.
TEST_F(MenuRenderTest, TheBackdropsCapsSpanTheirPanelAndCoverNothing)
{
    const auto check = [&](auto& layout) {
        const FRectI panel = layout.m_backdropPanel->rect();
        std::vector<FRectI> caps;
        for (FImageWidget* cap : {layout.m_topCap.get(), layout.m_bottomCap.get()})
            EXPECT_EQ(cap->width(), panel.right - panel.left) << "a cap as wide as its panel";
        caps.push_back({panel.left, panel.top - layout.m_topCap->height(), panel.right, panel.top});
        caps.push_back({panel.left, panel.bottom, panel.right, panel.bottom + layout.m_bottomCap->height()});
        for (FWidget* child : layout.children()) {
            auto* label = dynamic_cast<FLabel*>(child);
            auto* button = dynamic_cast<FButton*>(child);
            if ((label == nullptr && button == nullptr) || !child->isVisible()) continue;
            if (label != nullptr && label->text().empty()) continue;
            const Ink drawn = inkOf(layout, *child);
            if (drawn.empty()) continue;
            for (const FRectI& cap : caps)
                EXPECT_TRUE(drawn.right <= cap.left || drawn.left >= cap.right || drawn.bottom <= cap.top ||
                            drawn.top >= cap.bottom)
                    << (label != nullptr ? label->text().toUtf8() : button->caption().text().toUtf8())
                    << " at " << drawn.left << "," << drawn.top << ".." << drawn.right << "," << drawn.bottom
                    << " under the cap " << cap.top << ".." << cap.bottom;
        }
    };
    for (int32_t kind :
         {k_mainMenuScreen, k_profileScreen, k_nameEntryScreen, k_avatarSelectScreen, k_profileMenuScreen}) {
        SCOPED_TRACE("screen kind " + std::to_string(kind));
        FRefT<FScreen> screen = showKind(kind, 100);
        ASSERT_FALSE(screen.isNull());
        if (auto* menu = dynamic_cast<ScreenLayout18*>(screen.get())) check(*menu);
        if (auto* profiles = dynamic_cast<ScreenLayout26*>(screen.get())) check(*profiles);
        if (auto* name = dynamic_cast<ScreenLayout20*>(screen.get())) check(*name);
        if (auto* avatar = dynamic_cast<ScreenLayout02*>(screen.get())) check(*avatar);
        if (auto* choice = dynamic_cast<ScreenLayout08*>(screen.get())) check(*choice);
    }
}

// The main menu's options overlay opens over the menu's two tilted
// pictures, which stay: none of its buttons stands on them.
TEST_F(MenuRenderTest, TheOptionsOverlaysButtonsStandClearOfTheMenusPictures)
{
    FRefT<FScreen> screen = showKind(k_mainMenuScreen, 100);
    ASSERT_FALSE(screen.isNull());
    auto& menu = dynamic_cast<MainMenuScreen&>(*screen);
    // Where the menu's title draws before the overlay opens over it.
    const Ink title = inkOf(*screen, *menu.ScreenLayout18::m_titleLabel);
    ASSERT_FALSE(title.empty());
    menu.openOptionsPanel();
    run(*screen, 1500);
    // Over the main menu the overlay shows its reset, screen and legal
    // buttons too (the game module shows them on that screen only).
    for (FButton* button :
         {menu.m_resetButton.get(), menu.m_displayModeButton.get(), menu.m_legalButton.get()})
        button->setVisible(true);
    for (FImageWidget* picture : {menu.m_leftPicture.get(), menu.m_rightPicture.get()}) {
        ASSERT_TRUE(picture->isVisible());
        const Ink drawn = inkOf(*screen, *picture);
        ASSERT_FALSE(drawn.empty());
        for (FButton* button : {menu.m_resetButton.get(), menu.m_displayModeButton.get(),
                                menu.m_legalButton.get(), menu.m_okButton.get(), menu.m_cancelButton.get()}) {
            ASSERT_TRUE(button->isVisible());
            const FPointI at = button->getAbsolutePosition();
            EXPECT_TRUE(at.x + button->width() <= drawn.left || at.x >= drawn.right ||
                        at.y + button->height() <= drawn.top || at.y >= drawn.bottom)
                << "\"" << button->caption().text().toUtf8() << "\" over a picture at " << drawn.left << ","
                << drawn.top << ".." << drawn.right << "," << drawn.bottom;
        }
    }
    // The overlay's top piece comes to rest below the menu's title, which
    // stays whole above it.
    EXPECT_GE(menu.m_topPiece->getAbsolutePosition().y, title.bottom) << "the top piece cuts the title";
    drawScreen(*screen, "kind-11-options", 20);
}

// The menus' titles are light words over the slides of the shared backdrop:
// where the titles stand (the slides' top third) each slide is dark enough
// for them to read, or a title vanishes into a light sky and its clouds.
TEST_F(MenuRenderTest, TheTitlesReadOverEverySlideOfTheMenusBackdrop)
{
    FRefT<FScreen> screen = showKind(k_mainMenuScreen, 100);
    ASSERT_FALSE(screen.isNull());
    auto& menu = dynamic_cast<MainMenuScreen&>(*screen);
    const uint32_t ink = menu.m_titleLabel->colourTable()[0];
    const auto luminance = [](uint32_t r, uint32_t g, uint32_t b) { return (r * 3 + g * 6 + b) / 10.0; };
    const double title = luminance(ink >> 16 & 0xFF, ink >> 8 & 0xFF, ink & 0xFF);
    int slide = 0;
    for (const FRef& picture : {menu.m_backdropPicture0, menu.m_backdropPicture1, menu.m_backdropPicture2,
                                menu.m_backdropPicture3}) {
        SCOPED_TRACE("slide " + std::to_string(slide++));
        FRefT<FImage> image(picture);
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image->hasPixels());
        const FImagePoint size = image->getRootImageSize();
        const int32_t band = size.y / 3;
        std::vector<uint8_t> rgba(static_cast<size_t>(size.x) * static_cast<size_t>(band) * 4u);
        image->copyRegionTo(rgba.data(), {size.x, band}, k_pixelRgba8, FTopDownRect{0, 0, size.x, band},
                            {0, 0});
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            sum += luminance(rgba[i], rgba[i + 1], rgba[i + 2]);
        const double ground = sum / static_cast<double>(rgba.size() / 4);
        EXPECT_GT(title - ground, 100.0) << "titles of luminance " << title << " over a ground of " << ground;
    }
}

} // namespace
