/*
 * Records drawing into a flat array of 32-bit words and replays it on a render device. Clear and
 * blend records take one word each. A draw record takes a five-word header followed by its
 * vertices, which the caller fills through the pointer pushDraw returns; its image is kept in a
 * side list that the header indexes. walk decodes the words back into Records and stops at the
 * first one that does not fit. replay first runs markHiddenDraws, which rewrites the op word of
 * each draw covered by a later opaque rectangle to k_opDrawHidden, and then issues the records.
 */
#include "graphics/FDrawCommandBuffer.h"

#include "core/FLogStream.h"
#include "graphics/FTextureRegistry.h"
#include "image/FImage.h"

#include <algorithm>

namespace {
// op, primitive, kind, image index, vertex count
constexpr size_t k_drawHeaderWords = 5;
// The index stored when a draw has no image; replay then draws it with texture 0.
constexpr uint32_t k_noImage = 0xFFFFFFFFu;
// Smaller opaque rectangles hide too little to be worth checking others
// against; the largest few found are enough for full-window layers and
// backdrops.
constexpr float k_minHidingArea = 64.0f * 64.0f;
constexpr size_t k_maxHiding = 4;

using Record = FDrawCommandBuffer::Record;

bool isDraw(const Record& record)
{
    return record.op == FDrawCommandBuffer::k_opDraw || record.op == FDrawCommandBuffer::k_opDrawHidden;
}

// Filled triangles whose every vertex has full alpha, in alpha blending:
// opaque wherever their texture (if any) is.
bool mayBeOpaque(const Record& record, int32_t blend)
{
    // Additive blending and line strips never count as opaque. A single vertex alpha below 0xFF
    // rules the record out.
    if (blend != k_blendAlpha || record.primitive == k_primLineStrip) return false;
    for (int32_t i = 0; i < record.vertexCount; ++i) {
        if ((record.colour(i) >> 24) != 0xFFu) return false;
    }
    return true;
}

// Reads vertex 0 without a check, so it needs at least one vertex; markHiddenDraws calls it only
// when vertexCount > 0.
FRectF boundsOf(const Record& record)
{
    const FPointF first = record.position(0);
    FRectF box{first.x, first.y, first.x, first.y};
    for (int32_t i = 1; i < record.vertexCount; ++i) {
        const FPointF p = record.position(i);
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    return box;
}

// A fan of four vertices that goes round the corners of box: every vertex
// a corner, the sides along its edges, across and down by turns.
bool fillsBox(const Record& record, const FRectF& box)
{
    // The corners (0,0),(10,0),(10,10),(0,10) pass, with sides across, down, across, down. A fan
    // with a diagonal side fails, because that side is neither across nor down. Coordinates are
    // compared exactly.
    if (record.primitive != k_primTriangleFan || record.vertexCount != 4) return false;
    for (int32_t i = 0; i < 4; ++i) {
        const FPointF p = record.position(i);
        const FPointF next = record.position((i + 1) % 4);
        const FPointF after = record.position((i + 2) % 4);
        const bool corner = (p.x == box.left || p.x == box.right) && (p.y == box.top || p.y == box.bottom);
        const bool across = p.y == next.y && p.x != next.x;
        const bool down = p.x == next.x && p.y != next.y;
        const bool nextAcross = next.y == after.y && next.x != after.x;
        if (!corner || !(across || down) || across == nextAcross) return false;
    }
    return true;
}

float areaOf(const FRectF& box)
{
    return (box.right - box.left) * (box.bottom - box.top);
}

bool within(const FRectF& inner, const FRectF& outer)
{
    // A box whose edges touch the outer box still counts as within it.
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}
} // namespace

// vertices points into m_words, and kind selects the layout, so i counts whole vertices.
FPointF FDrawCommandBuffer::Record::position(int32_t i) const
{
    if (kind == k_vertexTextured) {
        const auto* v = static_cast<const FTexturedVertex*>(vertices) + i;
        return {v->x, v->y};
    }
    const auto* v = static_cast<const FColouredVertex*>(vertices) + i;
    return {v->x, v->y};
}

uint32_t FDrawCommandBuffer::Record::colour(int32_t i) const
{
    if (kind == k_vertexTextured) return (static_cast<const FTexturedVertex*>(vertices) + i)->colour;
    return (static_cast<const FColouredVertex*>(vertices) + i)->colour;
}

// The buffer starts with at least one word, and the cap is never below the initial size. Both are
// rounded down to whole words: (1000, 0) gives 250 words with a cap of 250.
FDrawCommandBuffer::FDrawCommandBuffer(size_t initialBytes, size_t maxBytes)
    : m_words(std::max<size_t>(initialBytes / 4, 1)), m_maxWords(std::max(maxBytes, initialBytes) / 4)
{
}

// Bytes per vertex. A draw record holds vertexCount * stride / 4 words of vertices.
int32_t FDrawCommandBuffer::vertexStride(FVertexKind kind)
{
    return kind == k_vertexTextured ? static_cast<int32_t>(sizeof(FTexturedVertex))
                                    : static_cast<int32_t>(sizeof(FColouredVertex));
}

void FDrawCommandBuffer::reset()
{
    // The count covers every push refused since the last reset.
    if (m_dropped > 0) {
        ZIBBO_LOG(k_logWarn, false) << "Draw command buffer full: " << m_dropped << " records dropped";
    }
    m_used = 0;
    m_records = 0;
    m_dropped = 0;
    // Dropping the images here means no index from an earlier frame is resolved against the new
    // list.
    m_images.clear();
}

bool FDrawCommandBuffer::reserve(size_t words)
{
    // Growth doubles the size, or grows to the request if that is larger, and never passes
    // m_maxWords. With 90 of 100 words used, a request of 30 grows the buffer to min(cap, 200). A
    // refusal only counts a drop.
    if (m_used + words <= m_words.size()) return true;
    if (m_used + words > m_maxWords) {
        ++m_dropped;
        return false;
    }
    const size_t grown = std::min(m_maxWords, std::max(m_words.size() * 2, m_used + words));
    m_words.resize(grown);
    ZIBBO_LOG(k_logGraph, false) << "Draw command buffer grew to " << grown * 4 << " bytes";
    return true;
}

void FDrawCommandBuffer::pushClear()
{
    if (!reserve(1)) return;
    m_words[m_used++] = k_opClear;
    ++m_records;
}

void FDrawCommandBuffer::pushBlendMode(int32_t mode)
{
    // Other modes, opaque among them, are never recorded; replay chooses opaque on its own.
    if (mode != k_blendAlpha && mode != k_blendAdditive) return;
    if (!reserve(1)) return;
    m_words[m_used++] = mode == k_blendAlpha ? k_opAlphaBlend : k_opAdditiveBlend;
    ++m_records;
}

void* FDrawCommandBuffer::pushDraw(FPrimitive primitive, FVertexKind kind, const FRefT<FImage>& image,
                                   int32_t vertexCount)
{
    // Returns null when nothing was recorded, either because there are no vertices or because
    // there is no room. The image is kept only after reserve succeeds.
    if (vertexCount <= 0) return nullptr;
    const size_t vertexWords = static_cast<size_t>(vertexCount) * vertexStride(kind) / 4;
    if (!reserve(k_drawHeaderWords + vertexWords)) return nullptr;
    uint32_t imageIndex = k_noImage;
    if (!image.isNull()) {
        imageIndex = static_cast<uint32_t>(m_images.size());
        m_images.push_back(image);
    }
    uint32_t* record = &m_words[m_used];
    record[0] = k_opDraw;
    record[1] = static_cast<uint32_t>(primitive);
    record[2] = static_cast<uint32_t>(kind);
    record[3] = imageIndex;
    record[4] = static_cast<uint32_t>(vertexCount);
    m_used += k_drawHeaderWords + vertexWords;
    ++m_records;
    // Points at the words right after the header, room for exactly vertexCount vertices.
    return record + k_drawHeaderWords;
}

template <class Visit> void FDrawCommandBuffer::walk(Visit&& visit) const
{
    size_t read = 0;
    while (read < m_used) {
        const size_t at = read;
        Record record;
        record.op = static_cast<Op>(m_words[read++]);
        if (record.op == k_opDraw || record.op == k_opDrawHidden) {
            // All four header words must be present before they are read; a truncated record ends
            // the walk.
            if (read + k_drawHeaderWords - 1 > m_used) return;
            record.primitive = static_cast<FPrimitive>(m_words[read]);
            record.kind = static_cast<FVertexKind>(m_words[read + 1]);
            const uint32_t imageIndex = m_words[read + 2];
            record.vertexCount = static_cast<int32_t>(m_words[read + 3]);
            const size_t vertexWords =
                static_cast<size_t>(record.vertexCount) * vertexStride(record.kind) / 4;
            read += k_drawHeaderWords - 1;
            if (read + vertexWords > m_used) return;
            record.vertices = &m_words[read];
            read += vertexWords;
            if (imageIndex != k_noImage) {
                // An image that was never kept makes the record unreadable.
                if (imageIndex >= m_images.size()) continue;
                record.image = &m_images[imageIndex];
            }
        } else if (record.op != k_opClear && record.op != k_opAlphaBlend && record.op != k_opAdditiveBlend) {
            // After an unknown op the remaining words cannot be decoded, so the walk stops here.
            return;
        }
        // at is the offset of the record's op word, which markHiddenDraws rewrites in place.
        visit(at, record);
    }
}

void FDrawCommandBuffer::forEachRecord(const std::function<void(const Record&)>& visit) const
{
    walk([&](size_t, const Record& record) { visit(record); });
}

void FDrawCommandBuffer::markHiddenDraws(FTextureRegistry& textures)
{
    m_bounds.clear();
    int32_t blend = k_blendAlpha;
    walk([&](size_t at, const Record& record) {
        if (record.op == k_opAlphaBlend || record.op == k_opAdditiveBlend)
            blend = record.op == k_opAlphaBlend ? k_blendAlpha : k_blendAdditive;
        // Lines neither hide nor are hidden: where their pixels fall is not
        // bounded by their vertices.
        if (!isDraw(record) || record.primitive == k_primLineStrip || record.vertexCount <= 0) return;
        // Clears any mark from an earlier replay, so each replay decides hiding afresh.
        m_words[at] = k_opDraw;
        const FRectF box = boundsOf(record);
        // Only a large, axis-aligned quad with full-alpha vertices under alpha blending can hide.
        // A 100x100 one qualifies; a 50x50 one does not, since 2500 < 4096.
        const bool mayHide =
            areaOf(box) >= k_minHidingArea && fillsBox(record, box) && mayBeOpaque(record, blend);
        m_bounds.push_back({at, box, record.image, mayHide});
    });
    // From the last draw back: each is checked against the opaque
    // rectangles drawn after it.
    FRectF hiding[k_maxHiding];
    size_t hidingCount = 0;
    // A draw that is hidden itself is never added as a hider.
    for (auto draw = m_bounds.rbegin(); draw != m_bounds.rend(); ++draw) {
        if (std::any_of(hiding, hiding + hidingCount,
                        [&](const FRectF& h) { return within(draw->box, h); })) {
            m_words[draw->at] = k_opDrawHidden;
            continue;
        }
        if (!draw->mayHide) continue;
        bool opaque = true;
        // An image with no texture yet cannot hide anything; textureFor also reports whether its
        // texture is opaque.
        if (draw->image != nullptr && textures.textureFor(*draw->image, &opaque) == 0) continue;
        if (!opaque) continue;
        if (hidingCount < k_maxHiding) {
            hiding[hidingCount++] = draw->box;
            continue;
        }
        // Once the list is full, a new hider replaces the smallest only if it is larger. With
        // areas 5000, 6000, 7000 and 9000, a box of 8000 replaces the 5000.
        FRectF* smallest =
            std::min_element(hiding, hiding + hidingCount,
                             [](const FRectF& a, const FRectF& b) { return areaOf(a) < areaOf(b); });
        if (areaOf(*smallest) < areaOf(draw->box)) *smallest = draw->box;
    }
}

void FDrawCommandBuffer::replay(FRenderDevice& device, FTextureRegistry& textures)
{
    markHiddenDraws(textures);
    // The mode the records ask for, and the one the device is in: opaque
    // shapes switch the device to opaque drawing until the next other shape.
    FBlendMode recorded = k_blendAlpha;
    FBlendMode current = k_blendAlpha;
    auto use = [&](FBlendMode mode) {
        if (mode != current) device.setBlendMode(mode);
        current = mode;
    };
    walk([&](size_t, const Record& record) {
        switch (record.op) {
        case k_opClear:
            // A clear fills with opaque black.
            device.clear(0xFF000000u);
            break;
        case k_opAlphaBlend:
        case k_opAdditiveBlend:
            recorded = record.op == k_opAlphaBlend ? k_blendAlpha : k_blendAdditive;
            // Set on the device directly, since the recorded mode changes here whatever the
            // current one is.
            device.setBlendMode(recorded);
            current = recorded;
            break;
        case k_opDraw: {
            uint32_t texture = 0;
            bool opaque = mayBeOpaque(record, recorded);
            if (record.image != nullptr) {
                bool textureOpaque = false;
                texture = textures.textureFor(*record.image, &textureOpaque);
                // Without its texture the shape would show whatever was bound
                // before: a wrong picture. It is left out instead.
                if (texture == 0) return;
                opaque = opaque && textureOpaque;
            }
            // use calls the device only when the mode changes, so a run of opaque draws switches
            // the device once.
            use(opaque ? k_blendOpaque : recorded);
            device.draw(record.primitive, record.kind, texture, record.vertices, record.vertexCount);
            break;
        }
        case k_opDrawHidden:
            break;
        }
    });
    // Leaves the device in the last recorded mode, even when the final draw was opaque.
    use(recorded);
}
