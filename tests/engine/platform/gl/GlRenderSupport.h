#pragma once

// What the rendering tests share: a graphics module of a chosen display size,
// a listener that reads each frame back before it is presented, and the
// reference compositor that the read-back pixels are compared with.

#include "graphics/FDisplayListener.h"
#include "graphics/FDrawCommandBuffer.h"
#include "graphics/FDrawContext.h"
#include "graphics/FTextureRegistry.h"
#include "platform/FGraphSdl.h"
#include "platform/FRenderDeviceGl.h"
#include "support/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace glrender {

struct Colour
{
    float r = 0, g = 0, b = 0;
};

inline Colour fromArgb(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
            static_cast<float>(argb & 0xFF)};
}

inline float alphaOf(uint32_t argb)
{
    return static_cast<float>(argb >> 24) / 255.0f;
}

// The reference compositor: a picture of the application's size, y down.
class Picture
{
public:
    Picture(int32_t width, int32_t height) : m_width(width), m_height(height), m_pixels(width * height) {}

    void fill(const FRectI& rect, uint32_t argb, bool additive = false)
    {
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                blend(x, y, argb, additive);
    }
    // Source over (or added to) the pixel, as the two blend modes do.
    void blend(int32_t x, int32_t y, uint32_t argb, bool additive = false)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        Colour& d = m_pixels[y * m_width + x];
        const Colour s = fromArgb(argb);
        const float a = alphaOf(argb);
        const float keep = additive ? 1.0f : 1.0f - a;
        d = {std::min(255.0f, s.r * a + d.r * keep), std::min(255.0f, s.g * a + d.g * keep),
             std::min(255.0f, s.b * a + d.b * keep)};
    }

    // Every pixel of rgba (R, G, B, A rows, top first) within tolerance per
    // channel.
    void expectMatches(const std::vector<uint8_t>& rgba, float tolerance = 2.0f) const
    {
        ASSERT_EQ(rgba.size(), m_pixels.size() * 4);
        int reported = 0;
        for (int32_t y = 0; y < m_height; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                const Colour& e = m_pixels[y * m_width + x];
                const uint8_t* g = &rgba[(y * m_width + x) * 4];
                const bool near = std::fabs(g[0] - e.r) <= tolerance && std::fabs(g[1] - e.g) <= tolerance &&
                                  std::fabs(g[2] - e.b) <= tolerance;
                if (!near && reported++ < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": got " << int(g[0]) << " " << int(g[1])
                                  << " " << int(g[2]) << ", expected " << e.r << " " << e.g << " " << e.b;
                }
            }
        }
        EXPECT_EQ(reported, 0) << "pixels off by more than " << tolerance;
    }

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<Colour> m_pixels;
};

// A graphics module whose display is of a chosen size.
class TestGraph : public FGraphSdl
{
public:
    FPointI display{0, 0};

protected:
    FPointI displaySize() override { return display.x > 0 ? display : FGraphSdl::displaySize(); }
};

// Reads the frame back just before it is presented.
class ReadBack : public FDisplayListener
{
public:
    ReadBack(FAppListener** slot, TestGraph& graph) : FDisplayListener(slot), m_graph(graph) {}
    void redrawWanted() override {}
    void frameRendered() override {}
    void drawContextChanged(FDrawContext*) override {}
    void framePresented() override
    {
        const FPointI size = m_graph.getWindowSize();
        pixels = m_graph.glDevice()->readPixels({0, 0, size.x, size.y});
    }

    std::vector<uint8_t> pixels;

private:
    TestGraph& m_graph;
};

// Records `draw` (a callable taking the FDrawContext) as one frame, paints
// it and gives the pixels read back.
template <class Draw> const std::vector<uint8_t>& paintFrame(TestGraph& graph, ReadBack& readBack, Draw draw)
{
    FDrawContext& context = graph.beginFrameRecording();
    draw(context);
    graph.endFrameRecording();
    readBack.pixels.clear();
    graph.onPaint();
    return readBack.pixels;
}

