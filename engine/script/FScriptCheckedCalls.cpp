#include "script/FScriptCheckedCalls.h"

#include "core/FLogStream.h"
#include "script/FScriptLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr lua_Integer k_intLow = INT_MIN;
constexpr lua_Integer k_intHigh = INT_MAX;
constexpr lua_Integer k_widest = FScriptCheckedCalls::k_widestPosition;

lua_Integer checkInt(lua_State* state, int index)
{
    return FScriptCheckedCalls::checkInteger(state, index, k_intLow, k_intHigh);
}

lua_Integer optInt(lua_State* state, int index, lua_Integer otherwise)
{
    return FScriptCheckedCalls::optInteger(state, index, k_intLow, k_intHigh, otherwise);
}

lua_Integer relativePosition(lua_Integer position, std::size_t length)
{
    if (position < 0) {
        position += static_cast<lua_Integer>(length) + 1;
    }
    return position >= 0 ? position : 0;
}

// The length of the table at `index` (its border, which may lie far past the
// elements it holds).
lua_Integer lengthOf(lua_State* state, int index)
{
    luaL_checktype(state, index, LUA_TTABLE);
    return static_cast<lua_Integer>(lua_objlen(state, index));
}

// The number of results first .. last (none when first is past last), with
// room for them on the stack; the Lua error `tooMany` when there is none.
// The ends are 64-bit, so the count cannot overflow as an int's did.
int roomForResults(lua_State* state, lua_Integer first, lua_Integer last, const char* tooMany)
{
    if (first > last) {
        return 0;
    }
    const lua_Integer count = last - first + 1;
    if (count >= k_intHigh || lua_checkstack(state, static_cast<int>(count)) == 0) {
        luaL_error(state, "%s", tooMany);
    }
    return static_cast<int>(count);
}

// ---- base library ----

int checkedSelect(lua_State* state)
{
    const int count = lua_gettop(state);
    if (lua_type(state, 1) == LUA_TSTRING && *lua_tostring(state, 1) == '#') {
        lua_pushinteger(state, count - 1);
        return 1;
    }
    lua_Integer first = checkInt(state, 1);
    if (first < 0) {
        first += count;
    } else if (first > count) {
        first = count;
    }
    luaL_argcheck(state, 1 <= first, 1, "index out of range");
    return count - static_cast<int>(first);
}

int checkedUnpack(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer first = optInt(state, 2, 1);
    const lua_Integer last = lua_isnoneornil(state, 3) ? lengthOf(state, 1) : checkInt(state, 3);
    const int count = roomForResults(state, first, last, "too many results to unpack");
    for (lua_Integer i = first; i <= last; ++i) {
        lua_rawgeti(state, 1, static_cast<int>(i));
    }
    return count;
}

// The message handler of checkedXpcall. Upvalue: the script's handler.
int boundedHandler(lua_State* state)
{
    if (FScriptLimits::of(state).dueError() != nullptr) {
        // The error goes on as it is, and the script's next step fails.
        lua_settop(state, 1);
        return 1;
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

int checkedXpcall(lua_State* state)
{
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    // A handler that is no function fails as the library's does: an error in
    // error handling.
    if (lua_isfunction(state, 2)) {
        lua_pushcclosure(state, &boundedHandler, 1);
    }
    lua_insert(state, 1);
    const int status = lua_pcall(state, 0, LUA_MULTRET, 1);
    lua_pushboolean(state, status == 0 ? 1 : 0);
    lua_replace(state, 1);
    return lua_gettop(state);
}

// Appends `text` to `line` as printable ASCII (other bytes as Lua's decimal
// escapes), up to `room` bytes of `line`; false when it did not fit whole.
bool appendEscaped(std::string& line, const char* text, std::size_t length, std::size_t room)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (byte == '\\') {
            std::strcpy(escape, "\\\\");
        } else if ((byte >= 0x20 && byte < 0x7f) || byte == '\t') {
            escape[0] = static_cast<char>(byte);
            escape[1] = '\0';
        } else {
            escape[0] = '\\';
            escape[1] = static_cast<char>('0' + byte / 100);
            escape[2] = static_cast<char>('0' + byte / 10 % 10);
            escape[3] = static_cast<char>('0' + byte % 10);
            escape[4] = '\0';
        }
        const std::size_t size = std::strlen(escape);
        if (line.size() + size > room) {
            return false;
        }
        line += escape;
    }
    return true;
}

