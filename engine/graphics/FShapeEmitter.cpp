/*
 * Turns images, tiled regions, filled and outlined rectangles and glyph runs into vertex records
 * in the context's command buffer. Each shape starts as a quad. buildClippedQuad rotates it, maps
 * it through the clip stack's world matrix and intersects it with the clip polygon, keeping for
 * each surviving vertex its fraction across the unrotated quad. computeTextureRect turns a source
 * rectangle of the root image into texture coordinates, and texturedVertex interpolates between
 * them with those fractions. Single quads are recorded as fans; tiled copies and glyphs are
 * unrolled into triangle lists so many clipped polygons share one draw record.
 */
#include "graphics/FShapeEmitter.h"

#include "graphics/FDrawCommandBuffer.h"
#include "graphics/FDrawContext.h"
#include "image/FImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Every recorded vertex lies at the depth the clear record sets.
constexpr float k_depth = 1.0f;

// Maps p as a homogeneous point with z = 1 and divides by the resulting z, so a projective matrix
// is honoured; an affine one leaves z at 1.
FPointF mapPoint(const FMatrix3& m, FPointF p)
{
    const FVector3 v = transformPoint(m, FVector3{p.x, p.y, 1.0f});
    return FPointF{v.x / v.z, v.y / v.z};
}

// The reserved vertex memory is raw bytes, so each vertex is copied in at its byte offset: index 2
// lands at byte 2 * sizeof(FTexturedVertex).
void putVertex(void* at, int32_t index, const FTexturedVertex& vertex)
{
    std::memcpy(static_cast<uint8_t*>(at) + index * sizeof(FTexturedVertex), &vertex, sizeof(vertex));
}

// st is the point's fraction across the unrotated quad, and u and v interpolate linearly between
// the texture rect's edges, so st (0, 0) takes texture.left and texture.top.
FTexturedVertex texturedVertex(const FDrawContext& context, FPointF point, FPointF st, uint32_t colour,
                               const FRectF& texture)
{
    const FPointF p = context.toVertex(point);
    return FTexturedVertex{p.x,
                           p.y,
                           k_depth,
                           colour,
                           texture.left + st.x * (texture.right - texture.left),
                           texture.top + st.y * (texture.bottom - texture.top)};
}

// Vertices the polygon takes as a triangle list.
int32_t triangleListVertexCount(const FClipPolygon& polygon)
{
    // A convex polygon of n vertices splits into n - 2 triangles, so a clipped pentagon takes 9;
    // callers pass only polygons that buildClippedQuad accepted, which have at least three
    // vertices.
    return 3 * (polygon.vertexCount() - 2);
}

// The polygon's fan as triangles of a list, from vertex `out` on.
void putAsTriangles(const FDrawContext& context, void* vertices, int32_t& out, const FClipPolygon& polygon,
                    const FPointF* normalized, uint32_t colour, const FRectF& texture)
{
    auto vertexAt = [&](int32_t k) {
        return texturedVertex(context, polygon.vertex(k), normalized[k], colour, texture);
    };
    // Triangle k joins vertex 0 with the edge k - 1, k, the same triangles a fan would draw, so
    // out advances by exactly triangleListVertexCount(polygon).
    for (int32_t k = 2; k < polygon.vertexCount(); ++k) {
        putVertex(vertices, out++, vertexAt(0));
        putVertex(vertices, out++, vertexAt(k - 1));
        putVertex(vertices, out++, vertexAt(k));
    }
}

// The clipped polygon as one textured fan of image.
void pushTexturedFan(FDrawContext& context, const FRefT<FImage>& image, const FClipPolygon& polygon,
                     const FPointF* normalized, uint32_t colour, const FRectF& texture)
{
    const int32_t count = polygon.vertexCount();
    // pushDraw reserves room for count vertices or returns null, in which case nothing is written.
    void* vertices = context.buffer()->pushDraw(k_primTriangleFan, k_vertexTextured, image, count);
    if (vertices == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        putVertex(vertices, i, texturedVertex(context, polygon.vertex(i), normalized[i], colour, texture));
}

} // namespace

