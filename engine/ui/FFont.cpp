/*
 * Lays out, measures, wraps and draws UTF-16 strings with one glyph page, a character-to-glyph map
 * and pair kerning. parseText yields one glyph per call. It reads escapes as it goes: a doubled
 * backslash, colour changes and numbered glyphs from the providers, and it shows malformed ones
 * literally. layout() runs parseText over the text on a copy of the settings. It records each
 * glyph's source index and pixel extent, and it is used by measureString and wrapText. drawString
 * later re-parses from each recorded index to build the quads, so layout must run before drawing.
 */
#include "ui/FFont.h"

#include "asset/FAssetLoader.h"
#include "core/FApplication.h"
#include "core/FLogStream.h"
#include "graphics/FShapeEmitter.h"

#include <algorithm>

namespace {

constexpr char16_t k_backslash = u'\\';
constexpr int32_t k_space = 32;

int32_t truncate(float value)
{
    return static_cast<int32_t>(value);
}

// value / divisor rounded down (towards minus infinity), for a position left
// of the origin.
int32_t floorDivide(int32_t value, int32_t divisor)
{
    // For example, -7 / 4 gives -2, where plain division gives -1.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

FFont::FFont()
{
    reportType();
    setLoader(findService<FAssetLoader>(k_slotFontLoader));
}

FFont::~FFont()
{
    // The three providers are copies owned by the font.
    freeAndNull(m_specialProvider);
    freeAndNull(m_escapeProvider);
    freeAndNull(m_missingProvider);
}

void FFont::setSpecialGlyphProvider(const GlyphProvider* provider)
{
    GlyphProvider::assign(m_specialProvider, provider);
}

void FFont::setEscapeProvider(const GlyphProvider* provider)
{
    GlyphProvider::assign(m_escapeProvider, provider);
}

void FFont::setMissingGlyphProvider(const GlyphProvider* provider)
{
    GlyphProvider::assign(m_missingProvider, provider);
}

void FFont::readKindData(FInStream& reader)
{
    // Only a byte of exactly 1 sets the flag.
    m_flag = reader.readUInt8() == 1;
}

void FFont::setFontData(FRefT<FImage> page, int32_t scaleDivisor, int32_t lineHeight, const float firstBox[4],
                        const float secondBox[4], std::vector<FFontGlyph> glyphs,
                        const std::vector<uint16_t>& characters, std::map<int32_t, int32_t> kerning)
{
    FMutexLock lock(this->lock());
    m_page = std::move(page);
    // Clamped to at least 1, so layout and the offset methods never divide by zero.
    m_scaleDivisor = scaleDivisor < 1 ? 1 : scaleDivisor;
    m_lineHeight = lineHeight;
    for (int i = 0; i < 4; ++i) {
        m_firstBox[i] = firstBox[i];
        m_secondBox[i] = secondBox[i];
    }
    // The first box gives the top and bottom extents; the second gives the ascent and base lines
    // used by verticalOffset.
    m_topExtent = firstBox[1];
    m_bottomExtent = firstBox[3];
    m_ascentLine = secondBox[1];
    m_baseLine = secondBox[3];
    m_glyphs = std::move(glyphs);
    m_glyphMap.clear();
    // Character i maps to glyph i, stopping at the shorter list; a repeated character keeps its
    // later glyph.
    for (std::size_t i = 0; i < characters.size() && i < m_glyphs.size(); ++i)
        m_glyphMap[characters[i]] = i;
    m_kerning = std::move(kerning);
}

const FFontGlyph* FFont::findGlyph(uint16_t character) const
{
    auto it = m_glyphMap.find(character);
    return it != m_glyphMap.end() ? &m_glyphs[it->second] : nullptr;
}

int32_t FFont::kerning(int32_t key) const
{
    auto it = m_kerning.find(key);
    // A missing pair kerns by 0.
    return it != m_kerning.end() ? it->second : 0;
}

int32_t FFont::spaceGlyph(FRefT<FImage>& page, FFontGlyph& glyph) const
{
    // A font without a space is not supported; an empty glyph keeps it safe.
    const FFontGlyph* space = findGlyph(k_space);
    glyph = space != nullptr ? *space : FFontGlyph{};
    page = m_page;
    return 0;
}

int32_t FFont::lookup(char16_t c, FRefT<FImage>& page, FFontGlyph& glyph)
{
    if (const FFontGlyph* found = findGlyph(c)) {
        glyph = *found;
        page = m_page;
        return c;
    }
    if (m_missingProvider != nullptr && (*m_missingProvider)(c, page, glyph)) return c;
    ZIBBO_LOG(k_logWarn, false) << "escape=false: invalid curChar (" << static_cast<int32_t>(c) << ")";
    return spaceGlyph(page, glyph);
}

bool FFont::readEscape(FLaidOutString& settings, std::u16string_view text, int32_t start, int32_t& index,
                       int32_t& result, FRefT<FImage>& page, FFontGlyph& glyph)
{
    const int32_t length = static_cast<int32_t>(text.size());
    // start is at the backslash and kind is the letter after it; decimal digits follow up to a
    // closing backslash. The end of text, a non-digit or an id of 65536 or more fails. For
    // example, "\C2\" reads id 2.
    const char16_t kind = text[start + 1];
    int32_t id = 0;
    index = start + 2;
    for (;; ++index) {
        if (index >= length) return false;
        const char16_t c = text[index];
        if (c == k_backslash) break;
        if (c < u'0' || c > u'9') return false;
        id = id * 10 + (c - u'0');
        if (id >= 65536) return false;
    }
    // index is at the closing backslash.
    if (kind == u'C' || kind == u'c') {
        // The table has four entries; a higher id draws in the first.
        settings.colourIndex = id < 4 ? id : 0;
        // The colour changes only in the settings passed in; layout passes a copy, so its output
        // keeps its starting colour.
        settings.colour = settings.colourTable[settings.colourIndex];
        ++index;
        // A colour escape places no glyph: the k_endOfText result makes parseText keep reading. A
        // space is returned only when the escape ends the text.
        result = index >= length ? spaceGlyph(page, glyph) : k_endOfText;
        return true;
    }
    GlyphProvider* provider = kind == u'S' || kind == u's' ? m_specialProvider : m_escapeProvider;
    // A provider that is missing or refuses the id makes the escape malformed, so it shows
    // literally.
    if (provider == nullptr || !(*provider)(static_cast<uint32_t>(id), page, glyph)) return false;
    ++index;
    // Provider glyphs report code 0, which also serves as the next kerning partner.
    result = 0;
    return true;
}

int32_t FFont::parseText(FLaidOutString& settings, std::u16string_view text, int32_t& index,
                         FRefT<FImage>& page, FFontGlyph& glyph)
{
    // index advances past what was consumed, so a caller can resume from it.
    ensureLoaded();
    const int32_t length = static_cast<int32_t>(text.size());
    while (index >= 0 && index < length) {
        const char16_t c = text[index];
        // Line feed and carriage return are consumed and placed as a space with code 0.
        if (c == 10 || c == 13) {
            ++index;
            return spaceGlyph(page, glyph);
        }
        // Character 7 is consumed and placed as a space, but keeps code 7.
        if (c == 7) {
            ++index;
            spaceGlyph(page, glyph);
            return 7;
        }
        // Inside a malformed escape that is being shown literally, up to literalEnd, backslashes
        // are plain characters.
        if (c != k_backslash || !settings.escapes || index <= settings.literalEnd) {
            ++index;
            return lookup(c, page, glyph);
        }
        // A backslash opens an escape.
        const int32_t start = index;
        const char16_t next = index + 1 < length ? text[index + 1] : 0;
        if (next == k_backslash) {
            index += 2;
            return lookup(k_backslash, page, glyph);
        }
        // Only these letters take a numbered id; any other letter after a backslash shows alone.
        const bool numbered =
            next == u'C' || next == u'c' || next == u'S' || next == u's' || next == u'I' || next == u'i';
        if (!numbered) {
            if (index + 1 >= length) {
                // A trailing backslash shows as itself.
                ++index;
                return lookup(k_backslash, page, glyph);
            }
            // The backslash drops before any other character.
            index += 2;
            return lookup(next, page, glyph);
        }
        int32_t result = k_endOfText;
        if (!readEscape(settings, text, start, index, result, page, glyph)) {
            // Malformed: everything up to where reading failed shows as it
            // is; an id too long shows with all its digits and its closing
            // backslash.
            while (index + 1 < length && text[index] >= u'0' && text[index] <= u'9')
                ++index;
            // For example, "\Cx" fails at the x, so literalEnd becomes 2 and parsing restarts at
            // the C; the backslash, C and x then show as typed.
            settings.literalEnd = index < length ? index : length - 1;
            index = start + 1;
            return lookup(k_backslash, page, glyph);
        }
        // A colour escape in mid-text returns k_endOfText and loops on to the next character.
        if (result != k_endOfText) return result;
    }
    return k_endOfText;
}

void FFont::layoutLine(const FString& text, int32_t colourIndex, int32_t maximumWidth, int32_t horizontal,
                       int32_t vertical, const uint32_t table[4], FLaidOutString& out, bool escapes)
{
    // Drawing uses the colour escapes for glyph tints, unlike measureString.
    out.colourEscapes = true;
    out.escapes = escapes;
    for (int i = 0; i < 4; ++i)
        out.colourTable[i] = table[i];
    // An index outside 0..3 falls back to entry 0.
    out.colourIndex = colourIndex >= 0 && colourIndex < 4 ? colourIndex : 0;
    out.colour = table[out.colourIndex];
    out.text = text;
    out.maximumWidth = maximumWidth;
    out.horizontalAlignment = horizontal;
    out.verticalAlignment = vertical;
    layout(out);
}

void FFont::layout(FLaidOutString& out)
{
    ensureLoaded();
    const int32_t divisor = m_scaleDivisor;
    out.minimumX = out.minimumY = out.penX = out.maximumY = 0;
    out.glyphs.clear();
    out.inverseScale = 1.0f / static_cast<float>(divisor);
    out.literalEnd = -1;
    const std::u16string_view text = out.text.view();
    // Layout reads escapes on a copy, so the string keeps the colour it
    // starts drawing with.
    FLaidOutString reader;
    // The reader copy carries the escape state and colour while parsing; out.colourIndex is left
    // as the starting colour.
    reader.escapes = out.escapes;
    std::copy(out.colourTable, out.colourTable + 4, reader.colourTable);
    reader.colourIndex = out.colourIndex;
    int32_t index = 0;
    int32_t previous = 0;
    int32_t overhang = 0;
    FRefT<FImage> page;
    FFontGlyph glyph;
    for (;;) {
        const int32_t start = index;
        const int32_t code = parseText(reader, text, index, page, glyph);
        if (code == k_endOfText) break;
        // g converts a provider glyph drawn at its own scale into this font's units; a glyph with
        // scaleDivisor 0 is taken as already in them.
        const float g = glyph.scaleDivisor != 0 ? static_cast<float>(divisor) / glyph.scaleDivisor : 1.0f;
        // The key puts the current code in the high 16 bits and the previous in the low; for
        // example 'V' after 'A' is 86 << 16 | 65 = 5636161. previous starts at 0.
        const int32_t key =
            static_cast<int32_t>((static_cast<uint32_t>(code) << 16) | static_cast<uint32_t>(previous));
        auto kern = m_kerning.find(key);
        if (kern != m_kerning.end()) out.penX += g * static_cast<float>(kern->second);
        const int32_t placement = truncate(out.penX);
        const float inkLeft = out.penX + g * glyph.leftOffset;
        const float inkRight = out.penX + g * glyph.rightEdge;
        const float saved[4] = {out.minimumX, out.minimumY, out.penX, out.maximumY};
        // Moves the left bound when the glyph's ink reaches left of everything placed so far.
        if (out.penX - out.minimumX < -g * glyph.leftOffset) out.minimumX = out.penX + g * glyph.leftOffset;
        out.minimumY = std::min(out.minimumY, g * glyph.topOffset);
        out.maximumY = std::max(out.maximumY, g * glyph.bottomEdge);
        out.penX += static_cast<float>(truncate(g * static_cast<float>(glyph.advance)));
        // maximumWidth is in pixels. The glyph that would pass it is undone from the saved bounds
        // and layout stops, so the line is cut before that glyph.
        if (out.maximumWidth > 0 && (out.penX - out.minimumX) / divisor > out.maximumWidth) {
            out.minimumX = saved[0];
            out.minimumY = saved[1];
            out.penX = saved[2];
            out.maximumY = saved[3];
            break;
        }
        // Only the last placed glyph's overhang is kept; it widens box[2] when its ink reaches
        // past its advance.
        overhang = truncate(g * glyph.rightEdge - g * static_cast<float>(glyph.advance));
        const int32_t right = std::max(truncate(out.penX), truncate(inkRight));
        const int32_t left = std::min(placement, truncate(inkLeft));
        // Each entry holds the glyph's source index, pen x in pixels, ink left rounded down and
        // right end rounded up. For example, with divisor 4, units -7 to 9 give -2 and 3.
        out.glyphs.push_back(
            {start, placement / divisor, floorDivide(left, divisor), (right + divisor - 1) / divisor});
        previous = code;
    }
    // box is left, top, right, bottom in pixels; penX becomes the width rounded up, and minimumX
    // resets to 0.
    out.box[0] = static_cast<float>(truncate(out.minimumX) / divisor);
    const int32_t width = (truncate(out.penX) + divisor - 1) / divisor;
    out.penX = static_cast<float>(width);
    out.minimumX = 0;
    out.box[2] = static_cast<float>(width + (overhang > 0 ? overhang / divisor : 0));
    out.box[1] = static_cast<float>(truncate(out.minimumY) / divisor);
    out.box[3] = static_cast<float>((divisor - 1 + truncate(out.maximumY)) / divisor);
    // The colour after the last escape is kept apart, for text that follows this line.
    out.finalColourIndex = reader.colourIndex;
    out.state = 2;
}

FPointI FFont::measureString(const FString& text, bool escapes)
{
    FLaidOutString line;
    line.text = text;
    line.horizontalAlignment = 1;
    line.verticalAlignment = 3;
    line.escapes = escapes;
    line.colourEscapes = false;
    // The width includes the last glyph's overhang; the height comes from the font's extents
    // alone, not from the text.
    layout(line);
    // Both in pixels: the extents are font units.
    return {truncate(line.box[2]), truncate(m_bottomExtent - m_topExtent) / m_scaleDivisor};
}

std::vector<FString> FFont::wrapText(const FString& text, const std::vector<int32_t>& widths,
                                     std::vector<int32_t>& lineStarts, bool escapes)
{
    std::vector<FString> lines;
    std::vector<int> paragraphStarts;
    // Splits on line feeds; paragraphStarts gives each paragraph's offset, so lineStarts holds
    // offsets into the whole text.
    const std::vector<FString> paragraphs = text.split(10, false, paragraphStarts);
    int32_t lineNumber = 0;
    // Line n uses widths[n % size], so the list repeats. An empty list gives width 0, and lines
    // then hold only their first glyph and any glyphs that end at its left edge.
    const auto widthOf = [&](int32_t n) {
        return widths.empty() ? 0 : widths[static_cast<std::size_t>(n) % widths.size()];
    };
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const FString& paragraph = paragraphs[p];
        const int32_t offset = paragraphStarts[p];
        // An empty paragraph still becomes one empty line and uses up one width.
        if (paragraph.empty()) {
            lines.emplace_back();
            lineStarts.push_back(offset);
            ++lineNumber;
            continue;
        }
        FLaidOutString laid;
        laid.text = paragraph;
        laid.escapes = escapes;
        laid.horizontalAlignment = 1;
        laid.verticalAlignment = 3;
        layout(laid);
        const std::vector<FPlacedGlyph>& placed = laid.glyphs;
        const std::u16string_view view = paragraph.view();
        std::size_t first = 0; // the line's first placed glyph
        while (first < placed.size()) {
            // lineNumber counts lines across paragraphs, so each paragraph continues the width
            // cycle.
            const int32_t width = widthOf(lineNumber++);
            const int32_t lineStart = placed[first].index;
            // A glyph belongs on the line only when it ends inside the width,
            // counted from where the line's first glyph's ink begins (as the
            // label lays the line out): one that merely starts inside would
            // be cut at the label's edge. The first glyph stays, however wide.
            const int32_t left = std::min(placed[first].x, placed[first].inkLeft);
            // The first glyph is taken without a test, so a glyph wider than the line still makes
            // progress.
            std::size_t over = first + 1;
            while (over < placed.size() && placed[over].end - left <= width)
                ++over;
            lineStarts.push_back(offset + lineStart);
            if (over >= placed.size()) {
                lines.emplace_back(view.substr(static_cast<std::size_t>(lineStart)));
                break;
            }
            // Break at the nearest space from the glyph that does not fit
            // backwards (the space itself is left out); none: break before
            // that glyph, inside the word.
            std::size_t breakAt = over;
            bool atSpace = false;
            // For example, "ab cd" with 10-pixel glyphs and width 25 breaks at the space, giving
            // "ab" and then "cd". The search stops above first, so a space at the line's start is
            // never the break.
            for (std::size_t k = over; k > first; --k) {
                if (view[static_cast<std::size_t>(placed[k].index)] == k_space) {
                    breakAt = k;
                    atSpace = true;
                    break;
                }
            }
            const int32_t end = placed[breakAt].index;
            lines.emplace_back(
                view.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(end - lineStart)));
            // After a space break, the next line starts past the space; otherwise it starts at the
            // glyph that did not fit.
            first = atSpace ? breakAt + 1 : breakAt;
        }
    }
    return lines;
}

