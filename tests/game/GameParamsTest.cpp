/*
 * Tests how GameParams reads params.lua through the script host. Each test writes the shipped
 * file, or a copy with one assignment line rewritten by regex, as the script. It then builds a
 * GameParams, calls onLoaded and reads the accessors. Cases cover scaling of position tables to
 * the screen, rounding, truncation and clamping of numbers, range checks on table entries, and
 * failures for missing, mistyped or unparsable values. Failure messages are checked through
 * `m_handler.texts`.
 */
#include "game/core/GameParams.h"

#include "engine/script/ScriptTestSupport.h"

#include "core/FLocalizedMessages.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Our own params.lua, as shipped.
std::string shippedParams()
{
    std::ifstream in(std::string(ZIBBO_CONTENT_DIR) + "/Scripts/params.lua", std::ios::binary);
    // If the file cannot be opened, the result is an empty string, which the first test rejects
    // with ASSERT_FALSE.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shipped file with the line assigning `name` replaced by `line` (an
// empty line removes the value).
std::string withLine(const std::string& name, const std::string& line)
{
    // The pattern matches `name = ` at the start of the text or of a line, through to the line
    // end. `$1` puts back the newline it consumed, and every matching line is replaced. When no
    // line matches, EXPECT_TRUE reports the name and the text comes back unchanged.
    const std::regex assignment("(^|\n)" + name + " = [^\n]*");
    std::string text = shippedParams();
    EXPECT_TRUE(std::regex_search(text, assignment)) << name;
    return std::regex_replace(text, assignment, "$1" + line);
}

class GameParamsTest : public ScriptTest
{
protected:
    std::unique_ptr<GameParams> load(const std::string& text)
    {
        // The script is written before the object is built and loaded, so onLoaded reads this
        // text.
        writeScript("params.lua", text);
        auto params = std::make_unique<GameParams>(m_application);
        params->onLoaded();
        return params;
    }
};

TEST_F(GameParamsTest, TheShippedFileHasEveryValue)
{
    const std::string text = shippedParams();
    ASSERT_FALSE(text.empty());
    std::unique_ptr<GameParams> params = load(text);
    EXPECT_EQ(params->wrongHitTimer(), 5000);
    EXPECT_EQ(params->wrongHitCounter(), 3);
    EXPECT_EQ(params->map100Width(), 2400);
    EXPECT_EQ(params->map100Height(), 1600);
    EXPECT_FALSE(params->fullScreen());
    EXPECT_TRUE(params->customCursor());
    EXPECT_DOUBLE_EQ(params->comboTime(), 4000.0);
    EXPECT_EQ(params->smackReverseX(), -10);
    // Twelve worlds in every position table.
    for (int32_t world = 0; world < 12; ++world) {
        params->getOrigin(world, 640, 480);
        params->getTag(world, 640, 480);
        const FRectI box = params->getBox(world, 640, 480);
        EXPECT_LT(box.left, box.right);
        EXPECT_LT(box.top, box.bottom);
    }
    EXPECT_TRUE(m_handler.texts.empty());
}

TEST_F(GameParamsTest, NumbersAreRoundedOrTruncatedAsTheirFieldsAsk)
{
    const struct
    {
        const char* name;
        const char* value;
        int32_t expected;
    } cases[] = {
        {"ClickX", "2.9", 2},        {"ClickX", "-2.9", -2},        {"WrongHitTimer", "2.5", 2},
        {"WrongHitTimer", "3.5", 4}, {"SmackY", "1e12", INT32_MAX}, {"BreakY", "-1e12", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        std::unique_ptr<GameParams> params = load(withLine(c.name, std::string(c.name) + " = " + c.value));
        // Any name other than the three tested falls through to breakY.
        const int32_t read = std::string(c.name) == "ClickX"          ? params->clickX()
                             : std::string(c.name) == "WrongHitTimer" ? params->wrongHitTimer()
                             : std::string(c.name) == "SmackY"        ? params->smackY()
                                                                      : params->breakY();
        EXPECT_EQ(read, c.expected);
    }
}

TEST_F(GameParamsTest, PositionTablesScaleToTheScreen)
{
    std::string text = withLine("OriginX", "OriginX = { 320, 7 }");
    text = std::regex_replace(text, std::regex("\nOriginY = [^\n]*"), "\nOriginY = { 240, 7 }");
    text = std::regex_replace(text, std::regex("\nBoxW = [^\n]*"), "\nBoxW = { 1, 3 }");
    std::unique_ptr<GameParams> params = load(text);
    // Scaling is proportional to 640 x 480: 320 x 800/640 = 400 and 240 x 600/480 = 300. At 640 x
    // 480 the second entry comes back unchanged as 7, 7.
    EXPECT_EQ(params->getOrigin(0, 800, 600), (FPointI{400, 300}));
    EXPECT_EQ(params->getOrigin(1, 640, 480), (FPointI{7, 7}));
    const FRectI box = params->getBox(0, 800, 600);
    EXPECT_EQ(box.right - box.left, 1); // 1 x 1.25, truncated
    // The tables hold two entries, so index 2 is past the end.
    expectFailure([&] { params->getOrigin(2, 800, 600); }, "Could not found variable at index");
    // The failed read left the table, so the next read starts at the globals.
    EXPECT_EQ(params->getOrigin(0, 640, 480), (FPointI{320, 240}));
}

// The position tables come with the kit: an entry no 640 x 480 screen can
// hold is a damaged file, refused before the screens add it up (a box's right
// edge once overflowed 32 bits). The bound itself is taken.
TEST_F(GameParamsTest, APositionPastTheLargestIsAFailureOfTheKit)
{
    const struct
    {
        const char* table;
        const char* entries;
        int32_t index;
        const char* failure;
    } cases[] = {
        {"BoxH", "{ 2147483647, 80 }", 0, "Scripts/params.lua: BoxH[1] (2147483647) within -32767..32767"},
        {"BoxW", "{ 110, 32768 }", 1, "Scripts/params.lua: BoxW[2] (32768) within -32767..32767"},
        {"BoxX", "{ -2147483648 }", 0, "Scripts/params.lua: BoxX[1] (-2147483648) within -32767..32767"},
        {"OriginY", "{ -32768 }", 0, "Scripts/params.lua: OriginY[1] (-32768) within -32767..32767"},
        {"TagX", "{ 40000 }", 0, "Scripts/params.lua: TagX[1] (40000) within -32767..32767"},
        {"BoxW", "{ 32767, -32767 }", -1, nullptr},
    };
    const std::string corrupted = utf8(FLocalizedMessages::text(msgFileCorrupted));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " = " + c.entries);
        std::unique_ptr<GameParams> params =
            load(withLine(c.table, std::string(c.table) + " = " + c.entries));
        // Prefixes choose the accessor, so any Box table is read through getBox.
        auto read = [&](int32_t index) {
            const std::string table = c.table;
            if (table.rfind("Origin", 0) == 0) params->getOrigin(index, 800, 600);
            if (table.rfind("Tag", 0) == 0) params->getTag(index, 800, 600);
            if (table.rfind("Box", 0) == 0) params->getBox(index, 800, 600);
        };
        // Cleared per case so that exactly one message can be counted for each failing read.
        m_handler.texts.clear();
        if (c.failure == nullptr) {
            read(0);
            read(1);
            // The streamed operand is evaluated only when the expectation fails, so back() is read
            // only when a message exists.
            EXPECT_TRUE(m_handler.texts.empty()) << utf8(m_handler.texts.back());
            continue;
        }
        EXPECT_THROW(read(c.index), FDebug::VellumcoreException);
        ASSERT_EQ(m_handler.texts.size(), 1u);
        const std::string text = utf8(m_handler.texts.back());
        // rfind at position 0 tests for a prefix: the message must begin with the corrupted-file
        // text, a blank line and the failure, and may continue after that.
        EXPECT_EQ(text.rfind(corrupted + "\n\n" + c.failure, 0), 0u) << text;
    }
}