// Follows sourceImage links to the image with no source, whose size, pixel rect and scale every
// emitter measures against, while the draw record still receives the image it was given.
const FImage* FShapeEmitter::rootImage(const FImage* image)
{
    while (image != nullptr && !image->sourceImage().isNull())
        image = image->sourceImage().get();
    return image;
}

int32_t FShapeEmitter::nearestInt(float x)
{
    if (x >= 0.0f) {
        const auto t = static_cast<int32_t>(x);
        return static_cast<int32_t>(x + 0.5f) != t ? t + 1 : t;
    }
    const auto t = static_cast<int32_t>(x);
    return static_cast<int32_t>(x - 0.5f) != t ? t - 1 : t;
}

// Returns false when the placed quad is degenerate, for instance when a scale of 0 leaves its hull
// under three points, or when clipping leaves under three vertices. normalized, when given, needs
// room for FClipPolygon::k_capacity points.
bool FShapeEmitter::buildClippedQuad(const FDrawContext& context, const FRectF& rect, FPointF position,
                                     FPointF pivot, float angle, float scaleX, float scaleY,
                                     FClipPolygon& result, FPointF* normalized)
{
    // The quad is rect shifted by position with only its size scaled; rect's own left and top are
    // not scaled, so with scaleX 2 a rect 10..20 at position 0 covers 10..30.
    const float x0 = rect.left + position.x;
    const float y0 = rect.top + position.y;
    const float x1 = x0 + (rect.right - rect.left) * scaleX;
    const float y1 = y0 + (rect.bottom - rect.top) * scaleY;
    FPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const FClipStack& stack = context.clipStack();
    for (FPointF& corner : corners) {
        // Corners turn by -angle about pivot before the world matrix is applied, so pivot is in
        // the same unmapped coordinates as rect.
        if (angle != 0.0f) corner = rotatePoint(-static_cast<double>(angle), corner, pivot);
        corner = mapPoint(stack.topWorld(), corner);
    }
    FClipPolygon placed;
    // Taking the hull hands intersect a convex outline in one winding, whatever order a mirroring
    // matrix or a negative scale left the corners in.
    convexHullOfPoints(corners, 4, placed);
    result.clear();
    if (placed.vertexCount() < 3) return false;
    intersect(placed, stack.topClipPolygon(), result);
    if (result.vertexCount() < 3) return false;
    // Each clipped vertex goes back through the inverse world matrix and the opposite rotation
    // into the unrotated quad, then is divided by its size: a vertex cut at x0 + 25 of a 100-wide
    // quad gets 0.25. A zero-size side gives 0 instead of dividing by zero.
    if (normalized != nullptr) {
        const float width = x1 - x0;
        const float height = y1 - y0;
        for (int32_t i = 0; i < result.vertexCount(); ++i) {
            FPointF p = mapPoint(stack.topInverseWorld(), result.vertex(i));
            if (angle != 0.0f) p = rotatePoint(angle, p, pivot);
            normalized[i] = {width != 0.0f ? (p.x - x0) / width : 0.0f,
                             height != 0.0f ? (p.y - y0) / height : 0.0f};
        }
    }
    return true;
}

