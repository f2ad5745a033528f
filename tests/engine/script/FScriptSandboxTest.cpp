#include "engine/core/RuntimeTestSupport.h"
#include "engine/script/ScriptTestSupport.h"

#include "script/FScriptCheckedCalls.h"

#include <atomic>
#include <clocale>
#include <limits>
#include <memory>
#include <thread>

namespace {

// An expression of Lua and the text its values give, joined by spaces.
struct ExpectedResult
{
    const char* expression;
    const char* expected;
};

class FScriptSandboxTest : public ScriptTest
{
protected:
    // Runs every expression in one script as Scripts/`name`. The host reads
    // numbers and booleans only: the script compares each result with its
    // expected text, and prints the ones that differ.
    template <std::size_t N> void expectResults(const std::string& name, const ExpectedResult (&cases)[N])
    {
        std::string text = "local function show(...)\n"
                           "  local parts = {}\n"
                           "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                           "  return table.concat(parts, ' ')\n"
                           "end\n"
                           "results = {}\n";
        for (const ExpectedResult& c : cases) {
            text += "results[#results + 1] = show(" + std::string(c.expression) + ")\n";
        }
        for (std::size_t i = 0; i < N; ++i) {
            std::string expected;
            for (const char* p = cases[i].expected; *p != '\0'; ++p) {
                if (*p == '\\' || *p == '\'') {
                    expected += '\\';
                }
                expected += *p;
            }
            const std::string index = std::to_string(i + 1);
            text += "same" + std::to_string(i) + " = results[" + index + "] == '" + expected +
                    "'\nif not same" + std::to_string(i) + " then print(results[" + index + "]) end\n";
        }
        auto compared = run(name, text);
        for (std::size_t i = 0; i < N; ++i) {
            EXPECT_TRUE(compared->getBoolean(("same" + std::to_string(i)).c_str())) << cases[i].expression;
        }
        EXPECT_TRUE(m_handler.texts.empty());
    }
};

// Each way out that a script was seen to take, and the rest of what would
// reach the machine: all are run-time errors of the script, reported like any
// other, and nothing they asked for happens.
TEST_F(FScriptSandboxTest, EscapesFailTheScriptCleanly)
{
    writeScript("victim.txt", "keep me");
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    const char* const calls[] = {
        // A number became a file name in the working folder.
        "io.output(1)",
        // Precompiled code from a file, also one written through a temporary file.
        "loadfile('Scripts/victim.txt')",
        "dofile('Scripts/victim.txt')",
        "package.path = './?.lua'; require('victim')",
        "local f = io.tmpfile(); f:write('x')",
        // Any absolute path could be read.
        "io.open('/etc/passwd')",
        "io.lines('/etc/passwd')",
        "os.setlocale('C')",
        "os.getenv('HOME')",
        "os.execute('touch executed.txt')",
        "io.popen('touch popened.txt')",
        "os.remove('Scripts/victim.txt')",
        "os.rename('Scripts/victim.txt', 'renamed.txt')",
        "os.exit(3)",
        "os.tmpname()",
        "io.open('written.txt', 'w')",
        "package.loadlib('libc.so.6', 'abort')",
        "loadlib('libc.so.6', 'abort')",
        "require('string')",
        "module('m')",
        "debug.getregistry()",
        "string.dump(print)",
        "('').dump(function() end)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        runFailing("sandbox.lua", std::string(call) + "\nx = 1\n");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
    const auto& folder = m_scratch.path();
    for (const char* made : {"1", "executed.txt", "popened.txt", "renamed.txt", "written.txt"}) {
        EXPECT_FALSE(std::filesystem::exists(folder / made)) << made;
    }
    std::ifstream victim(folder / "Scripts" / "victim.txt");
    std::string text((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
}

// The libraries hold exactly what is listed: a function that a library adds
// or that someone forgets to take out shows up here.
TEST_F(FScriptSandboxTest, LibrariesHoldOnlyTheirListedFunctions)
{
    auto script =
        run("names.lua", "local function names(t)\n"
                         "  local list = {}\n"
                         "  for k in pairs(t) do list[#list + 1] = tostring(k) end\n"
                         "  table.sort(list)\n"
                         "  return table.concat(list, ',')\n"
                         "end\n"
                         "local globals = names(_G)\n"
                         "osNames = names(os) == 'clock,date,time'\n"
                         "stringNames = names(string) == "
                         "'byte,char,find,format,gfind,gmatch,gsub,len,lower,match,rep,reverse,sub,upper'\n"
                         "globalNames = globals == '_G,_VERSION,assert,collectgarbage,coroutine,error,"
                         "gcinfo,getfenv,getmetatable,ipairs,load,loadstring,math,next,os,"
                         "pairs,pcall,print,rawequal,rawget,rawset,select,setfenv,setmetatable,string,"
                         "table,tonumber,tostring,type,unpack,xpcall'\n"
                         "stringMeta = getmetatable('').__index == string\n");
    EXPECT_TRUE(script->getBoolean("osNames"));
    EXPECT_TRUE(script->getBoolean("stringNames"));
    EXPECT_TRUE(script->getBoolean("globalNames"));
    EXPECT_TRUE(script->getBoolean("stringMeta"));
}

// Precompiled chunks are refused wherever a script could hand one to the
// compiler, and the script itself must be source text.
TEST_F(FScriptSandboxTest, PrecompiledChunksAreRefused)
{
    // No string.dump: a chunk header written by hand stands for compiled code.
    auto script =
        run("bytecode.lua", "local code = '\\27Lua\\81\\0\\1\\4\\8\\4\\8\\0'\n"
                            "local f, message = loadstring(code)\n"
                            "viaString = f == nil and message == 'precompiled chunks are not accepted'\n"
                            "local parts = { '', code }\n"
                            "local g = load(function() return table.remove(parts, 1) end)\n"
                            "viaReader = g == nil\n");
    EXPECT_TRUE(script->getBoolean("viaString"));
    EXPECT_TRUE(script->getBoolean("viaReader"));
    script.reset();

    const std::string report =
        runFailing("compiled.lua", std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12), {}, 3,
                   "parsing")
            .report;
    EXPECT_NE(report.find(")\nprecompiled chunks are not accepted"), std::string::npos) << report;
}

// What a tuning script uses stays: loading source text, the clock, the
// libraries' ordinary functions.
TEST_F(FScriptSandboxTest, WhatTuningScriptsUseStaysAvailable)
{
    auto script =
        run("allowed.lua", "local chunk = loadstring('return 40 + 2')\n"
                           "compiled = chunk()\n"
                           "local pieces = { 'return ', '7' }\n"
                           "loaded = load(function() return table.remove(pieces, 1) end)()\n"
                           "clock = type(os.time()) == 'number' and type(os.clock()) == 'number'\n"
                           "  and type(os.date('%Y')) == 'string'\n"
                           "text = string.format('%d', math.floor(2.5)) == '2'\n"
                           "local co = coroutine.wrap(function() coroutine.yield(5) end)\n"
                           "yielded = co()\n"
                           "caught = not pcall(error, 'x')\n"
                           "local numbers, words = { 3, 1, 2 }, { 'b', 'c', 'a' }\n"
                           "table.sort(numbers)\n"
                           "table.sort(words, function(a, b) return a > b end)\n"
                           "sorted = table.concat(numbers, ',') .. table.concat(words) == '1,2,3cba'\n"
                           "mixed = not pcall(table.sort, { 1, 'a' })\n");
    EXPECT_EQ(script->getInteger("compiled"), 42);
    EXPECT_EQ(script->getInteger("loaded"), 7);
    EXPECT_TRUE(script->getBoolean("clock"));
    EXPECT_TRUE(script->getBoolean("text"));
    EXPECT_EQ(script->getInteger("yielded"), 5);
    EXPECT_TRUE(script->getBoolean("caught"));
    EXPECT_TRUE(script->getBoolean("sorted"));
    EXPECT_TRUE(script->getBoolean("mixed"));
    EXPECT_TRUE(m_handler.texts.empty());
}

// A script that never ends is stopped by its instruction budget, also when it
// catches the error or runs its loop in a coroutine, and the report names it.
TEST_F(FScriptSandboxTest, RunawayScriptsEndWithAFailureNamingThem)
{
    const char* const loops[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local co = coroutine.wrap(function() while true do end end)\nco()",
        "local function f() return f() end\nf()",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        FScriptLimits::Bounds bounds;
        bounds.instructionBudget = 2'000'000;
        const std::string text =
            runFailing("runaway.lua", std::string(loop) + "\nx = 1\n", std::move(bounds)).report;
        EXPECT_NE(text.find("Scripts/runaway.lua:"), std::string::npos) << text;
        EXPECT_NE(text.find("ran past its budget of instructions"), std::string::npos) << text;
    }
    // The same work within the budget runs.
    auto script = run("bounded.lua", "local n = 0\nfor i = 1, 100000 do n = n + 1 end\nx = n\n", 2'000'000);
    EXPECT_EQ(script->getInteger("x"), 100000);
}

} // namespace

namespace {

// One library call that ran for minutes and took gigabytes, and the other ways
// to the same end: each fails at once with a text that says which bound it
// met, and the state's memory is given back.
TEST_F(FScriptSandboxTest, LongLibraryCallsAndGreedyScriptsMeetTheirBounds)
{
    const struct
    {
        const char* script;
        const char* message;
        int status;
    } cases[] = {
        {"string.rep('x', 2^30)",
         "Scripts/bounds.lua:1: string.rep: a result of 1073741824 bytes is past the script's memory limit",
         2},
        {"local s = ('x'):rep(2^20)\nlocal t = {}\nfor i = 1, 100 do t[i] = s .. i end",
         "the script ran past its memory limit of 64 MB", 4},
        {"local s = 'x'\nwhile true do s = s .. s end", "the script ran past its memory limit of 64 MB", 4},
        {"local t = {}\nfor i = 1, 1e8 do t[i] = i end", "the script ran past its memory limit of 64 MB", 4},
        {"local s = table.concat({ string.rep('x', 2^24), string.rep('y', 2^24), string.rep('z', 2^24) })",
         "the script ran past its memory limit of 64 MB", 4},
        {"string.find(string.rep('a', 400), string.rep('.-', 4)..'b')",
         "Scripts/bounds.lua:1: the script ran past its budget of instructions", 2},
        {"local s = string.rep('a', 400)\nlocal r = s:gsub('(.-)(.-)(.-)(.-)b', '')",
         "Scripts/bounds.lua:2: the script ran past its budget of instructions", 2},
        {"for w in string.gmatch(string.rep('a', 300), '%w-%w-%w-%w-b') do end",
         "the script ran past its budget of instructions", 2},
        {"string.match(string.rep('a', 2^20), string.rep('a', 2^19)..'b')",
         "the script ran past its budget of instructions", 2},
        {"string.find(string.rep('a', 2^24), string.rep('a', 2^12)..'b', 1, true)",
         "Scripts/bounds.lua:1: the script ran past its budget of instructions", 2},
        // Copies that fit the memory limit one at a time are paid for by what
        // they allocate.
        {"for i = 1, 1e6 do local copy = string.rep('x', 2^22 + i) end",
         "the script ran past its budget of instructions", 2},
        // The library's sort compares inside one call; each comparison of two
        // texts reads them (a script's own comparison pays as any code does).
        {"local s = string.rep('x', 2^22)\nlocal t = {}\nfor i = 1, 200 do t[i] = s end\ntable.sort(t)",
         "the script ran past its budget of instructions", 2},
        // The matcher recurses on the worker's stack.
        {"string.find(string.rep('a', 100000), string.rep('a?', 100000))",
         "Scripts/bounds.lua:1: pattern too complex", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The clock stands still: on a loaded machine the time limit would
        // otherwise end a case before the bound it is about.
        FScriptLimits::Bounds bounds;
        bounds.clock = [] { return std::uint64_t{0}; };
        const FailedRun failed =
            runFailing("bounds.lua", std::string(c.script) + "\nx = 1\n", std::move(bounds), c.status);
        EXPECT_NE(failed.report.find(c.message), std::string::npos) << failed.report;
        EXPECT_EQ(failed.script->memoryInUse(), 0u);
    }
}

// Instructions that cost in proportion to long texts without allocating
// (here the same concatenation, whose result Lua finds already interned) are
// not seen by the step count; the time limit ends them. The clock is simulated:
// each look at it is a tenth of a second later.
TEST_F(FScriptSandboxTest, ScriptsPastTheirTimeLimitFail)
{
    const char* const scripts[] = {
        "local s = string.rep('x', 2^22)\nfor i = 1, 1e6 do local c = s .. 'y' end",
        "while true do end",
        "while true do pcall(string.find, string.rep('a', 400), string.rep('.-', 4)..'b') end",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        FScriptLimits::Bounds bounds;
        bounds.instructionBudget = std::numeric_limits<std::uint64_t>::max();
        bounds.timeLimitMs = 1000;
        std::uint64_t now = 0;
        int reads = 0;
        bounds.clock = [&now, &reads] {
            ++reads;
            return now += 100;
        };
        const std::string message =
            runFailing("slow.lua", std::string(text) + "\nx = 1\n", std::move(bounds)).report;
        EXPECT_NE(message.find("Scripts/slow.lua:"), std::string::npos) << message;
        EXPECT_NE(message.find("the script ran past its time limit of 1000 ms"), std::string::npos)
            << message;
        EXPECT_EQ(reads, 11);
    }
}

// Lua runs a finalizer with hooks off, where neither the step count nor the
// clock reaches, and finalizers left at the end run when the state closes,
// after the script's run: so a script gets no way to make one.
TEST_F(FScriptSandboxTest, ScriptsCannotMakeFinalizers)
{
    const char* const scripts[] = {
        // Left for the state's close, after the reads have begun.
        "collectgarbage('stop') do local p = newproxy(true) getmetatable(p).__gc = function() "
        "local s = string.rep('x', 1e12) end end",
        // Run by a collection while the script runs.
        "local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end\np = nil\n"
        "collectgarbage()",
        "local make = rawget(_G, 'newproxy')\nkeep = make(true)",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        FScriptLimits::Bounds bounds;
        bounds.memoryLimit = 1 << 20;
        const std::string message =
            runFailing("finalizer.lua", std::string(text) + "\nx = 1\n", std::move(bounds)).report;
        EXPECT_NE(message.find("(a nil value)"), std::string::npos) << message;
    }

    // A table's __gc is no finalizer in this Lua; a newer one would run it.
    m_handler.texts.clear();
    auto tables = run("tables.lua", "ran = false\n"
                                    "local function mark() ran = true end\n"
                                    "local t = setmetatable({}, { __gc = mark })\nt = nil\ncollectgarbage()\n"
                                    "keep = setmetatable({}, { __gc = mark })\n"
                                    "x = ran and 0 or 1\n");
    EXPECT_EQ(tables->getInteger("x"), 1);
    EXPECT_TRUE(m_handler.texts.empty());
}

// The engine's reads look values up raw and convert them without
// metamethods, so none of the script's code runs while it reads.
TEST_F(FScriptSandboxTest, ReadsRunNoneOfTheScriptsCode)
{
    auto script =
        run("meta.lua", "local trap = function() error('the script ran during a read') end\n"
                        "local meta = { __index = trap, __len = trap, __eq = trap, __tostring = trap,\n"
                        "  __concat = trap, __call = trap, __lt = trap, __le = trap }\n"
                        "numbers = setmetatable({ 5 }, meta)\n"
                        "inner = setmetatable({ value = 7 }, meta)\n"
                        "x = 3\n"
                        "setmetatable(_G, meta)\n"
                        "getmetatable('').__index = trap\n");
    EXPECT_EQ(script->getInteger("x"), 3);
    expectFailure([&] { script->getNumber("missing"); }, "Could not found variable 'missing'");
    expectFailure([&] { script->enterTable("missing"); }, "Could not found global table 'missing'");
    script->enterTable("numbers");
    EXPECT_EQ(script->getIntegerAt(0), 5);
    expectFailure([&] { script->getIntegerAt(1); }, "Could not found variable at index 1");
    expectFailure([&] { script->getNumber("value"); }, "Could not found variable 'value'");
    script->leaveTable();
    script->enterTable("inner");
    EXPECT_EQ(script->getInteger("value"), 7);
    expectFailure([&] { script->enterTable("deeper"); }, "Could not found table 'deeper' in current scope");
    script->leaveTable();
}

// A script may leave its memory full to the last block; the engine's reads
// still push their names, on an allowance of their own.
TEST_F(FScriptSandboxTest, AScriptThatFilledItsMemoryIsStillRead)
{
    FScriptLimits::Bounds bounds;
    bounds.memoryLimit = 256 << 10;
    auto script = run("full.lua",
                      "x = 0\nlocal list, n = nil, 0\n"
                      "local function grow() list = { list }; n = n + 1 end\n"
                      "while pcall(grow) do end\n"
                      "x = n\n",
                      std::move(bounds));
    const std::int32_t blocks = script->getInteger("x");
    EXPECT_GT(blocks, 1000);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "a_name_the_script_never_made_" + std::to_string(i);
        expectFailure([&] { script->getNumber(name.c_str()); }, "Could not found variable '" + name + "'");
    }
    EXPECT_EQ(script->getInteger("x"), blocks);
}

// The bounded pattern functions give the library's results.
TEST_F(FScriptSandboxTest, PatternFunctionsKeepTheLibrarysResults)
{
    const ExpectedResult cases[] = {
        {"string.find('hello world', 'o w')", "5 7"},
        {"string.find('hello world', 'l+')", "3 4"},
        {"string.find('hello', 'l', -2)", "4 4"},
        {"string.find('hello', 'xyz')", "nil"},
        {"string.find('a.b', '.', 1, true)", "2 2"},
        {"string.find('abc', '', 10)", "4 3"},
        {"string.find('key = value', '(%w+)%s*=%s*(%w+)')", "1 11 key value"},
        {"string.match('  trim  ', '^%s*(.-)%s*$')", "trim"},
        {"string.match('f(a(b)c)d', '%b()')", "(a(b)c)"},
        {"string.match('THE (quick) fox', '%f[%a]%a+', 5)", "quick"},
        {"string.match('hello', '()ll()')", "3 5"},
        {"string.match('abcabc', '(abc)%1')", "abc"},
        {"string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')", "2024 01 05"},
        {"string.match('x', '[%]x]')", "x"},
        {"string.match('-', '[a%-z]')", "-"},
        {"string.match('end', 'd$')", "d"},
        {"string.match('a$b', 'a$b')", "a$b"},
        {"string.match('aaa', 'a-b')", "nil"},
        {"string.match('aaab', 'a*')", "aaa"},
        {"string.match('ab', '[^a]')", "b"},
        {"string.gsub('hello world', 'o', '0')", "hell0 w0rld 2"},
        {"string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world> 2"},
        {"string.gsub('abc', '%w', '%0%0')", "aabbcc 3"},
        {"string.gsub('abc', '', '-')", "-a-b-c- 4"},
        {"string.gsub('abc', 'b', '%%')", "a%c 1"},
        {"string.gsub('hello', 'l', 'L', 1)", "heLlo 1"},
        {"string.gsub('$name is $age', '%$(%w+)', { name = 'Ann', age = 7 })", "Ann is 7 2"},
        {"string.gsub('1 2 3', '%d', function(d) return d * 2 end)", "2 4 6 3"},
        {"string.gsub('keep', 'e', function() return nil end)", "keep 2"},
        {"string.gsub('aaa', '^a', 'b')", "baa 1"},
        {"(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do "
         "t[#t + 1] = k .. v end return table.concat(t, ',') end)()",
         "a1,b2"},
        {"(function() local n = 0 for w in string.gmatch('', 'x*') do n = n + 1 end return n end)()", "1"},
        {"(function() local t = {} for w in string.gfind('one two', '%a+') do t[#t + 1] = w end "
         "return table.concat(t, ' ') end)()",
         "one two"},
        {"('ab'):rep(3)", "ababab"},
        {"string.rep('ab', 0)", ""},
        {"string.rep('', 2147483647)", ""},
        {"pcall(string.find, 'a', '(')", "false unfinished capture"},
        {"pcall(string.find, 'a', '%')", "false malformed pattern (ends with '%')"},
        {"pcall(string.find, 'a', '[a')", "false malformed pattern (missing ']')"},
        {"pcall(string.find, 'a', '%1')", "false invalid capture index"},
        {"pcall(string.gsub, 'a', 'a', true)",
         "false bad argument #3 to '?' (string/function/table expected)"},
    };
    expectResults("patterns.lua", cases);
}

} // namespace

namespace {

// Integer arguments past what the libraries' calls work in (a count that
// overflows an int, a number that has no int), and counts past the stack: each
// is a run-time error of the script, and nothing is read or written out of
// place (the address checker runs these).
TEST_F(FScriptSandboxTest, ExtremeArgumentsAreRefusedWithAScriptError)
{
    const struct
    {
        const char* script;
        const char* message;
    } cases[] = {
        // The count -2^31 .. 2^31 - 1 overflowed and pushed past the stack.
        {"local x = {unpack({}, -2^31, 2^31 - 1)}", "1: too many results to unpack"},
        {"local x = {unpack({}, -2^31 + 2, 2^31 - 1)}", "1: too many results to unpack"},
        {"assert(pcall(unpack, {}, -2^31, 2^31 - 1))", "too many results to unpack"},
        {"unpack({}, 1, 1e6)", "1: too many results to unpack"},
        {"unpack({}, 2^31)", "1: bad argument #2 to 'unpack' (number out of range)"},
        {"unpack({}, 1, 0/0)", "1: bad argument #3 to 'unpack' (number out of range)"},
        {"select(2^31, 1)", "1: bad argument #1 to 'select' (number out of range)"},
        {"select(-2^31, 1)", "1: bad argument #1 to 'select' (index out of range)"},
        {"table.concat({}, '', -2^31, 2^31 - 1)",
         "1: invalid value (at index -2147483648) in table for 'concat'"},
        {"table.concat({'a'}, '', 1, 2^40)", "1: bad argument #4 to 'concat' (number out of range)"},
        {"table.insert({}, 2^31, 1)", "1: bad argument #2 to 'insert' (number out of range)"},
        {"table.remove({1}, -2^31 - 1)", "1: bad argument #2 to 'remove' (number out of range)"},
        {"string.sub('abc', 2^63)", "1: bad argument #2 to 'sub' (number out of range)"},
        {"string.sub('abc', 1, 1/0)", "1: bad argument #3 to 'sub' (number out of range)"},
        {"string.byte('abc', -2^63)", "1: bad argument #2 to 'byte' (number out of range)"},
        {"string.byte(string.rep('x', 2^20), 1, -1)", "1: string slice too long"},
        {"string.char(2^31)", "1: bad argument #1 to 'char' (number out of range)"},
        {"string.char(65, 256)", "1: bad argument #2 to 'char' (invalid value)"},
        {"string.find('abc', 'b', 2^60)", "1: bad argument #3 to 'find' (number out of range)"},
        {"string.gsub('abc', 'b', 'c', 2^31)", "1: bad argument #4 to 'gsub' (number out of range)"},
        {"string.rep('x', 2^31)",
         "1: string.rep: a result of 2147483648 bytes is past the script's memory limit"},
        {"math.random(2^31)", "1: bad argument #1 to 'random' (number out of range)"},
        // A date's fields are ints in the library, and os.time{year = 2^40}
        // gave a time in the year 0.
        {"os.time{year = 2^40, month = 1, day = 1}", "1: field 'year' is out-of-bound"},
        {"os.time{year = -2^31 + 1899, month = 1, day = 1}", "1: field 'year' is out-of-bound"},
        {"os.time{year = 2000, month = 2^31, day = 1}", "1: field 'month' is out-of-bound"},
        {"os.time{year = 2000, month = -2^31, day = 1}", "1: field 'month' is out-of-bound"},
        {"os.time{year = 2000, month = 1, day = 0/0}", "1: field 'day' is out-of-bound"},
        {"os.time{year = 2000, month = 1, day = 1, hour = -1/0}", "1: field 'hour' is out-of-bound"},
        {"os.time{year = 2000, month = 1, day = 1, min = 2^31}", "1: field 'min' is out-of-bound"},
        {"os.time{year = 2000, month = 1, day = 1, sec = '1e300'}", "1: field 'sec' is out-of-bound"},
        {"os.time{year = 2000, month = 1}", "1: field 'day' missing in date table"},
        {"os.time(1)", "1: bad argument #1 to 'time' (table expected, got number)"},
        {"os.date('!%Y', 2^60)", "1: bad argument #2 to 'date' (number out of range)"},
        {"os.date('*t', 0/0)", "1: bad argument #2 to 'date' (number out of range)"},
        {"os.date('*t', -1e300)", "1: bad argument #2 to 'date' (number out of range)"},
        {"os.date({})", "1: bad argument #1 to 'date' (string expected, got table)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const FailedRun failed = runFailing("extreme.lua", std::string(c.script) + "\nx = 1\n");
        EXPECT_NE(failed.report.find(c.message), std::string::npos) << failed.report;
    }
}

// The checked calls give the libraries' results for every ordinary argument.
TEST_F(FScriptSandboxTest, CheckedCallsKeepTheLibrarysResults)
{
    const ExpectedResult cases[] = {
        {"select('#', 1, nil, 3)", "3"},
        {"select(2, 'a', 'b', 'c')", "b c"},
        {"select(-1, 'a', 'b')", "b"},
        {"select(5, 'a')", ""},
        {"unpack({1, 2, 3})", "1 2 3"},
        {"unpack({1, 2, 3}, 2)", "2 3"},
        {"unpack({1, 2, 3}, 2, 4)", "2 3 nil"},
        {"unpack({1, 2}, 3, 1)", ""},
        {"unpack({'x'}, -2^31, -2^31 + 1)", "nil nil"},
        {"string.sub('hello', 2, -2)", "ell"},
        {"string.sub('hello', -3)", "llo"},
        {"string.sub('hello', 0)", "hello"},
        {"string.sub('hello', -2^31, 2^31 - 1)", "hello"},
        {"string.sub('hello', 10)", ""},
        {"('hello'):sub(2, 2.9)", "e"},
        {"string.byte('ABC')", "65"},
        {"string.byte('ABC', 1, -1)", "65 66 67"},
        {"string.byte('ABC', -2^31, 2^31 - 1)", "65 66 67"},
        {"string.byte('ABC', 10)", ""},
        {"string.char(72, 105)", "Hi"},
        {"string.char()", ""},
        {"table.concat({1, 2, 3}, ', ')", "1, 2, 3"},
        {"table.concat({'a', 'b', 'c'}, '', 2)", "bc"},
        {"table.concat({}, 'x')", ""},
        {"table.concat({'a'}, '-', 1, 1)", "a"},
        {"(function() local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) table.insert(t, 6, 9) "
         "return table.concat(t, ',', 1, 4) .. ' ' .. t[6] end)()",
         "0,1,2,3 9"},
        {"(function() local t = {1, 2, 3} local r = table.remove(t, 1) local s = table.remove(t) "
         "return r .. s .. ' ' .. table.concat(t, ',') .. ' ' .. #t .. select('#', table.remove({})) end)()",
         "13 2 10"},
        {"table.foreachi({5, 6, 7}, function(i, v) if v == 6 then return i * 10 end end)", "20"},
        {"(function() local n = 0 table.foreachi({5, 6}, function() n = n + 1 end) return n end)()", "2"},
        {"(function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) "
         "return table.concat(t) end)()",
         "321"},
        {"(function() local r = math.random(3) return r >= 1 and r <= 3 and r % 1 == 0 end)()", "true"},
        {"(function() local r = math.random(-2^31, 2^31 - 1) return r >= -2^31 and r < 2^31 and r % 1 == 0 "
         "end)()",
         "true"},
        {"(function() local r = math.random() return r >= 0 and r < 1 end)()", "true"},
        // Both ends of an interval come up, and nothing outside it.
        {"(function() math.randomseed(7) local seen = {} for i = 1, 600 do seen[math.random(2, 4)] = true "
         "end "
         "return seen[1], seen[2], seen[3], seen[4], seen[5] end)()",
         "nil true true true nil"},
        {"(function() math.randomseed(7) local seen = {} for i = 1, 600 do seen[math.random(-1, 0)] = true "
         "end "
         "return seen[-2], seen[-1], seen[0], seen[1] end)()",
         "nil true true nil"},
        {"(function() math.randomseed(7) local seen = {} for i = 1, 600 do seen[math.random(3)] = true end "
         "return seen[0], seen[1], seen[2], seen[3], seen[4] end)()",
         "nil true true true nil"},
        {"os.date('!%Y-%m-%d %H:%M:%S', 0)", "1970-01-01 00:00:00"},
        {"os.date('!%Y-%m-%d %H:%M:%S', 86399.9)", "1970-01-01 23:59:59"},
        {"os.date('!*t', 2^53).year > 285000000, os.date('!*t', -2^53).year < -285000000", "true true"},
        {"os.time(os.date('*t', 1e9))", "1000000000"},
        {"os.time{year = '2000', month = 1.9, day = 1, hour = 0} == os.time{year = 2000, month = 1, day = 1, "
         "hour = 0, isdst = os.date('*t', os.time{year = 2000, month = 1, day = 1}).isdst}",
         "true"},
        // The widest fields are taken (mktime may find no time for them).
        {"select('#', os.time{year = 2^31 - 1, month = 2^31 - 1, day = 2^31 - 1, hour = 2^31 - 1})", "1"},
        {"select('#', os.time{year = -2^31 + 1900, month = -2^31 + 1, day = -2^31, sec = -2^31})", "1"},
        {"xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end)",
         "false handled boom"},
        {"xpcall(function() return 1, 2 end, print)", "true 1 2"},
        {"xpcall(function() error('boom', 0) end, 1)", "false error in error handling"},
        {"select('#', pcall(xpcall, function() end))", "2"},
    };
    expectResults("checked.lua", cases);
}

// A table of 31 elements whose length (its border) is 335544320: the
// elements 1 .. 4 fill its array, and 5, 10, 20, ... 5 * 2^26 sit in its hash.
std::string sparseTable()
{
    std::string text = "local t = {1, 2, 3, 4";
    for (int i = 0; i <= 26; ++i) {
        text += ", [" + std::to_string(5LL << i) + "] = 1";
    }
    return text + "}\nassert(#t == 335544320)\n";
}

// Every way a script's code or a library's loop can run: each one ends at the
// instruction budget, at the time limit and at a stop. A handler of xpcall
// ran with the hooks off once a bound had been met, out of reach of all
// three; the libraries' loops ran hundreds of millions of steps in one call.
TEST_F(FScriptSandboxTest, EveryWayToRunEndsAtEachBound)
{
    const std::string loop = "function() while true do end end";
    const std::string sparse = sparseTable();
    const std::string attempts[] = {
        "xpcall(function() error('x') end, " + loop + ")",
        "xpcall(" + loop + ", " + loop + ")",
        "xpcall(function() xpcall(" + loop + ", " + loop + ") end, " + loop + ")",
        "xpcall(" + loop + ", function() pcall(" + loop + ") while true do end end)",
        "xpcall(" + loop + ", function() return xpcall(" + loop + ", " + loop + ") end)",
        "coroutine.wrap(function() xpcall(" + loop + ", " + loop + ") end)()",
        "while true do xpcall(" + loop + ", " + loop + ") end",
        "local t = setmetatable({}, { __index = " + loop + " })\nlocal v = t.x",
        "string.gsub('a', 'a', " + loop + ")",
        "table.sort({3, 2, 1}, " + loop + ")",
        "load(" + loop + ")",
        "tostring(setmetatable({}, { __tostring = " + loop + " }))",
        "table.foreachi({1}, " + loop + ")",
        "table.foreach({1}, " + loop + ")",
        "table.insert({}, -2^31, 1)",
        sparse + "table.insert(t, 1, 0)",
        sparse + "table.remove(t, 1)",
        sparse + "table.foreachi(t, math.randomseed)",
        sparse + "table.sort(t, rawequal)",
    };
    for (const std::string& attempt : attempts) {
        SCOPED_TRACE(attempt);
        const std::string text = attempt + "\nx = 1\n";
        {
            FScriptLimits::Bounds bounds;
            bounds.instructionBudget = 1'000'000;
            bounds.clock = [] { return std::uint64_t{0}; };
            const std::string report = runFailing("attempt.lua", text, std::move(bounds)).report;
            EXPECT_NE(report.find("the script ran past its budget of instructions"), std::string::npos)
                << report;
        }
        {
            FScriptLimits::Bounds bounds;
            bounds.instructionBudget = std::numeric_limits<std::uint64_t>::max();
            bounds.timeLimitMs = 1000;
            auto now = std::make_shared<std::atomic<std::uint64_t>>(0);
            bounds.clock = [now] { return *now += 10; };
            const std::string report = runFailing("attempt.lua", text, std::move(bounds)).report;
            EXPECT_NE(report.find("the script ran past its time limit of 1000 ms"), std::string::npos)
                << report;
        }
        // Stopped by its owner, and by a stop of the whole run, once it has
        // shown that it runs (the clock is read); it then ends without a
        // report, as nobody is left to tell.
        for (const bool wholeRun : {false, true}) {
            SCOPED_TRACE(wholeRun ? "the run asked to stop" : "its owner going");
            m_handler.texts.clear();
            FScriptLimits::Bounds bounds;
            bounds.instructionBudget = std::numeric_limits<std::uint64_t>::max();
            auto reads = std::make_shared<std::atomic<int>>(0);
            bounds.clock = [reads] {
                ++*reads;
                return std::uint64_t{0};
            };
            auto script = run("attempt.lua", text, std::move(bounds));
            while (*reads < 3 && script->state() == FThreadTask::k_running) {
                std::this_thread::yield();
            }
            if (wholeRun) {
                FApplication::askToStop();
                while (script->state() == FThreadTask::k_running) {
                    std::this_thread::yield();
                }
                // A reader unwinds at once, as the run is ending.
                EXPECT_THROW(script->getNumber("x"), FDebug::TreatedException);
                FApplication::forgetStopRequest();
                // The main thread was told as well; this is no start to end.
                FThreadAlert::current()->dropQueuedCalls();
            }
            script.reset();
            EXPECT_TRUE(m_handler.texts.empty()) << utf8(m_handler.texts.front());
        }
    }
}

// A stop of the whole run ends the scripts that run, not the reads of one
// that has run: the game reads its tuning values while its stop goes on.
TEST_F(FScriptSandboxTest, AScriptThatHasRunIsStillReadWhileTheRunStops)
{
    auto script = run("ran.lua", "x = 3\nt = { 5 }\n");
    EXPECT_EQ(script->getInteger("x"), 3);
    FApplication::askToStop();
    for (int i = 0; i < 200; ++i) {
        const std::string name = "a_name_the_script_never_made_" + std::to_string(i);
        expectFailure([&] { script->getNumber(name.c_str()); }, "Could not found variable '" + name + "'");
    }
    script->enterTable("t");
    EXPECT_EQ(script->getIntegerAt(0), 5);
    script->leaveTable();
    FApplication::forgetStopRequest();
    FThreadAlert::current()->dropQueuedCalls();
}

// print writes to the log, each line after the place that printed it, with
// every byte that is not printable ASCII escaped, and no more than its bound
// for the whole run: a script printed 805 MB to standard output, escape
// sequences among them.
TEST_F(FScriptSandboxTest, PrintWritesEscapedLinesToTheLogWithinItsBound)
{
    RecordingLogListener log(m_application);
    auto script = run("print.lua", "print('a', 1, nil, '\\27[2J\\\\', '\\200')\n"
                                   "print()\n"
                                   "for i = 1, 10000 do print(string.rep('x', 100)) end\n"
                                   "x = 1\n");
    EXPECT_EQ(script->getInteger("x"), 1);
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (const RecordingLogListener::Line& line : log.lines()) {
        if (line.first != "Release") continue;
        lines.push_back(line.second);
        bytes += line.second.size() + 1;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Scripts/print.lua:1: a\t1\tnil\t\\027[2J\\\\\t\\200");
    EXPECT_EQ(lines[1], "Scripts/print.lua:2: ");
    EXPECT_EQ(lines[2], "Scripts/print.lua:3: " + std::string(100, 'x'));
    EXPECT_EQ(lines.back(), "Scripts/print.lua:3: the script printed more than " +
                                std::to_string(FScriptCheckedCalls::k_printBytes) +
                                " bytes; the rest is dropped");
    EXPECT_LE(bytes, FScriptCheckedCalls::k_printBytes + lines.back().size() + 2);
    EXPECT_GT(bytes, FScriptCheckedCalls::k_printBytes - 200);
    EXPECT_TRUE(m_handler.texts.empty());
}

// print's bound holds to the byte, line ends counted: lines that take all of
// it are printed whole; one byte more and the line is cut where its end no
// longer fits, and the script is told once.
TEST_F(FScriptSandboxTest, PrintTakesItsBoundToTheByte)
{
    const std::string place = "Scripts/edge.lua:1: ";
    const std::size_t line = place.size() + 1; // a line's place and its end
    const std::size_t bound = FScriptCheckedCalls::k_printBytes;
    const struct
    {
        const char* name;
        std::vector<std::size_t> lengths; // of the texts printed, in order
        bool whole;
    } cases[] = {
        {"one line at the bound", {bound - line}, true},
        {"one line a byte over", {bound - line + 1}, false},
        {"two lines at the bound", {100, bound - 2 * line - 100}, true},
        {"two lines a byte over", {100, bound - 2 * line - 99}, false},
        {"an empty line after the bound", {bound - line, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogListener log(m_application);
        std::string text;
        for (const std::size_t length : c.lengths)
            text += "print(string.rep('x', " + std::to_string(length) + ")) ";
        auto script = run("edge.lua", text + "\nx = 1\n");
        EXPECT_EQ(script->getInteger("x"), 1);
        std::vector<std::string> lines;
        for (const RecordingLogListener::Line& logged : log.lines())
            if (logged.first == "Release") lines.push_back(logged.second);
        std::vector<std::string> expected;
        std::size_t left = bound;
        for (const std::size_t length : c.lengths) {
            if (left == 0) break;
            const std::size_t shown = std::min(place.size() + length, left - 1);
            expected.push_back((place + std::string(length, 'x')).substr(0, shown));
            left -= shown + 1;
        }
        if (!c.whole)
            expected.push_back(place + "the script printed more than " + std::to_string(bound) +
                               " bytes; the rest is dropped");
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(m_handler.texts.empty());
    }
}

// Once the script has run, its collector stays stopped: nothing the engine's
// reads allocate may start a collection step (no code of the script's may
// run under the reads' allowance). The script leaves garbage and a
// collector it restarted itself, due at the next allocation.
TEST_F(FScriptSandboxTest, TheCollectorStaysStoppedWhileTheEngineReads)
{
    auto script = run("garbage.lua", "collectgarbage('stop')\n"
                                     "for i = 1, 20000 do local t = { i, tostring(i) } end\n"
                                     "collectgarbage('restart')\n"
                                     "x = 1\n");
    EXPECT_EQ(script->getInteger("x"), 1);
    std::size_t before = script->memoryInUse();
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "never_made_" + std::to_string(i);
        expectFailure([&] { script->getNumber(name.c_str()); }, "Could not found variable '" + name + "'");
        const std::size_t now = script->memoryInUse();
        ASSERT_GE(now, before) << "a collection ran at read " << i;
        before = now;
    }
}

} // namespace
