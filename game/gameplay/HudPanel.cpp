/*
 * Runs a horizontal strip of overlapping entries, one per searched item or group, that the pointer
 * drags and that coasts and snaps. A pulsing marker frames the selected entry, and a sparkle sweep
 * can run across the strip. The host, which is the screen when that screen is a HudPanelHost,
 * supplies sounds, images and story callbacks. update drives every timed part: snapping, the
 * change from a press to a drag, coasting, one completed entry removed per relayout, entry updates
 * and particles. Drag states go from idle or coasting to pressed on pointer down, from pressed to
 * dragging after a time or distance, and from dragging to coasting on pointer up.
 */
#include "game/gameplay/HudPanel.h"

#include "core/FMemory.h"
#include "game/core/GameSession.h"
#include "game/core/SearchableObject.h"
#include "game/gameplay/HudPanelHost.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/PlayFieldServices.h"
#include "game/widgets/SearchableSprite.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int32_t hudPanelCentreX(const HudPanelEntry& entry)
{
    // The horizontal centre in the panel's own coordinates. All bounds, snaps and centring compare
    // it with halfWidth().
    return entry.rect().left + entry.width() / 2;
}

} // namespace

HudPanel::HudPanel(FContainer* parent, bool addToParent) : FContainer(parent, addToParent)
{
    // m_host is null when the screen is not a HudPanelHost. Every use below checks for null, and
    // panelFlight treats a missing host as allowing flight.
    m_host = dynamic_cast<HudPanelHost*>(getScreen());
}

HudPanel::~HudPanel()
{
    // The sweep, the tween targets and the selection are released before the entries are cleared.
    m_sweep = FRefT<ParticleEmitter>();
    m_markerFade.target = nullptr;
    m_centring.setTarget(nullptr);
    m_selected = FRefT<HudPanelEntry>();
    m_entries.clear();
}

int32_t HudPanel::taskType() const
{
    PlayFieldServices* play = PlayFieldServices::instance();
    GameSession* session = play != nullptr ? play->gameSession() : nullptr;
    // With no services or session, the task type is taken as 6.
    return session != nullptr ? session->getCurrentTaskType() : 6;
}

bool HudPanel::panelFlight() const
{
    return m_host == nullptr || m_host->allowsPanelFlight();
}

void HudPanel::setUp()
{
    // setUp needs the panel's size and position already set. The cover spans (0, 0) to the panel's
    // size, and the rest position is read from the current rect.
    m_cover = makeRef(engineNew<FImageWidget>(k_memObject, this, true));
    m_cover->setWidgetRect({0, 0, width(), height()});
    m_cover->setWidgetAlpha(0);
    m_cover->setAlphaThreshold(0);
    m_marker = makeRef(engineNew<FImageWidget>(k_memObject, this, true));
    // The marker frames the selected entry: a press on it is a press on
    // the entry.
    m_marker->setHitTestDisabled(true);
    m_restPosition = {rect().left, rect().top};
    m_centring.setTarget(this);
    m_markerFade.target = m_marker.get();
    m_particleGroup = makeRef(engineNew<ParticleGroup>(k_memObject, k_particleRecords, this));
    m_particlePool = makeRef(engineNew<ParticlePool>(k_memObject, k_particles));
    // The selection timer's completion is onSelectionTimer, which update starts when a relayout
    // leaves nothing selected.
    FTween::Completion* done = makeMemberDelegate(this, &HudPanel::onSelectionTimer);
    m_selectionTimer.setCompletion(done);
    engineFree(done);
}

FRefT<HudPanelEntry> HudPanel::entryAt(int32_t index) const
{
    // An index out of range gives an empty reference rather than failing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return FRefT<HudPanelEntry>();
    return m_entries[static_cast<std::size_t>(index)];
}

HudPanelEntry* HudPanel::findEntryByKey(const SearchableObject* item) const
{
    if (item == nullptr) return nullptr;
    for (const FRefT<HudPanelEntry>& entry : m_entries) {
        const auto& items = entry->items();
        if (std::find(items.begin(), items.end(), item) != items.end()) return entry.get();
    }
    return nullptr;
}

