/*
 * Tests a screen's focus handling, its routing of keys and pointer events, its camera keys and the
 * reading of screen files into it. The fixture gives a logging screen with two logging leaves, a
 * on the stack and b held by a registry, and links a's neighbour for key 0xE004 to b by registry
 * id. Focus changes, routed keys and pointer events all append to the screen's one log, and tests
 * compare it with the exact expected order. The later tests write screen files with the content
 * writers, read them through FScreenFileReader into a TestScreen, and check the tree, camera,
 * logical size, pictures and redraw requests.
 */
#include "UiTestSupport.h"

#include "asset/FScreenFileReader.h"
#include "asset/FScreenRegistry.h"
#include "core/FApplication.h"
#include "graphics/FDisplayListener.h"
#include "image/FImage.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/contentwriters/WidgetRecordWriter.h"
#include "ui/FImageWidget.h"
#include "ui/FWidgetFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// A screen that logs its focus changes and its own key presses.
class LoggingScreen : public TestScreen
{
public:
    // The screen and every FocusWidget in a test write to this one vector, so the log keeps the
    // order of events across all of them.
    std::vector<std::string> log;
    void onFocusChanged(FWidget*) override { log.push_back("focus changed"); }
    void onKeyDown(uint32_t key) override { log.push_back("screen key " + std::to_string(key)); }
    void onKeyPreview(uint32_t key) override { log.push_back("preview " + std::to_string(key)); }
};

// A leaf that also logs keys and focus.
class FocusWidget : public LoggingWidget
{
public:
    FocusWidget(FContainer* parent, std::string name, std::vector<std::string>& log, FRectI rect)
        : LoggingWidget(parent, name, log, rect), m_name(name), m_log(log)
    {
    }
    void onKeyDown(uint32_t key) override { m_log.push_back(m_name + ":key " + std::to_string(key)); }

private:
    std::string m_name;
    // This refers to the screen's log. In the fixture the screen is declared before a and b, so
    // the log outlives them.
    std::vector<std::string>& m_log;
};

struct ScreenFixture : ::testing::Test
{
    LoggingScreen screen;
    FocusWidget a{&screen, "a", screen.log, {0, 0, 10, 10}};
    // b is held by the registry, as layout-built widgets are.
    FScreenRegistry registry;
    FocusWidget& b = *engineNew<FocusWidget>(k_memObject, &screen, "b", screen.log, FRectI{20, 0, 40, 10});

    void SetUp() override
    {
        // The registry's reference holds b from here on, which is why b is created with engineNew
        // and only referred to by the fixture.
        registry.storeWidget(2, makeRef(&b));
        a.setNeighbourId(0xE004, 2);
        // Resolving turns a's neighbour id 2 into the widget stored under it. It must come after
        // storeWidget, or the id would find nothing.
        a.resolveLinks(registry);
        // Construction and linking may already have logged, so the log is cleared and each test
        // sees only its own events.
        screen.log.clear();
    }
};

TEST_F(ScreenFixture, KeysNavigateFromTheFocusOrReachIt)
{
    screen.setFocus(&a);
    // Taking the focus moves pointer 0 to the widget's centre: (5, 5) for a, and (10, 5) for b,
    // the middle of its 20 px width.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"a:move(0 5,5)", "focus changed"}));
    screen.log.clear();
    screen.routeKeyDown(0xE003); // no neighbour: the focus gets the key
    screen.routeKeyDown(0xE004); // neighbour: focus moves
    // 0xE003 is 57347 and 0xE004 is 57348. The screen previews every key first; a key with a
    // neighbour moves the focus (leave, move, focus changed) instead of reaching a.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"preview 57347", "a:key 57347", "preview 57348",
                                                    "a:leave(0)", "b:move(0 10,5)", "focus changed"}));
    EXPECT_EQ(screen.focus(), &b);
    screen.log.clear();
    screen.setFocus(&b); // the current focus: nothing
    EXPECT_TRUE(screen.log.empty());
    b.setVisible(false);
    screen.routeKeyDown(65); // hidden focus: the screen's own key handling
    // Once the focused widget is hidden, the key skips it and goes to the screen's own handler
    // after the preview.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"preview 65", "screen key 65"}));
}

TEST_F(ScreenFixture, ForgottenFocusSendsKeysToTheScreen)
{
    screen.setFocus(&a);
    screen.forgetWidget(&a);
    EXPECT_EQ(screen.focus(), nullptr);
    screen.log.clear();
    screen.routeKeyDown(7);
    screen.setFocus(&b); // no setFocused(false) on a forgotten focus
    EXPECT_EQ(screen.log,
              (std::vector<std::string>{"preview 7", "screen key 7", "b:move(0 10,5)", "focus changed"}));
    screen.setFocus(nullptr); // the screen focuses itself
    EXPECT_EQ(screen.focus(), &screen);
}

