/*
 * Tests how a script instance reads a script's globals and table fields through the shared
 * ScriptTest fixture. `run` starts a script found as Scripts/name, and failing reads are checked
 * by the exact text that expectFailure catches. enterTable and leaveTable keep a stack of scopes,
 * and named and indexed reads look into the innermost one. Further tests cover destroying a script
 * that is still running, the bound on a script's size (served here by a file service whose streams
 * never end), and how parse and run failures reach m_handler.
 */
#include "engine/script/ScriptTestSupport.h"

#include "core/FMemory.h"
#include "io/FFileSystemService.h"

#include <array>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using FScriptInstanceTest = ScriptTest;

TEST_F(FScriptInstanceTest, ReadsNumbersStringsAndBooleans)
{
    auto script = run("params.lua", "speed = 1.5\ncount = '12'\nshown = true\nhidden = false\n");
    EXPECT_EQ(script->getNumber("speed"), 1.5);
    // A string holding a number converts for both number reads; a string that is not a number
    // fails instead (see the failure cases below).
    EXPECT_EQ(script->getNumber("count"), 12.0);
    EXPECT_EQ(script->getInteger("count"), 12);
    EXPECT_TRUE(script->getBoolean("shown"));
    EXPECT_FALSE(script->getBoolean("hidden"));
    EXPECT_EQ(script->path(), "Scripts/params.lua");
}

TEST_F(FScriptInstanceTest, IntegersRoundHalfToEven)
{
    // Worked example: 2.5 → 2, 3.5 → 4, -1.5 → -2, -2.5 → -2, 0.4999 → 0. The string '4.5'
    // converts first and then rounds to 4.
    auto script = run("round.lua", "values = { 2.5, 3.5, -1.5, -2.5, 0.4999, '4.5', 7 }\n");
    const std::int32_t expected[] = {2, 4, -2, -2, 0, 4, 7};
    // getIntegerAt is zero-based: index 0 reads the Lua element values[1].
    script->enterTable("values");
    for (std::int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(script->getIntegerAt(i), expected[i]) << "index " << i;
    }
    script->leaveTable();
}

// Every failed read raises its text and leaves the stack as it found it, so
// reads after it still see the same scope.
TEST_F(FScriptInstanceTest, FailedReadsNameTheVariableAndItsType)
{
    auto script = run("types.lua", "one = 1\nflag = true\nword = 'abc'\nlist = { 1, 'x' }\nhuge = 1e10\n"
                                   "outer = { inner = { v = 3 }, n = 4 }\n");
    const struct
    {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[&] { script->getBoolean("one"); }, "variable one is of type number (a boolean was expected)"},
        {[&] { script->getBoolean("word"); }, "variable word is of type string (a boolean was expected)"},
        {[&] { script->getNumber("flag"); }, "variable flag is of type boolean (a number was expected)"},
        {[&] { script->getInteger("word"); }, "variable word is of type string (a number was expected)"},
        {[&] { script->getNumber("list"); }, "variable list is of type table (a number was expected)"},
        {[&] { script->getNumber("missing"); }, "Could not found variable 'missing'"},
        {[&] { script->getBoolean("missing"); }, "Could not found variable 'missing'"},
        {[&] { script->getInteger("huge"); }, "variable huge (1e+10) does not fit a 32-bit integer"},
        {[&] { script->getIntegerAt(0); }, "Cannot access a variable via an index if it's not in a table!"},
        {[&] { script->enterTable("one"); }, "Could not found global table 'one'"},
        {[&] { script->enterTable("nothing"); }, "Could not found global table 'nothing'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        expectFailure(c.read, c.message);
        // Reading a global after each failure proves that the failure left the scope at the
        // globals.
        EXPECT_EQ(script->getInteger("one"), 1);
    }

    script->enterTable("list");
    // Index 1 is Lua's list[2], the string 'x'. Index 2 lies past the two elements, so it is
    // reported as not found rather than as the wrong type.
    expectFailure([&] { script->getIntegerAt(1); },
                  "variable at index 1 is of type string (a number was expected)");
    expectFailure([&] { script->getIntegerAt(2); }, "Could not found variable at index 2");
    EXPECT_EQ(script->getIntegerAt(0), 1);
    script->leaveTable();

    script->enterTable("outer");
    // `n` is a number, not a table, so entering it fails and the scope stays `outer`. That is why
    // `inner` is found next.
    expectFailure([&] { script->enterTable("n"); }, "Could not found table 'n' in current scope");
    script->enterTable("inner");
    EXPECT_EQ(script->getInteger("v"), 3);
    script->leaveTable();
    EXPECT_EQ(script->getInteger("n"), 4);
    script->leaveTable();
}