int32_t FFont::horizontalOffset(const FLaidOutString& line)
{
    // 0 shifts by the ink left edge, 2 centres on the pen width (100 gives -50), 3 ends at the pen
    // width and 4 ends at the right edge including overhang; other values add nothing.
    switch (line.horizontalAlignment) {
    case 0:
        return -truncate(line.box[0]);
    case 2:
        return truncate(-line.penX * 0.5f);
    case 3:
        return -truncate(line.penX);
    case 4:
        return -truncate(line.box[2]);
    default:
        return 0;
    }
}

int32_t FFont::verticalOffset(int32_t alignment) const
{
    int32_t units = 0;
    // The shift is computed in font units, then divided into pixels. Alignment 3 and unknown
    // values leave the position on the glyph origin line.
    switch (alignment) {
    case 0:
        units = truncate(-m_topExtent);
        break;
    case 1:
        units = truncate(-m_ascentLine);
        break;
    case 2:
        units = truncate(-m_ascentLine - (m_bottomExtent - m_topExtent) * 0.5f);
        break;
    case 4:
        units = truncate(-m_baseLine);
        break;
    case 5:
        units = truncate(-m_bottomExtent);
        break;
    default:
        break;
    }
    return units / m_scaleDivisor;
}

void FFont::drawString(FDrawContext& context, FLaidOutString& line, FPointI position, int32_t count)
{
    const int32_t xOffset = horizontalOffset(line);
    const int32_t y = position.y + verticalOffset(line.verticalAlignment);
    const std::u16string_view text = line.text.view();
    const int32_t length = static_cast<int32_t>(text.size());
    // Reset so the literal span of a malformed escape is rebuilt as this pass reaches its
    // backslash glyph.
    line.literalEnd = -1;
    // Escapes replayed while drawing change the colour; the next draw starts
    // where this one did.
    const int32_t startIndex = line.colourIndex;
    const uint32_t startColour = line.colour;
    std::vector<FGlyphQuad> quads;
    FRefT<FImage> page;
    FFontGlyph glyph;
    for (const FPlacedGlyph& placed : line.glyphs) {
        // count limits how many glyphs are drawn.
        if (count-- <= 0) break;
        if (placed.index >= length) {
            ZIBBO_LOG(k_logDefault, false)
                << "Trying to draw an invalid string. Possible cause: FLabel did not "
                   "receive onTargetChange() after target switch";
            break;
        }
        int32_t index = placed.index;
        // Parsing from the glyph's start index replays any colour escape in front of it, so
        // line.colour is right for that glyph.
        if (parseText(line, text, index, page, glyph) == k_endOfText) break;
        const float scale = glyph.scaleDivisor != 0 ? 1.0f / glyph.scaleDivisor : line.inverseScale;
        FGlyphQuad quad;
        quad.page = page;
        quad.rect = {glyph.pageRect[0], glyph.pageRect[1], glyph.pageRect[2], glyph.pageRect[3]};
        quad.pen = {static_cast<float>(position.x + placed.x + xOffset) + glyph.leftOffset * scale,
                    static_cast<float>(y) + glyph.topOffset * scale};
        quad.scale = scale;
        // Only tinted glyphs take the line colour, and only when colour escapes are on; others
        // draw opaque white.
        quad.colour = line.colourEscapes && glyph.tinted ? line.colour : 0xFFFFFFFFu;
        quads.push_back(std::move(quad));
    }
    // The starting colour is restored, so drawing the same line again gives the same colours.
    line.colourIndex = startIndex;
    line.colour = startColour;
    std::vector<FGlyphRunRecord> records;
    FShapeEmitter::pushTextRun(context, quads, records);
}
