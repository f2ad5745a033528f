// Writes the seed corpus of the script fuzzer: our own tuning script, and
// scripts that meet each of the host's bounds (steps, memory, time in one
// library call, the sandbox, the reads, the checked library calls).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Reads the game's tuning script from the first argument and writes it, along with fixed script
// texts, as one file per seed into the folder given as the second argument. Each file is named by
// its seed key and holds that seed's text unchanged. The exit code is 2 for a wrong argument
// count, 1 when the tuning file reads back empty or a seed fails to write, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_script_seeds PARAMS_LUA FOLDER\n");
        return 2;
    }
    std::ifstream params(argv[1], std::ios::binary);
    const std::string tuning((std::istreambuf_iterator<char>(params)), std::istreambuf_iterator<char>());
    // A missing file and an empty one both yield an empty string, so either stops here before any
    // folder is created.
    if (tuning.empty()) {
        std::fprintf(stderr, "fuzz_script_seeds: cannot read %s\n", argv[1]);
        return 1;
    }
    // Each pair is a file name and its text. The names must stay distinct, since a later pair with
    // a repeated name would overwrite the earlier file. A text holding zero bytes must be built
    // with its length, as the precompiled entry is, or it would end at the first zero.
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"params", tuning},
        {"reads", "x = 2.5\nn = '12'\nb = true\nt = { 1, 2.5, 'x', u = { 7 } }\n"},
        {"loop", "while true do end"},
        {"pcall-loop", "while true do pcall(function() while true do end end) end"},
        {"coroutine", "local co = coroutine.wrap(function() while true do coroutine.yield() end end)\n"
                      "for i = 1, 1e9 do co() end"},
        {"rep", "x = #string.rep('x', 2^30)"},
        {"doubling", "local s = 'x'\nwhile true do s = s .. s end"},
        {"pattern", "string.find(string.rep('a', 400), string.rep('.-', 4) .. 'b')"},
        {"deep-pattern", "string.find(string.rep('a', 1000), string.rep('a?', 1000))"},
        {"sort",
         "local s = string.rep('x', 2^20)\nlocal t = {}\nfor i = 1, 100 do t[i] = s end\ntable.sort(t)"},
        {"concat", "local t = {}\nfor i = 1, 1e6 do t[i] = 'abc' end\nx = #table.concat(t)"},
        {"finalizer", "local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end"},
        {"metatables", "setmetatable(_G, { __index = function() while true do end end })\n"
                       "t = setmetatable({}, { __index = function() error('read') end })"},
        {"escape", "os.execute('true')\nio.open('x', 'w')"},
        {"unpack-count",
         "local x = {unpack({}, -2^31, 2^31 - 1)}\nlocal y = {pcall(unpack, {}, -2^31 + 2, 2^31 - 1)}"},
        {"xpcall-handler", "xpcall(function() error('x') end, function() while true do end end)"},
        {"xpcall-both", "xpcall(function() while true do end end, function() while true do end end)"},
        {"extreme-arguments", "pcall(select, 2^31, 1)\npcall(table.concat, {}, '', -2^31, 2^31 - "
                              "1)\npcall(string.sub, 'abc', 2^63)\n"
                              "pcall(string.byte, 'abc', -2^31, 2^31 - 1)\npcall(string.char, "
                              "2^31)\npcall(math.random, -2^31, 2^31 - 1)\n"
                              "pcall(table.insert, {}, -2^31, 1)\npcall(string.gsub, 'a', 'a', 'b', 2^31)"},
        {"sparse-border",
         "local t = {1, 2, 3, 4, [5] = 1, [10] = 1, [20] = 1, [40] = 1, [80] = 1, [160] = 1, [320] = 1}\n"
         "table.insert(t, 1, 0)\ntable.remove(t, 1)\ntable.foreachi(t, math.randomseed)\ntable.sort(t, "
         "rawequal)"},
        {"print", "for i = 1, 1e5 do print('\\27[2J', i) end"},
        {"precompiled", std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12)},
        {"syntax", "x = = 1"},
        {"empty", ""},
    };
    const std::filesystem::path folder = argv[2];
    // Succeeds when the folder already exists; failing to create it throws
    // std::filesystem::filesystem_error, which ends the program.
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : seeds) {
        std::ofstream file(folder / name, std::ios::binary);
        // Writing a std::string this way writes all of its bytes, zero bytes included, and the
        // open truncates any earlier file of that name, so a rerun refreshes the corpus.
        file << text;
        // This check catches both a file that failed to open and a write that failed. Seeds
        // written before the failure stay in the folder.
        if (!file) return 1;
    }
    return 0;
}
