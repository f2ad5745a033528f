// Pointer input: dragging the map with coasting, hovering and clicking the
// worlds.
#include "game/worldmap/WorldMapScreen.h"

#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScroll.h"
#include "game/worldmap/WorldMapServices.h"

#include "asset/FScreenRegistry.h"
#include "game/core/GameSession.h"
#include "game/core/World.h"
#include "game/widgets/ImageRectFlipped.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

#include <cmath>

namespace {

// Only these two button codes, and only pointer 0, start or end a press. Every other button is
// ignored.
constexpr int32_t k_buttonLeft = 8;
constexpr int32_t k_buttonConfirm = 6;
constexpr int32_t k_confirmSound = 6635;

bool acceptedButton(int32_t button)
{
    return button == k_buttonLeft || button == k_buttonConfirm;
}

} // namespace

// A press that cut a voice line is used up: it reaches neither the base class nor the drag logic.
// A press becomes pending only while no glide runs. A press during coasting zeroes the velocity,
// so it catches the moving map.
void WorldMapScreen::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    if (pointer != 0 || !acceptedButton(button)) return;
    if (skipVoiceLine()) return;
    ScreenLayout14::onPointerDown(pointer, button, point);
    if (!m_glideActive && (m_dragState == k_dragIdle || m_dragState == k_dragCoasting)) {
        m_dragState = k_dragPressed;
        m_pressPoint = point;
        m_dragVelocity = {0, 0};
        // Each press is timed on its own: a long press earlier must not make
        // every later press a drag at once.
        m_pressTime = 0;
    }
}

void WorldMapScreen::onPointerMove(int32_t pointer, const FPointI& point)
{
    if (pointer != 0) return;
    ScreenLayout14::onPointerMove(pointer, point);
    if (m_mode == k_modeBrowse) {
        if (m_dragState == k_dragDragging && m_dragEnabled) {
            // The delta is previous point minus current point. A pointer moving 10 pixels right
            // gives d.x = -10, and followPointer turns that into the map's offset change.
            const FPointI d{m_lastPointerPoint.x - point.x, m_lastPointerPoint.y - point.y};
            followPointer(d);
            // The speed a release leaves the map with: the pointer's way in
            // this frame (one move a frame: that move).
            m_frameMove = {m_frameMove.x + d.x, m_frameMove.y + d.y};
            m_movedThisFrame = true;
            m_dragVelocity = m_frameMove;
        }
        const FPointI local = m_mapContainer->toChildSpace(point, this);
        // Hovering changes the active world only when the map is not dragging and not on the long
        // trip. It also needs the pointer over another world and an active world that already
        // exists. Sparkles start only for an open world.
        if (m_dragState != k_dragDragging && !m_longTrip) {
            for (const FRefT<WorldMapNode>& world : m_worldNodes) {
                if (!world->containsPoint(local.x, local.y) || m_chooserPending) continue;
                if (m_activeNode.get() == nullptr || m_activeNode.get() == world.get()) continue;
                m_activeNode->m_isActive = false;
                stopSelectionSparkles();
                m_activeNode = world;
                if (worldOpen(world->m_index)) startSelectionSparkles(*world);
            }
        }
    }
    if (m_mode == k_modeQuestChooser) onChooserHover(point);
    // Kept for the next move's delta and for updateDrag's distance test. It must be the last step
    // of this handler.
    m_lastPointerPoint = point;
}

// World hits are tested in map-child space. A world is hit through its own area, or, while its tag
// shows the selected clip, through its quest icon's image rectangle moved to the tag's position.
// The rectangle is half-open, so its right and bottom edges miss.
void WorldMapScreen::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    if (pointer != 0 || !acceptedButton(button)) return;
    const FPointI local = m_mapContainer->toChildSpace(point, this);
    if (!m_voicePlaying && m_mode == k_modeBrowse) {
        for (std::size_t i = 0; i < m_worldNodes.size(); ++i) {
            const FRefT<WorldMapNode> world = m_worldNodes[i];
            bool hit = world->containsPoint(local.x, local.y);
            VideoSprite* tag = world->m_tag.get();
            FImageWidget* icon = world->m_questIcon.get();
            if (!hit && tag != nullptr && icon != nullptr && icon->getImage().get() != nullptr &&
                tag->video().get() == asset(WorldMapNode::k_selectedTagClip).get()) {
                FRectI r = getImageRectFlipped(icon->getImage().get());
                const FPointI at{tag->rect().left, tag->rect().top};
                r = {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
                hit = r.left <= local.x && local.x < r.right && r.top <= local.y && local.y < r.bottom;
            }
            // onNodeClicked acts only while the state is still pressed. The state is reset below,
            // after this loop, so a release that ends a drag selects nothing.
            if (hit) onNodeClicked(world->m_index);
        }
    }
    if (m_mode == k_modeQuestChooser) onChooserRelease(point);
    ScreenLayout14::onPointerUp(pointer, button, point);
    if (m_leaving) return;
    // A release after a real drag lets the map coast with the last frame's velocity. A plain press
    // just returns to idle.
    if (m_dragState == k_dragDragging) {
        m_dragState = k_dragCoasting;
        m_coastTimer = 0;
    } else {
        m_dragState = k_dragIdle;
    }
}

