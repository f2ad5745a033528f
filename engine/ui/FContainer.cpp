/*
 * Gives a widget a list of children, an own transform and event routing through that transform.
 * The transform is a scroll offset, a scale, a rotation about a pivot and an optional depth. The
 * draw order in m_children also decides hit order: the last child is drawn on top and tested
 * first. projection() turns the transform fields into an offset and a scale. draw() pushes that
 * transform as a clip, and parentToChildSpace() inverts it for pointer events. load() reads the
 * container fields and then builds each child through the widget factory, keeping a reference to
 * each child in m_ownedChildren.
 */
#include "ui/FContainer.h"

#include "asset/FScreenRegistry.h"
#include "core/FBuildCancel.h"
#include "core/FErrorMessage.h"
#include "graphics/FDrawContext.h"
#include "io/FInStream.h"
#include "ui/FScreen.h"
#include "ui/FWidgetFactory.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

// Shared by every container, so changing it changes each depth projection at once; projection()
// uses half of it.
float FContainer::s_fieldOfView = 1.0471976f;

namespace {

constexpr double k_degreesToRadians = 0.017453292519943295;

// Rounds toward zero, for example -2.7 becomes -2 and 2.7 becomes 2.
int32_t truncToInt(double value)
{
    return static_cast<int32_t>(std::trunc(value));
}

} // namespace

FContainer::FContainer() = default;

FContainer::FContainer(FContainer* parent, bool addToParent) : FWidget(parent, addToParent) {}

// Children are unlinked first so none keeps a parent pointer to this container; the owned
// references are dropped only after the child list and hover slots are empty.
FContainer::~FContainer()
{
    for (FWidget* child : m_children)
        child->setParentLink(nullptr);
    m_children.clear();
    for (auto& hovered : m_hovered)
        hovered = nullptr;
    m_ownedChildren.clear();
}

// No duplicate check: a widget added twice sits twice in the draw order and is drawn and hit
// twice.
void FContainer::addChild(FWidget* child)
{
    m_children.push_back(child);
    child->setParentLink(this);
}

void FContainer::removeChild(FWidget* child)
{
    // Drops every occurrence and clears any hover slot pointing at it, so a later leave event
    // never reaches the removed widget.
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    for (auto& hovered : m_hovered) {
        if (hovered == child) hovered = nullptr;
    }
}

void FContainer::bringChildToFront(FWidget* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    m_children.erase(found);
    m_children.push_back(child);
    requestRedraw();
}

void FContainer::sendChildToBack(FWidget* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    m_children.erase(found);
    m_children.insert(m_children.begin(), child);
    requestRedraw();
}

void FContainer::placeChildBelow(FWidget* child, FWidget* sibling)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end() || child == sibling) return;
    // The child is erased before the sibling is searched because erasing invalidates iterators;
    // inserting before the sibling draws the child just beneath it.
    m_children.erase(found);
    const auto place = std::find(m_children.begin(), m_children.end(), sibling);
    m_children.insert(place, child);
    requestRedraw();
}

void FContainer::setScrollOffset(FPointI offset)
{
    m_scroll = offset;
    requestRedraw();
}

void FContainer::setRotation(float degrees)
{
    m_angle = degrees;
    // Exactly 0 leaves the flag false, so hit testing skips the trigonometry entirely.
    m_rotated = degrees != 0.0f;
    requestRedraw();
}

void FContainer::setPivot(FPointI pivot)
{
    m_pivot = pivot;
    requestRedraw();
}

void FContainer::setDepth(float depth)
{
    m_depth = depth;
    requestRedraw();
}

void FContainer::setScale(FPointF scale)
{
    m_scale = scale;
    // Exact comparison: only (1, 1) counts as unscaled, and only then does parentToChildSpace skip
    // dividing by the scale.
    m_scaled = scale.x != 1.0f || scale.y != 1.0f;
    requestRedraw();
}

void FContainer::setUniformScale(float factor)
{
    setScale({factor, factor});
}