TEST_F(FScriptInstanceTest, NamedReadsInsideATableReadItsFields)
{
    auto script = run("scope.lua", "x = 1\nt = { x = 2, sub = { x = 3 } }\n");
    script->enterTable("t");
    EXPECT_EQ(script->getNumber("x"), 2.0);
    script->enterTable("sub");
    EXPECT_EQ(script->getNumber("x"), 3.0);
    script->leaveTable();
    script->leaveTable();
    EXPECT_EQ(script->getNumber("x"), 1.0);
    // The scope is already back at the globals here, so this extra leave exercises leaving with
    // nothing entered.
    script->leaveTable();
    EXPECT_EQ(script->getNumber("x"), 1.0) << "leaving with nothing entered does nothing";
}

TEST_F(FScriptInstanceTest, ReturnedValuesAreDropped)
{
    // The chunk's return values are not kept on the stack as a table scope, so an indexed read
    // still finds no table entered.
    auto script = run("returns.lua", "x = 5\nreturn { 1 }, 2, 3\n");
    EXPECT_EQ(script->getInteger("x"), 5);
    expectFailure([&] { script->getIntegerAt(0); },
                  "Cannot access a variable via an index if it's not in a table!");
}

// Reads wait for the script; the last line of a long script sets the value.
TEST_F(FScriptInstanceTest, ReadsFromAnyThreadWaitUntilTheScriptHasRun)
{
    // The counting loop keeps the script busy for a while. `done` is assigned only on the last
    // line, so a reader that did not wait would miss it.
    auto script = run("slow.lua", "local n = 0\nfor i = 1, 3000000 do n = n + 1 end\ndone = n\n");
    std::int32_t seen = 0;
    // The read from another thread blocks until the script has finished, then sees the final
    // count.
    std::thread reader([&] { seen = script->getInteger("done"); });
    reader.join();
    EXPECT_EQ(seen, 3000000);
    EXPECT_EQ(script->getInteger("done"), 3000000);
}

TEST_F(FScriptInstanceTest, DestroyingARunningScriptWaitsForIt)
{
    auto script = run("busy.lua", "local n = 0\nfor i = 1, 3000000 do n = n + 1 end\n");
    // Destroying the instance while the loop still runs must neither fail nor report anything.
    script.reset();
    EXPECT_TRUE(m_handler.texts.empty());
}

// Destroying an instance under a script that is still running stops the
// script and waits until the worker has left the state before closing it;
// nothing is reported, as the owner is going away. Without a budget only the
// stop can end these scripts, inside a library call or between instructions.
TEST_F(FScriptInstanceTest, DestroyingARunningScriptStopsItBeforeTheStateCloses)
{
    const char* const scripts[] = {
        "for i = 1, 3 do string.rep('', 2147483647) end\nwhile true do end",
        "while true do string.find(string.rep('a', 400), string.rep('.-', 4)..'b') end",
        "while true do pcall(string.rep, 'x', 2^30) end",
        "local t = {}\nwhile true do t[#t % 1000 + 1] = { 1, 2, 3 } end",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        m_handler.texts.clear();
        // With the largest budget, no instruction count ends these scripts; only the stop given on
        // destruction can. They stop inside a huge library call, a backtracking pattern, a
        // repeated failing allocation, or table churn.
        auto script = run("endless.lua", text, std::numeric_limits<std::uint64_t>::max());
        script.reset();
        EXPECT_TRUE(m_handler.texts.empty());
    }
}

// A stream that says it holds `declared` bytes, and whose bytes never end.
class EndlessStreambuf : public FInStreambuf
{
public:
    EndlessStreambuf(std::int64_t declared, std::int64_t& served) : FInStreambuf(declared), m_served(served)
    {
        m_block.fill('-');
    }
    // Reports the base's size field, which underflow never lowers, so the stream keeps claiming
    // bytes are left.
    std::int64_t remaining() const override { return m_dataSize; }

protected:
    int_type underflow() override
    {
        // Each refill hands out the same 4096 dashes again, so reading never reaches an end.
        // `served` totals every byte offered.
        setg(m_block.data(), m_block.data(), m_block.data() + m_block.size());
        m_served += static_cast<std::int64_t>(m_block.size());
        return traits_type::to_int_type(m_block[0]);
    }

private:
    std::array<char, 4096> m_block;
    std::int64_t& m_served;
};

// Serves an endless stream for every name, in place of the file systems
// while it lives; nothing else is asked of it.
class EndlessFiles final : public FFileSystemService
{
public:
    EndlessFiles(FApplication& application, std::int64_t declared)
        : FFileSystemService(application.serviceSlot(k_slotFileSystems)), m_declared(declared)
    {
    }

