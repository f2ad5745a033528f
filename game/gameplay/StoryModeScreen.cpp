/*
 * Builds the story mode screen over its layout and answers its hosts' questions. The constructor
 * hides the pause, options, restart and awards panels, and wires the end fade to start the finish
 * timer, whose end finishes the quest, plus the photo timer. It also fills item images, character
 * clips and awards items, makes this screen the host of the strip and timer bar, and creates the
 * StoryTeller whose script it keeps. Most getters resolve a layout reference to a widget of the
 * expected kind and answer null, zero or -1 when it or the session is missing. The destructor
 * unhooks calls and pointers held by longer-lived objects before freeing the teller.
 */
#include "game/gameplay/StoryModeScreen.h"

#include "asset/FAssetStream.h"
#include "asset/FRawData.h"
#include "core/FMemory.h"
#include "game/core/GameSession.h"
#include "game/core/SearchListGenerator.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/EffectSprite.h"
#include "game/widgets/FactoryContainerWidget.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/MapView.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/worlds/WorldScene.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

#include <string>

namespace {

using StoryModeScreenHelpers::k_storyDifferenceQuest;
using StoryModeScreenHelpers::storyWidget;

} // namespace

StoryModeScreen::StoryModeScreen()
{
    // The panels start hidden; pause and options are also brought to the front, so when shown they
    // sit above the layout's other widgets.
    if (m_legalButton.get() != nullptr) m_legalButton->setVisible(false);
    if (FWidget* pause = m_pauseContainer.get()) {
        pause->setVisible(false);
        pause->bringToFront();
    }
    if (FWidget* options = m_optionsPanel.get()) {
        options->setVisible(false);
        options->bringToFront();
    }
    auto* finishTimer = makeMemberDelegate(this, &StoryModeScreen::startFinishTimer);
    m_endFade.setCompletion(finishTimer);
    engineFree(finishTimer);
    auto* finish = makeMemberDelegate(this, &StoryModeScreen::finishQuest);
    m_finishTimer.setCompletion(finish);
    engineFree(finish);
    auto* photo = makeMemberDelegate(this, &StoryModeScreen::onPhotoFound);
    m_photoTimer.setCompletion(photo);
    engineFree(photo);
    if (m_restartButton.get() != nullptr) m_restartButton->setVisible(false);
    if (m_awardsViewport.get() != nullptr) m_awardsViewport->setVisible(false);
    fillItemImages();
    fillCharacterClips();
    m_awards.fillItems(*this);
    // The layout made the strip and the bar while this screen was still its
    // layout base, which is no host of theirs yet.
    if (HudPanel* panel = hudPanel()) panel->setHost(this);
    if (FactoryContainerWidget* bar = timerBar()) bar->setTimerBarHost(this);
    // The teller is given this screen. The script reference is taken from the teller, so it is
    // cleared before the teller is freed.
    m_teller = engineNew<StoryTeller>(k_memObject, *this);
    m_script = &m_teller->script();
    awaitBuildDecodes();
}

StoryModeScreen::~StoryModeScreen()
{
    // The awards viewport cannot reach this host from its destructor; the
    // module keeps no call of the level's once it is gone.
    m_awards.releaseCallbacks();
    // Each release takes back only the calls that are still its own.
    m_audio.releaseCallbacks();
    m_endFade.setCompletion(nullptr);
    m_finishTimer.setCompletion(nullptr);
    m_photoTimer.setCompletion(nullptr);
    // Penalties are turned back on for the session whatever the level had set.
    if (GameSession* play = session()) play->setPenaltyEnabled(true);
    // The session's generator outlives the screen: it must not step a
    // deleted record.
    if (GameSession* play = session(); play != nullptr && m_listener != nullptr) {
        // Detaches only when the session's generator is the one the listener was given; a
        // generator set up elsewhere keeps its target.
        SearchListGenerator* generator = play->getSearchListGenerator().get();
        if (generator != nullptr && generator == m_listener->generator)
            generator->setInterruptTarget(nullptr);
    }
    // The listener is freed only after the generator no longer points at it.
    engineDelete(m_listener);
    m_listener = nullptr;
    m_script = nullptr;
    engineDelete(m_teller);
    m_teller = nullptr;
    if (MapView* second = m_secondMapView.get()) second->removeMapChildren();
    // The differences' base picture is also listed by the main map's content,
    // which outlives this body; it must not keep the picture once it is freed.
    if (FImageWidget* base = m_baseImage.get()) {
        MapView* map = mapView();
        if (map != nullptr && map->content() != nullptr) map->content()->removeChild(base);
    }
    m_taskSprites.clear();
}

MapView* StoryModeScreen::mapView() const
{
    return storyWidget<MapView>(m_mapView);
}

CharacterVideoSprite* StoryModeScreen::characterSprite() const
{
    return storyWidget<CharacterVideoSprite>(m_characterSprite);
}

VideoSprite* StoryModeScreen::largeCharacter() const
{
    return storyWidget<VideoSprite>(m_largeCharacter);
}

GameSession* StoryModeScreen::levelSession()
{
    return session();
}

const WorldScene* StoryModeScreen::levelWorldScene()
{
    return worldScene().as<WorldScene>();
}

int32_t StoryModeScreen::currentTaskType() const
{
    GameSession* play = session();
    // -1 when no session is running.
    return play != nullptr ? play->getCurrentTaskType() : -1;
}

int32_t StoryModeScreen::questType() const
{
    GameSession* play = session();
    // -1 when no session is running; needsActiveEntry depends on this value.
    return play != nullptr ? play->currentQuestType() : -1;
}