TEST_F(ScreenFixture, PadButtonsNavigateOrReachTheFocus)
{
    screen.setFocus(&a);
    screen.log.clear();
    screen.onPointerDown(0, 1, {300, 300}); // right: to b
    EXPECT_EQ(screen.focus(), &b);
    screen.log.clear();
    // A confirm with no neighbour to move to reaches the focused widget with its point untouched
    // (300, 300), not hit-tested against b's rectangle.
    screen.onPointerDown(0, 6, {300, 300}); // confirm without a neighbour: b gets it as it came
    EXPECT_EQ(screen.log, (std::vector<std::string>{"b:down(0 300,300)"}));
    screen.setFocus(nullptr);
    screen.log.clear();
    screen.onPointerDown(0, 1, {25, 5}); // focus on the screen: plain routing
    // With the screen itself focused, buttons route by position, and (25, 5) lies inside b's
    // 20..40 span.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"b:down(0 25,5)"}));
}

TEST_F(ScreenFixture, CaptureTakesEveryEventOfItsPointer)
{
    FContainer panel(&screen, true);
    panel.setWidgetRect({100, 100, 200, 200});
    FocusWidget inner(&panel, "inner", screen.log, {0, 0, 5, 5});
    screen.log.clear();
    inner.capturePointer(1);
    screen.onPointerDown(1, 8, {5, 5});
    screen.onPointerMove(1, {150, 150});
    screen.onPointerUp(1, 8, {0, 0});
    screen.onPointerDown(0, 8, {5, 5}); // another pointer routes normally
    // Captured events are all given in the panel's coordinates, the screen point less (100, 100),
    // even when the point lies outside inner. Pointer 0 is not captured and goes to a by position.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"inner:down(1 -95,-95)", "inner:move(1 50,50)",
                                                    "inner:up(1 -100,-100)", "a:down(0 5,5)"}));
}

// Reads `file` into `screen` through the screen file reader; the widget ids read.
std::vector<int32_t> readScreenFile(const ScreenFile& file, FScreenRegistry& registry, FScreen& screen)
{
    FScreenFileReader reader(registry, nullptr);
    FScreenFileReader::Options options;
    // Naming the screen as owner makes the file's owner tail (camera, layout values, widget tree)
    // load into it.
    options.owner = &screen;
    std::vector<int32_t> ids;
    FRefT<FInStream> stream = streamOver(writeScreenFile(file));
    reader.read(*stream.get(), options, ids);
    return ids;
}
TEST(ScreenTest, CameraKeysFromStreamAndEmptyBlocks)
{
    TestScreen screen;
    // A 16-bit big-endian count of 2, then three 32-bit big-endian values per key.
    std::vector<uint8_t> bytes = {0, 2};
    for (int32_t v : {7, 1500, -250, 8, 0, 1000}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(uint32_t(v) >> shift));
    }
    FRefT<FInStream> stream = streamOver(bytes);
    screen.loadCameraKeys(*stream.get());
    ASSERT_EQ(screen.cameraKeys().size(), 2u);
    // The first value is used as it is and the other two are divided by 1000, so 1500 gives 1.5
    // and -250 gives -0.25. The camera takes the first key.
    EXPECT_EQ(screen.camera(), (FCamera{7.0, 1.5, -0.25}));
    EXPECT_EQ(screen.cameraKeys()[1], (FCamera{8.0, 0.0, 1.0}));
    for (std::vector<uint8_t> empty : {std::vector<uint8_t>{0, 0}, std::vector<uint8_t>{0xFF, 0xFF}}) {
        FRefT<FInStream> none = streamOver(empty);
        screen.loadCameraKeys(*none.get());
        EXPECT_EQ(screen.cameraKeys().size(), 2u);
        // Neither a zero count nor 0xFFFF replaces the keys or the camera already loaded.
        EXPECT_EQ(screen.camera(), (FCamera{7.0, 1.5, -0.25}));
    }
}

TEST(ScreenTest, ScreenFileOwnerTailBuildsTheTree)
{
    // The reader builds children through the factory, so the engine's widget types must be
    // registered before reading.
    FWidgetFactory::registerEngineTypes();
    ContainerRecord root;
    root.widget = {0, 0, 1024, 768, 0, 1};
    root.children.push_back({5, WidgetType::k_marker, writeWidgetPart({1, 1, 2, 2, 0, 1})});
    ScreenFile file;
    ScreenOwnerTail tail;
    tail.cameraKeys = {{3, 2000, 500}};
    tail.valueA = 1280;
    tail.valueB = 720;
    tail.widgetTree = writeContainerRecord(root);
    file.owner = tail;

    FScreenRegistry registry;
    TestScreen screen;
    const std::vector<int32_t> ids = readScreenFile(file, registry, screen);
    EXPECT_EQ(screen.logicalWidth(), 1280);
    EXPECT_EQ(screen.logicalHeight(), 720);
    EXPECT_EQ(screen.camera(), (FCamera{3.0, 2.0, 0.5}));
    // The screen takes the root container's rectangle, and valueA and valueB become its logical
    // width and height.
    EXPECT_EQ(screen.rect(), (FRectI{0, 0, 1024, 768}));
    ASSERT_EQ(screen.children().size(), 1u);
    EXPECT_EQ(registry.findInFirst(5).as<FWidget>(), screen.children()[0]);
    EXPECT_EQ(ids, (std::vector<int32_t>{5}));
}

