// The Cairo pictures: backgrounds and their tiles, panels, buttons, frames
// and maps, each in its palette's colours.
#include "tools/recipes/RecipeKinds.h"

#include "tools/recipes/EmojiGlyphs.h"
#include "tools/recipes/RecipeLabel.h"
#include "tools/recipes/RecipeMotif.h"
#include "tools/recipes/RecipePalette.h"
#include "tools/recipes/RecipePicture.h"
#include "tools/recipes/RecipeRandom.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int32_t k_maxSide = 8192;

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Draws one piece of a scene with `draw`(random) and, for a scene that
// repeats side by side, the same piece again one width to the left and to the
// right with the same random draws, so that what leaves one edge comes back
// in at the other.
template <class Draw> void drawRepeated(cairo_t* cr, RecipeRandom& random, double w, bool periodic, Draw draw)
{
    if (periodic) {
        for (const double dx : {-w, w}) {
            RecipeRandom same = random;
            cairo_save(cr);
            cairo_translate(cr, dx, 0);
            draw(same);
            cairo_restore(cr);
        }
    }
    draw(random);
}

// A tall hill rising at the scene's left, behind the others, that fills its
// top-left corner of nearW x nearH with land and the theme's things: the part
// of the scene a view that never scrolls from the corner shows. It draws with
// a random source of its own, so the rest of the scene stays as it was.
void drawNearHill(cairo_t* cr, const RecipePalette& p, uint32_t seed, double h, double nearW, double nearH)
{
    RecipeRandom random(seed * 2654435761u + 97u);
    const double crest = nearH * random.uniform(0.18, 0.26);
    const double amplitude = nearH * random.uniform(0.02, 0.05);
    const double phase = random.uniform(0, 2 * M_PI);
    // Level across the corner, then down behind the hills in front of it.
    const double foot = h * 0.6, end = nearW * 2.6;
    const auto ridge = [&](double x) {
        const double t = std::clamp((x - nearW) / (end - nearW), 0.0, 1.0);
        const double fall = t * t * (3 - 2 * t);
        return crest + amplitude * std::sin(phase + 3 * M_PI * x / nearW) + (foot - crest) * fall;
    };
    setRecipeColour(cr, p.ground.mix(p.sky, 0.35).mix(p.dark, 0.1));
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 96; ++i) {
        const double x = end * i / 96.0;
        cairo_line_to(cr, x, ridge(x));
    }
    cairo_line_to(cr, end, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The theme's things over the hill inside the corner, far ones first.
    std::vector<std::array<double, 3>> spots(9);
    for (auto& [x, y, size] : spots) {
        x = random.uniform(nearW * 0.1, nearW * 0.9);
        y = random.uniform(crest + nearH * 0.15, nearH * 0.95);
        size = nearW * random.uniform(0.1, 0.16) * (0.7 + y / nearH * 0.5);
    }
    std::stable_sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    for (const auto& spot : spots)
        drawRecipeMotif(cr, p, random, spot[0], spot[1], spot[2]);
}

// A world's scene over w x h logical pixels: a sky gradient, the theme's
// backdrop, three layers of hills, and the theme's motif scattered over them. Tiles cut pieces of the
// same scene, so its look depends only on the palette, the seed and the size. A periodic scene has
// whole waves of hills and its things drawn again beyond both edges: two copies side by side meet
// without a seam. With a near corner (nearW x nearH, both above 0) a near hill fills the scene's
// top-left corner (drawNearHill).
void drawScene(cairo_t* cr, const RecipePalette& p, uint32_t seed, double w, double h, bool periodic = false,
               double nearW = 0, double nearH = 0)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, p.sky.r, p.sky.g, p.sky.b);
    const RecipeColour horizon = p.sky.mix(p.light, 0.6);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, horizon.r, horizon.g, horizon.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, p.ground.r, p.ground.g, p.ground.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    RecipeRandom random(seed);
    drawRepeated(cr, random, w, periodic, [&](RecipeRandom& r) { drawRecipeBackdrop(cr, p, r, w, h); });
    if (nearW > 0 && nearH > 0) drawNearHill(cr, p, seed, h, nearW, nearH);
    for (int layer = 0; layer < 3; ++layer) {
        const double base = h * (0.45 + 0.15 * layer);
        const double amplitude = h * random.uniform(0.03, 0.08);
        const double phase = random.uniform(0, 2 * M_PI);
        const double drawn = random.uniform(1.5, 4.0);
        const double waves = periodic ? std::round(drawn) : drawn;
        setRecipeColour(cr, p.ground.mix(p.sky, 0.45 - 0.2 * layer).mix(p.dark, 0.1 * layer));
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 64; ++i) {
            const double x = w * i / 64.0;
            cairo_line_to(cr, x, base + amplitude * std::sin(phase + waves * 2 * M_PI * i / 64.0));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    const int count = static_cast<int>(std::clamp(w * h / 60000.0, 6.0, 120.0));
    // Far things first, so nearer ones stand in front of them.
    std::vector<std::array<double, 3>> spots(static_cast<std::size_t>(count));
    for (auto& [x, y, size] : spots) {
        x = random.uniform(0, w);
        y = random.uniform(h * 0.5, h);
        size = std::min(w, h) * random.uniform(0.04, 0.09) * (0.6 + y / h);
    }
    std::stable_sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    for (const auto& spot : spots)
        drawRepeated(cr, random, w, periodic,
                     [&](RecipeRandom& r) { drawRecipeMotif(cr, p, r, spot[0], spot[1], spot[2]); });
}