HudPanelEntry* HudPanel::createEntry(SearchableObject& item, SearchableSprite& sprite,
                                     const FRefT<FImage>& panelImage, const FRefT<FImage>& secondPanelImage,
                                     int32_t groupKey, const FRefT<FString>& panelText)
{
    // An item already marked gets no entry. Showing the marker first has no effect on the very
    // first entry, because setMarkerShown needs a non-empty strip.
    if (item.state() == SearchableObject::k_stateMarked) return nullptr;
    setMarkerShown(true);
    if (HudPanelEntry* listed = findEntryByKey(&item)) return listed;
    // Grouped entries join the first entry with the same key. In a grouped task, key 0 also joins
    // an entry whose key is 0.
    if (groupKey != 0 || taskType() == k_groupedTaskType) {
        for (const FRefT<HudPanelEntry>& entry : m_entries) {
            if (entry->groupKey() == groupKey) {
                entry->addItem(item, sprite, panelImage, secondPanelImage, panelText, groupKey);
                return entry.get();
            }
        }
    }
    FRefT<HudPanelEntry> entry = makeRef(engineNew<HudPanelEntry>(k_memObject, this));
    // A new entry overlaps the last one by k_overlap: a last right edge of 180 with an overlap of
    // 20 places it at 160.
    const int32_t x = m_entries.empty() ? 0 : m_entries.back()->rect().right - k_overlap;
    m_entries.push_back(entry);
    entry->setScreen(m_host);
    entry->addItem(item, sprite, panelImage, secondPanelImage, panelText, groupKey);
    entry->moveTo(x, k_entryTop);
    m_stripReady = true;
    return entry.get();
}

void HudPanel::removeEntry(std::size_t position)
{
    // The caller erases the entry afterward, so sizes here still count it. Entries from this
    // position on slide by its width less the overlap.
    HudPanelEntry& completed = *m_entries[position];
    const int32_t dx = completed.width() - k_overlap;
    for (std::size_t i = position; i < m_entries.size(); ++i)
        m_entries[i]->slideBy(dx);
    m_stripReady = true;
    // size() <= 1 here means the strip will be empty once the caller erases this entry, so the
    // marker is hidden.
    if (m_entries.size() <= 1 && m_marker.get() != nullptr) m_marker->setVisible(false);
    // Completing an interrupt item shows all entries again and tells the host that the bonus item
    // is done.
    if (!completed.items().empty() && completed.items().front()->isInterruptItem()) {
        showAllEntries();
        if (m_host != nullptr) m_host->onBonusItemDone();
    }
}

void HudPanel::moveEntriesBy(int32_t dx)
{
    for (const FRefT<HudPanelEntry>& entry : m_entries)
        entry->moveTo(entry->rect().left + dx, entry->rect().top);
}

bool HudPanel::moveWithinBounds(int32_t v, bool coasting)
{
    if (m_entries.empty() || v == 0) return false;
    const int32_t h = halfWidth();
    // A left move is allowed while the last entry's centre stays right of the middle. With a half
    // width of 400, a centre at 420 and v = -30, the move is refused. While coasting, the last
    // entry is then pulled so its centre sits at 400.
    if (v < 0) {
        const HudPanelEntry& last = *m_entries.back();
        if (hudPanelCentreX(last) + v > h) {
            moveEntriesBy(v);
            return true;
        }
        if (coasting) {
            m_velocity = 0;
            if (last.rect().right > h) moveEntriesBy(h - hudPanelCentreX(last));
        }
        return false;
    }
    // A right move is allowed while the first entry's centre stays left of the middle. A refused
    // right move always zeroes the velocity.
    if (hudPanelCentreX(*m_entries.front()) + v < h) {
        moveEntriesBy(v);
        return true;
    }
    m_velocity = 0;
    return false;
}

void HudPanel::playTick(int32_t v)
{
    if (m_entries.empty() || m_host == nullptr) return;
    // A tick plays when the first entry's left edge lies within |v| past a multiple of
    // k_tickSpacing: with a spacing of 50, a left edge of -120 gives 20, so v = 25 ticks.
    if (std::abs(m_entries.front()->rect().left) % k_tickSpacing < std::abs(v)) {
        if (PlayFieldServices* play = PlayFieldServices::instance())
            play->playSound(m_host->scrollTickSound(), k_tickLevel);
    }
}