// Returns fractions of the root's stored pixels as left, top, right, bottom, which texturedVertex
// reads at st (0, 0) and (1, 1); sourceRect is in downward picture pixels.
FRectF FShapeEmitter::computeTextureRect(const FImage& root, const FRectI& sourceRect, int32_t flip)
{
    // All in the root's upward coordinates: top is the lower edge here.
    const float s = root.scale();
    // Sizes are truncated after scaling, as are the stored-pixel edges below, so both rects lie on
    // whole scaled pixels.
    const auto scaledWidth = static_cast<int32_t>(static_cast<float>(root.width()) * s);
    const auto scaledHeight = static_cast<int32_t>(static_cast<float>(root.height()) * s);
    FRectF r =
        intersectRects(FRectF{0.0f, 0.0f, static_cast<float>(scaledWidth), static_cast<float>(scaledHeight)},
                       flipRectInHeight(sourceRect, scaledHeight));
    const FImageRect& pixels = root.pixelRect();
    FRectF t{static_cast<float>(static_cast<int32_t>(static_cast<float>(pixels.left) * s)),
             static_cast<float>(static_cast<int32_t>(static_cast<float>(pixels.bottom) * s)),
             static_cast<float>(static_cast<int32_t>(static_cast<float>(pixels.right) * s)),
             static_cast<float>(static_cast<int32_t>(static_cast<float>(pixels.top) * s))};
    const auto w = static_cast<float>(pixels.width());
    const auto h = static_cast<float>(pixels.height());
    // Flipping mirrors the stored rect inside the source's span, moving a trimmed margin to the
    // other side: with span 64, stored columns 0..48 become 16..64, while 8..56 stays 8..56.
    if (flip == k_flipHorizontal || flip == k_flipBoth) {
        const float span = r.right - r.left;
        const float left = t.left;
        t.left = span - t.right;
        t.right = span - left;
    }
    if (flip == k_flipVertical || flip == k_flipBoth) {
        const float span = r.bottom - r.top;
        const float top = t.top;
        t.top = span - t.bottom;
        t.bottom = span - top;
    }
    r = intersectRects(r, t);
    // a and c are horizontal, b and d vertical fractions of the cut source across the stored
    // pixels, measured from t's lower left; a full, untrimmed source at scale 1 gives 0, 0, 1, 1.
    const float a = w != 0.0f ? (r.left - t.left) / w : 0.0f;
    const float b = h != 0.0f ? (r.top - t.top) / h : 0.0f;
    const float c = w != 0.0f ? (r.right - t.left) / w : 0.0f;
    const float d = h != 0.0f ? (r.bottom - t.top) / h : 0.0f;
    // The order chooses which edge the quad's x0, y0 corner samples. Since v is 0 at the texture's
    // bottom row, the unflipped case puts d, the picture's upper edge, in top, so 0, 0, 1, 1
    // returns 0, 1, 1, 0. A vertical flip keeps b in top, and a horizontal one swaps a and c.
    switch (flip) {
    case k_flipHorizontal:
        return {c, d, a, b};
    case k_flipVertical:
        return {a, b, c, d};
    case k_flipBoth:
        return {c, b, a, d};
    default:
        return {a, d, c, b};
    }
}

// Draws sourceRect of the image at position, scaled, rotated by angle about the source's centre
// and flipped, as one clipped fan. The pivot uses integer halves, so a width of 5 at left 0 pivots
// at 2.
void FShapeEmitter::pushTexturedPolygon(const FRectI& sourceRect, FDrawContext& context,
                                        const FRefT<FImage>& image, FPointI position, float scaleX,
                                        float scaleY, uint32_t colour, float angle, int32_t flip)
{
    const FImage* root = rootImage(image.get());
    FDrawCommandBuffer* buffer = context.buffer();
    if (root == nullptr || buffer == nullptr) return;
    const FPointF pivot{
        static_cast<float>(sourceRect.left + (sourceRect.right - sourceRect.left) / 2 + position.x),
        static_cast<float>(sourceRect.top + (sourceRect.bottom - sourceRect.top) / 2 + position.y)};
    const FImageRect& pixels = root->pixelRect();
    FRectF rect{static_cast<float>(sourceRect.left), static_cast<float>(sourceRect.top),
                static_cast<float>(sourceRect.right), static_cast<float>(sourceRect.bottom)};
    FPointF at{static_cast<float>(position.x), static_cast<float>(position.y)};
    // A trimmed root stores fewer pixels than its size, so the quad shrinks to the stored block
    // and moves to where it sits, with the upward top turned into a downward offset by height -
    // pixels.top: height 100, top 90, scaleY 2 and position.y 5 give y 25.
    if (pixels.width() != root->width() || pixels.height() != root->height()) {
        rect.right = rect.left + static_cast<float>(pixels.width());
        rect.bottom = rect.top + static_cast<float>(pixels.height());
        at = {static_cast<float>(
                  nearestInt(static_cast<float>(pixels.left) * scaleX + static_cast<float>(position.x))),
              static_cast<float>(nearestInt(static_cast<float>(root->height() - pixels.top) * scaleY +
                                            static_cast<float>(position.y)))};
    }
    FClipPolygon polygon;
    // Sized for the largest polygon clipping can produce.
    FPointF normalized[FClipPolygon::k_capacity];
    if (!buildClippedQuad(context, rect, at, pivot, angle, scaleX, scaleY, polygon, normalized)) return;
    pushTexturedFan(context, image, polygon, normalized, colour, computeTextureRect(*root, sourceRect, flip));
}

