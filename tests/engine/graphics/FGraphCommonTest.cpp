/*
 * Checks the graphics module at two levels. The first five tests call FGraphCommon's static
 * helpers with tables of inputs and expected results: fitting an 800 x 600 picture into a client
 * area, classing a display by its width-to-height ratio, the full-screen transform and picture
 * rect, the title picked from locale variables, and the tier of a video-memory byte count.
 * GraphTest then drives a FakeGraph registered with a live FApplication, opening its window
 * through open() and reading back what reached the fake platform and recording device:
 * platformCalls, presents, device.calls, draws, created and released textures.
 */
#include "graphics/FGraphCommon.h"

#include "FakeGraph.h"
#include "core/FApplication.h"
#include "core/FErrorHandler.h"
#include "graphics/FCursorImage.h"
#include "graphics/FDisplayListener.h"
#include "graphics/FShapeEmitter.h"
#include "graphics/FTextureRegistry.h"
#include "image/FPictureBound.h"
#include "io/FContentBounds.h"
#include "support/EnvGuard.h"
#include "support/QuietErrorHandler.h"

#include <gtest/gtest.h>

namespace {

// Each case fits the 800 x 600 picture into the client, keeping its ratio, and centres it. For
// 1000 x 600 the height holds the scale at 1, so the picture is 800 wide with (1000 - 800) / 2 =
// 100 left on each side. For 400 x 600 the width gives scale 0.5, a 300-high picture and (600 -
// 300) / 2 = 150 above and below.
TEST(GraphGeometryTest, LetterboxFitCentresThePicture)
{
    struct Case
    {
        FPointI client;
        FRectI expected;
    } const cases[] = {
        {{1000, 600}, {100, 0, 900, 600}}, // wider: strips left and right
        {{805, 600}, {0, 0, 805, 600}},    // within 1 %: the client's width
        {{800, 700}, {0, 50, 800, 650}},   // taller: strips above and below
        {{1600, 1200}, {0, 0, 1600, 1200}}, {{400, 600}, {0, 150, 400, 450}},
    };
    for (const Case& c : cases) {
        // The rect goes in as the whole client area, so the 805 x 600 and 1600 x 1200 rows, whose
        // expected rect is that same area, show nothing is cut when the ratio is close enough.
        FRectI rect{0, 0, c.client.x, c.client.y};
        FGraphCommon::letterboxFit(c.client, {800, 600}, rect);
        EXPECT_EQ(rect, c.expected) << c.client.x << " x " << c.client.y;
    }
}

// The class follows width divided by height. The exact-ratio rows pin the edges: 1.55 and 1.8 both
// fall back to 4:3, while 1.7 is still 16:9 and 1.6 is 16:10. A 0 x 0 display, which has no ratio,
// also gives 4:3.
TEST(GraphGeometryTest, AspectClassesComeFromTheDisplayRatio)
{
    struct Case
    {
        FPointI display;
        FGraphCommon::AspectClass expected;
    } const cases[] = {
        {{1700, 1000}, FGraphCommon::k_aspect16by9},  // exactly 1.7
        {{1550, 1000}, FGraphCommon::k_aspect4by3},   // exactly 1.55
        {{1800, 1000}, FGraphCommon::k_aspect4by3},   // exactly 1.8
        {{1920, 1200}, FGraphCommon::k_aspect16by10}, // 1.6
        {{1920, 1080}, FGraphCommon::k_aspect16by9},  {{1024, 768}, FGraphCommon::k_aspect4by3},
        {{0, 0}, FGraphCommon::k_aspect4by3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FGraphCommon::aspectClass(c.display), c.expected) << c.display.x << " x " << c.display.y;
}

TEST(GraphGeometryTest, FullScreenPlacesThePictureByTheAspectTransform)
{
    // The 1024 x 768 back buffer fills the screen; 800 x 600 of picture
    // become 800 x 720 at (112, 24) for 16:10 and 800 x 768 at (112, 0) for
    // 16:9, scaled with the screen.
    const FScreenTransform wide10 = FGraphCommon::aspectTransform(FGraphCommon::k_aspect16by10, true);
    // From the numbers above, the y scale is 720 / 600 = 1.2 for 16:10 and 768 / 600 = 1.28 for
    // 16:9, and (1024 - 800) / 2 = 112 centres the picture across.
    const FScreenTransform wide9 = FGraphCommon::aspectTransform(FGraphCommon::k_aspect16by9, true);
    EXPECT_EQ(FGraphCommon::pictureRect({1024, 768}, {800, 600}, true, {1024, 768}, wide10),
              (FRectI{112, 24, 912, 744}));
    EXPECT_EQ(FGraphCommon::pictureRect({1024, 768}, {800, 600}, true, {1024, 768}, wide9),
              (FRectI{112, 0, 912, 768}));
    EXPECT_EQ(FGraphCommon::pictureRect({2048, 1536}, {800, 600}, true, {1024, 768}, wide10),
              (FRectI{224, 48, 1824, 1488}));
    // Outside full screen the offsets are zero, and the fourth value is the reciprocal of the
    // second: 1 / 1.28 = 0.78125.
    EXPECT_EQ(FGraphCommon::aspectTransform(FGraphCommon::k_aspect16by9, false),
              (FScreenTransform{1.0f, 1.28f, 1.0f, 0.78125f, 0.0f, 0.0f}));
    EXPECT_EQ(FGraphCommon::aspectBackBuffer(FGraphCommon::k_aspect4by3), (FPointI{800, 600}));
}

// Only the French locales in the table give the French title; English, German, Italian, C and no
// variable at all give the English one.
TEST(GraphGeometryTest, TheTitleAtCreationIsFrenchWhenTheSystemsInterfaceLanguageIs)
{
    // LC_ALL, then LC_MESSAGES, then LANG: the first that is set and not empty.
    struct Case
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* title;
    } const cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", "Zobbo au Loin"},
        {nullptr, nullptr, "fr_CA", "Zobbo au Loin"},
        {nullptr, nullptr, "en_US.UTF-8", "Zibbo Far Afield"},
        {nullptr, nullptr, "de_DE.UTF-8", "Zibbo Far Afield"},
        {nullptr, nullptr, "it_IT.UTF-8", "Zibbo Far Afield"},
        {nullptr, nullptr, "C", "Zibbo Far Afield"},
        {nullptr, nullptr, nullptr, "Zibbo Far Afield"},
        {nullptr, "fr_BE.UTF-8", "en_GB.UTF-8", "Zobbo au Loin"},
        {nullptr, "en_GB.UTF-8", "fr_FR.UTF-8", "Zibbo Far Afield"},
        {"fr_FR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "Zobbo au Loin"},
        {"en_US.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", "Zibbo Far Afield"},
        {"", "", "fr_FR.UTF-8", "Zobbo au Loin"},
    };
    // The three guards live for one pass of the loop, so their destructors run before the next
    // case sets its own values.
    for (const Case& c : cases) {
        const EnvGuard all("LC_ALL", c.all);
        const EnvGuard messages("LC_MESSAGES", c.messages);
        const EnvGuard lang("LANG", c.lang);
        EXPECT_EQ(FGraphCommon::titleAtCreation(), c.title)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// Each pair is a byte count and its expected tier. Pairs straddling an edge, such as 12582912
// giving 0 and 12582913 giving 1, show that a tier includes its upper bound; 0x7FFFFFFF lands in
// the top tier, 5.
TEST(GraphGeometryTest, VideoMemoryTiers)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},        {12582912, 0},  {12582913, 1},  {33554432, 1},  {67108864, 2},  {71303168, 2},
        {71303169, 3}, {138412032, 3}, {272629760, 4}, {272629761, 5}, {0x7FFFFFFF, 5}};
    for (const auto& [bytes, tier] : cases)
        EXPECT_EQ(FGraphCommon::videoMemoryTierOf(bytes), tier) << bytes;
}