void HudPanel::update(int32_t elapsedMs)
{
    const bool sweeping =
        m_sweep.get() != nullptr && m_sweep->isEnabled() && m_particleGroup.get() != nullptr;
    // A running sweep raises its particle layer before anything else this frame.
    if (sweeping) m_particleGroup->layer()->bringToFront();
    if (m_centring.isActive()) {
        m_centring.update(elapsedMs);
        if (m_selected.get() != nullptr && m_marker.get() != nullptr) placeMarker();
    }
    m_markerFade.update(elapsedMs);
    m_selectionTimer.update(elapsedMs);

    if (m_snapping) {
        m_dragState = k_dragIdle;
        m_snapClock += elapsedMs;
        if (m_snapClock > k_snapStepMs) {
            m_snapClock = 0;
            int32_t step = 0;
            // Each step halves the remaining distance until it is inside (-5, 5), then takes the
            // rest and stops. A distance of 40 moves 20, 10, 5, 2 and finally 3.
            if (m_snapDistance > -5 && m_snapDistance < 5) {
                step = m_snapDistance;
                m_snapDistance = 0;
                m_snapping = false;
            } else {
                step = m_snapDistance / 2;
                m_snapDistance -= step;
            }
            moveEntriesBy(step);
            playTick(step);
        }
    } else if (m_dragState == k_dragPressed && m_stripReady && m_dragEnabled) {
        // Without panel flight, a press becomes a drag after k_pressMs, or once the pointer moves
        // more than k_pressDistance between its last two points. The drag captures pointer 0.
        if (!panelFlight()) {
            m_pressTime += elapsedMs;
            const double dx = m_lastPoint.x - m_previousPoint.x;
            const double dy = m_lastPoint.y - m_previousPoint.y;
            if (m_pressTime > k_pressMs || std::sqrt(dx * dx + dy * dy) > k_pressDistance) {
                m_dragState = k_dragDragging;
                capturePointer(0);
                m_pressTime = 0;
            }
        }
    } else if (m_dragState == k_dragCoasting) {
        m_coastClock += elapsedMs;
        if (m_coastClock > k_coastStepMs) {
            m_coastClock = 0;
            // Every k_coastStepMs the velocity loses 60% and is truncated: 20 becomes 8, 3 and 1,
            // and 1 is zeroed because |v| < 3.
            m_velocity = static_cast<int32_t>(m_velocity - 0.6 * m_velocity);
            if ((m_velocity > 0 && m_velocity < 3) || (m_velocity < 0 && m_velocity > -3)) m_velocity = 0;
            if (m_velocity == 0) {
                m_pressTime = 0;
                m_dragState = k_dragIdle;
            }
        }
        const int32_t v = m_velocity;
        // The move uses the velocity on every frame, not only on decay steps. A tick plays when a
        // refused move has just left the velocity at zero.
        if (!moveWithinBounds(v, true) && v != 0 && m_velocity == 0) playTick(v);
    }

    if (!m_entries.empty()) {
        if (m_relayoutPending) {
            if (taskType() == k_bonusDoneTaskType && m_host != nullptr)
                m_host->raiseStoryEvent(k_completedStoryEvent);
            // The flag is cleared before removal, and the loop below removes only the first
            // completed entry; other completed entries wait for the flag to be set again.
            m_relayoutPending = false;
            selectEntry(nullptr);
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                HudPanelEntry& entry = *m_entries[i];
                if (!entry.isCompleted()) continue;
                if (!entry.isFeedbackSent() && m_host != nullptr) {
                    const int32_t character = entry.items().empty() ? 0 : entry.items().front()->character();
                    // The entry's position is moved into the panel's parent coordinates by adding
                    // the panel's own rect origin.
                    m_host->sendTimerParticles(
                        {entry.rect().left + rect().left, entry.rect().top + rect().top}, character);
                }
                // keep holds the entry alive through removeEntry and the erase.
                FRefT<HudPanelEntry> keep = m_entries[i];
                removeEntry(i);
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
            if (m_entries.empty()) {
                m_markerFade.setActive(false);
                if (m_marker.get() != nullptr) m_marker->setVisible(false);
            } else if (std::any_of(m_entries.begin(), m_entries.end(),
                                   [](const FRefT<HudPanelEntry>& entry) { return entry->isSelected(); })) {
                if (m_host != nullptr) m_host->refreshEntriesOnSelection(m_playerIndex);
            } else {
                if (m_host != nullptr) m_host->refreshEntriesNoSelection(m_playerIndex);
                // With nothing selected, the selection timer runs, and onSelectionTimer then asks
                // the host for a hint refresh.
                m_selectionTimer.start(k_selectionMs);
            }
        }
        // An entry's update may complete it and ask for a relayout; a copy
        // keeps the list steady while it runs.
        const std::deque<FRefT<HudPanelEntry>> entries = m_entries;
        for (const FRefT<HudPanelEntry>& entry : entries)
            entry->update(elapsedMs);
    }
    // m_shown is set by returnToRestPosition and cleared once the strip is empty.
    if (m_shown && m_entries.empty()) {
        m_entries.clear();
        m_shown = false;
    }
    // Particles are stepped only once a sweep exists. The pool is stepped into the group before
    // the group's records are applied.
    if (m_sweep.get() != nullptr && m_particleGroup.get() != nullptr && m_particlePool.get() != nullptr) {
        m_particlePool->update(elapsedMs, *m_particleGroup);
        m_particleGroup->update(elapsedMs);
        m_particleGroup->applyRecords();
        if (m_sweep->isEnabled()) m_particleGroup->layer()->bringToFront();
        m_sweep->update(elapsedMs);
    }
}