// The pixels the frame's records give when every shape is drawn as recorded,
// blended, none left out: what the renderer's shortcuts (opaque shapes drawn
// without blending, shapes hidden by a later opaque rectangle left out) must
// reproduce exactly. Drawn on graph's device and window, in place of the
// frame painted last.
inline std::vector<uint8_t> drawnAsRecorded(TestGraph& graph, const FDrawCommandBuffer& records)
{
    FRenderDevice& device = *graph.glDevice();
    const FPointI client = graph.getWindowSize();
    const FPointI application = graph.getApplicationSize();
    device.beginFrame(client);
    device.setViewport({0, 0, client.x, client.y}, application);
    device.clear(0xFF000000u);
    device.setViewport(graph.getViewportRect(), application);
    records.forEachRecord([&](const FDrawCommandBuffer::Record& record) {
        switch (record.op) {
        case FDrawCommandBuffer::k_opClear:
            device.clear(0xFF000000u);
            break;
        case FDrawCommandBuffer::k_opAlphaBlend:
            device.setBlendMode(k_blendAlpha);
            break;
        case FDrawCommandBuffer::k_opAdditiveBlend:
            device.setBlendMode(k_blendAdditive);
            break;
        case FDrawCommandBuffer::k_opDraw:
        case FDrawCommandBuffer::k_opDrawHidden: {
            const uint32_t texture = record.image != nullptr ? graph.textures().textureFor(*record.image) : 0;
            if (record.image != nullptr && texture == 0) break;
            device.draw(record.primitive, record.kind, texture, record.vertices, record.vertexCount);
            break;
        }
        }
    });
    device.endFrame();
    return graph.glDevice()->readPixels({0, 0, client.x, client.y});
}

// The colours of every 97th pixel of rgba: a drawn picture has many, an
// empty frame one.
inline std::size_t sampledColours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> colours;
    for (std::size_t i = 0; i + 2 < rgba.size(); i += 4 * 97)
        colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return colours.size();
}