int32_t side(const Recipe& recipe, const char* key)
{
    return recipe.integer(key, 1, k_maxSide);
}

RecipeAsset background(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    drawScene(canvas.cr(), p, recipe.seed(), canvas.width(), canvas.height(), recipe.flag("seamless", false),
              recipe.number("corner_w", 0), recipe.number("corner_h", 0));
    drawRecipeLabel(canvas.cr(), recipe.text("label", ""), canvas.width() / 2.0,
                    canvas.height() * recipeLabelHeight(recipe, 0.2), canvas.height() * 0.08, p.ink);
    return encodeRecipePicture(recipe, canvas);
}

// One piece (x, y, w, h) of the scene of size scene_w x scene_h.
RecipeAsset tile(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    const int32_t sceneW = recipe.integer("scene_w", 1, 65536);
    const int32_t sceneH = recipe.integer("scene_h", 1, 65536);
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    const int32_t x = recipe.integer("x", 0, sceneW - 1, 0);
    const int32_t y = recipe.integer("y", 0, sceneH - 1, 0);
    cairo_translate(canvas.cr(), -x, -y);
    drawScene(canvas.cr(), p, recipe.seed(), sceneW, sceneH, false, recipe.number("corner_w", 0),
              recipe.number("corner_h", 0));
    return encodeRecipePicture(recipe, canvas);
}

void face(cairo_t* cr, const RecipePalette& p, const RecipeColour& top, double w, double h, double radius,
          double border, const RecipeColour* borderColour = nullptr)
{
    roundedRect(cr, border / 2, border / 2, w - border, h - border, radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    const RecipeColour bottom = top.mix(p.dark, 0.25);
    cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setRecipeColour(cr, borderColour != nullptr ? *borderColour : p.dark);
    cairo_set_line_width(cr, border);
    cairo_stroke(cr);
}

RecipeAsset panel(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    const double w = canvas.width(), h = canvas.height();
    const double border = std::max(1.0, std::min(w, h) * 0.04);
    // `corner`: the corners' radius in hundredths of the shorter side; 50 on a
    // square makes a round face, which looks the same however it is turned.
    const double corner = recipe.integer("corner", 0, 50, 12) / 100.0;
    // `tone` = dark: a dark face with light words, which stay readable however
    // far the panel is faded over a dark screen; `accent`: a face in the
    // palette's accent with the dark words of a light one, so that a light
    // panel blinking into it keeps its words readable all the way.
    const std::string tone = recipe.choice("tone", {"light", "dark", "accent"});
    const bool dark = tone == "dark";
    face(canvas.cr(), p,
         dark               ? p.dark
         : tone == "accent" ? p.accent
                            : p.light,
         w, h, std::min(w, h) * corner, border, dark ? &p.accent : nullptr);
    // `label_y` and `label_size` set the words apart from pictures that a
    // screen lays over the panel (a caption above a row of icons).
    const double size =
        recipe.has("label_size") ? recipe.integer("label_size", 6, 256) : std::min(h * 0.3, w * 0.12);
    drawRecipeLabel(canvas.cr(), recipe.text("label", ""), w / 2, h * recipeLabelHeight(recipe, 0.5), size,
                    dark ? p.light : p.ink);
    return encodeRecipePicture(recipe, canvas);
}

// A button in one of its four states; a skin is made of the four.
RecipeAsset button(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    const std::string state = recipe.choice("state", {"normal", "hover", "pressed", "disabled"});
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    // `margin`: clear pixels around the face, for a button whose caption the
    // screen places against a rectangle larger than the face.
    const RecipeRect area = recipeMargin(recipe, canvas.width(), canvas.height());
    const double w = area.w, h = area.h;
    RecipeColour top = p.accent;
    if (state == "hover") top = p.accent.mix(p.light, 0.35);
    if (state == "pressed") top = p.accent.mix(p.dark, 0.3);
    if (state == "disabled") top = p.accent.mix({0.6, 0.6, 0.6}, 0.8);
    const double border = std::max(1.0, std::min(w, h) * 0.06);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, area.x, area.y);
    if (state == "pressed") cairo_translate(cr, 0, border / 2);
    face(cr, p, top, w, h - border / 2, h * 0.3, border);
    // `emoji`: a picture on the face's left end, which belongs to the button
    // (shown, hidden and pressed with it).
    if (recipe.has("emoji")) {
        const EmojiGlyph& glyph = EmojiGlyphs::of(recipe);
        const double side = h * 0.66;
        cairo_save(cr);
        cairo_translate(cr, h * 0.5, (h - border / 2) / 2);
        glyph.paint(cr, side / std::max(glyph.width, glyph.height));
        cairo_restore(cr);
    }
    drawRecipeLabel(cr, recipe.text("label", ""), w / 2, h / 2, h * 0.42,
                    state == "disabled" ? p.dark : p.ink);
    cairo_restore(cr);
    return encodeRecipePicture(recipe, canvas);
}

