/*
 * Implements a UTF-16 string with a small inline buffer that moves to a block from engineAlloc
 * once the text outgrows it. Every mutation keeps a zero terminator at m_end, and the capacity
 * counts that terminator's slot. Text comes in as strict UTF-8 limited to the Basic Multilingual
 * Plane, or as system bytes where invalid bytes become escaped units. It goes out as UTF-8
 * (optionally restoring those bytes), ASCII, low bytes or the locale's narrow text. Shared copies
 * are wrapped in holders that free them with engineDelete, and formatThousands writes
 * comma-grouped decimals.
 */
#include "core/FString.h"

#include "core/FErrorMessage.h"
#include "core/FMemory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cuchar>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

FString::FString() noexcept
{
    setInlineEmpty();
}

FString::FString(const char* utf8) : FString()
{
    decodeUtf8(utf8);
}

FString::FString(const char16_t* text) : FString()
{
    if (text != nullptr) {
        append(text, text + std::char_traits<char16_t>::length(text));
    }
}

FString::FString(const char16_t* first, const char16_t* last) : FString()
{
    append(first, last);
}

FString::FString(std::u16string_view text) : FString()
{
    append(text);
}

FString::FString(const FString& other) : FString()
{
    append(other);
}

FString::FString(FString&& other) noexcept
{
    takeFrom(other);
}

void FString::takeFrom(FString& other) noexcept
{
    // Inline text is copied with its terminator because the buffer lives inside the object; heap
    // storage is handed over as a pointer.
    if (other.isInline()) {
        setInlineEmpty();
        std::size_t units = other.length();
        std::memcpy(m_inline, other.m_inline, (units + 1) * sizeof(char16_t));
        m_end = m_inline + units;
    } else {
        m_heap = other.m_heap;
        m_end = other.m_end;
        m_capEnd = other.m_capEnd;
    }
    // Leaves the source empty and inline, so its destructor frees nothing that now belongs to this
    // string.
    other.setInlineEmpty();
}