// m_application is declared before m_graph, so it is built first and destroyed last, and the graph
// appears in its graphics slot.
class GraphTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE inside a helper returns only from the helper, not from the calling test.
    void open(int32_t mode = FGraph::k_modeFixedWindow)
    {
        m_graph.createWindowAndDevice({800, 600}, {800, 600}, mode);
        ASSERT_TRUE(m_graph.hasWindow());
    }

    FApplication m_application;
    FakeGraph m_graph;
};

TEST_F(GraphTest, PublishesItselfInTheGraphicsSlot)
{
    // Nothing has been opened yet, so the graph is already in the slot right after construction,
    // seen through its FAppListener base.
    EXPECT_EQ(m_application.service(k_slotGraphics), static_cast<FAppListener*>(&m_graph));
}

TEST_F(GraphTest, SizeQueries)
{
    open();
    // 800 x 600 is exactly 4:3 and 1024 x 768 is too, and both read as not wider, so the
    // comparison is strict.
    EXPECT_FALSE(m_graph.isWiderThan4by3());
    EXPECT_FALSE(m_graph.isFullScreen());
    m_graph.setApplicationSize({1280, 720});
    EXPECT_TRUE(m_graph.isWiderThan4by3());
    m_graph.setApplicationSize({1024, 768});
    EXPECT_FALSE(m_graph.isWiderThan4by3());
}

