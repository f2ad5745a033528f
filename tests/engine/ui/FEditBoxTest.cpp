/*
 * Drives the edit box through a fixture font whose characters are 10 wide. The tests cover a table
 * of key cases, keys the box ignores, the width limit, literal backslashes, change and enter
 * listeners, caret blinking, drag selection, focus through a screen, the selection highlight and
 * loading from a record. Each test sets text and selection, sends keys or pointer events, and
 * reads the text, caret, anchor, caret visibility or draw output back.
 */
#include "engine/ui/SyntheticFont.h"

#include "core/FKeyCode.h"
#include "tools/contentwriters/WidgetRecordWriter.h"
#include "ui/FEditBox.h"

#include <gtest/gtest.h>

namespace {

class EditBoxTest : public FontWidgetFixture
{
protected:
    // Each test starts from a 200 by 40 box with the fixture font and the origin at (0,30).
    EditBoxTest()
    {
        box.setWidgetRect({0, 0, 200, 40});
        box.setFont(font);
        box.setHorizontalAlignment(1);
        box.setOrigin(0, 30);
    }

    FEditBox box{nullptr, false};
};

struct Listeners
{
    void onChanged(FEditBox&, const FString& before, const FString& after)
    {
        changes.push_back(before.toUtf8() + ">" + after.toUtf8());
    }
    void onEnter(FEditBox&, const FString& text) { entered.push_back(text.toUtf8()); }

