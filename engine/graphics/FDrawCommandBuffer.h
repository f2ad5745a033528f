#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/FRef.h"
#include "graphics/FGeometry.h"
#include "graphics/FRenderDevice.h"

class FImage;
class FTextureRegistry;

// The draw records of one frame. The UI thread records while the main thread
// replays the other buffer of the pair (see FGraphCommon). Records follow each
// other in one block of 32-bit words: an operation code and its arguments,
// vertex data inline. A draw record names its own vertex kind and its own
// texture (an image, or none), so replay never depends on what an earlier
// record or frame left bound.
//
// A record that does not fit is never written in part: the block grows (up to
// a limit) or the whole record is dropped and counted. Replay reads only what
// was completely written, so it always reaches the end.
//
// Replay spares the rasterizer what cannot be seen: a shape that lies wholly
// inside a large opaque rectangle drawn after it is not drawn, and shapes
// known to be opaque are drawn without blending (which gives the same pixels).
class FDrawCommandBuffer
{
public:
    static constexpr size_t k_initialBytes = 300000;
    static constexpr size_t k_maxBytes = 32u << 20;

    enum Op : uint32_t {
        k_opClear = 1,
        k_opAlphaBlend = 2,
        k_opAdditiveBlend = 3,
        k_opDraw = 4,
        // A draw that the last replay found hidden by an opaque rectangle
        // drawn after it, and left out.
        k_opDrawHidden = 5,
    };

    explicit FDrawCommandBuffer(size_t initialBytes = k_initialBytes, size_t maxBytes = k_maxBytes);

    // Empties the buffer for a new frame; image handles still held are let go.
    // Logs how many records the last frame lost, if any.
    void reset();

    void pushClear();
    // 0 alpha, 1 additive; any other mode records nothing.
    void pushBlendMode(int32_t mode);
    // Starts a draw record and returns where its vertexCount vertices of kind
    // go, or null when the record was dropped (nothing of it is written). An
    // empty image handle draws untextured.
    void* pushDraw(FPrimitive primitive, FVertexKind kind, const FRefT<FImage>& image, int32_t vertexCount);

    // One record as replay reads it: the operation and, for a draw, its
    // primitive, vertex kind, image (null for none) and vertices.
    struct Record
    {
        Op op = k_opClear;
        FPrimitive primitive = k_primTriangleFan;
        FVertexKind kind = k_vertexColoured;
        const FRefT<FImage>* image = nullptr;
        const void* vertices = nullptr;
        int32_t vertexCount = 0;

        // Vertex i's position (vertex units, y up) and ARGB colour.
        FPointF position(int32_t i) const;
        uint32_t colour(int32_t i) const;
    };
    // Hands every completely written record to visit, in order; stops at the
    // first one that was not (a record is never read in part).
    void forEachRecord(const std::function<void(const Record&)>& visit) const;

    // Replays the records into device: the textures of draw records come from
    // textures; a draw whose texture cannot be made is skipped, and so is a
    // draw that an opaque rectangle drawn later hides. A frame can be
    // replayed again (a redraw without a new frame); its images are held
    // until the buffer is reset.
    void replay(FRenderDevice& device, FTextureRegistry& textures);

    size_t usedBytes() const { return m_used * 4; }
    size_t capacityBytes() const { return m_words.size() * 4; }
    int32_t droppedRecords() const { return m_dropped; }
    int32_t recordCount() const { return m_records; }

    static int32_t vertexStride(FVertexKind kind);

private:
    // A draw's bounds in vertex units, and whether it may hide what lies
    // under it (an untinted rectangle of at least k_minCoverArea in alpha
    // blending; its texture decides).
    struct DrawBounds
    {
        size_t at;
        FRectF box; // the vertices' least and greatest x (left, right) and y (top, bottom)
        const FRefT<FImage>* image;
        bool mayHide;
    };

    // Room for words more words, growing when allowed; false drops the record.
    bool reserve(size_t words);
    // Calls visit (word index of the record, record) for every completely
    // written record.
    template <class Visit> void walk(Visit&& visit) const;
    // Marks the draws that an opaque rectangle drawn after them hides
    // (k_opDrawHidden), anew for every replay.
    void markHiddenDraws(FTextureRegistry& textures);

    std::vector<uint32_t> m_words;
    size_t m_used = 0;
    size_t m_maxWords;
    std::vector<FRefT<FImage>> m_images;
    int32_t m_records = 0;
    int32_t m_dropped = 0;
    // Kept from frame to frame, so that replay allocates nothing once grown.
    std::vector<DrawBounds> m_bounds;
};