// print to the log, each line after the chunk and line that printed it.
// Upvalue: the bytes the script may still print (what it printed, its
// places and line ends counted), or -1 once it was told that the rest is
// dropped.
int loggedPrint(lua_State* state)
{
    const lua_Integer left = lua_tointeger(state, lua_upvalueindex(1));
    if (left < 0) {
        return 0;
    }
    // The line's end counts too, so that empty lines cannot go on for ever:
    // the text takes at most all but one of the bytes left.
    const std::size_t room = left > 0 ? static_cast<std::size_t>(left) - 1 : 0;
    const int count = lua_gettop(state);
    std::size_t whereLength = 0;
    luaL_where(state, 1);
    const char* where = lua_tolstring(state, -1, &whereLength);
    // A chunk's name is the script's to choose (loadstring); Lua shortens it.
    std::string place;
    appendEscaped(place, where, whereLength, std::numeric_limits<std::size_t>::max());
    lua_pop(state, 1);
    bool whole = left > 0 && place.size() <= room;
    std::string line = whole ? place : std::string();
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count && whole; ++i) {
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (text == nullptr) {
            return luaL_error(state, "'tostring' must return a string to 'print'");
        }
        whole = (i == 1 || appendEscaped(line, "\t", 1, room)) && appendEscaped(line, text, length, room);
        lua_pop(state, 1);
    }
    if (whole || !line.empty()) {
        ZIBBO_LOG_PLAIN(k_logRelease, false) << line;
    }
    if (!whole) {
        ZIBBO_LOG_PLAIN(k_logRelease, false)
            << place << "the script printed more than " << std::to_string(FScriptCheckedCalls::k_printBytes)
            << " bytes; the rest is dropped";
    }
    lua_pushinteger(state, whole ? left - static_cast<lua_Integer>(line.size() + 1) : -1);
    lua_replace(state, lua_upvalueindex(1));
    return 0;
}

// ---- string library ----

int checkedSub(lua_State* state)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    lua_Integer start =
        relativePosition(FScriptCheckedCalls::checkInteger(state, 2, -k_widest, k_widest), length);
    lua_Integer end = FScriptCheckedCalls::optPosition(state, 3, length, -1);
    if (start < 1) {
        start = 1;
    }
    if (end > static_cast<lua_Integer>(length)) {
        end = static_cast<lua_Integer>(length);
    }
    if (start <= end) {
        lua_pushlstring(state, text + start - 1, static_cast<std::size_t>(end - start + 1));
    } else {
        lua_pushliteral(state, "");
    }
    return 1;
}

int checkedByte(lua_State* state)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    lua_Integer first = FScriptCheckedCalls::optPosition(state, 2, length, 1);
    lua_Integer last = FScriptCheckedCalls::optPosition(state, 3, length, first);
    if (first < 1) {
        first = 1;
    }
    if (last > static_cast<lua_Integer>(length)) {
        last = static_cast<lua_Integer>(length);
    }
    const int count = roomForResults(state, first, last, "string slice too long");
    for (lua_Integer i = first; i <= last; ++i) {
        lua_pushinteger(state, static_cast<unsigned char>(text[i - 1]));
    }
    return count;
}

int checkedChar(lua_State* state)
{
    const int count = lua_gettop(state);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (int i = 1; i <= count; ++i) {
        const lua_Integer code = checkInt(state, i);
        luaL_argcheck(state, code >= 0 && code <= UCHAR_MAX, i, "invalid value");
        luaL_addchar(&buffer, static_cast<char>(code));
    }
    luaL_pushresult(&buffer);
    return 1;
}

// ---- table library ----

// The element moves of one call: paid for at once, so that more moves than
// the budget holds fail before the first, then made with a look at the stop
// and the clock every batch.
class ElementMoves
{
public:
    ElementMoves(lua_State* state, lua_Integer count) : m_state(state), m_limits(FScriptLimits::of(state))
    {
        if (count > 0) {
            m_limits.charge(state, static_cast<std::uint64_t>(count));
        }
    }

    // t[to] = t[from] for the table at 1.
    void move(lua_Integer to, lua_Integer from)
    {
        if (++m_made % FScriptMeter::k_batch == 0) {
            m_limits.check(m_state);
        }
        lua_rawgeti(m_state, 1, static_cast<int>(from));
        lua_rawseti(m_state, 1, static_cast<int>(to));
    }

private:
    lua_State* m_state;
    FScriptLimits& m_limits;
    std::uint64_t m_made = 0;
};