    std::vector<std::string> changes;
    std::vector<std::string> entered;
};

// anchor and caret are set before the key. maxLength 0 leaves the length unlimited while 7 caps
// it, an empty allowed string accepts any character, and rebuilt is the value handleKey must
// return.
struct KeyCase
{
    const char* text;
    int32_t anchor, caret;
    int32_t maxLength;
    const char* allowed;
    uint32_t key;
    const char* after;
    int32_t caretAfter;
    bool rebuilt;
};

TEST_F(EditBoxTest, KeyTable)
{
    // Reading one row: "abcde" with anchor 1, caret 3 and backspace removes the selected "bc",
    // leaving "ade" with the caret at 1. Delete with anchor 4 and caret 1 removes the same kind of
    // span whatever the order. Every row expects anchor and caret to be equal afterwards, so any
    // handled key collapses the selection.
    const KeyCase cases[] = {
        {"abc", 1, 1, 0, "", FKeyCode::k_left, "abc", 0, false},
        {"abc", 0, 0, 0, "", FKeyCode::k_left, "abc", 0, false},
        {"abc", 3, 3, 0, "", FKeyCode::k_right, "abc", 3, false},
        {"abc", 0, 2, 0, "", FKeyCode::k_right, "abc", 3, false},
        {"abc", 2, 2, 0, "", FKeyCode::k_backspace, "ac", 1, true},
        {"abc", 0, 0, 0, "", FKeyCode::k_backspace, "abc", 0, false},
        {"abcde", 1, 3, 0, "", FKeyCode::k_backspace, "ade", 1, true},
        {"abc", 1, 1, 0, "", FKeyCode::k_delete, "ac", 1, true},
        {"abc", 3, 3, 0, "", FKeyCode::k_delete, "abc", 3, true},
        {"abcde", 4, 1, 0, "", FKeyCode::k_delete, "ae", 1, true},
        {"abc", 1, 1, 0, "", u'x', "axbc", 2, true},
        {"abcde", 1, 4, 0, "", u'x', "axe", 2, true},
        {"abc", 3, 3, 0, "", u'\\', "abc\\", 4, true},
        {"abcdefg", 7, 7, 7, "", u'x', "abcdefg", 7, false},
        {"abcdef", 6, 6, 7, "", u'x', "abcdefx", 7, true},
        {"abc", 3, 3, 0, "0123456789", u'x', "abc", 3, false},
        {"abc", 3, 3, 0, "0123456789", u'7', "abc7", 4, true},
        {"abc", 3, 3, 0, "", FKeyCode::k_enter, "abc", 3, false},
        {"abc", 3, 3, 0, "", FKeyCode::k_f1, "abc", 3, false},
        // A caret left beyond a replaced text is clamped first.
        {"abc", 9, 9, 0, "", u'x', "abcx", 4, true},
        {"abc", 9, 9, 0, "", FKeyCode::k_left, "abc", 2, false},
    };
    for (const KeyCase& c : cases) {
        box.setText(FString(c.text));
        box.setSelection(c.anchor, c.caret);
        box.setMaxLength(c.maxLength);
        box.setAllowedChars(FString(c.allowed));
        // A delete at the end of the text still returns true, even though the text is unchanged.
        EXPECT_EQ(box.handleKey(c.key), c.rebuilt) << c.text << " key " << c.key;
        EXPECT_EQ(box.text(), FString(c.after)) << c.text << " key " << c.key;
        EXPECT_EQ(box.caret(), c.caretAfter) << c.text << " key " << c.key;
        EXPECT_EQ(box.anchor(), c.caretAfter) << c.text << " key " << c.key;
        EXPECT_TRUE(box.caretVisible()) << "every handled key restarts the blink";
    }
}

TEST_F(EditBoxTest, IgnoredKeysLeaveTheBoxUntouched)
{
    box.setText(FString("abc"));
    box.setSelection(1, 2);
    // A null key and key codes the box does not act on must return false and leave the text, the
    // selection and the blink as they were.
    for (uint32_t key :
         {0u, 0xE00Cu, 0xE00Du, 0xE00Eu, 0xE005u, 0xE006u, 0xE007u, 0xE008u, 0xE002u, 0xE021u}) {
        EXPECT_FALSE(box.handleKey(key)) << key;
        EXPECT_EQ(box.text(), FString("abc"));
        EXPECT_EQ(box.anchor(), 1);
        EXPECT_EQ(box.caret(), 2);
        EXPECT_FALSE(box.caretVisible()) << "not even the blink restarts";
    }
}

TEST_F(EditBoxTest, WidthLimitMeasuresTheCandidate)
{
    box.setMaxLength(FEditBox::k_limitedByWidth);
    // Each character is 10 wide; 185 pixels hold 18.
    for (int i = 0; i < 25; ++i)
        box.handleKey(u'c');
    EXPECT_EQ(box.text().length(), 18u);
}

// The limit is the box width less 15. 195 leaves 180, exactly 18 characters; 194 leaves 179, so
// only 17 fit; 205 leaves 190 for 19; a box of 15 leaves 0.
TEST_F(EditBoxTest, WidthLimitTakesATextOfExactlyTheBoxWidthLessFifteen)
{
    // Characters are 10 wide: a box of 195 takes a text of exactly 180.
    struct Case
    {
        int32_t boxWidth;
        std::size_t accepted;
    } const cases[] = {{195, 18}, {194, 17}, {196, 18}, {205, 19}, {204, 18}, {15, 0}};
    for (const Case& c : cases) {
        FEditBox edit(nullptr, false);
        edit.setWidgetRect({0, 0, c.boxWidth, 40});
        edit.setFont(font);
        edit.setMaxLength(FEditBox::k_limitedByWidth);
        for (int i = 0; i < 25; ++i)
            edit.handleKey(u'c');
        EXPECT_EQ(edit.text().length(), c.accepted) << c.boxWidth;
    }
}

TEST_F(EditBoxTest, TypedBackslashesShowAsTheyAre)
{
    // Typed backslashes are text, not escapes: all six characters become glyphs in one run, and
    // the caret after the sixth sits at 6 x 10 = 60.
    for (char16_t c : std::u16string_view(u"\\C9\\x\\"))
        box.handleKey(c);
    EXPECT_EQ(box.text(), FString("\\C9\\x\\"));
    ASSERT_EQ(box.runs().size(), 1u);
    EXPECT_EQ(box.runs()[0].line.glyphs.size(), 6u);
    EXPECT_EQ(box.caretRect(6).left, 60);
}

TEST_F(EditBoxTest, ListenersHearChangesAndEnter)
{
    Listeners heard;
    auto* changed = makeObjectDelegate(&heard, &Listeners::onChanged);
    auto* enter = makeObjectDelegate(&heard, &Listeners::onEnter);
    box.addTextChangedListener(*changed);
    box.addEnterListener(*enter);
    engineFree(changed);
    engineFree(enter);
    // 'a' reports empty to "a", and the first backspace "a" to empty. The second backspace, on
    // empty text, reports nothing, and neither does setText of an empty string here.
    box.handleKey(u'a');
    box.handleKey(FKeyCode::k_backspace);
    box.handleKey(FKeyCode::k_backspace);
    box.setText(FString(""));
    box.handleKey(u'b');
    box.handleKey(FKeyCode::k_enter);
    EXPECT_EQ(heard.changes, (std::vector<std::string>{">a", "a>", ">b"}));
    EXPECT_EQ(heard.entered, (std::vector<std::string>{"b"}));
}

TEST_F(EditBoxTest, CaretBlinksWhileFocused)
{
    // Blinking while unfocused leaves the caret hidden. Once focused it shows, and after 660 it
    // still shows; one more turns it off, so it toggles only once the time passes 660. The next
    // 660 plus 1 turns it on again.
    box.blinkCaret(1000);
    EXPECT_FALSE(box.caretVisible());
    box.setFocused(true);
    EXPECT_TRUE(box.caretVisible());
    box.blinkCaret(660);
    EXPECT_TRUE(box.caretVisible());
    box.blinkCaret(1);
    EXPECT_FALSE(box.caretVisible());
    box.blinkCaret(660);
    EXPECT_FALSE(box.caretVisible());
    box.blinkCaret(1);
    EXPECT_TRUE(box.caretVisible());
    box.setFocused(false);
    EXPECT_FALSE(box.caretVisible());
}

TEST_F(EditBoxTest, DraggingSelectsBackwards)
{
    box.setText(FString("cccccccc")); // glyph x 0, 10, 20 ...
    // The down at x 51 puts the anchor at index 5 and the move to 21 puts the caret at 2, so
    // dragging left leaves the anchor after the caret.
    box.onPointerDown(0, 1, {51, 20});
    box.onPointerMove(0, {21, 20});
    EXPECT_EQ(box.anchor(), 5);
    EXPECT_EQ(box.caret(), 2);
    box.onPointerUp(0, 1, {21, 20});
    box.onPointerMove(0, {71, 20});
    EXPECT_EQ(box.caret(), 2) << "no selecting after the release";
}

TEST_F(EditBoxTest, APressOnTheBoxMovesTheScreensFocusToItAndTypingFollows)
{
    TestScreen screen;
    screen.setWidgetRect({0, 0, 800, 600});
    // The screen parents the field, and the reference below owns it.
    auto* field = engineNew<FEditBox>(k_memObject, &screen);
    const FRefT<FWidget> owned(makeRef<FWidget>(field));
    field->setWidgetRect({100, 100, 300, 140});
    field->setFont(font);
    field->setText(FString("ab"));

    // Pressed beside the text as well as on it: the focus moves either way.
    for (const FPointI point : {FPointI{105, 120}, FPointI{290, 120}}) {
        // setFocus(nullptr) hands the focus back to the screen itself, so each press starts from
        // the screen.
        screen.setFocus(nullptr);
        ASSERT_EQ(screen.focus(), &screen);
        field->onPointerDown(0, 8, point);
        field->onPointerUp(0, 8, point);
        EXPECT_EQ(screen.focus(), field) << point.x;
        EXPECT_TRUE(field->caretVisible()) << point.x;
    }
    // Keys are routed to the focused field, so 'c' is appended to its text.
    screen.routeKeyDown('c');
    EXPECT_EQ(field->text().toUtf8().back(), 'c');
}

TEST_F(EditBoxTest, SelectionHighlightsBeforeTheText)
{
    box.setText(FString("cccc"));
    box.setSelection(1, 3);
    box.setSelectionColour(0x80FF0000u);
    // The highlight must be the first draw. Characters 1 to 3 span x 10 to 30 at 10 each, and
    // every vertex has the selection colour.
    box.draw(context);
    buffer.replay(device, *textures);
    ASSERT_GE(device.draws.size(), 2u);
    ASSERT_FALSE(device.draws[0].coloured.empty());
    float left = 1e9f, right = -1e9f;
    for (const auto& v : device.draws[0].coloured) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        EXPECT_EQ(v.colour, 0x80FF0000u);
    }
    EXPECT_EQ(left, 10.0f);
    EXPECT_EQ(right, 30.0f);
}