FContainer::Projection FContainer::projection()
{
    Projection result;
    // Without depth the projection is just the scroll offset and the container's own scale,
    // applied only when it differs from 1.
    if (m_depth == 0.0f) {
        result.offset = m_scroll;
        result.scaleX = m_scale.x;
        result.scaleY = m_scale.y;
        result.projected = m_scaled;
        return result;
    }
    // Without a screen, sizes are zero and the camera is default.
    FScreen* screen = getRoot();
    const FCamera camera = screen != nullptr ? screen->camera() : FCamera{};
    double logicalWidth = screen != nullptr ? screen->logicalWidth() : 0;
    if (logicalWidth == 1280) logicalWidth = 960;
    const FPointI display = screen != nullptr ? screen->displaySize() : FPointI{0, 0};

    const double depth = m_depth;
    const double t = std::tan(static_cast<double>(s_fieldOfView) / 2.0);
    // The depth scale is f = k / a. For example, with a logical width of 800, a display width of
    // 800, depth minus camera z of 1 and t of 0.5, a is 800 and f is 1.
    double a = 2.0 * logicalWidth * (depth - camera.z) * t;
    // Keeps f finite when the depth equals the camera's z.
    if (a == 0.0) a = 0.00001;
    double k = display.x;
    double m = 1.0;
    if (display.x == 854) {
        k = 640;
        m = 0.8;
    }
    const double f = k / a;
    result.scaleX = m_scale.x * f;
    result.scaleY = m_scale.y * f;
    result.projected = true;
    const int32_t w = static_cast<int32_t>(logicalWidth);
    // Zero when the display height is zero, which avoids a division by zero.
    const int32_t halfHeight = display.y != 0 ? (display.x * w / display.y) / 2 : 0;
    // Since -trunc(-x) equals trunc(x), this is trunc((scroll.x + camera.x * width / 1000 - width
    // * (depth - z) * t) * f).
    result.offset.x = -truncToInt(
        (-m_scroll.x - (camera.x * logicalWidth / 1000.0 - logicalWidth * (depth - camera.z) * t)) * f);
    result.offset.y = -truncToInt((-m_scroll.y + ((camera.y - 0.5) * halfHeight * m -
                                                  (depth - camera.z) * halfHeight * std::tan(22.0))) *
                                  f);
    return result;
}

FPointI FContainer::parentToChildSpace(FPointI p)
{
    const Projection proj = projection();
    const FRectI& r = rect();
    // c is the pivot in the parent's space, shifted by the projection offset. Rotation and scale
    // leave it fixed, so a point equal to c skips both.
    const FPointI c{r.left + m_pivot.x - proj.offset.x, r.top + m_pivot.y - proj.offset.y};
    if (!(p == c)) {
        if (m_rotated) {
            // A plain rotation by the angle about c, the same in every quadrant.
            const int32_t dx = p.x - c.x;
            const int32_t dy = p.y - c.y;
            const double radius = std::sqrt(double(dx) * dx + double(dy) * dy);
            const double q = m_angle * k_degreesToRadians;
            const double a = std::atan2(double(dy), double(dx)) + q;
            p = {c.x + truncToInt(radius * std::cos(a)), c.y + truncToInt(radius * std::sin(a))};
        }
        // Undoes the projection scale about c. For example, a point 40 right of c at scaleX 2 ends
        // up 20 right of it.
        if (proj.projected) {
            p = {c.x + truncToInt((p.x - c.x) / proj.scaleX), c.y + truncToInt((p.y - c.y) / proj.scaleY)};
        }
    }
    // Moves into child space. For example, with rect left 100, offset 0 and no transform, x 130
    // becomes 30.
    return {p.x - r.left + proj.offset.x, p.y - r.top + proj.offset.y};
}

FPointI FContainer::toChildSpace(FPointI point, FContainer* ancestor)
{
    // Recurses up to the ancestor, or to the root when the ancestor is null, then converts level
    // by level on the way back down. Each level applies its own parentToChildSpace.
    if (ancestor == this) return point;
    if (parent() != nullptr) point = parent()->toChildSpace(point, ancestor);
    return parentToChildSpace(point);
}

FWidget* FContainer::topmostChildAt(const FPointI& point)
{
    // Walks from the last child, which is drawn on top, so the child visible under the point wins;
    // invisible children are skipped.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        if ((*child)->isVisible() && (*child)->containsPoint(point)) return *child;
    }
    return nullptr;
}

bool FContainer::containsPoint(const FPointI& point)
{
    if (!FWidget::containsPoint(point)) return false;
    // Otherwise only points over a visible child hit, so gaps between children fall through to
    // widgets below.
    if (m_hitWholeRect) return true;
    return topmostChildAt(parentToChildSpace(point)) != nullptr;
}

FPointI FContainer::getAbsolutePosition()
{
    // The scroll offset shifts everything inside the container, so it is subtracted from the base
    // position.
    const FPointI position = FWidget::getAbsolutePosition();
    return {position.x - m_scroll.x, position.y - m_scroll.y};
}

void FContainer::draw(FDrawContext& context)
{
    drawDecoration(context);
    const Projection proj = projection();
    // The transform pushed here is popped only after drawAfterChildren, so children and the
    // after-children pass share the same clip and transform.
    context.clipStack().pushClip(proj.offset, rect(), m_angle,
                                 FPointF{static_cast<float>(proj.scaleX), static_cast<float>(proj.scaleY)},
                                 m_pivot, proj.projected, m_rotated, m_clip);
    // A child may reorder its siblings while drawing; walk a copy.
    const std::vector<FWidget*> children = m_children;
    for (FWidget* child : children) {
        if (child->isVisible()) child->draw(context);
    }
    drawAfterChildren(context);
    context.clipStack().pop();
}