int checkedInsert(lua_State* state)
{
    lua_Integer end = lengthOf(state, 1) + 1;
    lua_Integer position = end;
    switch (lua_gettop(state)) {
    case 2:
        break;
    case 3: {
        position = checkInt(state, 2);
        if (position > end) {
            end = position;
        }
        ElementMoves moves(state, end - position);
        for (lua_Integer i = end; i > position; --i) {
            moves.move(i, i - 1);
        }
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(state, 1, static_cast<int>(position));
    return 0;
}

int checkedRemove(lua_State* state)
{
    const lua_Integer end = lengthOf(state, 1);
    lua_Integer position = optInt(state, 2, end);
    if (!(1 <= position && position <= end)) {
        return 0;
    }
    lua_rawgeti(state, 1, static_cast<int>(position));
    ElementMoves moves(state, end - position);
    for (; position < end; ++position) {
        moves.move(position, position + 1);
    }
    lua_pushnil(state);
    lua_rawseti(state, 1, static_cast<int>(end));
    return 1;
}

int checkedConcat(lua_State* state)
{
    std::size_t separatorLength = 0;
    const char* separator = luaL_optlstring(state, 2, "", &separatorLength);
    luaL_checktype(state, 1, LUA_TTABLE);
    lua_Integer i = optInt(state, 3, 1);
    const lua_Integer last = lua_isnoneornil(state, 4) ? lengthOf(state, 1) : checkInt(state, 4);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (; i <= last; ++i) {
        lua_rawgeti(state, 1, static_cast<int>(i));
        if (lua_isstring(state, -1) == 0) {
            luaL_error(state, "invalid value (at index %d) in table for 'concat'", static_cast<int>(i));
        }
        luaL_addvalue(&buffer);
        if (i < last) {
            luaL_addlstring(&buffer, separator, separatorLength);
        }
    }
    luaL_pushresult(&buffer);
    return 1;
}

// Each call pays a step: a function of the libraries' own runs no
// instructions that would pay for it.
int chargedForeachi(lua_State* state)
{
    const lua_Integer count = lengthOf(state, 1);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    FScriptMeter meter(state);
    for (lua_Integer i = 1; i <= count; ++i) {
        meter.step();
        lua_pushvalue(state, 2);
        lua_pushinteger(state, i);
        lua_rawgeti(state, 1, static_cast<int>(i));
        lua_call(state, 2, 1);
        if (!lua_isnil(state, -1)) {
            return 1;
        }
        lua_pop(state, 1);
    }
    return 0;
}

// The library's sort compares inside one call, where no instruction count
// reaches, and comparing two texts reads them up to where they differ. Its
// own comparisons are made here instead and charged.
int chargedLessThan(lua_State* state)
{
    std::uint64_t steps = 1;
    if (lua_type(state, 1) == LUA_TSTRING && lua_type(state, 2) == LUA_TSTRING) {
        steps += std::min(lua_objlen(state, 1), lua_objlen(state, 2)) / FScriptLimits::k_bytesPerStep;
    }
    FScriptLimits::of(state).charge(state, steps);
    lua_pushboolean(state, lua_lessthan(state, 1, 2));
    return 1;
}

// A comparison the script gave, one step each. Upvalue: the comparison.
int chargedComparison(lua_State* state)
{
    FScriptLimits::of(state).charge(state, 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// table.sort with every comparison charged. Upvalues: the library's sort,
// chargedLessThan.
int chargedSort(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    if (lua_isnoneornil(state, 2)) {
        lua_settop(state, 1);
        lua_pushvalue(state, lua_upvalueindex(2));
    } else {
        luaL_checktype(state, 2, LUA_TFUNCTION);
        lua_settop(state, 2);
        lua_pushcclosure(state, &chargedComparison, 1);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 2, 0);
    return 0;
}

// ---- math library ----

// The library's random with the interval's width in 64 bits.
int checkedRandom(lua_State* state)
{
    // The libraries' own generator, which randomseed seeds.
    const lua_Number r = static_cast<lua_Number>(std::rand() % RAND_MAX) / static_cast<lua_Number>(RAND_MAX);
    switch (lua_gettop(state)) {
    case 0:
        lua_pushnumber(state, r);
        return 1;
    case 1: {
        const lua_Integer high = checkInt(state, 1);
        luaL_argcheck(state, 1 <= high, 1, "interval is empty");
        lua_pushnumber(state, std::floor(r * static_cast<lua_Number>(high)) + 1);
        return 1;
    }
    case 2: {
        const lua_Integer low = checkInt(state, 1);
        const lua_Integer high = checkInt(state, 2);
        luaL_argcheck(state, low <= high, 2, "interval is empty");
        lua_pushnumber(state, std::floor(r * static_cast<lua_Number>(high - low + 1)) +
                                  static_cast<lua_Number>(low));
        return 1;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
}

// ---- os library ----

// A field of os.time's date table. The library reads each into an int and
// takes `offset` from the year and the month (1900, 1); it converted any
// number unchecked, so os.time{year = 2^40} gave a time in the year 0.
struct DateField
{
    const char* key;
    lua_Integer offset;
    bool required;
};

const DateField k_dateFields[] = {
    {"sec", 0, false}, {"min", 0, false},  {"hour", 0, false},
    {"day", 0, true},  {"month", 1, true}, {"year", 1900, true},
};

// os.time over a copy of its date table whose fields are each an integer
// that the library's int holds (after the offset), read once. Upvalue: the
// library's time.
int checkedTime(lua_State* state)
{
    if (!lua_isnoneornil(state, 1)) {
        luaL_checktype(state, 1, LUA_TTABLE);
        lua_settop(state, 1);
        lua_createtable(state, 0, static_cast<int>(std::size(k_dateFields)) + 1);
        for (const DateField& field : k_dateFields) {
            lua_getfield(state, 1, field.key);
            if (lua_isnumber(state, -1) != 0) {
                const lua_Number number = std::trunc(lua_tonumber(state, -1));
                // NaN fails both comparisons.
                if (!(number >= static_cast<lua_Number>(k_intLow + field.offset) &&
                      number <= static_cast<lua_Number>(k_intHigh))) {
                    return luaL_error(state, "field '%s' is out-of-bound", field.key);
                }
                lua_pop(state, 1);
                lua_pushnumber(state, number);
            } else if (field.required) {
                return luaL_error(state, "field '%s' missing in date table", field.key);
            }
            lua_setfield(state, 2, field.key);
        }
        lua_getfield(state, 1, "isdst");
        lua_setfield(state, 2, "isdst");
        lua_replace(state, 1);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// os.date with its time within 2^53 seconds either way (a year far inside an
// int), truncated as the library reads it; the library converted any number
// to a time_t unchecked. Upvalue: the library's date.
int checkedDate(lua_State* state)
{
    luaL_optstring(state, 1, "%c");
    if (!lua_isnoneornil(state, 2)) {
        FScriptCheckedCalls::checkInteger(state, 2, -k_widest, k_widest);
    }
    lua_settop(state, 2);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 2, 1);
    return 1;
}

// Puts `check` in place of the function `name` of the table on top of the
// stack, with that function as its upvalue.
void wrapLibraryFunction(lua_State* state, const char* name, lua_CFunction check)
{
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, check, 1);
    lua_setfield(state, -2, name);
}

struct Replacement
{
    const char* library;
    const char* name;
    lua_CFunction function;
};

const Replacement k_replacements[] = {
    {"", "select", &checkedSelect},
    {"", "unpack", &checkedUnpack},
    {"", "xpcall", &checkedXpcall},
    {LUA_STRLIBNAME, "byte", &checkedByte},
    {LUA_STRLIBNAME, "char", &checkedChar},
    {LUA_STRLIBNAME, "sub", &checkedSub},
    {LUA_TABLIBNAME, "concat", &checkedConcat},
    {LUA_TABLIBNAME, "foreachi", &chargedForeachi},
    {LUA_TABLIBNAME, "insert", &checkedInsert},
    {LUA_TABLIBNAME, "remove", &checkedRemove},
    {LUA_MATHLIBNAME, "random", &checkedRandom},
};

} // namespace

lua_Integer FScriptCheckedCalls::checkInteger(lua_State* state, int index, lua_Integer low, lua_Integer high)
{
    const lua_Number number = std::trunc(luaL_checknumber(state, index));
    // NaN fails both comparisons.
    if (!(number >= static_cast<lua_Number>(low) && number <= static_cast<lua_Number>(high))) {
        luaL_argerror(state, index, "number out of range");
    }
    return static_cast<lua_Integer>(number);
}

lua_Integer FScriptCheckedCalls::optInteger(lua_State* state, int index, lua_Integer low, lua_Integer high,
                                            lua_Integer otherwise)
{
    return lua_isnoneornil(state, index) ? otherwise : checkInteger(state, index, low, high);
}

lua_Integer FScriptCheckedCalls::optPosition(lua_State* state, int index, std::size_t length,
                                             lua_Integer otherwise)
{
    return relativePosition(optInteger(state, index, -k_widest, k_widest, otherwise), length);
}

void FScriptCheckedCalls::install(lua_State* state, const char* name)
{
    for (const Replacement& replacement : k_replacements) {
        if (std::strcmp(replacement.library, name) == 0) {
            lua_pushcfunction(state, replacement.function);
            lua_setfield(state, -2, replacement.name);
        }
    }
    if (name[0] == '\0') {
        lua_pushinteger(state, static_cast<lua_Integer>(k_printBytes));
        lua_pushcclosure(state, &loggedPrint, 1);
        lua_setfield(state, -2, "print");
    } else if (std::strcmp(name, LUA_TABLIBNAME) == 0) {
        lua_getfield(state, -1, "sort");
        lua_pushcfunction(state, &chargedLessThan);
        lua_pushcclosure(state, &chargedSort, 2);
        lua_setfield(state, -2, "sort");
    } else if (std::strcmp(name, LUA_OSLIBNAME) == 0) {
        wrapLibraryFunction(state, "time", &checkedTime);
        wrapLibraryFunction(state, "date", &checkedDate);
    }
}
