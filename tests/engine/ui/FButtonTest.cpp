/*
 * Drives a skinned button through a test screen and checks pointer handling, rumble, toggling, the
 * click filter, enabling, hit testing with skin insets, image placement, drawing, skin use counts,
 * loading from a written record, and the debug report. ButtonTest fills four skin state records
 * whose images are solid 40 x 20 squares told apart by colour and tint alpha, with 1 x 1 images as
 * sound handles, and makeButton reads a skin from that data each time it is called. Played sounds
 * are matched back to their state by pointer, and draws are replayed from the frame buffer into
 * the recording device and flattened into comparable strings.
 */
#include "engine/ui/SyntheticFont.h"

#include "core/FGamePadService.h"
#include "core/FKeyCode.h"
#include "engine/ui/DebugRecorder.h"
#include "graphics/FCursorImage.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/contentwriters/WidgetRecordWriter.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"
#include "ui/FSkin.h"
#include "ui/FWidgetFactory.h"
#include "ui/FWidgetTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t k_pointerButton = 8;

// A screen that keeps the sounds its widgets play.
class SoundScreen : public TestScreen
{
public:
    // Keeps the raw pointer so soundIndex can match it against the four sound handles by identity.
    void playSound(const FRef& sample) override { sounds.push_back(sample.get()); }
    std::vector<void*> sounds;
};

// Answers every controller as valid with a fixed connection status and records each rumble as a
// (pointer, duration in ms) pair; the tests build one on the application's game-pad slot after the
// button exists.
class RumbleRecorder : public FGamePadService
{
public:
    using FGamePadService::FGamePadService;
    bool isValidController(int) override { return true; }
    int connectionStatus() override { return 1; }
    void rumble(int pointer, int durationMs) override { rumbles.emplace_back(pointer, durationMs); }
    void poll(unsigned, int) override {}
    void controllerConnected(int, bool) override {}
    void acquire() override {}
    void unacquire() override {}
    std::vector<std::pair<int, int>> rumbles;
};

// The skin's asset ids in the registry.
constexpr int32_t k_skinId = 30;
// The tests compare indices into these arrays with FSkin::k_normal and the other state constants,
// so this order has to match the skin's state numbers.
constexpr int32_t k_imageIds[4] = {11, 12, 13, 14}; // normal, hover, pressed, disabled
constexpr int32_t k_soundIds[4] = {21, 22, 23, 24};

class ButtonTest : public FontWidgetFixture
{
protected:
    ButtonTest()
    {
        FScreen::setAppActive(true);
        screen.setWidgetRect({0, 0, 800, 600});
        for (int state = 0; state < 4; ++state) {
            // Images 40 x 20, told apart by colour; the sounds are only handles.
            images[state] = makeSolidImage(40, 20, 0xFF000000u | uint32_t(state + 1) * 0x40);
            registry.insertAsset(k_imageIds[state], images[state]);
            sounds[state] = makeSolidImage(1, 1, 0);
            registry.insertAsset(k_soundIds[state], sounds[state]);
            data.states[state].imageId = static_cast<int16_t>(k_imageIds[state]);
            // The tint's alpha marks the state in drawsRecorded: the normal record prints
            // F0102030, the pressed one F2102030.
            data.states[state].imageTintRgba = {0x10, 0x20, 0x30, uint8_t(0xF0 + state)};
            data.states[state].fontId = static_cast<int16_t>(k_fontId);
            // Likewise the text's red byte marks the state: the pressed caption prints FFA20000.
            data.states[state].textRgba = {uint8_t(0xA0 + state), 0, 0, 0xFF};
            data.states[state].soundId = static_cast<int16_t>(k_soundIds[state]);
        }
    }

    // Reads from the current `data`, so a test changes the state records or insets before calling
    // makeButton.
    FRefT<FSkin> makeSkin() { return readSkin(data, registry); }