void FContainer::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    // The point arrives in the parent's child space; the hit child receives it already converted
    // into this container's child space.
    const FPointI local = toChildSpace(point, parent());
    if (FWidget* hit = topmostChildAt(local)) {
        hit->onPointerDown(pointer, button, local);
    } else {
        handlePointerDown(pointer, button, local);
    }
}

void FContainer::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    const FPointI local = toChildSpace(point, parent());
    if (FWidget* hit = topmostChildAt(local)) {
        hit->onPointerUp(pointer, button, local);
    } else {
        handlePointerUp(pointer, button, local);
    }
}

void FContainer::onPointerMove(int32_t pointer, const FPointI& point)
{
    if (!FScreen::isAppActive()) return;
    const FPointI local = toChildSpace(point, parent());
    FWidget* hit = topmostChildAt(local);
    // Only the low two bits pick the slot, so pointer 5 shares slot 1 with pointer 1.
    FWidget*& hovered = m_hovered[pointer & 3];
    // On a change of child, the leave runs before the hover slot takes the new child, then the new
    // child gets its enter.
    if (hovered != hit) {
        onPointerLeave(pointer);
        hovered = hit;
        if (hit != nullptr) hit->onPointerEnter(pointer, local);
    }
    if (hit != nullptr) {
        hit->onPointerMove(pointer, local);
    } else {
        handlePointerMove(pointer, local);
    }
}

void FContainer::onPointerLeave(int32_t pointer)
{
    FWidget*& hovered = m_hovered[pointer & 3];
    // The slot is cleared before the child is told, so a move handled during that call finds no
    // stale hover.
    if (hovered != nullptr) {
        FWidget* left = hovered;
        hovered = nullptr;
        left->onPointerLeave(pointer);
    } else {
        // With no child hovered, the container's own leave callback runs instead.
        runLeaveCallback(pointer);
    }
}

void FContainer::onTargetChange()
{
    for (FWidget* child : m_children)
        child->onTargetChange();
}

void FContainer::resetPointerState()
{
    for (FWidget* child : m_children)
        child->resetPointerState();
    for (auto& hovered : m_hovered)
        hovered = nullptr;
}

void FContainer::reportToDebug()
{
    FWidget::reportToDebug();
    for (FWidget* child : m_children)
        child->reportToDebug();
}

void FContainer::resolveLinks(FScreenRegistry& registry)
{
    for (FWidget* child : m_children)
        child->resolveLinks(registry);
}

void FContainer::load(FInStream& stream, FScreenRegistry& registry, std::vector<int32_t>& ids)
{
    FWidget::load(stream, registry, ids);
    // The record holds scroll x and y, then depth and scale x and y in thousandths; for example
    // 1500 reads as 1.5.
    const int32_t scrollX = stream.readInt32();
    const int32_t scrollY = stream.readInt32();
    m_scroll = {scrollX, scrollY};
    m_depth = static_cast<float>(stream.readInt32()) / 1000.0f;
    const float scaleX = static_cast<float>(stream.readInt32()) / 1000.0f;
    const float scaleY = static_cast<float>(stream.readInt32()) / 1000.0f;
    // Goes through setScale so m_scaled matches the values read.
    setScale({scaleX, scaleY});
    // The count is 16 bits; zero or a negative count reads no children.
    const int32_t count = stream.readInt16();
    for (int32_t index = 0; index < count; ++index) {
        // A build that is no longer wanted stops between children.
        FBuildCancel::checkpoint();
        const int32_t id = stream.readInt32();
        const uint32_t type = stream.readUInt32();
        FRefT<FWidget> child = FWidgetFactory::createWidget(*this, type);
        if (child.get() == nullptr) {
            std::ostringstream code;
            // Formats the type as eight upper-case hex digits; for example, type 26 prints as
            // 0x0000001A.
            code << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << type;
            ZIBBO_FAIL(msgFileCorrupted, "Unknown widget type " << code.str() << " (widget " << id << ")");
        }
        // Owned before it reads, so a failing record still frees it.
        m_ownedChildren.push_back(child);
        child->load(stream, registry, ids);
        // Every child is stored under its id and appended to ids only after its own record,
        // including its children, has been read.
        registry.storeWidget(id, child);
        ids.push_back(id);
    }
}

std::string FContainer::describe()
{
    std::ostringstream text;
    // The child count follows the base description directly, then the rotation and scale flags
    // with their values when set.
    text << FWidget::describe() << m_children.size() << " | isRotated: ";
    if (m_rotated) {
        text << "true | angle: " << m_angle << " | ";
    } else {
        text << "false | ";
    }
    text << "isScaled: ";
    if (m_scaled) {
        text << "true | scale: " << m_scale.x << "," << m_scale.y << " | ";
    } else {
        text << "false | ";
    }
    return text.str();
}