    void search(FFileEntryMap& found, const FString& pattern) override
    {
        // Answers every search with one entry named by the pattern, so whatever script name is
        // asked for is found.
        found.emplace(pattern,
                      FRefT<FFileEntry>(makeRef(engineNew<FFileEntry>(
                          k_memObject, nullptr, pattern, makeSharedStringCopy(u""), 1, m_declared, true))));
    }
    void openEntry(FRefT<FInStream>& stream, const FRefT<FFileEntry>&) override
    {
        // Every open gives a new endless stream that adds what it serves to this service's
        // `served`.
        stream = FInStream::make(engineNew<EndlessStreambuf>(k_memStream, m_declared, served));
    }
    void mountArchiveByName(FRefT<FFileSystem>&, const FString&) override {}
    void mountArchive(FRefT<FFileSystem>&, const FRefT<FFileEntry>&) override {}
    void unmount(const FRefT<FFileSystem>&) override {}
    void openByName(FRefT<FInStream>&, const FString&) override {}
    void md5OfFile(FString&, const FString&) override {}
    void deleteFile(const FRefT<FFileEntry>&) override {}
    FRefT<FFileSystem> executableFolder() override { return {}; }
    FRefT<FFileSystem> commonAppDataFolder() override { return {}; }
    FRefT<FFileSystem> userAppDataFolder() override { return {}; }
    FRefT<FFileSystem> currentFolder() override { return {}; }
    FRefT<FFileSystem> noneFolder() override { return {}; }
    FRefT<FFileSystem> commonFilesFolder() override { return {}; }
    FRefT<FFileSystem> tempFolder() override { return {}; }

    std::int64_t served = 0;

private:
    std::int64_t m_declared;
};

// A script larger than the bound is refused before anything of it is read
// when its size says so, and reading stops just past the bound when a
// stream yields more than it said. Up to the bound a script runs.
TEST_F(FScriptInstanceTest, ScriptsPastTheSizeBoundAreRefused)
{
    // The bound is 1048576 bytes. A text padded with spaces to exactly that size still runs and
    // sets x.
    constexpr std::int64_t bound = FScriptInstance::k_maxScriptBytes;
    std::string text = "x = 1\n";
    text.resize(bound, ' ');
    auto script = run("large.lua", text);
    EXPECT_EQ(script->getInteger("x"), 1);
    script.reset();

    // One byte more, 1048577, and construction fails before the script runs.
    writeScript("larger.lua", text + " ");
    expectFailure([&] { FScriptInstance larger(m_application, "larger.lua"); },
                  "Script too large (Scripts/larger.lua: 1048577 bytes, at most 1048576)");

    const struct
    {
        std::int64_t declared;
        const char* message;
        std::int64_t mostServed;
    } streams[] = {
        {std::int64_t{1} << 32, "Script too large (Scripts/params.lua: 4294967296 bytes, at most 1048576)",
         0},
        {16, "Script too large (Scripts/params.lua: more than 1048576 bytes)", bound + 1 + 4096},
    };
    for (const auto& c : streams) {
        SCOPED_TRACE(c.declared);
        EndlessFiles files(m_application, c.declared);
        // The EndlessFiles object serves the files for the duration of this loop body only, so the
        // failing construction reads from it.
        expectFailure([&] { FScriptInstance endless(m_application, "params.lua"); }, c.message);
        EXPECT_LE(files.served, c.mostServed);
    }
}

TEST_F(FScriptInstanceTest, AMissingScriptFailsInTheConstructor)
{
    // No script was written, so the file lookup fails inside the constructor.
    expectFailure([&] { FScriptInstance script(m_application, "params.lua"); },
                  "Unable to find script (Scripts/params.lua)");
}

// A failure raised inside the protected call that runs the chunk unwinds
// through Lua (status -1); the worker then reports the status, and the main
// thread is made to unwind at its next wait.
TEST_F(FScriptInstanceTest, ParseAndRunFailuresUnwindThroughTheProtectedCall)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* failure;
        const char* luaMessage;
    } cases[] = {
        {"syntax.lua", "x = = 1\n", "Error while parsing Scripts/syntax.lua (error code = 3)\n",
         "Scripts/syntax.lua:1: unexpected symbol near '='"},
        {"runtime.lua", "x = 1\nerror('boom')\n",
         "Error while executing Scripts/runtime.lua (error code = 2)\n", "Scripts/runtime.lua:2: boom"},
        {"nilcall.lua", "local t = {}\nt.f()\n",
         "Error while executing Scripts/nilcall.lua (error code = 2)\n",
         "Scripts/nilcall.lua:2: attempt to call field 'f' (a nil value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_handler.texts.clear();
        auto script = run(c.name, c.text);
        // The read waits for the failed run and then unwinds with the treated exception.
        EXPECT_THROW(script->getNumber("x"), FDebug::TreatedException);
        // Two texts are reported: the failure with Lua's message, then the status. "Script
        // execution returned -1" is 28 characters, so with its two newlines the prefix checked is
        // 30.
        ASSERT_EQ(m_handler.texts.size(), 2u);
        std::string first = utf8(m_handler.texts[0]);
        EXPECT_EQ(first.substr(0, std::strlen(c.failure)), c.failure) << first;
        EXPECT_NE(first.find(c.luaMessage), std::string::npos) << first;
        EXPECT_EQ(utf8(m_handler.texts[1]).substr(0, 30), "Script execution returned -1\n\n");
    }
}

} // namespace