// A picture frame: a border of the given thickness around a clear centre.
RecipeAsset frame(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    const double w = canvas.width(), h = canvas.height();
    const double border = recipe.integer("border", 1, static_cast<int32_t>(std::min(w, h) / 2), 12);
    cairo_t* cr = canvas.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, border, border, w - 2 * border, h - 2 * border);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(fill, 0, p.accent.r, p.accent.g, p.accent.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, p.dark.r, p.dark.g, p.dark.b);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    setRecipeColour(cr, p.ink);
    cairo_set_line_width(cr, std::max(1.0, border / 6));
    cairo_rectangle(cr, border * 0.5, border * 0.5, w - border, h - border);
    cairo_stroke(cr);
    return encodeRecipePicture(recipe, canvas);
}

// The lands of a map of the worlds, out to the picture's edges: every part
// of the map lies in the land of the world whose place is nearest, drawn as
// soft overlapping patches of its ground, and away from the places a few of
// that land's things stand about. The world map scrolls its picture well
// past the outer worlds, so a window on any part of it shows land rather
// than bare paper. Place i is world i + 1's.
void drawWorldLands(cairo_t* cr, const std::vector<std::pair<double, double>>& places, RecipeRandom& random,
                    double w, double h, double r)
{
    const auto nearest = [&places](double x, double y, double& distance) {
        std::size_t best = 0;
        distance = -1;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const double d = std::hypot(places[i].first - x, places[i].second - y);
            if (distance < 0 || d < distance) {
                distance = d;
                best = i;
            }
        }
        return best;
    };
    const double cell = r * 0.8;
    for (double y = 0; y < h + cell; y += cell) {
        for (double x = 0; x < w + cell; x += cell) {
            const double px = x + random.uniform(-0.5, 0.5) * cell, py = y + random.uniform(-0.5, 0.5) * cell;
            double distance = 0;
            const RecipePalette& land =
                RecipePalette::ofWorld(static_cast<int>(nearest(px, py, distance)) + 1);
            // Each patch fades out to its rim, so that the lands blend.
            const RecipeColour& c = random.uniform(0, 1) < 0.3 ? land.sky : land.ground;
            const double radius = cell * random.uniform(1.0, 1.5);
            cairo_pattern_t* soft = cairo_pattern_create_radial(px, py, 0, px, py, radius);
            cairo_pattern_add_color_stop_rgba(soft, 0, c.r, c.g, c.b, random.uniform(0.3, 0.45));
            cairo_pattern_add_color_stop_rgba(soft, 1, c.r, c.g, c.b, 0);
            cairo_set_source(cr, soft);
            cairo_arc(cr, px, py, radius, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(soft);
        }
    }
    // The things keep clear of the places, where the map sets each world's
    // own picture, tag and name.
    const double spacing = r * 2.2;
    for (double y = spacing / 2; y < h; y += spacing) {
        for (double x = spacing / 2; x < w; x += spacing) {
            const double px = x + random.uniform(-0.3, 0.3) * spacing;
            const double py = y + random.uniform(-0.3, 0.3) * spacing;
            double distance = 0;
            const std::size_t world = nearest(px, py, distance);
            if (distance < r * 2.5) continue;
            drawRecipeMotif(cr, RecipePalette::ofWorld(static_cast<int>(world) + 1), random, px, py,
                            r * random.uniform(0.3, 0.45));
        }
    }
}

