/*
 * Drives a level's timer bar, whose pieces belong to the screen (a TimerBarHost) and are looked up
 * by id on each use. initTimerBar must run first: it records the timer, measures the full bar from
 * its two fill segments, places one marker per star along the bar, hooks up the warning timer and
 * creates two particle groups with pools, one drawn on the screen and one on this widget. Each
 * update turns the timer's elapsed/total ratio into a target fill width. The fill either shrinks
 * at once or grows back in fixed steps with a sparkle. Markers blink and change picture by star
 * state, and passed or regained stars fire bursts. When a refill reaches its target, the current
 * quest's timer pause is applied.
 */
#include "game/widgets/FactoryContainerWidget.h"

#include "core/FMemory.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/StarMarker.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/PlayFieldServices.h"
#include "game/widgets/TimerBarHost.h"
#include "image/FImage.h"
#include "ui/FImageWidget.h"
#include "ui/FScreen.h"

#include <algorithm>

namespace {

// Alpha is the top byte of the ARGB colour, so 0x80FFFFFF reads 128.
uint8_t timerBarAlpha(const FImageWidget& marker)
{
    return static_cast<uint8_t>(marker.colour() >> 24);
}

void timerBarSetAlpha(FImageWidget& marker, int32_t alpha)
{
    // Only the top byte changes and the RGB bits are kept; the alpha is masked to a byte, so 300
    // would be stored as 44.
    marker.setWidgetColour((marker.colour() & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24));
}

void timerBarPlaySound(const FRef& sound, int32_t level)
{
    // Without play-field services the sound is skipped.
    if (PlayFieldServices* play = PlayFieldServices::instance()) play->playSound(sound, level);
}

} // namespace

FactoryContainerWidget::FactoryContainerWidget(FContainer* parent, bool addToParent)
    : FContainer(parent, addToParent), m_grandparent(parent != nullptr ? parent->parent() : nullptr)
{
    // Null when the screen is not a TimerBarHost; part() then returns null everywhere and update
    // returns at once.
    m_host = dynamic_cast<TimerBarHost*>(getScreen());
}

FactoryContainerWidget::~FactoryContainerWidget()
{
    // The emitters hold on to the pools and groups: they go first.
    m_refillEmitter = FRefT<ParticleEmitter>();
    m_returnEmitter = FRefT<ParticleEmitter>();
    m_passEmitter = FRefT<ParticleEmitter>();
}

FWidget* FactoryContainerWidget::part(uint32_t id) const
{
    // Every caller has to allow for a null piece, since there may be no host or no widget with
    // that id.
    return m_host != nullptr ? m_host->timerBarWidget(id) : nullptr;
}

int32_t FactoryContainerWidget::shownFill() const
{
    const FWidget* first = part(k_firstSegment);
    const FWidget* second = part(k_secondSegment);
    // The fill now drawn is the sum of both segment widths, and a missing segment counts as 0.
    return (first != nullptr ? first->width() : 0) + (second != nullptr ? second->width() : 0);
}

