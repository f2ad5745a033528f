// Pointer pictures: a square of 16 or 32 pixels whose shape has its tip on
// the hot spot, so that the pixel a click lands on is the one the player
// points at. Drawn dark on light with an outline, so they read on any screen.
#include "tools/recipes/RecipeKinds.h"

#include "tools/recipes/RecipeMotif.h"
#include "tools/recipes/RecipePalette.h"
#include "tools/recipes/RecipePicture.h"

#include <cairo.h>

#include <cmath>

namespace {

// The shapes are drawn on a 32-pixel design grid from the tip at (0, 0).
constexpr double k_cursorGrid = 32.0;
const RecipeColour k_cursorInk{0.08, 0.08, 0.1};
const RecipeColour k_cursorWhite{1.0, 1.0, 1.0};

void cursorOutline(cairo_t* cr)
{
    setRecipeColour(cr, k_cursorInk);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The plain pointer: a white arrow with a dark outline, pointing up and left.
void cursorArrow(cairo_t* cr)
{
    static const double k_points[][2] = {{0, 0},      {0, 16.5}, {4, 13},   {7, 19.5},
                                         {9.6, 18.4}, {6.7, 12}, {11.8, 12}};
    cairo_move_to(cr, k_points[0][0], k_points[0][1]);
    for (const auto& point : k_points)
        cairo_line_to(cr, point[0], point[1]);
    cairo_close_path(cr);
    setRecipeColour(cr, k_cursorWhite);
    cairo_fill_preserve(cr);
    cursorOutline(cr);
}

// A pencil lying from the lower right to its point on the hot spot: the
// graphite, the sharpened wood, the yellow body, the metal band and the eraser.
void cursorPencil(cairo_t* cr)
{
    cairo_save(cr);
    cairo_rotate(cr, M_PI / 4);
    // Along the x axis now, the point at 0, half as wide as `half`.
    constexpr double half = 3.6;
    const struct
    {
        double from, to;
        RecipeColour colour;
    } bands[] = {
        {7, 19, {0.98, 0.77, 0.1}}, {19, 21.5, {0.72, 0.74, 0.78}}, {21.5, 24.5, {0.95, 0.55, 0.62}}};
    for (const auto& band : bands) {
        cairo_rectangle(cr, band.from, -half, band.to - band.from, 2 * half);
        setRecipeColour(cr, band.colour);
        cairo_fill(cr);
    }
    // A darker stripe along the body gives it its roundness.
    cairo_rectangle(cr, 7, half * 0.25, 12, half * 0.75);
    setRecipeColour(cr, RecipeColour{0.85, 0.55, 0.05});
    cairo_fill(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 7, -half);
    cairo_line_to(cr, 7, half);
    cairo_close_path(cr);
    setRecipeColour(cr, RecipeColour{0.93, 0.8, 0.6});
    cairo_fill(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 2.8, -half * 0.4);
    cairo_line_to(cr, 2.8, half * 0.4);
    cairo_close_path(cr);
    setRecipeColour(cr, k_cursorInk);
    cairo_fill(cr);
    // The silhouette's outline.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 7, -half);
    cairo_line_to(cr, 24.5, -half);
    cairo_line_to(cr, 24.5, half);
    cairo_line_to(cr, 7, half);
    cairo_close_path(cr);
    cairo_move_to(cr, 7, -half);
    cairo_line_to(cr, 7, half);
    cairo_move_to(cr, 19, -half);
    cairo_line_to(cr, 19, half);
    cairo_move_to(cr, 21.5, -half);
    cairo_line_to(cr, 21.5, half);
    cursorOutline(cr);
    cairo_restore(cr);
}

// The pointer with a red round badge holding a white cross: "remove this".
void cursorDelete(cairo_t* cr)
{
    cursorArrow(cr);
    constexpr double cx = 19.5, cy = 19.5, r = 6.4;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setRecipeColour(cr, RecipeColour{0.86, 0.12, 0.1});
    cairo_fill_preserve(cr);
    cursorOutline(cr);
    const double arm = r * 0.5;
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    setRecipeColour(cr, k_cursorWhite);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

RecipeAsset cursor(const Recipe& recipe)
{
    const std::string shape = recipe.choice("shape", {"arrow", "edit", "delete"});
    const int32_t size = recipe.integer("size", 16, 32, 32);
    if (size != 16 && size != 32) recipe.fail("size", "a pointer picture is 16 or 32 pixels on a side");
    const int32_t hotX = recipe.integer("hot_x", 0, size - 1, 0);
    const int32_t hotY = recipe.integer("hot_y", 0, size - 1, 0);
    RecipeCanvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // The tip in the middle of the hot spot's pixel.
    cairo_translate(cr, hotX + 0.5, hotY + 0.5);
    cairo_scale(cr, size / k_cursorGrid, size / k_cursorGrid);
    if (shape == "edit")
        cursorPencil(cr);
    else if (shape == "delete")
        cursorDelete(cr);
    else
        cursorArrow(cr);
    return encodeRecipePicture(recipe, canvas);
}

} // namespace

const std::vector<RecipeKind>& cursorRecipeKinds()
{
    static const std::vector<RecipeKind> kinds = {{"cursor", recipePictureExtension, cursor}};
    return kinds;
}