// A parchment map with a dotted route through its places.
RecipeAsset map(const Recipe& recipe)
{
    const RecipePalette& p = RecipePalette::of(recipe);
    RecipeCanvas canvas(side(recipe, "w"), side(recipe, "h"));
    const double w = canvas.width(), h = canvas.height();
    cairo_t* cr = canvas.cr();
    const RecipeColour paper = p.light.mix({0.93, 0.85, 0.65}, 0.6);
    setRecipeColour(cr, paper);
    cairo_paint(cr);
    RecipeRandom random(recipe.seed());
    // `worlds` = 1: place i is world i + 1's land, drawn in that world's
    // palette below; the plain map has faint patches of its own palette.
    // `lands` = 1 (with `worlds`): the worlds' lands cover the whole map.
    const bool worlds = recipe.integer("worlds", 0, 1, 0) == 1;
    for (int i = 0; i < (worlds ? 0 : 14); ++i) {
        setRecipeColour(cr, p.ground, 0.25);
        cairo_arc(cr, random.uniform(0, w), random.uniform(0, h), std::min(w, h) * random.uniform(0.05, 0.16),
                  0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The places lie where the map that shows the picture puts its worlds
    // (`places`: x, y pairs as fractions of the picture), or spread evenly
    // left to right at random heights.
    std::vector<std::pair<double, double>> places;
    if (recipe.has("places")) {
        const std::vector<double> fractions = recipe.numbers("places");
        if (fractions.empty() || fractions.size() % 2 != 0 || fractions.size() > 128)
            recipe.fail("places", "wants 1 to 64 pairs of x, y fractions");
        for (std::size_t i = 0; i < fractions.size(); i += 2) {
            if (fractions[i] < 0 || fractions[i] > 1 || fractions[i + 1] < 0 || fractions[i + 1] > 1)
                recipe.fail("places", "a fraction lies outside 0 .. 1");
            places.emplace_back(w * fractions[i], h * fractions[i + 1]);
        }
    } else {
        const int spots = recipe.integer("spots", 1, 64, 12);
        for (int i = 0; i < spots; ++i)
            places.emplace_back(w * (0.08 + 0.84 * (i + 0.5) / spots), h * random.uniform(0.15, 0.85));
    }
    if (worlds) {
        if (places.size() > 12) recipe.fail("worlds", "wants at most 12 places, one per world");
        const double r = std::min(w, h) * 0.055;
        if (recipe.integer("lands", 0, 1, 0) == 1) drawWorldLands(cr, places, random, w, h, r);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const RecipePalette& land = RecipePalette::ofWorld(static_cast<int>(i) + 1);
            const auto [x, y] = places[i];
            // A patch of the world's ground with a lighter heart, then a few of
            // its things (boats, stalls, cacti...) around the place.
            for (int blob = 0; blob < 5; ++blob) {
                setRecipeColour(cr, land.ground, 0.55);
                cairo_arc(cr, x + random.uniform(-0.4, 0.4) * r, y + random.uniform(-0.3, 0.3) * r,
                          r * random.uniform(0.6, 0.8), 0, 2 * M_PI);
                cairo_fill(cr);
            }
            setRecipeColour(cr, land.sky, 0.5);
            cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
            cairo_fill(cr);
            const double s = r * 0.5;
            const double spots[][2] = {{-1.0, 0.5}, {1.0, 0.45}, {-0.9, -0.4}, {0.95, -0.45}};
            for (const auto& spot : spots)
                drawRecipeMotif(cr, land, random, x + spot[0] * r, y + spot[1] * r, s);
        }
    }
    const double dash[] = {std::max(2.0, w / 120), std::max(2.0, w / 160)};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, std::max(1.0, w / 300));
    setRecipeColour(cr, p.ink, 0.8);
    for (std::size_t i = 0; i < places.size(); ++i)
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, places[i].first, places[i].second);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (const auto& [x, y] : places) {
        setRecipeColour(cr, p.accent);
        cairo_arc(cr, x, y, std::min(w, h) * 0.02, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        setRecipeColour(cr, p.ink);
        cairo_stroke(cr);
    }
    // No frame: the world map shows its picture's edges at its scroll limits,
    // where a frame would stand as a dark strip along the window's edge.
    return encodeRecipePicture(recipe, canvas);
}

} // namespace

const std::vector<RecipeKind>& pictureRecipeKinds()
{
    static const std::vector<RecipeKind> kinds = {
        {"background", recipePictureExtension, background}, {"tile", recipePictureExtension, tile},
        {"panel", recipePictureExtension, panel},           {"button", recipePictureExtension, button},
        {"frame", recipePictureExtension, frame},           {"map", recipePictureExtension, map},
    };
    return kinds;
}

void drawRecipeScene(cairo_t* cr, const RecipePalette& palette, uint32_t seed, double width, double height)
{
    drawScene(cr, palette, seed, width, height);
}
