/*
 * Encodes a rectangle of a recipe canvas as PNG, JPEG or J32, as the "format" key picks. The three
 * overloads all go through encode(). The whole-canvas and plain-area overloads pass an empty
 * trailer, while the placement overload passes a placement trailer. recipeMargin() works out the
 * inner rectangle that a trimmed picture keeps.
 */
#include "tools/recipes/RecipePicture.h"

#include "tools/imagewriters/ContainerWriters.h"
#include "tools/imagewriters/JpegWriter.h"
#include "tools/imagewriters/PngWriter.h"

#include <cmath>

namespace {

const std::vector<std::string> k_formats = {"png", "jpg", "j32"};

RecipeAsset encode(const Recipe& recipe, const RecipeCanvas& canvas, const RecipeRect& area,
                   const std::vector<uint8_t>& trailer)
{
    const std::string format = recipe.choice("format", k_formats);
    std::vector<uint8_t> rgba = canvas.rgba(area);
    RecipeAsset asset;
    asset.extension = "." + format;
    // PNG keeps the alpha, and any placement trailer is simply appended after the PNG's own bytes.
    if (format == "png") {
        asset.bytes = writePng(PngPicture::rgba(area.w, area.h, std::move(rgba)));
        asset.bytes.insert(asset.bytes.end(), trailer.begin(), trailer.end());
        return asset;
    }
    // JPEG cannot hold alpha, so each four-byte RGBA pixel is split into three colour bytes and
    // one greyscale alpha sample. For example, a 16 x 16 area gives 1024 RGBA bytes, which become
    // 768 colour bytes and 256 alpha samples.
    TestPicture colour;
    colour.width = area.w;
    colour.height = area.h;
    colour.rgb.reserve(rgba.size() / 4 * 3);
    PngPicture alpha;
    alpha.width = area.w;
    alpha.height = area.h;
    alpha.colorType = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        colour.rgb.insert(colour.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        alpha.samples.push_back(rgba[i + 3]);
    }
    JpegOptions options;
    // Quality must be between 1 and 100 and defaults to 88; it is read for both jpg and j32.
    options.quality = recipe.integer("quality", 1, 100, 88);
    const std::vector<uint8_t> jpeg = writeJpeg(colour, options);
    // Plain jpg drops the alpha samples just built. J32 stores the JPEG with a PNG of the alpha
    // and takes the trailer itself.
    if (format == "jpg") {
        asset.bytes = jpeg;
        asset.bytes.insert(asset.bytes.end(), trailer.begin(), trailer.end());
    } else {
        asset.bytes = writeJ32(jpeg, writePng(alpha), trailer);
    }
    return asset;
}

} // namespace

std::string recipePictureExtension(const Recipe& recipe)
{
    return "." + recipe.choice("format", k_formats);
}

RecipeAsset encodeRecipePicture(const Recipe& recipe, const RecipeCanvas& canvas)
{
    return encode(recipe, canvas, {0, 0, canvas.width(), canvas.height()}, {});
}

RecipeAsset encodeRecipePicture(const Recipe& recipe, const RecipeCanvas& canvas, const RecipeRect& area)
{
    return encode(recipe, canvas, area, {});
}

RecipeAsset encodeRecipePicture(const Recipe& recipe, const RecipeCanvas& canvas, const RecipeRect& area,
                                const RecipePlacement& placement)
{
    return encode(
        recipe, canvas, area,
        placementTrailer(placement.offsetX, placement.offsetY, placement.fullWidth, placement.fullHeight));
}

RecipeRect recipeMargin(const Recipe& recipe, int32_t width, int32_t height)
{
    // Without a margin key, the area is the whole picture.
    if (!recipe.has("margin")) return {0, 0, width, height};
    const std::vector<double> m = recipe.numbers("margin");
    if (m.size() != 4) recipe.fail("margin", "needs 4 numbers (left, top, right, bottom)");
    // Every value must be a whole number of 0 or more, so the casts below lose nothing.
    for (double v : m)
        if (v < 0 || v != std::floor(v)) recipe.fail("margin", "needs whole numbers of 0 or more");
    // For example, a 64 x 64 picture with margin {4, 2, 6, 8} gives x 4, y 2, width 64 - 10 = 54
    // and height 64 - 10 = 54.
    const RecipeRect area{static_cast<int32_t>(m[0]), static_cast<int32_t>(m[1]),
                          width - static_cast<int32_t>(m[0] + m[2]),
                          height - static_cast<int32_t>(m[1] + m[3])};
    // Margins that eat too much (even past the picture's size) leave a small or negative width or
    // height and fail here.
    if (area.w < 16 || area.h < 16) recipe.fail("margin", "leaves less than 16 x 16 for the picture");
    return area;
}
