/*
 * Draws one image asset stretched to the widget's rectangle, tinted, blended, rotated and
 * mirrored, and hit-tests it by that rectangle and, optionally, by pixel alpha. setImage passes
 * the image to replaceShownAsset, setVisible passes the same member to storeVisibleShowing, and
 * the destructor gives it back through releaseShownAsset. load reads an asset id after the widget
 * part. While a DeferredPictures is current on the thread, load queues the widget and its image
 * there; finish then decodes the visible widgets' pictures in one batch and calls setImage for
 * each widget in reading order. DeferredPictures scopes nest through a thread-local pointer to the
 * innermost scope, each keeping its outer one.
 */
#include "ui/FImageWidget.h"

#include "asset/FAssetBatch.h"
#include "asset/FScreenRegistry.h"
#include "graphics/FDrawCommandBuffer.h"
#include "graphics/FDrawContext.h"
#include "graphics/FGeometry.h"
#include "graphics/FShapeEmitter.h"
#include "image/FImage.h"
#include "io/FInStream.h"

#include <cmath>
#include <sstream>

namespace {

constexpr double k_degreesToRadians = 0.017453292519943295;
constexpr uint32_t k_debugOutline = 0xFFE9967Au;

// The innermost DeferredPictures of this thread, or null.
thread_local FImageWidget::DeferredPictures* t_deferredPictures = nullptr;

} // namespace

FImageWidget::DeferredPictures::DeferredPictures() : m_outer(t_deferredPictures)
{
    // Each new scope becomes the innermost one on this thread, and the previous one is kept in
    // m_outer so that scopes nest.
    t_deferredPictures = this;
}

FImageWidget::DeferredPictures::~DeferredPictures()
{
    // Restoring here as well as in finish means a scope dropped without finish stops collecting,
    // and its queued entries are destroyed without decoding or setting anything.
    t_deferredPictures = m_outer;
}

void FImageWidget::DeferredPictures::finish()
{
    // The scope is unregistered before any work, so widgets loaded from now on go to the outer
    // scope or set their image directly.
    t_deferredPictures = m_outer;
    std::vector<Pending> pending;
    // Swapping empties m_pending, so a second finish finds nothing to do.
    pending.swap(m_pending);
    // Only a visible widget's picture would have been decoded as it was set.
    std::vector<FRef> pictures;
    for (const Pending& entry : pending)
        if (entry.widget->isVisible()) pictures.push_back(entry.image);
    // The batch is finished before any widget takes its picture, so the visible pictures are
    // decoded first.
    if (!pictures.empty()) FAssetBatch::Background(std::move(pictures)).finish();
    for (const Pending& entry : pending)
        entry.widget->setImage(entry.image, false);
}

FImageWidget::FImageWidget(FContainer* parent) : FWidget(parent, true) {}

FImageWidget::FImageWidget(FContainer* parent, bool addToParent) : FWidget(parent, addToParent) {}

FImageWidget::~FImageWidget()
{
    releaseShownAsset(m_image);
}

void FImageWidget::setImage(const FRefT<FImage>& image, bool resizeToImage)
{
    FImagePoint size;
    // Resizing needs an image with pixels; a null or pixel-less image clears the flag and leaves
    // the current size.
    if (resizeToImage && image.get() != nullptr && image->hasPixels()) {
        size = image->getRootImageSize();
    } else {
        resizeToImage = false;
    }
    replaceShownAsset(m_image, image);
    if (resizeToImage) {
        setWidgetWidth(size.x);
        setWidgetHeight(size.y);
    }
    requestRedraw();
}

void FImageWidget::setVisible(bool visible)
{
    storeVisibleShowing(visible, m_image);
}

void FImageWidget::setWidgetColour(uint32_t colour)
{
    m_colour = colour;
    requestRedraw();
}

