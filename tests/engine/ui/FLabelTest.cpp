/*
 * Tests a text label drawn in the synthetic font, using the fixture's font, draw context,
 * recording device, buffer and registry and its glyphsDrawn helper, which yields one (x, colour)
 * pair per glyph in draw order. Each test builds a visible 200 x 40 label through makeLabel, then
 * changes alignment, origin, wrapping, shadow, visible characters or visibility. It checks the
 * laid-out runs, the drawn glyphs, hit and caret geometry, or a record written with the content
 * writer and loaded back. Runs are read straight after a setter with no draw in between, so each
 * setter must lay the label out again at once.
 */
#include "engine/ui/SyntheticFont.h"
#include "support/LabelFit.h"

#include "tools/contentwriters/WidgetRecordWriter.h"
#include "ui/FLabel.h"

#include <gtest/gtest.h>

namespace {

class LabelTest : public FontWidgetFixture
{
protected:
    // A visible label at (10, 20) 200 x 40 in the synthetic font.
    std::unique_ptr<FLabel> makeLabel(const char* text)
    {
        auto label = std::make_unique<FLabel>(nullptr, false);
        label->setWidgetRect({10, 20, 210, 60});
        label->setFont(font);
        label->setText(FString(text));
        return label;
    }
};

TEST_F(LabelTest, AutomaticOriginFollowsTheAlignments)
{
    struct Case
    {
        int32_t horizontal, vertical;
        FPointI origin;
    };
    // Origins are relative to the label's top-left corner. Horizontal 0 and 1 give the 16 px left
    // inset, 2 the middle of the 200 px width, and 3 and 4 the point 16 px inside the right edge.
    // Vertical 0 and 1 give the top, 2 and 3 the middle of the 40 px height, and 4 and 5 the
    // bottom.
    const Case cases[] = {
        {0, 0, {16, 0}},   {1, 1, {16, 0}},   {2, 2, {100, 20}},
        {3, 3, {184, 20}}, {4, 4, {184, 40}}, {1, 5, {16, 40}},
    };
    auto label = makeLabel("ab");
    for (const Case& c : cases) {
        label->setHorizontalAlignment(c.horizontal);
        label->setVerticalAlignment(c.vertical);
        ASSERT_EQ(label->runs().size(), 1u);
        EXPECT_EQ(label->runs()[0].position, c.origin) << c.horizontal << ", " << c.vertical;
    }
    label->setOrigin(5, 7);
    EXPECT_EQ(label->runs()[0].position, (FPointI{5, 7}));
    // Dropping the fixed origin goes back to the automatic one, which still follows the last
    // alignments set (1, 5), hence (16, 40).
    label->resetOrigin();
    EXPECT_EQ(label->runs()[0].position, (FPointI{16, 40}));
}

TEST_F(LabelTest, RightAlignedTextEndsSixteenPixelsInside)
{
    auto label = makeLabel("ab");
    label->setHorizontalAlignment(3);
    label->draw(context);
    const auto glyphs = glyphsDrawn();
    ASSERT_EQ(glyphs.size(), 2u);
    // Width 17 ending at 10 + 200 - 16.
    EXPECT_EQ(glyphs[0].first, 194.0f - 17.0f);
}

TEST_F(LabelTest, ShadowDrawsEachLineFirstInTheShadowColour)
{
    auto label = makeLabel("ab");
    label->setShadowDelta(2, 2);
    label->draw(context);
    const auto glyphs = glyphsDrawn();
    ASSERT_EQ(glyphs.size(), 4u);
    // The text starts at 10 + 16 = 26. The shadow run is drawn first in opaque black, shifted 2 px
    // right to 28, and the white text follows as glyphs 2 and 3.
    EXPECT_EQ(glyphs[0], std::make_pair(28.0f, 0xFF000000u));
    EXPECT_EQ(glyphs[2], std::make_pair(26.0f, 0xFFFFFFFFu));
}

TEST_F(LabelTest, VisibleCharactersLimitTheGlyphsCountingShadowRuns)
{
    struct Case
    {
        int32_t visible;
        bool shadow;
        std::size_t drawn;
    };
    // The text has 11 letters, so a limit of 100 still draws only 11. With a shadow there are 22
    // glyphs in two runs and the limit counts the shadow run's glyphs too, so 13 draws 13 and 11
    // draws 11.
    const Case cases[] = {{5, false, 5}, {0, false, 0}, {100, false, 11}, {13, true, 13}, {11, true, 11}};
    for (const Case& c : cases) {
        auto label = makeLabel("abcdeabcdea");
        label->setVisibleCharacters(c.visible);
        if (c.shadow) label->setShadowDelta(1, 1);
        // Clearing the recorded draws and starting a new frame makes each case count only its own
        // glyphs.
        device.draws.clear();
        context.beginFrame(buffer);
        label->draw(context);
        EXPECT_EQ(glyphsDrawn().size(), c.drawn) << c.visible << (c.shadow ? " with shadow" : "");
    }
}

TEST_F(LabelTest, WordWrapWithAutoHeightSizesTheLabelToItsLines)
{
    auto label = makeLabel("aaa bbb ccc");
    label->setWidgetWidth(45);
    label->setAutoHeight(true);
    label->enableWordWrap();
    // At 45 px each three-letter word needs a line of its own, and three 26 px lines make the
    // automatic height 78.
    ASSERT_EQ(label->lineCount(), 3u);
    EXPECT_EQ(label->lineHeight(), 26);
    EXPECT_EQ(label->height(), 78);
    ASSERT_EQ(label->runs().size(), 3u);
    EXPECT_EQ(label->runs()[0].position.y, 0) << "the block is centred on the middle";
    EXPECT_EQ(label->runs()[1].position.y, 26);
    EXPECT_EQ(label->runs()[2].lineOffset, 8);
    EXPECT_EQ(label->getLine(1), FString("bbb"));
    // Indices outside 0..2 give an empty line rather than failing.
    EXPECT_TRUE(label->getLine(3).empty());
    EXPECT_TRUE(label->getLine(-1).empty());
    // The width is that of the widest line ("aaa" is 30 px wide, as the 16..46 fault below shows)
    // and the height that of all three lines.
    EXPECT_EQ(label->measureText(), (FPointI{30, 78}));
}

// The label lays each wrapped line out within its width and drops what does
// not fit; the wrapping must never hand it a line that loses a letter so (in
// any width that holds the widest letter, W with its overhang: 22).
TEST_F(LabelTest, EveryLetterOfEveryWrappedLineIsLaidOut)
{
    for (const char* text : {"Waa aa", "aaa bbb ccc", "Wa Wa Wa WWa", "abcdeabcdea"}) {
        for (int32_t width = 22; width <= 90; ++width) {
            auto label = makeLabel(text);
            // A 400 px height keeps every wrapped line above the bottom, so a run that lacks
            // glyphs can only come from the width.
            label->setWidgetSize(width, 400);
            label->setVerticalAlignment(1);
            label->enableWordWrap();
            for (const FLabel::GlyphRun& run : label->runs())
                EXPECT_EQ(run.line.glyphs.size(), run.line.text.length())
                    << "\"" << run.line.text.toUtf8() << "\" of \"" << text << "\" in " << width;
        }
    }
}

// The label-fit check the render tests and the played-through run share
// names a caption that runs out of its frame: words wider than a one-line
// label, a wrapped line below the label's bottom; a label of no width is
// a point the text hangs from and frames nothing.
TEST_F(LabelTest, TheLabelFitCheckNamesTheWordsThatRunOutOfTheirFrame)
{
    // `originX` is where a line starts: a left-aligned label's default origin
    // stands 16 px inside its left edge, and a wrapping label's lines are
    // still broken to its whole width.
    const struct
    {
        const char* text;
        FRectI rect;
        bool wrap;
        int32_t originX;
        const char* fault; // empty: fits
    } cases[] = {
        {"ab", {0, 0, 200, 40}, false, 0, ""},
        {"ab", {0, 0, 16, 40}, false, 0, "\"ab\" is cut off its label (17 px of words in 16 px)"},
        {"ab", {0, 0, 17, 40}, false, 0, ""},
        {"aaa bbb ccc", {0, 0, 45, 78}, true, 0, ""},
        {"aaa bbb ccc",
         {0, 0, 45, 52},
         true,
         0,
         "\"aaa bbb ccc\" shows 2 of its 3 lines in a label 52 px high"},
        {"ab", {0, 0, 0, 40}, false, 0, ""},
        {"aaa bbb ccc", {0, 0, 45, 78}, true, 16, "\"aaa\" runs out of its label (16..46 px in 45 px)"},
    };
    for (const auto& c : cases) {
        auto label = makeLabel(c.text);
        label->setWidgetRect(c.rect);
        label->setVerticalAlignment(1);
        // A fixed origin replaces the automatic 16 px inset, so with originX 0 a line starts at
        // the left edge; that is why 17 px of "ab" fits in 17 but not in 16.
        label->setOrigin(c.originX, 0);
        if (c.wrap) label->enableWordWrap();
        const std::vector<std::string> faults = labelfit::faults(*label, true);
        const std::string fault = faults.empty() ? "" : faults.front();
        EXPECT_EQ(fault, c.fault) << c.text << " in " << c.rect.right << " x " << c.rect.bottom << " from "
                                  << c.originX;
        // Only cases whose lines start at the left edge are held to a single fault.
        if (c.originX == 0) {
            EXPECT_LE(faults.size(), 1u);
        }
    }
}

TEST_F(LabelTest, WrappedLinesCarryTheColourEscapesOn)
{
    auto label = makeLabel("aaa \\C2\\bbb ccc");
    label->setWidgetSize(45, 100);
    label->setVerticalAlignment(1);
    label->enableWordWrap();
    ASSERT_EQ(label->runs().size(), 3u);
    EXPECT_EQ(label->getLine(1), FString("\\C2\\bbb"));
    // The second line's run still starts in colour 0, because its escape comes inside that line;
    // the colour it switches to carries on to the next line.
    EXPECT_EQ(label->runs()[1].line.colourIndex, 0);
    EXPECT_EQ(label->runs()[2].line.colourIndex, 2) << "the third line starts in the colour the second left";
    // Two 26 px lines fill 52 px exactly, so the third line would start on the bottom edge.
    label->setWidgetHeight(52);
    EXPECT_EQ(label->runs().size(), 2u) << "a line starting at the bottom is not laid out";
}

TEST_F(LabelTest, HiddenLabelNeitherLaysOutNorLoadsItsFont)
{
    auto label = std::make_unique<FLabel>(nullptr, false);
    label->setWidgetRect({0, 0, 100, 40});
    const int32_t users = font->users();
    // Hiding the label before it gets its font and text is what keeps it from laying out and from
    // adding a font user.
    label->setVisible(false);
    label->setFont(font);
    label->setText(FString("ab"));
    EXPECT_TRUE(label->runs().empty());
    EXPECT_EQ(font->users(), users);
    label->setVisible(true);
    EXPECT_EQ(label->runs().size(), 1u);
    EXPECT_EQ(font->users(), users + 1);
    // Destroying the label gives its font user back.
    label.reset();
    EXPECT_EQ(font->users(), users);
}

TEST_F(LabelTest, CharacterUnderAPoint)
{
    auto label = makeLabel("abc");
    label->setOrigin(0, 30); // glyphs at 0, 7, 17; width 27; rows 10 .. 36
    struct Case
    {
        int32_t x, y, character;
    };
    // Picking goes to the nearest caret offset. "a" spans 0..7, so x 3 gives 0 and x 5 gives 1;
    // "b" spans 7..17, so x 16 gives 2; "c" spans 17..27, so x 20 gives 2 and x 25 gives 3, past
    // the end. Rows run from 10 up to but not including 36.
    const Case cases[] = {
        {-1, 25, -1}, {0, 25, 0},  {3, 25, 0}, {5, 25, 1}, {16, 25, 2},
        {20, 25, 2},  {25, 25, 3}, {5, 9, -1}, {5, 10, 1}, {5, 36, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label->characterAt({10 + c.x, 20 + c.y}), c.character) << c.x << ", " << c.y;
    EXPECT_EQ(makeLabel("")->characterAt({15, 45}), -1);
}

TEST_F(LabelTest, CaretRectangles)
{
    auto label = makeLabel("abc");
    label->setOrigin(0, 30);
    // Each caret spans its glyph's width and the rows 10..36, placed at 20 + 10 = 30 down to 56.
    // The caret after the last glyph is 1 px wide, and in an empty label it stands at the left
    // edge over the label's whole height.
    const FRectI expected[] = {{10, 30, 17, 56}, {17, 30, 27, 56}, {27, 30, 37, 56}, {37, 30, 38, 56}};
    for (int32_t offset = 0; offset < 4; ++offset)
        EXPECT_EQ(label->caretRect(offset), expected[offset]) << offset;
    EXPECT_EQ(makeLabel("")->caretRect(0), (FRectI{10, 20, 11, 60}));
}

TEST_F(LabelTest, RecordRoundTrip)
{
    FString* text = engineNew<FString>(k_memObject, "abc");
    registry.storeText(7, makeRef(text));
    LabelRecord record;
    record.widget = {3, 4, 120, 30, 0, 1};
    record.fontId = k_fontId;
    record.textId = 7;
    record.horizontalAlignment = 2;
    record.verticalAlignment = 1;
    record.originX = -5;
    record.originY = 6;
    record.red = 0x12;
    record.green = 0x34;
    record.blue = 0x56;
    record.wordWrap = 1;
    std::vector<int32_t> ids;
    FLabel label(nullptr, false);
    FRefT<FInStream> stream = streamOver(writeLabelRecord(record));
    label.load(*stream.get(), registry, ids);
    EXPECT_EQ(stream->remaining(), 0);
    // The widget part gives x, y, width and height, so 120 x 30 at (3, 4) ends at (123, 34).
    EXPECT_EQ(label.rect(), (FRectI{3, 4, 123, 34}));
    EXPECT_EQ(label.font().get(), font.get());
    EXPECT_EQ(label.text(), FString("abc"));
    EXPECT_EQ(label.horizontalAlignment(), 2);
    EXPECT_EQ(label.verticalAlignment(), 1);
    EXPECT_EQ(label.origin(), (FPointI{-5, 6}));
    // The record's red, green and blue become colour table entry 0 with full alpha.
    EXPECT_EQ(label.colourTable()[0], 0xFF123456u);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.lineCount(), 1u);

    // Zero ids keep the font and empty the text; other wrap values are off.
    record.fontId = 0;
    record.textId = 0;
    record.wordWrap = 2;
    stream = streamOver(writeLabelRecord(record));
    label.load(*stream.get(), registry, ids);
    EXPECT_EQ(label.font().get(), font.get());
    EXPECT_TRUE(label.text().empty());
    EXPECT_FALSE(label.wordWrap());
    // With the text emptied, the description ends in its " | " separator with nothing after it.
    EXPECT_EQ(label.describe().substr(label.describe().size() - 3), " | ");
}

} // namespace