void FactoryContainerWidget::initTimerBar(LevelTimer& timer)
{
    m_timer = &timer;
    FWidget* first = part(k_firstSegment);
    FWidget* second = part(k_secondSegment);
    FWidget* cap = part(k_endCap);
    FWidget* preview = part(k_refillPreview);
    auto* layer = dynamic_cast<FContainer*>(part(k_markerLayer));
    // Without both segments nothing more is set up: m_barWidth keeps its old value and the markers
    // of an earlier call stay.
    if (first == nullptr || second == nullptr) return;
    // The full bar is measured from the segments as they stand at this call; later fill widths are
    // fractions of this value.
    m_barWidth = first->width() + second->width();
    // The cap's left edge goes one pixel inside the right end of the fill, so the two overlap by a
    // pixel.
    if (cap != nullptr) cap->setWidgetPosition(second->rect().right - 1, cap->rect().top);
    // placeBelow is used only when the preview and the first segment share a parent.
    if (preview != nullptr && preview->parent() == first->parent()) preview->placeBelow(*first);
    // m_markers and m_markerSoundPlayed are parallel vectors indexed like timer.stars().
    m_markers.clear();
    m_markerSoundPlayed.clear();
    if (layer == nullptr) return;
    const FRefT<FImage> image = m_host->timerBarImage(k_markerImage);
    for (const FRefT<StarMarker>& star : timer.stars()) {
        FRefT<FImageWidget> marker = makeRef(engineNew<FImageWidget>(k_memObject, layer, true));
        marker->setImage(image, true);
        m_markers.push_back(marker);
        m_markerSoundPlayed.push_back(0);
        const float p = static_cast<float>(star->position());
        // Star positions count leftwards from the bar's right end, with the marker centred on the
        // spot. With right 300, bar 200, marker 20 wide and position 0.25: 300 - 10 - 50 = 240,
        // then made relative to the layer.
        const int32_t x = static_cast<int32_t>(second->rect().right - marker->width() / 2 - m_barWidth * p) -
                          layer->rect().left;
        // Centres the marker vertically on the second segment, in the layer's coordinates.
        const int32_t y =
            rect().top + second->rect().top + second->height() / 2 - marker->height() / 2 - layer->rect().top;
        marker->setWidgetPosition(x, y);
    }
    // When the warning timer completes it calls onWarningTimerEnd, which asks the host for a
    // random comment.
    FTween::Completion* done = makeMemberDelegate(this, &FactoryContainerWidget::onWarningTimerEnd);
    m_warningTimer.setCompletion(done);
    engineFree(done);
    // The emitters are dropped before their groups and pools are replaced, in the same order as in
    // the destructor.
    m_refillEmitter = m_returnEmitter = m_passEmitter = FRefT<ParticleEmitter>();
    FContainer* screen = getScreen();
    // Screen particles fall back to this widget when it has no screen.
    m_screenParticles =
        makeRef(engineNew<ParticleGroup>(k_memObject, k_particleRecords, screen != nullptr ? screen : this));
    m_screenPool = makeRef(engineNew<ParticlePool>(k_memObject, k_particles));
    m_barParticles = makeRef(engineNew<ParticleGroup>(k_memObject, k_particleRecords, this));
    m_barPool = makeRef(engineNew<ParticlePool>(k_memObject, k_particles));
}

void FactoryContainerWidget::burst(FRefT<ParticleEmitter>& emitter, FImageWidget& marker, bool passed)
{
    // Before initTimerBar there is no screen group or pool, and no burst is made.
    if (m_screenParticles.get() == nullptr || m_screenPool.get() == nullptr) return;
    // A running emitter in the same slot is stopped and replaced, so each slot shows at most one
    // burst.
    if (emitter.get() != nullptr && emitter->isEnabled()) emitter->stop();
    // The burst starts at the marker's absolute position because the screen group can sit outside
    // this widget's space.
    const FPointI at = marker.getAbsolutePosition();
    emitter = makeRef(engineNew<ParticleEmitter>(k_memObject, 100, m_screenPool.get(),
                                                 m_screenParticles.get(), m_host->timerBarImage(k_burstImage),
                                                 at.x, at.y, ParticleEmitter::k_point, false, 0));
    emitter->rate = 20;
    // The burst's sparkles light up what lies under them.
    emitter->additiveBlend = true;
    emitter->spreadWidth = 1;
    emitter->spreadHeight = 1;
    emitter->velocitySpreadX = 200;
    // passed flips both vertical signs: a passed star's burst gets spread +100000 and acceleration
    // -300, and a regained one gets -100000 and +300.
    emitter->velocitySpreadY = passed ? 100000 : -100000;
    emitter->accelerationX = 300;
    emitter->accelerationY = passed ? -300 : 300;
    emitter->lifetimeRange = 500;
    emitter->lifetimeMin = 100;
    emitter->spin = 0;
    emitter->sizeBase = 10;
    emitter->sizeGrowth = 15;
    emitter->restart();
    // Raising the screen particle layer keeps bursts drawn above widgets added after it.
    m_screenParticles->layer()->bringToFront();
}

