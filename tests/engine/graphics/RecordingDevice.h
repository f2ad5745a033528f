/*
 * A render device that performs no drawing and only records what it is asked. Each call appends
 * its name to calls in order. Textures get numbers counting up from nextTexture and are logged
 * with their size and first four bytes. Each draw keeps a copy of its vertices, and releases are
 * kept with the calling thread. makeBgraImage and makeSolidImage build the B, G, R, A images the
 * graphics tests upload.
 */
#pragma once

#include "core/FMemory.h"
#include "graphics/FRenderDevice.h"
#include "image/FImage.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A device that keeps what it is told, for checking replays without a GPU.
class RecordingDevice : public FRenderDevice
{
public:
    // One recorded draw call; only the vector that matches kind is filled.
    struct Draw
    {
        FPrimitive primitive;
        FVertexKind kind;
        uint32_t texture;
        std::vector<FColouredVertex> coloured;
        std::vector<FTexturedVertex> textured;
    };

    uint32_t createTexture(int32_t width, int32_t height, const uint8_t* bgraRows) override
    {
        calls.push_back("texture");
        // Returning 0 is the failure case; "texture" is still logged, but created and firstTexels
        // are left alone.
        if (failTextures) return 0;
        created.push_back({width, height});
        // Only the first four bytes of the upload are kept, which is the first pixel of the first
        // row passed in.
        firstTexels.push_back(std::vector<uint8_t>(bgraRows, bgraRows + 4));
        // Returns the current number, then counts up, so the default sequence is 1, 2, 3.
        return nextTexture++;
    }
    void releaseTexture(uint32_t texture) override
    {
        released.push_back(texture);
        // Kept so tests can check which thread gave a texture back.
        releaseThreads.push_back(std::this_thread::get_id());
    }
    void beginFrame(FPointI) override
    {
        calls.push_back("begin");
        // draws holds only the frame begun most recently.
        draws.clear();
    }
    void setViewport(const FRectI& rect, FPointI) override
    {
        calls.push_back("viewport");
        viewports.push_back(rect);
    }
    void clear(uint32_t) override { calls.push_back("clear"); }
    void setBlendMode(FBlendMode mode) override
    {
        calls.push_back(mode == k_blendAlpha ? "alpha" : mode == k_blendAdditive ? "additive" : "opaque");
    }
    void draw(FPrimitive primitive, FVertexKind kind, uint32_t texture, const void* vertices,
              int32_t count) override
    {
        calls.push_back("draw");
        Draw d{primitive, kind, texture, {}, {}};
        // Any kind other than k_vertexTextured is copied as FColouredVertex, count vertices' worth
        // of bytes.
        if (kind == k_vertexTextured) {
            d.textured.resize(count);
            std::memcpy(d.textured.data(), vertices, count * sizeof(FTexturedVertex));
        } else {
            d.coloured.resize(count);
            std::memcpy(d.coloured.data(), vertices, count * sizeof(FColouredVertex));
        }
        draws.push_back(std::move(d));
    }
    void endFrame() override { calls.push_back("end"); }

    bool failTextures = false;
    uint32_t nextTexture = 1;
    std::vector<std::string> calls;
    std::vector<Draw> draws;
    std::vector<FPointI> created;
    std::vector<std::vector<uint8_t>> firstTexels;
    std::vector<uint32_t> released;
    std::vector<std::thread::id> releaseThreads;
    std::vector<FRectI> viewports;
};

// A B, G, R, A image of width x height filled with one pixel value, or with
// pixel(x, y) (y up from the bottom) when given.
template <class Pixel>
FRefT<FImage> makeBgraImage(int32_t width, int32_t height, Pixel pixel, FImagePoint fullSize = {0, 0},
                            FImagePoint offset = {0, 0})
{
    auto* image = engineNew<FImage>(k_memObject);
    auto* buffer = static_cast<uint8_t*>(engineAlloc(k_memImage, static_cast<size_t>(width) * height * 4));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t argb = pixel(x, y);
            uint8_t* p = buffer + (static_cast<size_t>(y) * width + x) * 4;
            // The ARGB value is written low byte first, so 0xFF112233 gives the bytes 33 22 11 FF.
            p[0] = argb & 0xFF;
            p[1] = (argb >> 8) & 0xFF;
            p[2] = (argb >> 16) & 0xFF;
            p[3] = argb >> 24;
        }
    }
    // A zero fullSize.x means the buffer is the whole picture.
    if (fullSize.x == 0) {
        image->setPixels({width, height}, k_pixelBgra8, buffer, width * 4, 1.0f);
    } else {
        // Otherwise the width x height buffer is placed at offset inside a picture of fullSize.
        image->setPlacedPixels(fullSize, k_pixelBgra8, buffer, {width, height}, offset, width * 4, 1.0f);
    }
    return makeRef(image);
}

inline FRefT<FImage> makeSolidImage(int32_t width, int32_t height, uint32_t argb)
{
    return makeBgraImage(width, height, [argb](int32_t, int32_t) { return argb; });
}