// The whole root at its own size, untinted (white) and unrotated.
void FShapeEmitter::drawImage(FDrawContext& context, const FRefT<FImage>& image, FPointI position)
{
    const FImage* root = rootImage(image.get());
    if (root == nullptr) return;
    pushTexturedPolygon(FRectI{0, 0, root->width(), root->height()}, context, image, position, 1.0f, 1.0f,
                        0xFFFFFFFFu, 0.0f, k_flipNone);
}

void FShapeEmitter::drawImageStretched(const FRectI& destination, FDrawContext& context,
                                       const FRefT<FImage>& image, uint32_t colour)
{
    const FImage* root = rootImage(image.get());
    if (root == nullptr || root->width() <= 0 || root->height() <= 0) return;
    // The ratio of destination size to root size: a 64-wide root in a 160-wide destination gets
    // scaleX 2.5. The guard above keeps the divisor positive.
    const float scaleX =
        static_cast<float>(destination.right - destination.left) / static_cast<float>(root->width());
    const float scaleY =
        static_cast<float>(destination.bottom - destination.top) / static_cast<float>(root->height());
    pushTexturedPolygon(FRectI{0, 0, root->width(), root->height()}, context, image,
                        FPointI{destination.left, destination.top}, scaleX, scaleY, colour, 0.0f, k_flipNone);
}