FString& FString::operator=(const FString& other)
{
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

FString& FString::operator=(FString&& other) noexcept
{
    if (this != &other) {
        freeStorage();
        takeFrom(other);
    }
    return *this;
}

FString::~FString()
{
    freeStorage();
}

void FString::setInlineEmpty() noexcept
{
    m_inline[0] = 0;
    m_end = m_inline;
    m_capEnd = m_inline + k_inlineUnits;
}

void FString::freeStorage() noexcept
{
    if (!isInline()) {
        engineFree(m_heap);
        // Resets to the empty inline state so the string stays usable after its storage is freed.
        setInlineEmpty();
    }
}

void FString::reserve(std::size_t units)
{
    // Capacity includes the terminator's slot, hence the strict comparison: holding `units` units
    // needs units + 1 slots.
    std::size_t have = static_cast<std::size_t>(m_capEnd - start());
    if (units < have) {
        return;
    }
    // Guards the byte count computed below against overflow.
    if (units >= std::numeric_limits<std::size_t>::max() / (2 * sizeof(char16_t))) {
        throw std::length_error("FString::reserve");
    }
    // Growth at least doubles, so repeated pushBack is amortised constant. With 16 slots, a
    // request for 20 units gives 32 slots; a request for 40 gives 41.
    std::size_t want = std::max(units + 1, have * 2);
    std::size_t units0 = length();
    auto* block = static_cast<char16_t*>(engineAlloc(k_memGeneral, want * sizeof(char16_t)));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    // Copies the terminator too, and reads the old storage before freeStorage releases it.
    std::memcpy(block, start(), (units0 + 1) * sizeof(char16_t));
    freeStorage();
    m_heap = block;
    m_end = block + units0;
    m_capEnd = block + want;
}

void FString::clear() noexcept
{
    // Keeps the storage and capacity; only the length drops to zero.
    m_end = start();
    *m_end = 0;
}

void FString::assign(const char16_t* first, const char16_t* last)
{
    // Through a copy, so that a range inside this string is read before the
    // storage changes.
    FString copy(first, last);
    *this = static_cast<FString&&>(copy);
}

void FString::append(const char16_t* first, const char16_t* last)
{
    if (first == last) {
        return;
    }
    std::size_t units = static_cast<std::size_t>(last - first);
    std::size_t units0 = length();
    // A range inside this string moves when the storage regrows.
    std::less_equal<const char16_t*> lessEqual;
    // std::less_equal gives a total order even for pointers into unrelated arrays, where the
    // built-in <= does not.
    bool inside = lessEqual(start(), first) && lessEqual(first, m_end);
    std::size_t offset = inside ? static_cast<std::size_t>(first - start()) : 0;
    reserve(units0 + units);
    if (inside) {
        first = start() + offset;
    }
    // memmove, because the source may overlap the destination when the range lies inside this
    // string.
    std::memmove(m_end, first, units * sizeof(char16_t));
    m_end += units;
    *m_end = 0;
}

void FString::pushBack(char16_t unit)
{
    reserve(length() + 1);
    *m_end++ = unit;
    *m_end = 0;
}

// Strict UTF-8: every malformed sequence is a failure. Only units of the Basic
// Multilingual Plane come out (four-byte sequences are rejected), and the
// encoded surrogates D800-DFFF and overlong forms are refused.
void FString::decodeUtf8(const char* utf8)
{
    if (utf8 == nullptr) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t byteCount = std::strlen(utf8);

    // Pass 1: count the characters, rejecting bytes that can never lead one.
    std::size_t characters = 0;
    // Only lead bytes are looked at. A truncated last sequence can carry i past byteCount, which
    // ends the loop, and pass 2 reports it.
    for (std::size_t i = 0; i < byteCount; ++characters) {
        unsigned b = bytes[i];
        if (b < 0x80) {
            i += 1;
        } else if (b <= 0xBF) {
            ZIBBO_FAIL(msgIllegalOperation, "UTF-8: !UTF8-char : UTF8-tail (" << b << ")");
        } else if (b <= 0xDF) {
            i += 2;
        } else if (b <= 0xEF) {
            i += 3;
        } else if (b <= 0xF4) {
            ZIBBO_FAIL(msgIllegalOperation, "UTF8-4 (" << b << ")");
        } else {
            ZIBBO_FAIL(msgIllegalOperation, "UTF-8 (" << b << ")");
        }
    }
    // One unit per character, so pass 2 never regrows the storage.
    reserve(characters);

    // Pass 2: decode.
    int pending = 0;
    std::uint16_t value = 0;
    bool leadE0 = false;
    bool leadED = false;
    for (std::size_t i = 0; i < byteCount; ++i) {
        unsigned b = bytes[i];
        if (b < 0x80) {
            if (pending != 0) {
                ZIBBO_FAIL(msgIllegalOperation, "UTF8-tail: UTF8-1 (" << b << ")");
            }
            value = static_cast<std::uint16_t>(b);
        } else if (b <= 0xBF) {
            if (pending < 1) {
                ZIBBO_FAIL(msgIllegalOperation, "UTF8-char: UTF8-tail (" << b << ")");
            }
            // Only the first tail of a three-byte sequence is range-checked: after E0 it must be
            // at least A0, after ED at most 9F. Example: E0 80 80 fails here, and so does ED A0
            // 80.
            if (pending == 2) {
                if (leadE0 && b < 0xA0) {
                    ZIBBO_FAIL(msgIllegalOperation, "UTF-8: overlong (e0 " << b << ")");
                }
                if (leadED && b > 0x9F) {
                    ZIBBO_FAIL(msgIllegalOperation, "UTF-8: overlong (ed " << b << ")");
                }
            }
            --pending;
            value = static_cast<std::uint16_t>((value << 6) | (b & 0x3F));
        } else if (b <= 0xDF) {
            if (pending != 0) {
                ZIBBO_FAIL(msgIllegalOperation, "UTF8-tail: UTF8-2 (" << b << ")");
            }
            if (b == 0xC0 || b == 0xC1) {
                ZIBBO_FAIL(msgIllegalOperation, "UTF-8: overlong (" << b << ")");
            }
            pending = 1;
            value = static_cast<std::uint16_t>(b & 0x1F);
            // A lead byte never completes a character, so it skips the push below.
            continue;
        } else if (b <= 0xEF) {
            if (pending != 0) {
                ZIBBO_FAIL(msgIllegalOperation, "UTF8-tail: UTF8-3 (" << b << ")");
            }
            leadE0 = b == 0xE0;
            leadED = b == 0xED;
            pending = 2;
            value = static_cast<std::uint16_t>(b & 0x0F);
            continue;
        } else if (b <= 0xF4) {
            ZIBBO_FAIL(msgIllegalOperation, "UTF8-4 (" << b << ")");
        } else {
            ZIBBO_FAIL(msgIllegalOperation, "UTF-8: (" << b << ")");
        }
        // Single bytes arrive with pending 0 and are pushed at once; a sequence is pushed when its
        // last tail brings pending back to 0.
        if (pending == 0) {
            pushBack(static_cast<char16_t>(value));
        }
    }
    // A text ending inside a sequence, such as a lone C3, fails here.
    if (pending != 0) {
        ZIBBO_FAIL(msgIllegalOperation, "UTF-8: supplementalBytes");
    }
}

void FString::assignUtf8(const char* utf8)
{
    FString decoded(utf8);
    *this = static_cast<FString&&>(decoded);
}

std::string FString::toAscii() const
{
    std::string out;
    out.reserve(length());
    for (char16_t unit : view()) {
        // Each non-ASCII unit becomes one '-', so the length in units is kept.
        out.push_back(unit < 128 ? static_cast<char>(unit) : '-');
    }
    return out;
}

std::string FString::toLowBytes() const
{
    std::string out;
    out.reserve(length());
    for (char16_t unit : view()) {
        // Only the low byte survives: U+0141 becomes 0x41, U+00E9 becomes 0xE9.
        out.push_back(static_cast<char>(unit & 0xFF));
    }
    return out;
}

std::string FString::toNarrow() const
{
    std::string out;
    out.reserve(length());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (char16_t unit : view()) {
        // A high surrogate can produce no bytes; state carries it until its low half completes the
        // character.
        std::size_t produced = std::c16rtomb(bytes, unit, &state);
        if (produced == static_cast<std::size_t>(-1)) {
            // The locale cannot represent this character: the text ends before it,
            // so no character is ever cut in half.
            break;
        }
        out.append(bytes, produced);
    }
    return out;
}

namespace {

void appendUtf8(std::string& out, std::uint32_t code)
{
    // Example: 0xE9 gives C3 A9, and 0xFFFD gives EF BF BD.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::size_t FString::utf8CharacterLength(const unsigned char* bytes, std::size_t available)
{
    // The second byte's range keeps out overlong forms, encoded surrogates
    // and code points past U+10FFFF.
    const unsigned b = bytes[0];
    // Callers need available to be at least 1; bytes beyond the first are read only when available
    // covers the whole sequence.
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        // Reached by the tail bytes 80-BF, the overlong leads C0 and C1, and F5-FF.
        return 0;
    }
    // Examples: E0 80 80 fails on low = A0, ED A0 80 on high = 9F, and F4 90 80 80 on high = 8F.
    if (available < length || bytes[1] < low || bytes[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}

FString FString::fromSystemBytes(std::string_view text)
{
    FString out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8CharacterLength(bytes + i, text.size() - i);
        if (length == 0) {
            // An invalid byte b becomes the single unit k_escapedByte + b, the form encodeUtf8
            // looks for when asked to restore escaped bytes. ASCII bytes always decode, so only
            // bytes 80-FF are escaped.
            out.pushBack(static_cast<char16_t>(k_escapedByte + bytes[i]));
            ++i;
            continue;
        }
        static constexpr unsigned k_leadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        // Example: E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC.
        std::uint32_t code = bytes[i] & k_leadMasks[length];
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (bytes[i + k] & 0x3Fu);
        // Beyond the Basic Multilingual Plane the code becomes a surrogate pair: U+1F600 gives
        // D83D DE00.
        if (code >= 0x10000) {
            out.pushBack(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.pushBack(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.pushBack(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string FString::encodeUtf8(bool restoreEscapedBytes) const
{
    std::string out;
    out.reserve(length());
    const char16_t* p = begin();
    const char16_t* e = end();
    while (p != e) {
        std::uint32_t code = *p++;
        // A high surrogate followed by a low one is rejoined, the reverse of fromSystemBytes: D83D
        // DE00 gives U+1F600.
        if (code >= 0xD800 && code <= 0xDBFF && p != e && *p >= 0xDC00 && *p <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (*p++ - 0xDC00u);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Only bytes 0x80-0xFF are ever escaped: ASCII is always well formed.
            if (restoreEscapedBytes && code >= k_escapedByte + 0x80u && code <= k_escapedByte + 0xFFu) {
                out.push_back(static_cast<char>(code - k_escapedByte));
                continue;
            }
            // Any other lone surrogate is written as U+FFFD.
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

std::string FString::toUtf8() const
{
    return encodeUtf8(false);
}

std::string FString::toSystemBytes() const
{
    return encodeUtf8(true);
}

std::vector<FString> FString::split(char16_t separator, bool firstOnly, std::vector<int>& positions) const
{
    std::vector<FString> pieces;
    const char16_t* text = begin();
    const char16_t* textEnd = end();
    const char16_t* cursor = text;
    // Example: "a,,b" split on ',' gives "a", "", "b" at positions 0, 2, 3. A trailing separator
    // adds no empty piece, and an empty string gives none.
    while (cursor != textEnd) {
        const char16_t* pieceStart = cursor;
        while (cursor != textEnd && *cursor != separator) {
            ++cursor;
        }
        pieces.emplace_back(pieceStart, cursor);
        positions.push_back(static_cast<int>(pieceStart - text));
        if (firstOnly) {
            // The second piece starts at the separator itself: "a,b,c" gives "a" and ",b,c" at 0
            // and 1. Without a separator this piece is empty, at the text's length.
            pieces.emplace_back(cursor, textEnd);
            positions.push_back(static_cast<int>(cursor - text));
            break;
        }
        if (cursor != textEnd) {
            ++cursor;
        }
    }
    return pieces;
}

void FString::destroy(FString* heapString) noexcept
{
    engineDelete(heapString);
}

FString operator+(const FString& a, const FString& b)
{
    FString sum;
    sum.reserve(a.length() + b.length());
    sum.append(a);
    sum.append(b);
    return sum;
}

namespace {
void destroyString(void* target)
{
    FString::destroy(static_cast<FString*>(target));
}
} // namespace

FRefT<FString> makeStringRef(FString* heapString)
{
    // The holder is given destroyString, which frees the string through engineDelete.
    return FRefT<FString>(makeHolderRef(heapString, &destroyString));
}

FRefT<FString> makeSharedStringCopy(const FString& text)
{
    FString* copy = engineNew<FString>(k_memObject, text);
    // Allocation failure gives an empty handle rather than a failure.
    if (copy == nullptr) {
        return {};
    }
    return makeStringRef(copy);
}

void formatThousands(std::int32_t value, char* out)
{
    // Negative values give the empty text; zero is handled apart because the loop below writes
    // nothing for it.
    if (value < 0) {
        out[0] = 0;
        return;
    }
    if (value == 0) {
        out[0] = '0';
        out[1] = 0;
        return;
    }
    // Digits from the least significant one, a separator after every third.
    char reversed[k_formatThousandsSize];
    int count = 0;
    int digits = 0;
    while (value > 0) {
        // Example: 1234567 builds "765,432,1" here and is reversed into "1,234,567".
        if (digits > 0 && digits % 3 == 0) {
            reversed[count++] = ',';
        }
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    out[count] = 0;
}