const QueuedVideoHost::AssetTable* StoryModeScreen::getQueuedVideoAssetTable()
{
    // Refilled from the layout's clips and sounds on each call; the returned pointer points into
    // this screen and is valid while it lives.
    m_cursorSpriteAssets.idleClip = FRefT<FVideo>(m_idleClip);
    m_cursorSpriteAssets.rareIdleClipA = FRefT<FVideo>(m_rareIdleClip1);
    m_cursorSpriteAssets.rareIdleClipB = FRefT<FVideo>(m_rareIdleClip2);
    m_cursorSpriteAssets.specialClip = FRefT<FVideo>(m_specialClip);
    m_cursorSpriteAssets.specialSoundA = m_cadenceSound1;
    m_cursorSpriteAssets.specialSoundB = m_cadenceSound2;
    return &m_cursorSpriteAssets;
}

// The index argument is unused; the same map reference comes back for every index.
FRefT<MapView> StoryModeScreen::getMapView(int32_t)
{
    return FRefT<MapView>(FRef(m_mapView));
}

HudEntryPanel* StoryModeScreen::getPlayerPanel(int32_t)
{
    // Null when the HUD panel is not a HudEntryPanel.
    return dynamic_cast<HudEntryPanel*>(m_hudPanel.get());
}

int32_t StoryModeScreen::getPanelEntryCount(int32_t) const
{
    const HudPanel* panel = hudPanel();
    return panel != nullptr ? panel->entryCount() : 0;
}

bool StoryModeScreen::needsActiveEntry() const
{
    // Every quest type except the differences quest needs an active entry; with no session,
    // questType is -1, which also needs one.
    return questType() != k_storyDifferenceQuest;
}

FRefT<FWidget> StoryModeScreen::getCursorSprite(int32_t) const
{
    return FRefT<FWidget>(FRef(m_cursorSprite));
}

FPointI StoryModeScreen::getMapViewSize() const
{
    const MapView* map = mapView();
    return map != nullptr ? FPointI{map->width(), map->height()} : FPointI{0, 0};
}

FRef StoryModeScreen::getStepImage(int32_t index) const
{
    // Out-of-range indices, negatives included, answer a null reference instead of reading past
    // the list.
    if (index < 0 || static_cast<std::size_t>(index) >= m_stepImages.size()) return makeNullRef();
    return m_stepImages[static_cast<std::size_t>(index)];
}

FRefT<FInStream> StoryModeScreen::openSearchData(std::int32_t worldNumber)
{
    // Worlds 0 to 11 map in order onto the twelve search data assets, so world 0 reads
    // m_searchData01. World 12 or -1 yields an empty stream.
    const FRef* data[] = {&m_searchData01, &m_searchData02, &m_searchData03, &m_searchData04,
                          &m_searchData05, &m_searchData06, &m_searchData07, &m_searchData08,
                          &m_searchData09, &m_searchData10, &m_searchData11, &m_searchData12};
    if (worldNumber < 0 || worldNumber >= static_cast<std::int32_t>(std::size(data))) return {};
    auto* raw = FRawData::of(*data[worldNumber]);
    // An asset that is not raw data also yields an empty stream.
    if (raw == nullptr) return {};
    // Read from the asset's own bytes, which the stream holds while it reads.
    return FAssetStream::make(*raw);
}

FRef StoryModeScreen::getMessageIcon(int32_t)
{
    return m_messageIcon;
}

bool StoryModeScreen::isPauseBlocked() const
{
    // Pause is blocked only while the awards widget is an AwardsViewport and is active.
    const auto* viewport = storyWidget<AwardsViewport>(m_awardsViewport);
    return viewport != nullptr && viewport->isActive();
}

int32_t StoryModeScreen::getLayoutAreaHeight() const
{
    const FWidget* area = m_layoutArea.get();
    // Layout area top 40 and bottom 560 give 520; 0 without the area.
    return area != nullptr ? area->rect().bottom - area->rect().top : 0;
}

HudPanel* StoryModeScreen::hudPanel() const
{
    return storyWidget<HudPanel>(m_hudPanel);
}

FactoryContainerWidget* StoryModeScreen::timerBar() const
{
    return storyWidget<FactoryContainerWidget>(m_timerBar);
}

EffectSprite* StoryModeScreen::hintBadge() const
{
    return storyWidget<EffectSprite>(m_hintBadge);
}

QueuedVideoSprite* StoryModeScreen::getCursorSprite()
{
    return storyWidget<QueuedVideoSprite>(m_cursorSprite);
}

FWidget* StoryModeScreen::timerBarWidget(uint32_t widgetId)
{
    // The bar works on this screen's own widgets: another story screen built
    // meanwhile holds widgets of the same ids.
    const std::pair<uint32_t, const FRef*> parts[] = {
        {FactoryContainerWidget::k_firstSegment, &m_timerFirstSegment},
        {FactoryContainerWidget::k_segmentReference, &m_timerSegmentReference},
        {FactoryContainerWidget::k_secondSegment, &m_timerSecondSegment},
        {FactoryContainerWidget::k_endCap, &m_timerEndCap},
        {FactoryContainerWidget::k_refillPreview, &m_timerRefillPreview},
        {FactoryContainerWidget::k_markerLayer, &m_timerMarkers}};
    // Linear search over the six ids; an id not in the table, or a part missing from the layout,
    // yields null.
    for (const auto& [id, part] : parts) {
        if (id == widgetId) return storyWidget<FWidget>(*part);
    }
    return nullptr;
}