// A press becomes a drag only when it has been held longer than k_dragDelayMs and has moved
// farther than k_dragDistance. For example, a move of (3, 4) is a distance of 5. While coasting,
// the velocity is decayed once every k_coastHalvingMs and applied in full on every update, until
// both axes reach 0.
void WorldMapScreen::updateDrag(int32_t elapsed)
{
    if (m_dragState == k_dragPressed) {
        m_pressTime += elapsed;
        const double dx = m_lastPointerPoint.x - m_pressPoint.x;
        const double dy = m_lastPointerPoint.y - m_pressPoint.y;
        if (m_pressTime > WorldMapScroll::k_dragDelayMs &&
            std::sqrt(dx * dx + dy * dy) > WorldMapScroll::k_dragDistance) {
            m_dragVelocity = {0, 0};
            m_frameMove = {0, 0};
            m_movedThisFrame = false;
            m_dragState = k_dragDragging;
            // The map catches up with the way the pointer went while the
            // press was still a press: the point taken stays under it.
            if (m_mode == k_modeBrowse && m_dragEnabled)
                followPointer({m_pressPoint.x - m_lastPointerPoint.x, m_pressPoint.y - m_lastPointerPoint.y});
        }
    } else if (m_dragState == k_dragDragging) {
        // Holding still for a frame zeroes the velocity, so a release after a pause does not
        // coast.
        if (!m_movedThisFrame) m_dragVelocity = {0, 0};
        m_frameMove = {0, 0};
        m_movedThisFrame = false;
    } else if (m_dragState == k_dragCoasting) {
        m_coastTimer += elapsed;
        if (m_coastTimer >= WorldMapScroll::k_coastHalvingMs) {
            m_coastTimer = 0;
            m_dragVelocity = {WorldMapScroll::decayVelocity(m_dragVelocity.x),
                              WorldMapScroll::decayVelocity(m_dragVelocity.y)};
        }
        const FPointI offset = mapOffset();
        setMapOffset(offset.x + m_dragVelocity.x, offset.y + m_dragVelocity.y);
        if (m_dragVelocity.x == 0 && m_dragVelocity.y == 0) m_dragState = k_dragIdle;
    }
}

void WorldMapScreen::followPointer(FPointI moved)
{
    const FPointI offset = WorldMapScroll::dragOffset(mapOffset(), moved, scale());
    setMapOffset(offset.x, offset.y);
}

void WorldMapScreen::onNodeClicked(int32_t world)
{
    // Closed worlds, drags and other modes are ignored. On the long trip, only the trip's active
    // world can be chosen.
    if (m_dragState != k_dragPressed || m_mode != k_modeBrowse || !worldOpen(world)) return;
    if (m_longTrip && (m_activeNode.get() == nullptr || m_activeNode->m_index != world)) return;
    playSound(FLayoutBinding::registry().findInSecond(k_confirmSound));
    selectWorld(world);
}

void WorldMapScreen::selectWorld(int32_t world)
{
    // node() reports a failure under the given name. The session's current world gets a pointer to
    // the structure's world when the index is inside the deque, and null otherwise.
    WorldMapNode& target = node(world, "a selected world");
    m_activeNode = m_worldNodes[world];
    if (m_sparklesOn) startSelectionSparkles(target);
    if (GameSession* game = session(); game != nullptr) {
        std::deque<World>& worlds = game->structure().worlds();
        game->setCurrentWorld(world,
                              static_cast<std::size_t>(world) < worlds.size() ? &worlds[world] : nullptr);
    }
    // On the long trip, the view keeps the left-of-level framing set by startLongTrip.
    if (!m_longTrip) centerAroundLevel(world);
    // A pending quest's scroll opens at once; otherwise the chooser opens
    // when the glide ends.
    if (target.m_hasQuestReminder)
        pickQuest(target.m_reminderQuest);
    else
        m_chooserPending = true;
}