void HudPanel::startSweep()
{
    if (m_sweep.get() != nullptr) m_sweep->stop();
    if (m_particleGroup.get() == nullptr || m_particlePool.get() == nullptr) return;
    const int32_t w = width();
    const int32_t h = height();
    const FRefT<FImage> sparkle = m_host != nullptr ? m_host->sweepSparkleImage() : FRefT<FImage>();
    // A line emitter across the panel's middle height, from x = 0 to the full width, on the host's
    // sparkle image.
    m_sweep = makeRef(engineNew<ParticleEmitter>(k_memObject, k_sweepMs, m_particlePool.get(),
                                                 m_particleGroup.get(), sparkle, 0, h / 2,
                                                 ParticleEmitter::k_line, false, 0));
    m_sweep->endX = w;
    m_sweep->endY = h / 2;
    m_sweep->rate = 650;
    // Sparkles add their light to the strip.
    m_sweep->additiveBlend = true;
    m_sweep->spreadWidth = 2 * h;
    m_sweep->spreadHeight = h;
    m_sweep->velocitySpreadX = 200000;
    m_sweep->velocitySpreadY = 3000;
    m_sweep->lifetimeRange = 1500;
    m_sweep->lifetimeMin = 300;
    m_sweep->accelerationX = 10;
    m_sweep->accelerationY = -1000;
    m_sweep->spin = 6;
    m_sweep->sizeBase = 20;
    m_sweep->sizeGrowth = 50;
    m_sweep->restart();
    m_particleGroup->layer()->bringToFront();
}

void HudPanel::snapToEntry(HudPanelEntry* entry)
{
    if (entry == nullptr) return;
    m_snapping = true;
    m_snapClock = 0;
    // The distance brings the entry's centre to the panel's middle: a half width of 400 with a
    // centre at 520 snaps by -120.
    m_snapDistance = halfWidth() - hudPanelCentreX(*entry);
}

void HudPanel::centreMarkerOn(HudPanelEntry& entry)
{
    m_marker->centerWidgetOnPoint({hudPanelCentreX(entry), entry.rect().top + entry.height() / 2});
    if (entry.isTextEntry()) {
        // A text entry moves the marker left by 3% of the marker's width: a 200 px marker moves by
        // -6.
        const int32_t dx = static_cast<int32_t>((m_marker->rect().left - m_marker->rect().right) * 0.03);
        m_marker->moveWidgetBy(dx, 0);
    }
}

void HudPanel::selectEntry(HudPanelEntry* entry)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [entry](const FRefT<HudPanelEntry>& held) { return held.get() == entry; });
    // Only an entry held in the strip can be selected. A null or unknown entry clears the
    // selection, hides the marker and stops its pulse.
    if (entry == nullptr || found == m_entries.end()) {
        m_selected = FRefT<HudPanelEntry>();
        if (m_marker.get() != nullptr) m_marker->setVisible(false);
        m_markerFade.setActive(false);
        return;
    }
    m_selected = *found;
    if (m_marker.get() == nullptr) return;
    m_marker->setVisible(true);
    FWidget* view = m_host != nullptr ? m_host->firstPowerUpView() : nullptr;
    // When the first power-up view shares the marker's parent, the marker goes just below that
    // view, so the view stays on top of it.
    if (view != nullptr && view->parent() == m_marker->parent())
        m_marker->placeBelow(*view);
    else
        m_marker->bringToFront();
    m_marker->setImage(entry->selectorImage(), true);
    centreMarkerOn(*entry);
    // The marker starts fully opaque, then enters the pulse cycle.
    m_marker->setWidgetAlpha(255);
    fadeMarkerOut();
}

