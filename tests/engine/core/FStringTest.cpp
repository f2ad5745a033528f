/*
 * Tests FString's text handling through its public interface: strict UTF-8 decoding that raises a
 * failure naming a message, a byte and a source line; lossless decoding of system bytes; inline
 * versus heap storage; conversions to ASCII, low bytes, UTF-8 and the locale's narrow form;
 * splitting; digit grouping; shared copies; and FStringStream. Each parameterised suite runs one
 * test body over a table of cases. Each test that can fail a conversion holds a
 * RecordingErrorHandler, which collects the text of every reported failure so the test can assert
 * that none or exactly one was raised. LocaleScope changes the process locale only for the test
 * that holds it.
 */
#include "engine/core/KernelTestSupport.h"

#include "core/FDebug.h"
#include "core/FLocalizedMessages.h"
#include "core/FString.h"
#include "core/FStringStream.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>
#include <vector>

namespace {

// One accepted input: the bytes given to the strict decoder and the UTF-16 units FString must hold
// afterwards. The system-text test reuses this type with inputs the strict decoder refuses.
struct DecodeCase
{
    std::string bytes;
    std::u16string units;
};

class Utf8Accepts : public testing::TestWithParam<DecodeCase>
{
};

// Acceptance means three things here: the right units, a terminator at length() and no failure
// reported to the handler.
TEST_P(Utf8Accepts, DecodesToUnits)
{
    RecordingErrorHandler handler;
    FString text(GetParam().bytes.c_str());
    EXPECT_EQ(text.view(), GetParam().units);
    EXPECT_EQ(text.c_str()[text.length()], u'\0');
    EXPECT_TRUE(handler.texts.empty());
}

// The cases sit at the edges of each accepted length class, such as the highest one-byte value and
// the three-byte values just below and above the surrogate range. The last case has sixteen units,
// one more than the inline limit, so it also decodes into heap storage.
INSTANTIATE_TEST_SUITE_P(
    Kernel, Utf8Accepts,
    testing::Values(DecodeCase{"", u""}, DecodeCase{"abc", u"abc"}, DecodeCase{"\x7F", u"\x7F"},
                    DecodeCase{"\xC2\x80", u"\x0080"}, DecodeCase{"\xC3\xA9", u"\x00E9"},
                    DecodeCase{"\xDF\xBF", u"\x07FF"}, DecodeCase{"\xE0\xA0\x80", u"\x0800"},
                    DecodeCase{"\xE2\x82\xAC", u"\x20AC"}, DecodeCase{"\xED\x9F\xBF", u"\xD7FF"},
                    DecodeCase{"\xEE\x80\x80", u"\xE000"}, DecodeCase{"\xEF\xBF\xBF", u"\xFFFF"},
                    DecodeCase{"a\xC3\xA9\xE2\x82\xAC"
                               "b",
                               u"a\x00E9\x20AC"
                               "b"},
                    // More than the inline buffer holds.
                    DecodeCase{"0123456789abcdef\xC3\xA9", u"0123456789abcdef\x00E9"}));

// name becomes the test's suffix, and message is the expected failure text up to the opening
// parenthesis. byte is the offending byte in decimal, which the test appends with a closing ")".
struct RejectCase
{
    const char* name;
    std::string bytes;
    std::string message; // without the byte
    int byte;            // -1: the message stands alone
};

class Utf8Rejects : public testing::TestWithParam<RejectCase>
{
};

// The expected prefix is the localized illegal-operation text, a blank line, then the case's
// message, plus the byte and ")" when byte is non-negative. After that prefix the regex allows
// only a blank line and the source location, so any extra text fails the test.
TEST_P(Utf8Rejects, RaisesFailureNamingMessageAndByte)
{
    const RejectCase& c = GetParam();
    RecordingErrorHandler handler;
    // The failure must throw and reach the handler exactly once. A second report of the same input
    // fails the size check.
    EXPECT_THROW(FString text(c.bytes.c_str()), FDebug::VellumcoreException);
    ASSERT_EQ(handler.texts.size(), 1u);

    std::string expected =
        utf8(FString(FLocalizedMessages::text(msgIllegalOperation, 0))) + "\n\n" + c.message;
    if (c.byte >= 0) {
        expected += std::to_string(c.byte) + ")";
    }
    std::string text = utf8(handler.texts[0]);
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_TRUE(std::regex_match(text.substr(expected.size()), std::regex("\n\ncore/FString \\([0-9]+\\)")))
        << text.substr(expected.size());
}

// Following the comments, the first group is caught by the first pass and the second group only
// later, by the second pass. The "hidden" cases put a lead byte behind an E2 lead, which the first
// pass steps over. The end-of-input cases use byte -1 because their message carries no byte.
INSTANTIATE_TEST_SUITE_P(
    Kernel, Utf8Rejects,
    testing::Values(
        // Bytes that can never lead a character (first pass).
        RejectCase{"LoneTail", "\x80", "UTF-8: !UTF8-char : UTF8-tail (", 128},
        RejectCase{"FourByteLead", "\xF0\x9F\x98\x80", "UTF8-4 (", 240},
        RejectCase{"LeadF5", "\xF5", "UTF-8 (", 245}, RejectCase{"LeadFF", "a\xFF", "UTF-8 (", 255},
        // The first pass steps over E2 82 to the tail byte A9.
        RejectCase{"TailAfterShortThreeByte", "\xE2\x82\xC3\xA9", "UTF-8: !UTF8-char : UTF8-tail (", 169},
        // Second pass.
        RejectCase{"OverlongE0", "\xE0\x80\x80", "UTF-8: overlong (e0 ", 128},
        RejectCase{"OverlongE0High", "\xE0\x9F\xBF", "UTF-8: overlong (e0 ", 159},
        RejectCase{"SurrogateLow", "\xED\xA0\x80", "UTF-8: overlong (ed ", 160},
        RejectCase{"SurrogateHigh", "\xED\xBF\xBF", "UTF-8: overlong (ed ", 191},
        RejectCase{"OverlongC0", "\xC0\xAF", "UTF-8: overlong (", 192},
        RejectCase{"OverlongC1", "\xC1\xBF", "UTF-8: overlong (", 193},
        RejectCase{"AsciiInsideSequence", "\xC3\x61", "UTF8-tail: UTF8-1 (", 97},
        RejectCase{"TwoByteLeadInsideSequence", "\xE2\xC3\xA9", "UTF8-tail: UTF8-2 (", 195},
        RejectCase{"ThreeByteLeadInsideSequence", "\xE2\xE2\x82", "UTF8-tail: UTF8-3 (", 226},
        RejectCase{"FourByteLeadHiddenFromFirstPass", "\xE2\xF0\x80", "UTF8-4 (", 240},
        RejectCase{"LeadF5HiddenFromFirstPass", "\xE2\xF5\x80", "UTF-8: (", 245},
        RejectCase{"EndsInsideTwoByte", "\x61\xC3", "UTF-8: supplementalBytes", -1},
        RejectCase{"EndsInsideThreeByte", "\xE2\x82", "UTF-8: supplementalBytes", -1}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// Two failures from different checks must name different source lines. Here a bare four-byte lead
// fails in the first pass, while the one behind E2 is only seen later.
TEST(FStringUtf8, FailuresNameTheirOwnSourceLine)
{
    RecordingErrorHandler handler;
    EXPECT_THROW(FString("\xF0"), FDebug::VellumcoreException);
    EXPECT_THROW(FString("\xE2\xF0\x80"), FDebug::VellumcoreException);
    ASSERT_EQ(handler.texts.size(), 2u);
    std::smatch first;
    std::smatch second;
    std::string a = utf8(handler.texts[0]);
    std::string b = utf8(handler.texts[1]);
    ASSERT_TRUE(std::regex_search(a, first, std::regex("core/FString \\(([0-9]+)\\)$")));
    ASSERT_TRUE(std::regex_search(b, second, std::regex("core/FString \\(([0-9]+)\\)$")));
    EXPECT_NE(first[1].str(), second[1].str());
}

// what() must equal the handler's text narrowed by toLowBytes, so code that catches the exception
// sees the same text as the handler.
TEST(FStringUtf8, ExceptionCarriesTheFailureText)
{
    RecordingErrorHandler handler;
    try {
        FString text("\xC0\xAF");
        FAIL() << "no failure raised";
    } catch (const FDebug::VellumcoreException& failure) {
        ASSERT_EQ(handler.texts.size(), 1u);
        EXPECT_EQ(std::string(failure.what()), handler.texts[0].toLowBytes());
    }
}

// A rejected assignUtf8 leaves the old content in place. The next assignment shows the string
// still works after the throw.
TEST(FStringUtf8, FailedAssignKeepsTheOldText)
{
    RecordingErrorHandler handler;
    FString text("keep me");
    EXPECT_THROW(text.assignUtf8("ok\x80"), FDebug::VellumcoreException);
    EXPECT_EQ(text, u"keep me");
    text.assignUtf8("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(text, u"\x00E9t\x00E9");
}

// Fifteen units fit inline. A sixteenth unit moves the text to the heap, whether it is given at
// construction or added by pushBack, and both routes compare equal.
TEST(FStringStorage, FifteenUnitsStayInlineSixteenDoNot)
{
    FString fifteen(u"123456789012345");
    EXPECT_TRUE(fifteen.isInline());
    FString sixteen(u"1234567890123456");
    EXPECT_FALSE(sixteen.isInline());
    fifteen.pushBack(u'6');
    EXPECT_FALSE(fifteen.isInline());
    EXPECT_EQ(fifteen, sixteen);
}

// The loop runs once with inline text and once with heap text, because copies and moves can differ
// between the two. A moved-from string must be empty, and the move-assigned target must stay
// terminated.
TEST(FStringStorage, CopiesAndMovesKeepTheText)
{
    for (const char16_t* source : {u"short", u"a text longer than the inline buffer"}) {
        FString original(source);
        FString copy(original);
        FString moved(std::move(copy));
        EXPECT_EQ(moved, original);
        EXPECT_TRUE(copy.empty());
        FString assigned;
        assigned = original;
        EXPECT_EQ(assigned, original);
        FString moveAssigned(u"something else entirely, also long");
        moveAssigned = std::move(assigned);
        EXPECT_EQ(moveAssigned, original);
        EXPECT_EQ(moveAssigned.c_str()[moveAssigned.length()], u'\0');
    }
}

// Appending or assigning from the string's own content must work even when it reallocates. Ten
// units doubled make twenty, which is past the inline limit. Appending units 5 to 14 then gives
// thirty, and assigning from 20 onward keeps the last ten.
TEST(FStringStorage, AppendingItselfWhileGrowing)
{
    FString text(u"0123456789");
    text.append(text);
    EXPECT_EQ(text, u"01234567890123456789");
    text.append(text.begin() + 5, text.begin() + 15);
    EXPECT_EQ(text, u"012345678901234567895678901234");
    text.assign(text.begin() + 20, text.end());
    EXPECT_EQ(text, u"5678901234");
}

// Text from the system (program arguments, file names) is decoded without a
// failure and without a loss: the bytes come back as they were.
TEST(FStringSystemText, DecodesEveryByteSequenceAndGivesTheBytesBack)
{
    // Each case must round-trip: the units match and toSystemBytes returns the exact input. A byte
    // that starts no valid character becomes one unit of its own, 0xDC00 plus the byte, so E9
    // becomes DCE9. A sequence that fails partway is kept byte by byte.
    const DecodeCase cases[] = {
        {"", u""},
        {"abc /x:1", u"abc /x:1"},
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\x00E9 \x20AC"},
        // Beyond the Basic Multilingual Plane: surrogate pairs.
        {"a\xF0\x9F\x98\x80"
         "b",
         u"a\xD83D\xDE00"
         u"b"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        // Not UTF-8: each byte that starts no character is kept on its own.
        {"caf\xE9", u"caf\xDCE9"},
        {"a\xC3", u"a\xDCC3"},
        {"\xC3"
         "a",
         u"\xDCC3"
         u"a"},
        {"\x80", u"\xDC80"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"},
        {"\xE0\x80\x80", u"\xDCE0\xDC80\xDC80"},
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
        {"\xF5\xFF", u"\xDCF5\xDCFF"},
        // The UTF-8 form of a kept byte's unit is no character either.
        {"\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
    };
    // No case may report a failure, yet the strict constructor must still throw on the same kind
    // of input.
    RecordingErrorHandler handler;
    for (const DecodeCase& c : cases) {
        const FString text = FString::fromSystemBytes(c.bytes);
        EXPECT_EQ(text.view(), c.units) << c.bytes;
        EXPECT_EQ(text.toSystemBytes(), c.bytes);
    }
    EXPECT_TRUE(handler.texts.empty());
    // The strict decoder still refuses what the system text keeps.
    EXPECT_THROW(FString("caf\xE9"), FDebug::VellumcoreException);
}

// A lone surrogate, including a unit made for a kept byte, leaves toUtf8 as the replacement
// sequence EF BF BD. A valid surrogate pair becomes one four-byte character.
TEST(FStringConversions, UnitsThatAreNoCharacterLeaveAsReplacementCharactersInUtf8)
{
    EXPECT_EQ(FString::fromSystemBytes("caf\xE9").toUtf8(), "caf\xEF\xBF\xBD");
    EXPECT_EQ(FString(u"a\xD800"
                      u"b\xDC00")
                  .toUtf8(),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(FString(u"\xD83D\xDE00").toUtf8(), "\xF0\x9F\x98\x80");
}

// toAscii turns each unit above 0x7F into '-'. toLowBytes keeps only each unit's low byte, so
// 0x0141 gives 0x41 and 0x20AC gives 0xAC.
TEST(FStringConversions, AsciiLowBytesAndUtf8)
{
    FString text(u"ab\x00E9\x0141\x20AC");
    EXPECT_EQ(text.toAscii(), "ab---");
    EXPECT_EQ(text.toLowBytes(), std::string("ab\xE9\x41\xAC"));
    EXPECT_EQ(text.toUtf8(), "ab\xC3\xA9\xC5\x81\xE2\x82\xAC");
    EXPECT_EQ(FString(u"abc").toAscii(), "abc");
}

// Switches the process locale for one test.
class LocaleScope
{
public:
    // The saved locale name is copied into a string because the next setlocale call may overwrite
    // the pointer it returns. active() tells whether the requested locale exists.
    explicit LocaleScope(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The old locale is restored even when the switch failed, so later tests see the process
    // locale unchanged.
    ~LocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

// The test skips rather than fails on systems that have no C.UTF-8 locale.
TEST(FStringConversions, NarrowTextKeepsWholeMultiByteCharacters)
{
    LocaleScope locale("C.UTF-8");
    if (!locale.active()) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // Three units that need six bytes: a buffer of length + 1 would cut them.
    FString text(u"\x00E9\x20AC"
                 "a");
    EXPECT_EQ(text.toNarrow(), "\xC3\xA9\xE2\x82\xAC"
                               "a");
}

// In the "C" locale the euro unit cannot be written. Conversion stops there and keeps only "ab",
// with no failure and no substitute.
TEST(FStringConversions, NarrowTextStopsBeforeWhatTheLocaleCannotWrite)
{
    LocaleScope locale("C");
    ASSERT_TRUE(locale.active());
    EXPECT_EQ(FString(u"ab\x20AC"
                      "cd")
                  .toNarrow(),
              "ab");
    EXPECT_EQ(FString(u"plain").toNarrow(), "plain");
}

// firstOnly splits at the first separator only. positions holds the start offset of each expected
// piece in text.
struct SplitCase
{
    const char16_t* text;
    char16_t separator;
    bool firstOnly;
    std::vector<std::u16string> pieces;
    std::vector<int> positions;
};

class FStringSplit : public testing::TestWithParam<SplitCase>
{
};

// positions is pre-filled with -1 to show that split appends to the caller's vector rather than
// clearing it.
TEST_P(FStringSplit, PiecesAndPositions)
{
    const SplitCase& c = GetParam();
    std::vector<int> positions{-1}; // appended to, not replaced
    std::vector<FString> pieces = FString(c.text).split(c.separator, c.firstOnly, positions);
    std::vector<std::u16string> got;
    for (const FString& piece : pieces) {
        got.emplace_back(piece.view());
    }
    EXPECT_EQ(got, c.pieces);
    std::vector<int> expected{-1};
    expected.insert(expected.end(), c.positions.begin(), c.positions.end());
    EXPECT_EQ(positions, expected);
}

// Traced: "a  b" gives a, an empty piece and b, starting at 0, 2 and 3. A trailing separator adds
// no piece, but a leading one adds an empty piece. With firstOnly the second piece keeps its
// separator ("/path/x" at 4). When no separator is found, an empty second piece sits at the text's
// length.
INSTANTIATE_TEST_SUITE_P(
    Kernel, FStringSplit,
    testing::Values(SplitCase{u"", u' ', false, {}, {}}, SplitCase{u"", u'/', true, {}, {}},
                    SplitCase{u"a  b", u' ', false, {u"a", u"", u"b"}, {0, 2, 3}},
                    SplitCase{u" a", u' ', false, {u"", u"a"}, {0, 1}},
                    SplitCase{u"a ", u' ', false, {u"a"}, {0}},
                    SplitCase{u"one_two_three", u'_', false, {u"one", u"two", u"three"}, {0, 4, 8}},
                    SplitCase{u"host/path/x", u'/', true, {u"host", u"/path/x"}, {0, 4}},
                    SplitCase{u"host", u'/', true, {u"host", u""}, {0, 4}},
                    SplitCase{u"/x", u'/', true, {u"", u"/x"}, {0, 0}}));

struct ThousandsCase
{
    std::int32_t value;
    const char* text;
};

class FormatThousands : public testing::TestWithParam<ThousandsCase>
{
};

// The buffer is filled with '#' first, so a missing terminator shows up in the comparison.
TEST_P(FormatThousands, GroupsDigitsByThree)
{
    char out[k_formatThousandsSize];
    std::fill(std::begin(out), std::end(out), '#');
    formatThousands(GetParam().value, out);
    EXPECT_STREQ(out, GetParam().text);
}

// Digits are grouped by three from the right, up to the largest int32. Negative values, including
// the smallest int32, give an empty string.
INSTANTIATE_TEST_SUITE_P(Kernel, FormatThousands,
                         testing::Values(ThousandsCase{0, "0"}, ThousandsCase{7, "7"},
                                         ThousandsCase{999, "999"}, ThousandsCase{1000, "1,000"},
                                         ThousandsCase{1234, "1,234"}, ThousandsCase{999999, "999,999"},
                                         ThousandsCase{1000000, "1,000,000"},
                                         ThousandsCase{1234567, "1,234,567"},
                                         ThousandsCase{2147483647, "2,147,483,647"}, ThousandsCase{-5, ""},
                                         ThousandsCase{-2147483647 - 1, ""}));

// The shared copy owns its text, so it outlives the original. A second handle keeps the text alive
// after the first handle is released.
TEST(FStringHandles, SharedCopyOutlivesTheOriginal)
{
    FRefT<FString> shared;
    {
        FString original(u"a text longer than sixteen units");
        shared = makeSharedStringCopy(original);
    }
    ASSERT_NE(shared.get(), nullptr);
    EXPECT_EQ(*shared, u"a text longer than sixteen units");
    FRefT<FString> second = shared;
    shared.release();
    EXPECT_EQ(*second, u"a text longer than sixteen units");
}

// The stream replaces the target only when it is destroyed. It writes narrow and wide characters
// and strings, signed and unsigned numbers, and true as 1, in the order they were given.
TEST(FStringStreamTest, ComposesTextAndNumbersIntoItsTarget)
{
    FString target(u"old");
    {
        FStringStream stream(target);
        stream << "_" << 12 << u' ' << -3 << ' ' << 4000000000u << FString(u"\x00E9") << u"!"
               << std::string("x") << true;
        EXPECT_EQ(target, u"old"); // assigned only when the stream ends
    }
    EXPECT_EQ(target, u"_12 -3 4000000000\x00E9!x1");
}

} // namespace