void FImageWidget::setWidgetAlpha(uint8_t alpha)
{
    // Only the top byte changes: colour 0xFF336699 with alpha 0x80 becomes 0x80336699.
    m_colour = (m_colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    requestRedraw();
}

void FImageWidget::setPivot(FPointI pivot)
{
    m_pivot = pivot;
    m_hasPivot = true;
    requestRedraw();
}

void FImageWidget::clearPivot()
{
    m_hasPivot = false;
    requestRedraw();
}

void FImageWidget::onMoved()
{
    requestRedraw();
}

void FImageWidget::draw(FDrawContext& context)
{
    drawDecoration(context);
    // A tint alpha of 0 skips the image, but the decoration and the debug outline are still drawn.
    if (m_image.get() != nullptr && (m_colour >> 24) > 0) {
        const FImagePoint size = m_image->getRootImageSize();
        if (size.x > 0 && size.y > 0) {
            if (FDrawCommandBuffer* buffer = context.buffer()) buffer->pushBlendMode(m_blend);
            // A 64x32 picture in a 128x32 rectangle gives scaleX 2 and scaleY 1.
            const float scaleX = static_cast<float>(width()) / static_cast<float>(size.x);
            const float scaleY = static_cast<float>(height()) / static_cast<float>(size.y);
            FPointI at{rect().left, rect().top};
            if (m_hasPivot && m_angle != 0.0f) {
                // The quad turns about the picture's centre: shift it so that
                // the pivot stays where it is.
                const FPointF centre{static_cast<float>(at.x + size.x / 2),
                                     static_cast<float>(at.y + size.y / 2)};
                const FPointF pivot{static_cast<float>(at.x + m_pivot.x),
                                    static_cast<float>(at.y + m_pivot.y)};
                // The pivot is turned about the centre by minus the angle; adding pivot minus
                // turned to the origin moves the quad so the pivot lands back where it was before
                // rotation, rounded to whole pixels.
                const FPointF turned = rotatePoint(-static_cast<double>(m_angle), pivot, centre);
                at.x += static_cast<int32_t>(std::lround(pivot.x - turned.x));
                at.y += static_cast<int32_t>(std::lround(pivot.y - turned.y));
            }
            FShapeEmitter::pushTexturedPolygon({0, 0, size.x, size.y}, context, m_image, at, scaleX, scaleY,
                                               m_colour, m_angle, m_mirror);
            // Buttons, labels and shapes drawn after this set no blend mode
            // of their own: an additive sparkle must not light them up.
            if (m_blend != k_blendAlpha)
                if (FDrawCommandBuffer* buffer = context.buffer()) buffer->pushBlendMode(k_blendAlpha);
        }
    }
    // Overlay level 2 outlines the unrotated rectangle.
    if (debugOverlayLevel() == 2) FShapeEmitter::pushColouredPolygon(context, k_debugOutline, rect());
}

bool FImageWidget::containsPoint(const FPointI& point)
{
    FPointI p = point;
    // A rotated widget's point is turned back about the screen-space pivot, or the widget centre
    // without one, and then tested against the plain rectangle; trunc drops fractions toward zero.
    if (m_angle != 0.0f) {
        const FPointI c =
            m_hasPivot ? FPointI{rect().left + m_pivot.x, rect().top + m_pivot.y} : getWidgetCenter();
        const double q = m_angle * k_degreesToRadians;
        const double dx = p.x - c.x;
        const double dy = p.y - c.y;
        p = {c.x + static_cast<int32_t>(std::trunc(dx * std::cos(q) - dy * std::sin(q))),
             c.y + static_cast<int32_t>(std::trunc(dx * std::sin(q) + dy * std::cos(q)))};
    }
    if (!FWidget::containsPoint(p)) return false;
    // A threshold of 0 means a rectangle-only test that never reads pixels.
    if (m_threshold == 0) return true;
    return hitsPixel(p);
}

bool FImageWidget::hitsPixel(FPointI p)
{
    FImage* image = m_image.get();
    if (image == nullptr || !image->hasPixels()) return false;
    int32_t lx = p.x - rect().left;
    int32_t ly = p.y - rect().top;
    // Mirroring flips the coordinate inside the rectangle: with width 100, lx 0 becomes 99.
    if (m_mirror == k_mirrorHorizontal || m_mirror == k_mirrorBoth) lx = width() - lx - 1;
    if (m_mirror == k_mirrorVertical || m_mirror == k_mirrorBoth) ly = height() - ly - 1;
    const FImagePoint size = image->getRootImageSize();
    if (size.x != width() || size.y != height()) {
        // The rectangle is not empty here (the point lies inside it).
        lx = static_cast<int32_t>(int64_t(size.x) * lx / width());
        ly = static_cast<int32_t>(int64_t(size.y) * ly / height());
        if (lx < 0 || lx >= size.x || ly < 0 || ly >= size.y) return false;
    }
    // Pixels are read from the image rootImage returns, and only when it asks for alpha hit tests;
    // otherwise any point inside the rectangle is a hit.
    const FImage* root = FShapeEmitter::rootImage(image);
    if (!root->usesAlphaHitTest()) return true;
    // Pixel rows are stored bottom-up.
    const auto pixel = getImagePixel(*root, {lx, root->height() - ly - 1});
    // With the default threshold of 32, a pixel of alpha 31 lets the point through and alpha 32
    // catches it.
    return pixel[3] >= m_threshold;
}

void FImageWidget::load(FInStream& stream, FScreenRegistry& registry, std::vector<int32_t>& ids)
{
    FWidget::load(stream, registry, ids);
    const int32_t id = stream.readUInt16();
    // Id 0 means no image, and the widget keeps whatever image it had.
    if (id == 0) return;
    FRef asset = registry.findInSecond(id);
    // Only an image asset can be shown; an id naming anything else is ignored.
    if (dynamic_cast<FImage*>(static_cast<FAsset*>(asset.get())) == nullptr) return;
    // The queued raw widget pointer must stay valid until the scope finishes.
    if (t_deferredPictures != nullptr) {
        t_deferredPictures->m_pending.push_back({this, FRefT<FImage>(asset)});
        return;
    }
    setImage(FRefT<FImage>(asset), false);
}

std::string FImageWidget::describe()
{
    std::ostringstream text;
    // The angle is appended after the base description, followed by a separator.
    text << FWidget::describe() << m_angle << " | ";
    return text.str();
}