void HudPanel::pulseMarkerTo(int32_t alpha, void (HudPanel::*next)())
{
    if (m_marker.get() == nullptr) return;
    m_marker->setVisible(true);
    m_markerFade.target = m_marker.get();
    m_markerFade.start(alpha, k_pulseMs);
    FTween::Completion* then = makeMemberDelegate(this, next);
    // fadeMarkerOut completes into fadeMarkerIn and back again, so the pulse runs until the fade
    // is made inactive.
    m_markerFade.setCompletion(then);
    engineFree(then);
    m_markerFade.setActive(true);
}

void HudPanel::fadeMarkerOut()
{
    pulseMarkerTo(0, &HudPanel::fadeMarkerIn);
}

void HudPanel::fadeMarkerIn()
{
    pulseMarkerTo(255, &HudPanel::fadeMarkerOut);
}

void HudPanel::placeMarker()
{
    if (m_selected.get() != nullptr && m_marker.get() != nullptr) centreMarkerOn(*m_selected);
}

void HudPanel::setMarkerShown(bool on)
{
    if (m_marker.get() == nullptr) return;
    // The marker shows only when asked to and when the strip has at least one entry.
    m_marker->setVisible(on && !m_entries.empty());
}

void HudPanel::refreshSelection()
{
    for (const FRefT<HudPanelEntry>& entry : m_entries) {
        // Only the first selected entry is selected again.
        if (entry->isSelected()) {
            selectEntry(entry.get());
            return;
        }
    }
}

void HudPanel::selectEntryOfSprite(SearchableSprite* sprite)
{
    // Entries holding the sprite are selected and all others are quietly deselected. The loop runs
    // over a copy of the list.
    const std::deque<FRefT<HudPanelEntry>> entries = m_entries;
    for (const FRefT<HudPanelEntry>& entry : entries) {
        const auto& sprites = entry->sprites();
        if (std::find(sprites.begin(), sprites.end(), sprite) != sprites.end())
            entry->setSelected(true);
        else
            entry->deselectQuietly();
    }
}

void HudPanel::forgetSprite(const SearchableSprite* sprite)
{
    for (const FRefT<HudPanelEntry>& entry : m_entries)
        entry->forgetSprite(sprite);
}

void HudPanel::deselectPictureEntries()
{
    for (const FRefT<HudPanelEntry>& entry : m_entries) {
        SearchableSprite* sprite = entry->findFindableSprite();
        // Entries whose item kind is 2 keep their selection, as do entries with no findable sprite
        // or no item.
        if (sprite != nullptr && sprite->item() != nullptr && sprite->item()->kind() != 2)
            entry->setSelected(false);
    }
}

void HudPanel::onSelectionTimer()
{
    // The hint refresh runs only if nothing was selected while the timer ran.
    if (m_selected.get() == nullptr && m_host != nullptr) m_host->refreshEntriesWithHint(m_playerIndex);
}

void HudPanel::centreEntries(int32_t count, int32_t extra)
{
    // Centring needs panel flight and a count of at least 1 with count + extra below 5.
    if (!panelFlight() || count <= 0 || count + extra >= 5) return;
    int32_t w = 0;
    for (const FRefT<HudPanelEntry>& entry : m_entries)
        w += entry->width() - k_overlap;
    // Each entry adds its width less the overlap. For an 800 px panel resting at x = 0, two 200 px
    // entries with an overlap of 20 give 360, so the panel centres at x = 220.
    m_centredPosition = {m_restPosition.x + (width() - w) / 2, m_restPosition.y};
    // While held at rest, the centred position is only recorded; releaseHold applies it.
    if (m_heldAtRest) return;
    m_centring.setTarget(this);
    m_centring.start(m_centredPosition, k_centringMs);
}

void HudPanel::holdAtRest()
{
    m_heldAtRest = true;
    // A rest position of (-1, -1) is treated as none recorded, so the panel stays where it is.
    if (m_restPosition.x == -1 && m_restPosition.y == -1) return;
    m_centring.setActive(false);
    setWidgetPosition(m_restPosition.x, m_restPosition.y);
}