void FShapeEmitter::drawImageRegion(FDrawContext& context, const FRefT<FImage>& image,
                                    const FRectI& destination, uint32_t colour)
{
    const FImage* root = rootImage(image.get());
    FDrawCommandBuffer* buffer = context.buffer();
    if (root == nullptr || buffer == nullptr || root->width() <= 0 || root->height() <= 0) return;
    const int32_t width = root->width();
    const int32_t height = root->height();
    // Where the stored pixels lie in the picture, y down: a trimmed picture
    // stores less than its size, and its copies keep their empty margins.
    const FImageRect& pixels = root->pixelRect();
    // pixelRect is upward, so height minus its top and bottom gives downward rows: height 64, top
    // 60 and bottom 4 give rows 4..60.
    const FRectI stored{pixels.left, height - pixels.top, pixels.right, height - pixels.bottom};
    // Textures are clamped at their edges, so the repeat is made here: one
    // quad per copy of the picture from the destination's top-left corner,
    // the last ones cut by its right and bottom edges, all in one list.
    // Each copy is clipped twice (counted, then written) rather than kept.
    auto eachCopy = [&](auto&& take) {
        // width and height were checked to be positive, so both loops advance and end; an empty
        // destination runs no copy.
        for (int32_t top = destination.top; top < destination.bottom; top += height) {
            for (int32_t left = destination.left; left < destination.right; left += width) {
                // The part of the picture this copy shows, in picture pixels.
                const FRectI part{std::max(stored.left, 0), std::max(stored.top, 0),
                                  std::min(stored.right, std::min(width, destination.right - left)),
                                  std::min(stored.bottom, std::min(height, destination.bottom - top))};
                // A copy whose stored pixels all fall in the part that is cut off adds nothing.
                if (part.right <= part.left || part.bottom <= part.top) continue;
                const FRectF area{static_cast<float>(part.left), static_cast<float>(part.top),
                                  static_cast<float>(part.right), static_cast<float>(part.bottom)};
                const FPointF at{static_cast<float>(left), static_cast<float>(top)};
                FClipPolygon polygon;
                FPointF normalized[FClipPolygon::k_capacity];
                // at is both the copy's origin and its pivot, and area keeps part's own offsets,
                // so a trimmed margin stays empty on screen. With destination 0..100 and a fully
                // stored 64-wide picture, the copies at left 0 and 64 show columns 0..64 and
                // 0..36.
                if (buildClippedQuad(context, area, at, at, 0.0f, 1.0f, 1.0f, polygon, normalized))
                    take(polygon, normalized, part);
            }
        }
    };
    int32_t vertexCount = 0;
    eachCopy([&](const FClipPolygon& polygon, const FPointF*, const FRectI&) {
        vertexCount += triangleListVertexCount(polygon);
    });
    // A destination that is fully clipped records no draw at all.
    if (vertexCount == 0) return;
    void* vertices = buffer->pushDraw(k_primTriangleList, k_vertexTextured, image, vertexCount);
    if (vertices == nullptr) return;
    int32_t out = 0;
    eachCopy([&](const FClipPolygon& polygon, const FPointF* normalized, const FRectI& part) {
        // The texture rect is worked out per copy, because the last copies show only part of the
        // picture.
        putAsTriangles(context, vertices, out, polygon, normalized, colour,
                       computeTextureRect(*root, part, k_flipNone));
    });
}

