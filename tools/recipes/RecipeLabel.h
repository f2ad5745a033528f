#pragma once

// Labels on recipe pictures and clips: a text centred on a point in DejaVu
// Sans Bold, read through FreeType straight from its file (not looked up
// through the system's font configuration, so the same text always draws
// the same pixels and nothing is left held at exit).

#include "tools/recipes/Recipe.h"
#include "tools/recipes/RecipePalette.h"

#include <string>

typedef struct _cairo cairo_t;

// Draws `text` (UTF-8) centred on (cx, cy), `size` pixels high; nothing for an
// empty text. A text with line breaks ("\n") stands as lines one below the
// other, the block centred on the point.
void drawRecipeLabel(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                     const RecipeColour& colour);

// Where a picture's label stands: the recipe's `label_y` (the label's middle
// as a fraction 0 .. 1 of the picture's height, to set it on a clear part of
// the scene), or `fallback`.
double recipeLabelHeight(const Recipe& recipe, double fallback);