void FactoryContainerWidget::startRefillSparkle()
{
    // The refill sparkle needs the bar's own group and pool, which exist only after initTimerBar.
    if (m_barParticles.get() == nullptr || m_barPool.get() == nullptr) return;
    if (m_refillEmitter.get() != nullptr && m_refillEmitter->isEnabled()) m_refillEmitter->stop();
    FWidget* cap = part(k_endCap);
    // The sparkle line starts at the cap's top-left, or at 0,0 without a cap.
    const FPointI from = cap != nullptr ? FPointI{cap->rect().left, cap->rect().top} : FPointI{0, 0};
    const int32_t capWidth = cap != nullptr ? cap->width() : 0;
    m_refillEmitter = makeRef(engineNew<ParticleEmitter>(
        k_memObject, 200, m_barPool.get(), m_barParticles.get(), m_host->timerBarImage(k_sparkleImage),
        from.x, from.y, ParticleEmitter::k_line, true, 0));
    m_refillEmitter->emitDuration = 200;
    m_refillEmitter->rate = 300;
    m_refillEmitter->additiveBlend = true;
    m_refillEmitter->spreadWidth = 1;
    m_refillEmitter->spreadHeight = 1;
    m_refillEmitter->velocitySpreadX = 20000;
    m_refillEmitter->velocitySpreadY = 500;
    m_refillEmitter->accelerationX = 3000;
    m_refillEmitter->accelerationY = -300;
    m_refillEmitter->lifetimeRange = 500;
    m_refillEmitter->lifetimeMin = 100;
    m_refillEmitter->spin = 1;
    m_refillEmitter->sizeBase = 10;
    m_refillEmitter->sizeGrowth = 15;
    // Both offsets of the sparkle's course come from the cap's width.
    m_refillEmitter->endX = from.x + static_cast<int32_t>(-capWidth * 3 * 0.25);
    m_refillEmitter->endY = from.y - capWidth;
    m_refillEmitter->restart();
}

void FactoryContainerWidget::stepMarker(FImageWidget& marker, int32_t state)
{
    // m_blinkMs is one counter for all markers. Each blinking marker adds the frame time to it in
    // update's loop, and the first marker to reach k_blinkMs resets it, so later markers in the
    // same frame start counting again.
    m_blinkMs = 0;
    const int32_t a = timerBarAlpha(marker);
    if (state == StarMarker::k_ahead) {
        // Ahead markers move halfway towards opaque: 100 becomes 177, and 254 stays 254.
        timerBarSetAlpha(marker, std::min(255, a + (255 - a) / 2));
    } else if (state == StarMarker::k_warning) {
        // Warning markers toggle between 255 and 128, and any other alpha jumps to 255.
        timerBarSetAlpha(marker, a == 255 ? 128 : 255);
    } else {
        // For 128 and up, the alpha halves and 128 is added, capped at 255: 128 becomes 192, then
        // 224, and 255 stays 255. Any alpha below 128 is set to 127 and stays there on later
        // steps.
        timerBarSetAlpha(marker, a >= 128 ? std::min(255, a - (a >> 1) + 128) : 127);
    }
}