    // A skinned button on the screen at (10, 10), 100 x 40.
    FButton& makeButton()
    {
        auto* button = engineNew<FButton>(k_memObject, &screen);
        // Holding the button in `owned` keeps the returned reference valid for the rest of the
        // test; a second makeButton replaces the button held before.
        owned = FRefT<FWidget>(makeRef(button));
        button->setWidgetRect({10, 10, 110, 50});
        button->setSkin(makeSkin());
        auto* onClick = makeMemberDelegate(this, &ButtonTest::clicked);
        button->setOnClick(onClick);
        engineFree(onClick);
        return *button;
    }

public:
    void clicked(FButton&) { ++clicks; }
    // Used as the click filter: answering false refuses every click.
    bool refuse(FButton&) { return false; }

protected:
    // Returns the state whose sound handle is `sound`, or -1 when it is none of the four.
    int soundIndex(void* sound) const
    {
        for (int state = 0; state < 4; ++state) {
            if (sounds[state].get() == sound) return state;
        }
        return -1;
    }

    // Whether a texture is one of the skin's state images (else a glyph page).
    bool isSkinImage(uint32_t texture)
    {
        for (const FRefT<FImage>& image : images) {
            if (textures->textureFor(image) == texture) return true;
        }
        return false;
    }

    // Each recorded draw as "image|quad|text [left top right bottom] colour",
    // in application pixels (y down).
    std::vector<std::string> drawsRecorded()
    {
        // Replays everything recorded in `buffer` into the device; device.draws keeps growing
        // across calls, so a test that draws more than once clears it first.
        buffer.replay(device, *textures);
        std::vector<std::string> out;
        for (const auto& draw : device.draws) {
            // Bounds start inverted so the first vertex sets them; the colour kept is the last
            // vertex's.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            uint32_t colour = 0;
            auto extend = [&](float x, float y, uint32_t c) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                // The device's y runs up from the bottom of the 600-pixel screen, so a vertex at
                // device y 590 lands at y 10 here.
                y0 = std::min(y0, 600.0f - y);
                y1 = std::max(y1, 600.0f - y);
                colour = c;
            };
            for (const auto& v : draw.textured)
                extend(v.x, v.y, v.colour);
            for (const auto& v : draw.coloured)
                extend(v.x, v.y, v.colour);
            // Coloured-vertex draws are plain quads; textured ones are skin images when their
            // texture is a state image and glyph pages otherwise.
            const char* kind = draw.kind == k_vertexColoured ? "quad"
                               : isSkinImage(draw.texture)   ? "image"
                                                             : "text";
            char text[96];
            std::snprintf(text, sizeof text, "%s [%g %g %g %g] %08X", kind, x0, y0, x1, y1, colour);
            out.emplace_back(text);
        }
        return out;
    }

    SoundScreen screen;
    FRefT<FWidget> owned;
    SkinData data;
    FRefT<FImage> images[4];
    FRefT<FImage> sounds[4];
    int clicks = 0;
};