TEST_F(EditBoxTest, RecordRoundTrip)
{
    EditBoxRecord record;
    record.label.widget = {3, 4, 120, 30, 0, 1};
    record.label.fontId = k_fontId;
    record.label.originX = 12;
    // Selection bytes blue 1, green 2, red 3 and alpha 4 load as 0x04030201: alpha in the top
    // byte, then red, green, blue.
    record.selectionBlue = 1;
    record.selectionGreen = 2;
    record.selectionRed = 3;
    record.selectionAlpha = 4;
    record.previous = 77;
    record.next = 88;
    std::vector<int32_t> ids;
    FEditBox loaded(nullptr, false);
    FRefT<FInStream> stream = streamOver(writeEditBoxRecord(record));
    loaded.load(*stream.get(), registry, ids);
    EXPECT_EQ(stream->remaining(), 0);
    // Widget (3,4) at 120 x 30 gives right 123 and bottom 34.
    EXPECT_EQ(loaded.rect(), (FRectI{3, 4, 123, 34}));
    EXPECT_EQ(loaded.font().get(), font.get());
    EXPECT_EQ(loaded.selectionColour(), 0x04030201u);
    EXPECT_EQ(loaded.origin().x, FLabel::k_automaticOrigin) << "the origin goes back to automatic";
    // previous becomes the Shift+Tab neighbour and next the Tab neighbour.
    EXPECT_EQ(loaded.neighbourId(FKeyCode::k_shiftTab), 77);
    EXPECT_EQ(loaded.neighbourId(FKeyCode::k_tab), 88);
}

} // namespace