void FactoryContainerWidget::update(int32_t elapsedMs)
{
    // Does nothing before initTimerBar or without a host.
    if (m_timer == nullptr || m_host == nullptr) return;
    // A level without a time limit puts no pressure on the player: its ratio
    // stays 0, so the bar stays full and no warning comes.
    const int32_t limit = m_timer->total();
    const float ratio = limit > 0 ? static_cast<float>(m_timer->elapsed()) / static_cast<float>(limit) : 0.0f;
    // The bar is recomputed only when the ratio differs exactly from the last one.
    if (ratio != m_ratio) {
        m_ratio = ratio;
        onTimeRatioChanged();
    }
    // While the timer is in one of its states 1 to 3 the preview takes its
    // picture again every frame, so a picture reloaded meanwhile shows.
    const int32_t state = m_timer->comboLevel();
    if (state >= 1 && state <= 3) {
        if (auto* preview = dynamic_cast<FImageWidget*>(part(k_refillPreview)))
            preview->setImage(m_host->timerBarImage(k_previewImage), true);
    }
    const auto& stars = m_timer->stars();
    // Stars added after initTimerBar have no marker and are skipped.
    const std::size_t count = std::min(stars.size(), m_markers.size());
    for (std::size_t i = 0; i < count; ++i) {
        StarMarker& star = *stars[i];
        FImageWidget& marker = *m_markers[i];
        switch (star.state()) {
        case StarMarker::k_ahead:
            marker.setVisible(true);
            marker.setImage(m_host->timerBarImage(k_markerImage), false);
            // Clearing the flag lets the pass sound play again if this star is passed a second
            // time.
            m_markerSoundPlayed[i] = 0;
            m_blinkMs += elapsedMs;
            if (m_blinkMs >= k_blinkMs) stepMarker(marker, star.state());
            break;
        // A warning star keeps the visibility and picture it already had, and only its alpha
        // blinks.
        case StarMarker::k_warning:
            m_blinkMs += elapsedMs;
            if (m_blinkMs >= k_blinkMs) stepMarker(marker, star.state());
            break;
        case StarMarker::k_passed:
            marker.setVisible(true);
            marker.setImage(m_host->timerBarImage(k_passedMarkerImage), false);
            // The pass sound plays once per passing, not on every frame in this state.
            if (m_markerSoundPlayed[i] == 0) {
                timerBarPlaySound(m_host->timerBarSound(k_passedMarkerSound), k_soundLevel);
                m_markerSoundPlayed[i] = 1;
            }
            m_blinkMs += elapsedMs;
            if (m_blinkMs >= k_blinkMs) stepMarker(marker, star.state());
            break;
        // Stars in any other state have their markers hidden.
        default:
            marker.setVisible(false);
            break;
        }
        // regained and passed are one-shot flags on the star. Clearing them here gives one burst
        // per event.
        if (star.regained) {
            star.regained = false;
            burst(m_returnEmitter, marker, false);
        }
        if (star.passed) {
            star.passed = false;
            burst(m_passEmitter, marker, true);
        }
    }
    bool refillEnded = false;
    if (m_refilling) {
        m_refillMs += elapsedMs;
        // A long frame takes several steps at once, so a frame three steps long grows the fill by
        // three steps.
        while (m_refilling && m_refillMs >= k_refillStepMs) {
            m_refillMs -= k_refillStepMs;
            // The fill grows at its end, the cap with it: the first segment
            // until it is full, then the second. Growing the second while
            // the first is short would draw a piece of fill apart from the
            // rest, and growing it past the target would run it out of the bar.
            setFill(std::min(shownFill() + k_refillStep, m_targetWidth));
            // Reaching the target ends the refill, hides the preview and clears the step timer and
            // target.
            if (shownFill() >= m_targetWidth) {
                setFill(m_targetWidth);
                m_refillMs = 0;
                m_targetWidth = 0;
                m_refilling = false;
                if (FWidget* preview = part(k_refillPreview)) preview->setVisible(false);
                refillEnded = true;
            }
        }
    }
    // The pause is applied once, after the loop, with the quest's value for the current
    // difficulty.
    if (refillEnded) {
        PlayFieldServices* play = PlayFieldServices::instance();
        GameSession* session = play != nullptr ? play->gameSession() : nullptr;
        const Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
        if (quest != nullptr) m_timer->pauseFor(quest->timerPause(session->isNormalDifficulty()));
    }
    m_warningTimer.update(elapsedMs);
    for (ParticleEmitter* emitter : {m_refillEmitter.get(), m_returnEmitter.get(), m_passEmitter.get()}) {
        if (emitter != nullptr && emitter->isEnabled()) emitter->update(elapsedMs);
    }
    const std::pair<ParticlePool*, ParticleGroup*> layers[] = {{m_barPool.get(), m_barParticles.get()},
                                                               {m_screenPool.get(), m_screenParticles.get()}};
    // The bar layer is updated before the screen layer. For each layer the pool is updated, then
    // the group, then its records are applied.
    for (const auto& [pool, group] : layers) {
        if (pool == nullptr || group == nullptr) continue;
        pool->update(elapsedMs, *group);
        group->update(elapsedMs);
        group->applyRecords();
    }
}