TEST_F(ButtonTest, PointerSequenceTable)
{
    FButton& button = makeButton();
    // Registered only to show that no rumble is sent: the hover record's sound value is left at
    // zero.
    RumbleRecorder pads(application.serviceSlot(k_slotGamePads));
    enum Event { k_move, k_down, k_up, k_leave };
    struct Step
    {
        const char* name;
        Event event;
        FPointI point;
        bool hovered, pressed;
        int32_t drawn;
        int clicks;
        std::vector<int> sounds; // the states whose sounds played
    };
    constexpr int H = FSkin::k_hover, P = FSkin::k_pressed, N = FSkin::k_normal;
    // Each row is one event and the state expected after it: a release inside sounds the normal
    // record and counts a click, a release outside or a stray release does neither, and dragging
    // out while pressed draws the normal state with the capture kept.
    const Step steps[] = {
        {"move in", k_move, {50, 30}, true, false, H, 0, {H}},
        {"move again", k_move, {51, 30}, true, false, H, 0, {}},
        // Taking the focus from the screen makes the pointer leave and come
        // back, so the first press sounds the hover record once more.
        {"press", k_down, {51, 30}, true, true, P, 0, {H, P}},
        {"drag out", k_move, {200, 30}, false, true, N, 0, {}},
        {"drag back", k_move, {60, 30}, true, true, P, 0, {}},
        {"release inside", k_up, {60, 30}, true, false, H, 1, {N}},
        {"press again", k_down, {60, 30}, true, true, P, 1, {P}},
        {"drag off", k_move, {200, 300}, false, true, N, 1, {}},
        {"release outside", k_up, {200, 300}, false, false, N, 1, {}},
        {"move in after", k_move, {20, 20}, true, false, H, 1, {H}},
        {"leave", k_leave, {0, 0}, false, false, N, 1, {}},
        {"stray release", k_up, {20, 20}, false, false, N, 1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared per step so each row lists only the sounds its own event played.
        screen.sounds.clear();
        switch (s.event) {
        case k_move:
            screen.onPointerMove(0, s.point);
            break;
        case k_down:
            screen.onPointerDown(0, k_pointerButton, s.point);
            break;
        case k_up:
            screen.onPointerUp(0, k_pointerButton, s.point);
            break;
        case k_leave:
            screen.onPointerLeave(0);
            break;
        }
        EXPECT_EQ(button.isHovered(), s.hovered);
        EXPECT_EQ(button.isPressed(), s.pressed);
        EXPECT_EQ(button.drawnState(), s.drawn);
        EXPECT_EQ(clicks, s.clicks);
        // The button holds pointer 0's capture exactly while it is pressed.
        EXPECT_EQ(screen.capture(0), s.pressed ? &button : nullptr);
        std::vector<int> played;
        for (void* sound : screen.sounds)
            played.push_back(soundIndex(sound));
        EXPECT_EQ(played, s.sounds);
        EXPECT_FALSE(button.isToggled());
    }
    // The focus taken by the first press stays with the button through the later releases and the
    // leave.
    EXPECT_EQ(screen.focus(), &button);
    EXPECT_TRUE(pads.rumbles.empty()) << "no rumble of 0";
}

TEST_F(ButtonTest, HoverRumblesOnceWithTheHoverRecordsValue)
{
    // Gives the hover record a sound value of 120, which becomes the rumble duration for the
    // pointer that entered.
    data.states[FSkin::k_hover].soundValues[0] = 120;
    FButton& button = makeButton();
    RumbleRecorder pads(application.serviceSlot(k_slotGamePads));
    screen.onPointerMove(2, {50, 30});
    // A second move inside keeps the hover, so no second rumble follows.
    screen.onPointerMove(2, {52, 30});
    EXPECT_EQ(pads.rumbles, (std::vector<std::pair<int, int>>{{2, 120}}));
    EXPECT_TRUE(button.isHovered());
}

TEST_F(ButtonTest, ToggleFlipsOnEveryClickAndDrawsPressedWhileOn)
{
    FButton& button = makeButton();
    button.setToggleMode(true);
    // Three full clicks inside flip the toggle on, off and on; the pointer stays over the button,
    // so an untoggled button draws hover.
    const bool expected[] = {true, false, true};
    for (bool toggled : expected) {
        screen.onPointerDown(0, k_pointerButton, {50, 30});
        screen.onPointerUp(0, k_pointerButton, {50, 30});
        EXPECT_EQ(button.isToggled(), toggled);
        EXPECT_EQ(button.drawnState(), toggled ? FSkin::k_pressed : FSkin::k_hover);
    }
    // A release outside leaves the toggle as it was.
    screen.onPointerDown(0, k_pointerButton, {50, 30});
    // Releasing at x 500, outside the button's 10 to 110, neither flips the toggle nor adds a
    // fourth click.
    screen.onPointerUp(0, k_pointerButton, {500, 30});
    EXPECT_TRUE(button.isToggled());
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, ClickFilterSwallowsTheClickButNotTheReleaseSound)
{
    FButton& button = makeButton();
    auto* filter = makeMemberDelegate(static_cast<ButtonTest*>(this), &ButtonTest::refuse);
    // The filter is static and so applies to every button; it is cleared again before its delegate
    // is freed.
    FButton::setClickFilter(filter);
    screen.onPointerDown(0, k_pointerButton, {50, 30});
    // Dropped so only the release's sounds are counted.
    screen.sounds.clear();
    screen.onPointerUp(0, k_pointerButton, {50, 30});
    FButton::setClickFilter(nullptr);
    engineFree(filter);
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(screen.sounds.size(), 1u);
    // The refused click still plays the normal record's release sound and ends the press.
    EXPECT_EQ(soundIndex(screen.sounds[0]), FSkin::k_normal);
    EXPECT_FALSE(button.isPressed());
}

TEST_F(ButtonTest, DisablingClearsHoverToggleAndCursorsAndEnablingRestoresThem)
{
    FButton& button = makeButton();
    FRefT<FCursorImage> cursor(
        makeRef(engineNew<FCursorImage>(k_memObject, makeSolidImage(16, 16, 0xFFFFFFFFu), FPointI{0, 0})));
    // The cursor is given for pointer 1; cursor() reports what is in effect, ownCursor() what the
    // button keeps.
    button.setCursorImage(cursor, 1);
    EXPECT_EQ(button.cursor(1).get(), cursor.get());
    button.setToggled(true);
    screen.onPointerMove(0, {50, 30});
    ASSERT_TRUE(button.isHovered());

    // Disabling clears hover and toggle, hides the cursor while keeping it, and draws the disabled
    // record.
    button.setEnabled(false);
    EXPECT_FALSE(button.isHovered());
    EXPECT_FALSE(button.isToggled());
    EXPECT_EQ(button.cursor(1).get(), nullptr);
    EXPECT_EQ(button.ownCursor(1).get(), cursor.get());
    EXPECT_EQ(button.drawnState(), FSkin::k_disabled);
    screen.sounds.clear();
    // While disabled, a full move, press and release changes nothing, plays no sound and counts no
    // click.
    screen.onPointerMove(0, {52, 30});
    screen.onPointerDown(0, k_pointerButton, {52, 30});
    screen.onPointerUp(0, k_pointerButton, {52, 30});
    EXPECT_FALSE(button.isHovered());
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(screen.sounds.empty());
    EXPECT_EQ(clicks, 0);
    // A cursor set while disabled waits for the button to be enabled.
    button.setCursorImage(cursor, 2);
    EXPECT_EQ(button.cursor(2).get(), nullptr);

    // Enabling brings back both cursors, including the one set while disabled, and the button
    // draws the normal record.
    button.setEnabled(true);
    EXPECT_EQ(button.cursor(1).get(), cursor.get());
    EXPECT_EQ(button.cursor(2).get(), cursor.get());
    EXPECT_EQ(button.drawnState(), FSkin::k_normal);
}

TEST_F(ButtonTest, HitTestAppliesTheSkinInsets)
{
    // 10 of 40 pixels in from the left, 5 of 20 down from the top, 8 out
    // past the right, 4 up from the bottom.
    data.insets[0] = 10;
    data.insets[1] = 5;
    data.insets[2] = 8;
    data.insets[3] = -4;
    FButton& button = makeButton();
    // The 200 x 100 rect is five times the 40 x 20 image each way, so each inset is multiplied by
    // five: left 10 * 5 = 50, top 5 * 5 = 25, right 200 + 8 * 5 = 240, bottom 100 - 4 * 5 = 80.
    button.setWidgetRect({0, 0, 200, 100});
    EXPECT_EQ(button.hitRect(), (FRectI{50, 25, 240, 80}));
    struct Case
    {
        FPointI point;
        bool hit;
    };
    // A point must lie in both the widget rect and the hit rect, so hits run over x 50 to 199 and
    // y 25 to 79, right and bottom edges excluded.
    const Case cases[] = {
        {{49, 50}, false}, {{50, 50}, true},   {{100, 24}, false}, {{100, 25}, true},
        {{199, 79}, true}, {{100, 80}, false}, {{200, 50}, false}, // outside the plain rectangle, though
                                                                   // inside the insets
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.containsPoint(c.point), c.hit) << c.point.x << ", " << c.point.y;
    // With hit testing disabled no point is inside, even the middle of the button.
    button.setHitTestDisabled(true);
    EXPECT_FALSE(button.containsPoint({100, 50}));

    // Built on the stack without makeButton, so it never had a skin.
    FButton bare(&screen);
    bare.setWidgetRect({0, 0, 10, 10});
    EXPECT_EQ(bare.hitRect(), (FRectI{0, 0, 10, 10})) << "no skin, no insets";
}

TEST_F(ButtonTest, PlacementsPutTheScaledImageInItsCell)
{
    FButton& button = makeButton();
    button.setWidgetRect({100, 100, 300, 200});
    button.setImageScale(1.5f); // the 40 x 20 images become 60 x 30
    // The 200 x 100 rect leaves 140 x 70 around the 60 x 30 image; placement is row * 3 + column,
    // with x at 100, 100 + 140 / 2 = 170 or 300 - 60 = 240, and y at 100, 135 or 170.
    const FPointI corners[9] = {{100, 100}, {170, 100}, {240, 100}, {100, 135}, {170, 135},
                                {240, 135}, {100, 170}, {170, 170}, {240, 170}};
    for (int32_t placement = 0; placement < 9; ++placement) {
        button.setImagePlacement(placement);
        EXPECT_EQ(button.placeImage({60, 30}), (FRectI{corners[placement].x, corners[placement].y,
                                                       corners[placement].x + 60, corners[placement].y + 30}))
            << placement;
    }
    // Both draws go into one frame, so both appear in the replay.
    context.beginFrame(buffer);
    button.setImagePlacement(4);
    button.draw(context);
    button.setImagePlacement(8);
    button.draw(context);
    EXPECT_EQ(drawsRecorded(), (std::vector<std::string>{"image [170 135 230 165] F0102030",
                                                         "image [240 170 300 200] F0102030"}));
}

TEST_F(ButtonTest, DrawsShadowImageCaptionAndDebugRectangles)
{
    // The pressed record's image values move its shadow by (3, 4) and its font values move the
    // caption's shadow by (2, 1).
    data.states[FSkin::k_pressed].imageValues[0] = 3;
    data.states[FSkin::k_pressed].imageValues[1] = 4;
    data.states[FSkin::k_pressed].fontValues[0] = 2;
    data.states[FSkin::k_pressed].fontValues[1] = 1;
    data.insets[0] = 4; // a tenth of the width
    FButton& button = makeButton();
    button.setWidgetRect({10, 10, 90, 50}); // twice the image in each direction
    button.caption().setText(FString("ab"));
    button.caption().setHorizontalAlignment(0);
    button.caption().setOrigin(5, 20);
    // Toggled on, the button draws the pressed record without being pressed.
    button.setToggled(true);
    // Level 2 adds two outline quads after the button: the widget rect and the hit rect, whose
    // left edge is 10 + 4 * 2 = 18 because the 80-pixel width doubles the inset.
    FWidget::setDebugOverlayLevel(2);
    context.beginFrame(buffer);
    button.draw(context);
    FWidget::setDebugOverlayLevel(0);
    EXPECT_EQ(drawsRecorded(), (std::vector<std::string>{
                                   "image [13 14 93 54] FF000000", // the shadow, moved and black
                                   "image [10 10 90 50] F2102030", // the pressed record's tint
                                   // "ab" kerned by 3 at origin (5, 20): squares 8 above the base line
                                   "text [17 23 28 27] FF000000", // caption shadow (2, 1)
                                   "text [15 22 26 26] FFA20000", // caption in the pressed colour
                                   "quad [10 10 90 50] FFFFFF00",
                                   "quad [18 10 90 50] FF00FFFF",
                               }));
    // The region repeats the image at its own scale, twice across and twice
    // down: four copies of two triangles, each within the whole picture.
    const auto& image = device.draws[1].textured;
    // Four copies of two triangles of three vertices each: 24 vertices.
    EXPECT_EQ(image.size(), 4u * 2u * 3u);
    for (const auto& v : image) {
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
        EXPECT_GE(v.v, 0.0f);
        EXPECT_LE(v.v, 1.0f);
    }
    // Drawing leaves the caption's rect equal to the button's rect.
    EXPECT_EQ(button.caption().rect(), button.rect());
}

TEST_F(ButtonTest, TheImageShadowIsDrawnWhenEitherOffsetIsSet)
{
    struct Case
    {
        int32_t dx, dy;
        std::vector<std::string> draws;
    } const cases[] = {
        {3, 0, {"image [13 10 113 50] FF000000", "image [10 10 110 50] F0102030"}},
        {0, -4, {"image [10 6 110 46] FF000000", "image [10 10 110 50] F0102030"}},
        {-2, 5, {"image [8 15 108 55] FF000000", "image [10 10 110 50] F0102030"}},
        {0, 0, {"image [10 10 110 50] F0102030"}},
    };
    for (const Case& c : cases) {
        // A shadow appears when either offset is non-zero, drawn black before the image and moved
        // by (dx, dy).
        data.states[FSkin::k_normal].imageValues[0] = c.dx;
        data.states[FSkin::k_normal].imageValues[1] = c.dy;
        // Each case builds a new button from the edited normal record and clears the device's
        // draws, so only its own frame is compared.
        FButton& button = makeButton();
        device.draws.clear();
        context.beginFrame(buffer);
        button.draw(context);
        EXPECT_EQ(drawsRecorded(), c.draws) << c.dx << ", " << c.dy;
    }
}

TEST_F(ButtonTest, NoSkinDrawsNothingAndHiddenButtonsLetTheSkinUnload)
{
    FButton& button = makeButton();
    // A raw pointer is kept so the counts can be read after the button lets go of the skin.
    FSkin* skin = button.skin().get();
    // The button holds the skin's only reference and is its only user.
    EXPECT_EQ(skin->references(), 1);
    EXPECT_EQ(skin->users(), 1);
    // Hiding drops the button's use of the skin and of the normal image while keeping the
    // reference; showing again restores the image's use.
    button.setVisible(false);
    EXPECT_EQ(skin->users(), 0);
    EXPECT_EQ(images[FSkin::k_normal]->users(), 0);
    button.setVisible(true);
    EXPECT_EQ(images[FSkin::k_normal]->users(), 1);

    // `keep` holds the skin so `skin` stays readable after the button drops it.
    FRefT<FSkin> keep = button.skin();
    button.setSkin(FRefT<FSkin>());
    EXPECT_EQ(skin->references(), 0);
    EXPECT_EQ(skin->users(), 0);
    context.beginFrame(buffer);
    button.caption().setText(FString("ab"));
    // With no skin the button draws nothing, not even its caption.
    button.draw(context);
    EXPECT_TRUE(drawsRecorded().empty());
}

TEST_F(ButtonTest, RecordRoundTripThroughTheFactory)
{
    // Registration lets screen.load build a button from its type code.
    FWidgetFactory::registerEngineTypes();
    registry.insertAsset(k_skinId, makeSkin());
    registry.storeText(7, makeRef(engineNew<FString>(k_memObject, "Play")));
    ButtonRecord record;
    // Width and height follow the position, giving the rect {5, 6, 125, 46} checked below.
    record.widget = {5, 6, 120, 40, 1, 1};
    record.skinId = k_skinId;
    record.captionId = 7;
    record.imagePlacement = 4;
    // -2500 thousandths loads as an image scale of -2.5.
    record.imageScaleThousandths = -2500;
    record.captionHorizontalAlignment = 3;
    record.captionVerticalAlignment = 1;
    record.captionOriginX = -7;
    record.captionOriginY = 9;
    record.enabled = 2; // anything but 1 disables
    // Neighbours in the order up, down, left, right, shift-tab, tab; the 0 entry reads back as 0.
    const int32_t neighbours[6] = {101, 102, 0, 104, 105, 106};
    std::copy(std::begin(neighbours), std::end(neighbours), record.neighbours);
    const std::vector<uint8_t> bytes = writeButtonRecord(record);
    // The written record must be exactly the size the button reads.
    ASSERT_EQ(bytes.size(), size_t(FButton::k_recordSize));

    ContainerRecord root;
    root.widget = {0, 0, 800, 600, 0, 1};
    // The button is the root's only child, under widget id 77 and the button type code.
    root.children.push_back({77, FWidgetTypes::k_button, bytes});
    std::vector<int32_t> ids;
    FRefT<FInStream> stream = streamOver(writeContainerRecord(root));
    screen.load(*stream.get(), registry, ids);
    // Loading consumes every byte of the root record and its child.
    EXPECT_EQ(stream->remaining(), 0);
    ASSERT_EQ(screen.children().size(), 1u);
    auto* button = dynamic_cast<FButton*>(screen.children()[0]);
    ASSERT_NE(button, nullptr);
    // The loaded widget is registered under id 77, and its skin under k_skinId.
    EXPECT_EQ(registry.findInFirst(77).get(), button);
    EXPECT_EQ(button->rect(), (FRectI{5, 6, 125, 46}));
    EXPECT_TRUE(button->layoutFlag());
    EXPECT_EQ(button->skin().get(), registry.findInSecond(k_skinId).get());
    EXPECT_EQ(button->caption().text(), FString("Play"));
    EXPECT_EQ(button->imagePlacement(), 4);
    EXPECT_FLOAT_EQ(button->imageScale(), -2.5f);
    EXPECT_EQ(button->caption().horizontalAlignment(), 3);
    EXPECT_EQ(button->caption().verticalAlignment(), 1);
    EXPECT_EQ(button->caption().origin(), (FPointI{-7, 9}));
    EXPECT_FALSE(button->isEnabled());
    const uint32_t keys[6] = {FKeyCode::k_up,    FKeyCode::k_down,     FKeyCode::k_left,
                              FKeyCode::k_right, FKeyCode::k_shiftTab, FKeyCode::k_tab};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(button->neighbourId(keys[i]), neighbours[i]) << i;
    // The ids collected during loading are removed from the registry before the test ends.
    for (int32_t id : ids)
        registry.erase(id);
}

TEST_F(ButtonTest, ReportToDebugSendsTheTreeParentsFirst)
{
    FContainer panel(&screen, true);
    panel.setWidgetRect({1, 2, 30, 40});
    FImageWidget image(&panel);
    FButton& button = makeButton();
    // Without a channel the report is sent nowhere and must not fail.
    screen.reportToDebug(); // no channel: nothing to send, nothing fails

    // Once a channel sits in the debug-channel slot, the report sends the screen first and then
    // each widget after its parent, depth first: the panel's image comes before the button.
    DebugRecorder channel(application.serviceSlot(k_slotDebugChannel));
    screen.reportToDebug();
    const std::vector<DebugRecorder::Added> expected = {
        {nullptr, &screen, screen.describe()},
        {&screen, &panel, panel.describe()},
        {&panel, &image, image.describe()},
        {&screen, &button, button.describe()},
    };
    EXPECT_EQ(channel.added, expected);
    // The panel's description carries its position 1, 2 and its size 30 - 1 = 29 by 40 - 2 = 38.
    EXPECT_NE(channel.added[1].description.find(": 1, 2 | 29 x 38 | visible | "), std::string::npos)
        << channel.added[1].description;
}

} // namespace