// Where a frame with a widget differs from the same frame without it: the
// pixels the widget draws over what lies behind it, in an 800 x 600 frame.
struct Ink
{
    int32_t left = 800, top = 600, right = -1, bottom = -1;
    std::vector<std::size_t> pixels; // byte offsets of the pixels that differ
    bool empty() const { return right < 0; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

// Paints `draw` with `widget` shown and hidden (its own visibility is kept)
// into `with` and `without`, and tells where they differ.
template <class Widget, class Draw>
Ink inkOf(TestGraph& graph, ReadBack& readBack, Widget& widget, Draw draw, std::vector<uint8_t>& with,
          std::vector<uint8_t>& without)
{
    const bool shown = widget.isVisible();
    widget.setVisible(true);
    with = paintFrame(graph, readBack, draw);
    widget.setVisible(false);
    without = paintFrame(graph, readBack, draw);
    widget.setVisible(shown);
    Ink ink;
    if (with.size() != 800u * 600u * 4u || without.size() != with.size()) return ink;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 800u + static_cast<std::size_t>(x)) * 4u;
            if (std::equal(&with[i], &with[i] + 3, &without[i])) continue;
            ink.pixels.push_back(i);
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
}

// The luminance of the mean colour of a frame's pixels at the given offsets.
inline double meanLuminance(const std::vector<uint8_t>& frame, const std::vector<std::size_t>& pixels)
{
    double r = 0, g = 0, b = 0;
    for (std::size_t i : pixels) {
        r += frame[i];
        g += frame[i + 1];
        b += frame[i + 2];
    }
    const double n = static_cast<double>(std::max<std::size_t>(pixels.size(), 1));
    return contrast::luminance(r / n, g / n, b / n);
}

// The letters of a text as a frame shows them, and the ground right around
// them, as byte offsets of an 800 x 600 frame: how well the text reads in a
// frame is the contrast of the two's mean colours.
struct Lettering
{
    std::vector<std::size_t> letters;
    std::vector<std::size_t> ground;
};

// A text that a frame draws over what lay there (`with` it and `without`,
// `ink` where they differ): the letters are the cores of its strokes, the
// pixels that differ from what lay behind by at least half the most any
// pixel does in luminance (not their antialiased edges); the ground is what
// lies behind them in the text's box, the pixels of the box it leaves alone.
inline Lettering letteringOver(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without,
                               const Ink& ink)
{
    Lettering lettering;
    if (ink.empty()) return lettering;
    const auto level = [](const std::vector<uint8_t>& frame, std::size_t i) {
        return contrast::luminance(frame[i], frame[i + 1], frame[i + 2]);
    };
    double strongest = 1.0;
    for (std::size_t i : ink.pixels)
        strongest = std::max(strongest, contrast::ratio(level(with, i), level(without, i)));
    const double core = 1.0 + (strongest - 1.0) / 2.0;
    std::vector<bool> inked(800u * 600u, false);
    for (std::size_t i : ink.pixels) {
        inked[i / 4] = true;
        if (contrast::ratio(level(with, i), level(without, i)) >= core) lettering.letters.push_back(i);
    }
    for (int32_t y = ink.top; y < ink.bottom; ++y)
        for (int32_t x = ink.left; x < ink.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * 800u + static_cast<std::size_t>(x);
            if (!inked[at]) lettering.ground.push_back(at * 4u);
        }
    return lettering;
}

// A text drawn into a picture on a face of one colour (a band with its
// words, `band` where the picture draws, shown at full strength in `frame`):
// inside the band's border (`inset` pixels), the letters are the pixels at
// least 3:1 from the face (the median colour there) and the ground the
// pixels the face's own colour, within 1.1:1.
inline Lettering letteringOnFace(const std::vector<uint8_t>& frame, const Ink& band, int32_t inset)
{
    Lettering lettering;
    std::vector<std::size_t> inner;
    std::vector<double> levels;
    for (std::size_t i : band.pixels) {
        const auto x = static_cast<int32_t>(i / 4 % 800), y = static_cast<int32_t>(i / 4 / 800);
        if (x < band.left + inset || x >= band.right - inset || y < band.top + inset ||
            y >= band.bottom - inset)
            continue;
        inner.push_back(i);
        levels.push_back(contrast::luminance(frame[i], frame[i + 1], frame[i + 2]));
    }
    if (inner.empty()) return lettering;
    std::vector<double> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double face = sorted[sorted.size() / 2];
    for (std::size_t k = 0; k < inner.size(); ++k) {
        const double r = contrast::ratio(levels[k], face);
        if (r > 3.0) lettering.letters.push_back(inner[k]);
        if (r < 1.1) lettering.ground.push_back(inner[k]);
    }
    return lettering;
}

// How the letters read on their ground in `frame` (1 .. 21).
inline double letteringContrast(const std::vector<uint8_t>& frame, const Lettering& lettering)
{
    return contrast::ratio(meanLuminance(frame, lettering.letters), meanLuminance(frame, lettering.ground));
}

// The share of a blinking text's frames in which it reads at `least` or
// better, over `frames` frames taken every `stepMs` while `advance` runs the
// screen on; `worst` and `best` receive the extremes.
template <class Advance, class Paint>
double shareReadable(const Lettering& lettering, double least, int32_t frames, int32_t stepMs,
                     Advance advance, Paint paint, double& worst, double& best)
{
    int32_t readable = 0;
    worst = 21.0;
    best = 1.0;
    for (int32_t f = 0; f < frames; ++f) {
        advance(stepMs);
        const double c = letteringContrast(paint(), lettering);
        worst = std::min(worst, c);
        best = std::max(best, c);
        readable += c >= least ? 1 : 0;
    }
    return frames > 0 ? static_cast<double>(readable) / frames : 0.0;
}

} // namespace glrender