void FactoryContainerWidget::onTimeRatioChanged()
{
    // Only ratios strictly between 0 and 1 act. A level with no limit (ratio 0) or a timer that
    // has run out (ratio 1 or more) leaves the bar as it is.
    if (!(m_ratio > 0.0f && m_ratio < 1.0f) || m_host == nullptr) return;
    // m_warned is never cleared in this widget, so the warning sound and delayed comment come only
    // once.
    if (m_ratio >= k_warningRatio && !m_warned) {
        timerBarPlaySound(m_host->timerBarSound(k_warningSound), k_soundLevel);
        m_warningTimer.start(k_commentDelayMs);
        m_warningTimer.setActive(true);
        m_warned = true;
    }
    // The fill is the share of time left: for a 200-pixel bar at ratio 0.25 it is 150.
    const int32_t fill = static_cast<int32_t>(m_barWidth - m_barWidth * m_ratio);
    m_targetWidth = fill;
    FWidget* preview = part(k_refillPreview);
    FWidget* first = part(k_firstSegment);
    FWidget* cap = part(k_endCap);
    const int32_t capWidth = cap != nullptr ? cap->width() : 0;
    auto placePreview = [&]() {
        if (preview == nullptr || first == nullptr) return;
        if (auto* shown = dynamic_cast<FImageWidget*>(preview))
            shown->setImage(m_host->timerBarImage(k_previewImage), true);
        // The preview's right edge marks where the fill will end: the first segment's left edge
        // plus the cap width plus the fill.
        const int32_t right = first->rect().left + capWidth + fill;
        preview->setWidgetPosition(right - preview->width(), preview->rect().top);
        preview->setVisible(true);
    };
    // During a refill only the preview moves. update's step loop then grows towards the new
    // m_targetWidth.
    if (m_refilling) {
        placePreview();
    } else if (fill > shownFill()) {
        m_refilling = true;
        m_refillMs = 0;
        startRefillSparkle();
        placePreview();
    } else {
        setFill(fill);
    }
}

void FactoryContainerWidget::setFill(int32_t width)
{
    FWidget* first = part(k_firstSegment);
    FWidget* second = part(k_secondSegment);
    FWidget* reference = part(k_segmentReference);
    FWidget* cap = part(k_endCap);
    if (first == nullptr || second == nullptr) return;
    // The first segment is full before the second takes any of the fill.
    const int32_t full = reference != nullptr ? reference->width() : first->width();
    if (width > full) {
        first->setWidgetWidth(full);
        second->setWidgetWidth(width - full);
        if (cap != nullptr) {
            // The cap always follows the end of whichever segment holds the fill's end.
            cap->setWidgetPosition(second->rect().right - 1, cap->rect().top);
            cap->setVisible(true);
        }
    } else if (width > 0) {
        second->setWidgetWidth(0);
        first->setWidgetWidth(width);
        if (cap != nullptr) {
            cap->setWidgetPosition(first->rect().right - 1, cap->rect().top);
            cap->setVisible(true);
        }
    } else {
        first->setWidgetWidth(0);
        if (cap != nullptr) {
            // At zero or negative width the cap is parked at the first segment's left edge and
            // hidden.
            cap->setWidgetPosition(first->rect().left, cap->rect().top);
            cap->setVisible(false);
        }
    }
}

void FactoryContainerWidget::onWarningTimerEnd()
{
    if (m_host != nullptr) m_host->playRandomComment();
}