void HudPanel::releaseHold()
{
    m_heldAtRest = false;
    // A centred position of (-1, -1) means none is known, so the panel stays where it is.
    if (m_centredPosition.x == -1 && m_centredPosition.y == -1) return;
    m_centring.setActive(false);
    setWidgetPosition(m_centredPosition.x, m_centredPosition.y);
}

void HudPanel::returnToRestPosition()
{
    m_shown = true;
    if (m_restPosition.x != -1 || m_restPosition.y != -1)
        setWidgetPosition(m_restPosition.x, m_restPosition.y);
    // The centred position is forgotten until centreEntries computes it again.
    m_centredPosition = {-1, -1};
}

void HudPanel::showOnlyLastEntry()
{
    // An empty strip has no last entry to show.
    if (m_entries.empty()) return;
    HudPanelEntry& last = *m_entries.back();
    moveEntriesBy(halfWidth() - hudPanelCentreX(last));
    for (const FRefT<HudPanelEntry>& entry : m_entries)
        entry->setVisible(false);
    last.setVisible(true);
    holdAtRest();
    if (FLabel* caption = last.caption())
        caption->moveWidgetBy(static_cast<int32_t>((last.rect().left - last.rect().right) * 0.025), 0);
    m_dragEnabled = false;
}

void HudPanel::placeEntriesFromLeft()
{
    int32_t x = 0;
    for (const FRefT<HudPanelEntry>& entry : m_entries) {
        entry->moveTo(x, k_entryTop);
        // Each entry starts where the previous one ends, less the overlap, from x = 0.
        x = entry->rect().right - k_overlap;
    }
}

void HudPanel::showAllEntries()
{
    if (!panelFlight()) {
        // Without panel flight, the first entry is centred in the panel. With flight, the entries
        // are laid out again from the left edge.
        if (!m_entries.empty()) moveEntriesBy(halfWidth() - hudPanelCentreX(*m_entries.front()));
        for (const FRefT<HudPanelEntry>& entry : m_entries)
            entry->setVisible(true);
    } else {
        placeEntriesFromLeft();
    }
    m_heldAtRest = false;
    // A known centred position is applied at once, cancelling any centring tween.
    if (m_centredPosition.x != -1 || m_centredPosition.y != -1) {
        m_centring.setActive(false);
        setWidgetPosition(m_centredPosition.x, m_centredPosition.y);
    }
    m_dragEnabled = true;
}

void HudPanel::releasePointerCapture()
{
    if (FScreen* screen = getScreen()) screen->releaseCapture(0);
}

void HudPanel::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    if (m_inputLocked) return;
    FContainer::onPointerDown(pointer, button, point);
    // A press starts only from idle or coasting. A press during coasting stops the coast by
    // zeroing the velocity.
    if (m_dragState == k_dragIdle || m_dragState == k_dragCoasting) {
        m_dragState = k_dragPressed;
        m_pressPoint = m_previousPoint = m_lastPoint = point;
        m_velocity = 0;
    }
}

void HudPanel::onPointerMove(int32_t pointer, const FPointI& point)
{
    if (m_inputLocked) return;
    FContainer::onPointerMove(pointer, point);
    if (m_dragState == k_dragDragging && m_stripReady && m_dragEnabled && !m_entries.empty()) {
        const int32_t v = point.x - m_lastPoint.x;
        m_velocity = v;
        for (const FRefT<HudPanelEntry>& entry : m_entries)
            entry->finishSlide();
        moveWithinBounds(v, false);
        playTick(v);
    }
    // The last two points are updated on every move, even when not dragging, because update's
    // press-distance test reads them.
    m_previousPoint = m_lastPoint;
    m_lastPoint = point;
}

void HudPanel::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    if (m_inputLocked) return;
    // Children get the release only when the press never became a drag, or when the host passes
    // panel input through.
    if (m_dragState == k_dragPressed || (m_host != nullptr && m_host->isPanelPassThrough())) {
        FContainer::onPointerUp(pointer, button, point);
        m_dragState = k_dragIdle;
    } else if (m_dragState == k_dragDragging && !panelFlight()) {
        m_dragState = k_dragCoasting;
    }
    // The pointer capture is released on every unlocked release, whatever the drag state.
    releasePointerCapture();
}