TEST_F(GraphTest, FullScreenNeedsTheWholeApplicationSize)
{
    open(FGraph::k_modeFullScreen);
    EXPECT_TRUE(m_graph.isFullScreen());
    // Narrowing the application size alone, with no mode change, makes isFullScreen false.
    m_graph.setApplicationSize({640, 600});
    EXPECT_FALSE(m_graph.isFullScreen());
}

TEST_F(GraphTest, AFullScreenWindowThatCannotOpenFallsBackToAWindow)
{
    // failOpen makes every window creation in the fake fail, so the fallback fails too and the
    // call throws.
    m_graph.failOpen = true;
    // The quiet handler is installed only around the failing call, and the previous one is put
    // back, so other tests keep the usual error handling.
    QuietErrorHandler quiet;
    FErrorHandler* previous = FErrorHandler::install(&quiet);
    EXPECT_ANY_THROW(m_graph.createWindowAndDevice({800, 600}, {800, 600}, FGraph::k_modeFullScreen));
    FErrorHandler::install(previous);
    // Modes tried, in order: full screen (mode 0, as the mode-change test shows), then one
    // windowed mode; nothing stays open after both fail.
    EXPECT_EQ(m_graph.openedModes, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(m_graph.hasWindow());
}

TEST_F(GraphTest, ModeChanges)
{
    open();
    EXPECT_EQ(m_graph.getViewportRect(), (FRectI{0, 0, 800, 600}));
    m_graph.setWindowMode(FGraph::k_modeDesktopBorderless); // only the record changes
    m_graph.setWindowMode(FGraph::k_modeDesktopBorderless);
    EXPECT_EQ(m_graph.getWindowMode(), FGraph::k_modeDesktopBorderless);
    EXPECT_TRUE(m_graph.platformCalls.empty());

    // Returning to the fixed window adds no platform call either; the final list holds only the
    // full-screen and resizable switches.
    m_graph.setWindowMode(FGraph::k_modeFixedWindow);
    // The display is set before entering full screen because the transform is chosen from it: 1920
    // / 1200 = 1.6 is the 16:10 class.
    m_graph.display = {1920, 1200};
    m_graph.setWindowMode(FGraph::k_modeFullScreen);
    EXPECT_EQ(m_graph.getScreenTransform(), (FScreenTransform{1.0f, 1.2f, 1.0f, 0.8333333f, 112.0f, 24.0f}));
    // The 1024 x 768 back buffer stretched to 1920 x 1200.
    EXPECT_EQ(m_graph.getViewportRect(), (FRectI{210, 38, 1710, 1163}));
    m_graph.setWindowSize({640, 480}); // nothing in full screen
    m_graph.setWindowMode(FGraph::k_modeResizableWindow);
    EXPECT_EQ(m_graph.getScreenTransform(), FScreenTransform{});
    // Only the two real mode switches reached the platform; the setWindowSize made in full screen
    // added nothing.
    EXPECT_EQ(m_graph.platformCalls, (std::vector<std::string>{"mode 0", "mode 2"}));
}

TEST_F(GraphTest, CursorRequestsReachThePlatformOnlyWhenTheyChangeSomething)
{
    open();
    // The second hide changes nothing and so makes no call.
    m_graph.showSystemCursor(false);
    m_graph.showSystemCursor(false);
    m_graph.setSystemCursorVisible(true);
    FRefT<FCursorImage> cursor =
        makeRef(engineNew<FCursorImage>(k_memObject, FRefT<FImage>(), FPointI{1, 2}));
    // Setting the same cursor again makes no call; a null cursor reaches the platform as "arrow".
    m_graph.setCursor(cursor);
    m_graph.setCursor(cursor);
    m_graph.setCursor(FRefT<FCursorImage>());
    m_graph.clipCursor({0, 0, 10, 10});
    m_graph.releaseCursorClip();
    EXPECT_EQ(m_graph.platformCalls,
              (std::vector<std::string>{"hideCursor", "showCursor", "cursor", "arrow", "clip", "unclip"}));
}

// Each requestRedraw adds one pending paint, and each onPaint with a window consumes one: two
// requests then one paint leave pendingPaints at 1, and the next paint brings presents to 3.
TEST_F(GraphTest, OnePaintRendersOnePendingFrame)
{
    m_graph.onPaint();
    EXPECT_EQ(m_graph.presents, 0); // no window yet
    open();
    m_graph.onPaint(); // the first frame after creation
    EXPECT_EQ(m_graph.presents, 1);
    // Nothing is pending now, so this paint presents nothing.
    m_graph.onPaint();
    EXPECT_EQ(m_graph.presents, 1);
    m_graph.requestRedraw();
    m_graph.requestRedraw();
    m_graph.onPaint();
    EXPECT_EQ(m_graph.pendingPaints(), 1);
    m_graph.onPaint();
    EXPECT_EQ(m_graph.presents, 3);
    EXPECT_EQ(m_graph.presentedFrames(), 3u);
}

TEST_F(GraphTest, EveryFrameStartsFromTheSameState)
{
    open();
    // Uses up the paint pending from creation, so later paints show the recorded frames.
    m_graph.onPaint();
    m_graph.setBackgroundImage(makeSolidImage(8, 8, 0xFF00FF00u));
    FDrawContext& context = *m_graph.getDrawContext();
    FRefT<FImage> sprite = makeSolidImage(4, 4, 0xFFFFFFFFu);

    m_graph.beginFrameRecording();
    // The pushed blend mode is never popped, so a state carried over would show in the next
    // frame's calls.
    context.buffer()->pushBlendMode(k_blendAdditive);
    FShapeEmitter::drawImage(context, sprite, {10, 10});
    m_graph.endFrameRecording();
    m_graph.onPaint();

    m_graph.beginFrameRecording();
    FShapeEmitter::pushColouredPolygon(context, 0xFF0000FFu, {0, 0, 10, 10});
    m_graph.endFrameRecording();
    m_graph.onPaint();
    EXPECT_EQ(m_graph.device.calls.back(), "end");
    // From the last "begin": the whole window cleared (the picture fills it,
    // so no background shows), then the picture with the recorded clear and
    // the coloured shape, untextured, drawn opaque, and the default blend
    // mode again for whatever comes after the picture.
    std::vector<std::string> frame;
    // Walks the calls backwards to the last "begin"; a reverse iterator's base() points one past
    // the element it names, so it.base() - 1 is that "begin", and the loop stops once frame is
    // filled.
    for (auto it = m_graph.device.calls.rbegin(); it != m_graph.device.calls.rend() && frame.empty(); ++it) {
        if (*it == "begin") frame.assign(it.base() - 1, m_graph.device.calls.end());
    }
    EXPECT_EQ(frame, (std::vector<std::string>{"begin", "viewport", "clear", "viewport", "clear", "opaque",
                                               "draw", "alpha", "end"}));
    // The earlier frame's sprite is not among the draws, so draws holds only the last frame here.
    ASSERT_EQ(m_graph.device.draws.size(), 1u);
    EXPECT_EQ(m_graph.device.draws[0].kind, k_vertexColoured);
    EXPECT_EQ(m_graph.device.draws[0].texture, 0u);
    EXPECT_EQ(m_graph.device.viewports.back(), (FRectI{0, 0, 800, 600}));

    // A redraw without a new recording shows the last frame again, also
    // while the next one is being recorded.
    m_graph.beginFrameRecording();
    FShapeEmitter::pushColouredPolygon(context, 0xFFFF0000u, {0, 0, 10, 10});
    // A redraw during recording replays the last finished recording, so the colour is still
    // 0xFF0000FFu.
    m_graph.requestRedraw();
    m_graph.onPaint();
    ASSERT_EQ(m_graph.device.draws.size(), 1u);
    EXPECT_EQ(m_graph.device.draws[0].coloured[0].colour, 0xFF0000FFu);
    m_graph.endFrameRecording();
    // No requestRedraw precedes this paint, yet it shows the new colour: ending the recording
    // leaves a paint pending by itself.
    m_graph.onPaint();
    ASSERT_EQ(m_graph.device.draws.size(), 1u);
    EXPECT_EQ(m_graph.device.draws[0].coloured[0].colour, 0xFFFF0000u);
}

// Where the window is wider or taller than the picture, the background
// fills the bands beside it, its own part of the picture in each; it is
// never drawn where the picture lies.
TEST_F(GraphTest, TheBackgroundShowsOnlyBesideThePicture)
{
    // For 1000 x 600 the picture covers 100..900 and the window's 1000 pixels span 800 units, so
    // each 100-pixel band is 80 units: 0..80 and 720..800. For 800 x 700 the 600-high picture
    // leaves 50 pixels above and below, each 600 * 50 / 700 units.
    struct Case
    {
        FPointI client;
        // The bands in the application units spanning the window: x from the
        // left, y up from the bottom (left, lower, right, upper).
        std::vector<FRectF> bands;
    } const cases[] = {
        {{800, 600}, {}},
        {{1000, 600}, {{0, 0, 80, 600}, {720, 0, 800, 600}}},
        {{800, 700}, {{0, 600 - 600.0f * 50 / 700, 800, 600}, {0, 0, 800, 600.0f * 50 / 700}}},
    };
    // Resizable, so onWindowResized can change the client area between cases.
    open(FGraph::k_modeResizableWindow);
    m_graph.setBackgroundImage(makeSolidImage(8, 8, 0xFF00FF00u));
    for (const Case& c : cases) {
        m_graph.onWindowResized(c.client);
        m_graph.requestRedraw();
        m_graph.onPaint();
        const std::string name = std::to_string(c.client.x) + " x " + std::to_string(c.client.y);
        // Nothing was recorded for the picture, so the draws are the bands alone, one each; an
        // exact 800 x 600 client has none.
        ASSERT_EQ(m_graph.device.draws.size(), c.bands.size()) << name;
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const RecordingDevice::Draw& band = m_graph.device.draws[i];
            ASSERT_EQ(band.textured.size(), 4u) << name;
            // The box starts inverted so the first vertex sets every side.
            FRectF box{800, 600, 0, 0};
            for (const FTexturedVertex& v : band.textured) {
                box = {std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x),
                       std::max(box.bottom, v.y)};
                // The background stretches over the whole window.
                EXPECT_NEAR(v.u, v.x / 800, 1e-5f) << name;
                EXPECT_NEAR(v.v, v.y / 600, 1e-5f) << name;
            }
            EXPECT_NEAR(box.left, c.bands[i].left, 1e-3f) << name << " band " << i;
            EXPECT_NEAR(box.top, c.bands[i].top, 1e-3f) << name << " band " << i;
            EXPECT_NEAR(box.right, c.bands[i].right, 1e-3f) << name << " band " << i;
            EXPECT_NEAR(box.bottom, c.bands[i].bottom, 1e-3f) << name << " band " << i;
        }
    }
}