TEST_F(GameParamsTest, AMissingOrMistypedValueStopsTheLoad)
{
    const struct
    {
        const char* name;
        const char* line;
        const char* failure;
    } cases[] = {
        {"DizzyBirdMax", "", "Could not found variable 'DizzyBirdMax'"},
        {"BaseMove", "", "Could not found variable 'BaseMove'"},
        {"SmackReverseY", "", "Could not found variable 'SmackReverseY'"},
        {"FullScreen", "FullScreen = 1", "variable FullScreen is of type number (a boolean was expected)"},
        {"WrongHitCounter", "WrongHitCounter = 'three'",
         "variable WrongHitCounter is of type string (a number was expected)"},
        {"ComboTime", "ComboTime = true", "variable ComboTime is of type boolean (a number was expected)"},
        {"ClickY", "ClickY = {}", "variable ClickY is of type table (a number was expected)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeScript("params.lua", withLine(c.name, c.line));
        GameParams params(m_application);
        // An empty line removes the assignment, so the load reports a missing variable. The other
        // cases report the Lua type found against the type expected.
        expectFailure([&] { params.onLoaded(); }, c.failure);
    }
    writeScript("params.lua", withLine("TagY", ""));
    GameParams noTable(m_application);
    noTable.onLoaded();
    // A missing position table does not stop the load. It fails only when getTag first reads the
    // table.
    expectFailure([&] { noTable.getTag(0, 640, 480); }, "Could not found global table 'TagY'");
}

TEST_F(GameParamsTest, ASyntaxErrorIsReportedByTheScriptHost)
{
    m_handler.texts.clear();
    writeScript("params.lua", withLine("ComboTime", "ComboTime = = 4000"));
    GameParams params(m_application);
    // A parse error surfaces as TreatedException rather than VellumcoreException, and the first
    // message names the script path.
    EXPECT_THROW(params.onLoaded(), FDebug::TreatedException);
    ASSERT_FALSE(m_handler.texts.empty());
    EXPECT_EQ(utf8(m_handler.texts[0]).rfind("Error while parsing Scripts/params.lua", 0), 0u)
        << utf8(m_handler.texts[0]);
}

} // namespace
