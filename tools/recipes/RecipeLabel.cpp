#include "tools/recipes/RecipeLabel.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* k_labelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr double k_labelRoom = 0.9;

// The face is opened once and kept for the process: Cairo's font face holds
// the FreeType face, which must outlive every scaled font made from it.
cairo_font_face_t* labelFace()
{
    static std::once_flag once;
    static cairo_font_face_t* face = nullptr;
    static FT_Library library = nullptr;
    static FT_Face ftFace = nullptr;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, k_labelFont, 0, &ftFace) != 0) return;
        face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    });
    if (face == nullptr) throw std::runtime_error(std::string("cannot read the label font ") + k_labelFont);
    return face;
}

} // namespace

namespace {

// Draws one line of `text` centred on (cx, cy) at the cairo's font size.
void drawLabelLine(cairo_t* cr, const std::string& text, double cx, double cy)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing,
                  cy - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

std::vector<std::string> labelLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

} // namespace

void drawRecipeLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                     const RecipeColour& colour)
{
    if (text.empty()) return;
    cairo_set_font_face(cr, labelFace());
    cairo_set_font_size(cr, size);
    // A text of several lines ("\n" between them) stands as a block centred
    // on the point, every line at the size that lets the widest one fit.
    const std::vector<std::string> lines = labelLines(text);
    auto widest = [&] {
        double width = 0;
        for (const std::string& line : lines) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, line.c_str(), &extents);
            width = std::max(width, extents.width);
        }
        return width;
    };
    double width = widest();
    // A text wider than its picture would be cut at both sides: it is made
    // smaller until it fits within nine tenths of the picture's width (a few
    // steps, since glyph widths are rounded to whole pixels at each size).
    const double room = cairo_image_surface_get_width(cairo_get_target(cr)) * k_labelRoom;
    for (int step = 0; step < 8 && width > room && width > 0; ++step) {
        size *= room / width * 0.98;
        cairo_set_font_size(cr, size);
        width = widest();
    }
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    const double lineHeight = size * 1.25;
    const double top = cy - lineHeight * static_cast<double>(lines.size()) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        drawLabelLine(cr, lines[i], cx,
                      lines.size() == 1 ? cy : top + lineHeight * (static_cast<double>(i) + 0.5));
}

double recipeLabelHeight(const Recipe& recipe, double fallback)
{
    const double y = recipe.number("label_y", fallback);
    if (y < 0 || y > 1) recipe.fail("label_y", "a fraction of the height from 0 to 1");
    return y;
}