// The sprite's one texture is created on the paint; destroying the window must release it, clear
// the image's material and close the platform window.
TEST_F(GraphTest, DestroyingTheWindowGivesEveryTextureBack)
{
    open();
    FRefT<FImage> sprite = makeSolidImage(4, 4, 0xFFFFFFFFu);
    FShapeEmitter::drawImage(m_graph.beginFrameRecording(), sprite, {10, 10});
    m_graph.endFrameRecording();
    m_graph.onPaint();
    ASSERT_EQ(m_graph.device.created.size(), 1u);
    m_graph.destroyWindow();
    EXPECT_FALSE(m_graph.hasWindow());
    EXPECT_EQ(m_graph.device.released, (std::vector<uint32_t>{1}));
    EXPECT_FALSE(sprite->material()->hasTexture());
    EXPECT_EQ(m_graph.platformCalls.back(), "close");
    // A second destroy finds no window and adds no platform call; the count stays at 2.
    m_graph.destroyWindow(); // once only
    EXPECT_EQ(m_graph.platformCalls.size(), 2u);
}

// The decoders take no picture the device could not draw as one texture: the
// module tells them the device's largest texture once it has one, and lets
// go of it with the device. A device that takes larger textures than the
// engine's own bound leaves that bound.
TEST_F(GraphTest, TheDevicesLargestTextureBoundsThePicturesDecoded)
{
    // Each row pairs a device's largest texture side with the bound expected: 1024 is below the
    // engine's own bound and replaces it, while 16384 and 0 leave that bound in place.
    const struct
    {
        int32_t deviceSide;
        int32_t largest;
    } cases[] = {{1024, 1024}, {16384, FContentBounds::k_pictureSide}, {0, FContentBounds::k_pictureSide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceSide);
        m_graph.maxTextureSize = c.deviceSide;
        // Each pass opens and destroys again, checking the bound while the device exists and after
        // it is gone.
        open();
        EXPECT_EQ(FPictureBound::largestSide(), c.largest);
        m_graph.destroyWindow();
        EXPECT_EQ(FPictureBound::largestSide(), FContentBounds::k_pictureSide);
    }
}

} // namespace