// A solid rectangle under the current world matrix and clip, recorded as one fan with no image;
// the pivot has no effect because the angle is 0.
void FShapeEmitter::pushColouredPolygon(FDrawContext& context, uint32_t colour, const FRectI& rect)
{
    FDrawCommandBuffer* buffer = context.buffer();
    if (buffer == nullptr) return;
    const FPointF pivot{static_cast<float>(rect.left + (rect.right - rect.left) / 2),
                        static_cast<float>(rect.top + (rect.bottom - rect.top) / 2)};
    const FRectF area{static_cast<float>(rect.left), static_cast<float>(rect.top),
                      static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
    FClipPolygon polygon;
    if (!buildClippedQuad(context, area, {0.0f, 0.0f}, pivot, 0.0f, 1.0f, 1.0f, polygon, nullptr)) return;
    const int32_t count = polygon.vertexCount();
    void* vertices = buffer->pushDraw(k_primTriangleFan, k_vertexColoured, FRefT<FImage>(), count);
    if (vertices == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const FPointF p = context.toVertex(polygon.vertex(i));
        const FColouredVertex vertex{p.x, p.y, k_depth, colour};
        // Coloured vertices are smaller than textured ones, so the offset steps by
        // sizeof(FColouredVertex) instead of going through putVertex.
        std::memcpy(static_cast<uint8_t*>(vertices) + i * sizeof(vertex), &vertex, sizeof(vertex));
    }
}

// Puts the corners straight into application units, bypassing the world matrix, the clip polygon
// and toVertex; only y is flipped against the application height. With height 600, top 10 and
// bottom 50, the lower edge goes to 550 and the upper edge to 590.
void FShapeEmitter::pushOutlineRect(const FRectI& rect, uint32_t colour, FDrawContext& context)
{
    FDrawCommandBuffer* buffer = context.buffer();
    if (buffer == nullptr) return;
    const auto height = static_cast<float>(context.applicationSize().y);
    const auto left = static_cast<float>(rect.left);
    const auto right = static_cast<float>(rect.right);
    const float lower = height - static_cast<float>(rect.bottom);
    const float upper = height - static_cast<float>(rect.top);
    const FColouredVertex corners[4] = {{left, lower, k_depth, colour},
                                        {right, lower, k_depth, colour},
                                        {right, upper, k_depth, colour},
                                        {left, upper, k_depth, colour}};
    void* vertices = buffer->pushDraw(k_primLineStrip, k_vertexColoured, FRefT<FImage>(), 4);
    if (vertices != nullptr) std::memcpy(vertices, corners, sizeof(corners));
}

// Clips each glyph into records, then draws each page's glyphs as one triangle list. records is
// resized to the glyph count, and only its first used entries hold this run afterwards.
void FShapeEmitter::pushTextRun(FDrawContext& context, const std::vector<FGlyphQuad>& glyphs,
                                std::vector<FGlyphRunRecord>& records)
{
    FDrawCommandBuffer* buffer = context.buffer();
    if (buffer == nullptr) return;
    records.resize(glyphs.size());
    size_t used = 0;
    for (const FGlyphQuad& glyph : glyphs) {
        const FImage* root = rootImage(glyph.page.get());
        if (root == nullptr) continue;
        const FRectI rect{static_cast<int32_t>(glyph.rect.left), static_cast<int32_t>(glyph.rect.top),
                          static_cast<int32_t>(glyph.rect.right), static_cast<int32_t>(glyph.rect.bottom)};
        const FPointF at{
            static_cast<float>(static_cast<int32_t>(glyph.pen.x - glyph.scale * glyph.rect.left)),
            static_cast<float>(static_cast<int32_t>(glyph.pen.y - glyph.scale * glyph.rect.top))};
        const FPointF pivot{static_cast<float>(rect.left + (rect.right - rect.left) / 2) + at.x,
                            static_cast<float>(rect.top + (rect.bottom - rect.top) / 2) + at.y};
        FGlyphRunRecord& record = records[used];
        const FRectF area{static_cast<float>(rect.left), static_cast<float>(rect.top),
                          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
        // A glyph that is wholly clipped leaves used unchanged, so the next glyph overwrites its
        // slot.
        if (!buildClippedQuad(context, area, at, pivot, 0.0f, glyph.scale, glyph.scale, record.polygon,
                              record.normalized))
            continue;
        record.colour = glyph.colour;
        record.page = glyph.page;
        record.texture = computeTextureRect(*root, rect, k_flipNone);
        ++used;
    }

    // One draw record per page, in the order the pages first appear; each
    // glyph goes into exactly one batch, so none is blended twice. A glyph
    // lets go of its page once batched, which marks it done.
    for (size_t first = 0; first < used; ++first) {
        // Skips glyphs that an earlier batch already took.
        if (records[first].page.isNull()) continue;
        const FRefT<FImage> batchPage = records[first].page;
        // Glyphs match by root image, so different images over one root page share a draw,
        // recorded under the first glyph's image. Pages draw in the order they first appear, so
        // where glyphs overlap, a later glyph on one page can land under an earlier glyph on
        // another.
        const FImage* page = rootImage(batchPage.get());
        int32_t vertexCount = 0;
        for (size_t i = first; i < used; ++i) {
            if (rootImage(records[i].page.get()) == page)
                vertexCount += triangleListVertexCount(records[i].polygon);
        }
        void* vertices = buffer->pushDraw(k_primTriangleList, k_vertexTextured, batchPage, vertexCount);
        int32_t out = 0;
        for (size_t i = first; i < used; ++i) {
            FGlyphRunRecord& record = records[i];
            if (rootImage(record.page.get()) != page) continue;
            // The page is dropped even when pushDraw returned null, so the glyphs of a failed
            // batch are not tried again.
            record.page = FRefT<FImage>();
            if (vertices == nullptr) continue;
            putAsTriangles(context, vertices, out, record.polygon, record.normalized, record.colour,
                           record.texture);
        }
    }
}
