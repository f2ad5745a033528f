#pragma once

// Library functions that a kit's script reaches in place of the libraries'
// own, with their results but within the script's bounds:
//
// - Integer arguments are read as numbers and refused ("number out of range")
//   when they hold no integer of the range the call works in, where the
//   libraries convert any number to an int unchecked. unpack computes its
//   count in 64 bits, so a range like -2^31 .. 2^31 - 1 is too many results
//   instead of a count that overflows past the stack it checked. The same
//   holds for the fields of os.time's date table ("field 'year' is
//   out-of-bound") and for os.date's time.
// - Loops of one call that a script can make as long as it likes without
//   memory behind them (table.insert and table.remove below the first
//   element, table.foreachi over a border far past the elements) pay one step
//   per element they move or visit; table.sort pays for each comparison, also
//   one made by a function of the libraries' own, which runs no instructions.
// - xpcall runs no handler once a bound was met: a bound's error is raised
//   from the count hook, where Lua has switched hooks off, and a handler run
//   from there would run beyond every bound.
// - print writes to the log, not to standard output: escaped, and at most
//   k_printBytes for the script's whole run.

#include <cstddef>

#include <lua.hpp>

class FScriptCheckedCalls
{
public:
    // What print may write for one script; the rest is dropped, once said so.
    static constexpr std::size_t k_printBytes = 16 << 10;
    // Positions in texts go as far as a double counts exactly.
    static constexpr lua_Integer k_widestPosition = lua_Integer{1} << 53;

    // Replaces the functions of the library `name` ("" for the base library)
    // in the table on top of the stack.
    static void install(lua_State* state, const char* name);

    // The integer in argument `index` (truncated toward zero, as the
    // libraries read it); a Lua error when the argument is no number, or
    // holds none within low .. high.
    static lua_Integer checkInteger(lua_State* state, int index, lua_Integer low, lua_Integer high);
    // The same, or `otherwise` when the argument is none or nil.
    static lua_Integer optInteger(lua_State* state, int index, lua_Integer low, lua_Integer high,
                                  lua_Integer otherwise);
    // A position in a text of `length` bytes in argument `index` (or
    // `otherwise`), as the string library reads it: a negative one counts
    // from the end, and one before the start is 0.
    static lua_Integer optPosition(lua_State* state, int index, std::size_t length, lua_Integer otherwise);
};