// The tree's pictures are set once the whole tree is read: a picture shown by
// a visible widget is decoded (completed) by then, one only a hidden widget
// holds is not; a picture shared by both is decoded once for the visible one.
TEST(ScreenTest, TheTreesPicturesAreSetAndTheShownOnesDecodedOnceItIsRead)
{
    FWidgetFactory::registerEngineTypes();
    FScreenRegistry registry;
    std::vector<FRefT<FImage>> images;
    for (int32_t id = 1; id <= 4; ++id) {
        FImage* image = engineNew<FImage>(k_memObject);
        // Four bytes for each of the 2 x 2 pixels, rows 8 bytes apart.
        auto* pixels = static_cast<uint8_t*>(engineAlloc(k_memImage, 4 * 4 + 1));
        image->setPixels({2, 2}, k_pixelBgra8, pixels, 8, 1.0f);
        images.push_back(makeRef(image));
        registry.insertAsset(id, images.back());
    }
    // Widget id, picture id, visible.
    const std::vector<std::array<int32_t, 3>> widgets = {
        {11, 1, 1}, {12, 2, 0}, {13, 3, 1}, {14, 3, 0}, {15, 0, 1}};
    ContainerRecord inner;
    inner.widget = {0, 0, 100, 100, 0, 1};
    ContainerRecord root;
    root.widget = {0, 0, 800, 600, 0, 1};
    for (const auto& [id, picture, visible] : widgets) {
        const ImageRecord record{{0, 0, 10, 10, 0, static_cast<uint8_t>(visible)},
                                 static_cast<int16_t>(picture)};
        (id % 2 == 0 ? inner : root).children.push_back({id, WidgetType::k_image, writeImageRecord(record)});
    }
    root.children.push_back({20, WidgetType::k_container, writeContainerRecord(inner)});
    ScreenFile file;
    ScreenOwnerTail tail;
    tail.widgetTree = writeContainerRecord(root);
    file.owner = tail;

    TestScreen screen;
    readScreenFile(file, registry, screen);

    for (const auto& [id, picture, visible] : widgets) {
        SCOPED_TRACE(testing::Message() << "widget " << id);
        auto* widget = registry.findInFirst(id).as<FImageWidget>();
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getImage().get(), picture == 0 ? nullptr : images[size_t(picture - 1)].get());
    }
    const bool completed[] = {true, false, true, false};
    const int32_t users[] = {1, 0, 1, 0};
    // Picture 3 is held by widgets 13 and 14, so it has two references but one user, because only
    // 13 is visible. Picture 2 has only hidden widget 12, and picture 4 is used by no widget.
    const int32_t references[] = {1, 1, 2, 0};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "picture " << i + 1);
        EXPECT_EQ(images[i]->isCompleted(), completed[i]);
        EXPECT_EQ(images[i]->users(), users[i]);
        EXPECT_EQ(images[i]->references(), references[i]);
    }
}

// Notes the screen's design size at every redraw request.
class DesignSizeAtRedraw : public FDisplayListener
{
public:
    // The listener is registered on the application's invalidation slot, so the application must
    // exist before it and the listener before the file is read.
    DesignSizeAtRedraw(FApplication& application, const FScreen& screen)
        : FDisplayListener(application.serviceSlot(k_slotInvalidation)), m_screen(screen)
    {
    }
    void redrawWanted() override { sizes.push_back({m_screen.logicalWidth(), m_screen.logicalHeight()}); }
    void frameRendered() override {}
    void drawContextChanged(FDrawContext*) override {}
    void framePresented() override {}

    std::vector<FPointI> sizes;

private:
    const FScreen& m_screen;
};

TEST(ScreenTest, EachOfTheTwoLayoutValuesAsksForARedrawOnceStored)
{
    FApplication application;
    ScreenFile file;
    ScreenOwnerTail tail;
    tail.valueA = 1280;
    tail.valueB = 720;
    tail.widgetTree = writeContainerRecord(ContainerRecord{});
    file.owner = tail;
    FScreenRegistry registry;
    TestScreen screen;
    DesignSizeAtRedraw redraws(application, screen);
    readScreenFile(file, registry, screen);
    // One request right after the first value, one right after the second.
    const std::vector<FPointI> expected = {{1280, 0}, {1280, 720}};
    // std::search finds the two sizes next to each other, so the width is stored with a redraw
    // request before the height is stored. Other requests may come before or after them.
    EXPECT_NE(std::search(redraws.sizes.begin(), redraws.sizes.end(), expected.begin(), expected.end()),
              redraws.sizes.end());
}

} // namespace
