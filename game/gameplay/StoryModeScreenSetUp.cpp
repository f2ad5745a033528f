// The level's set-up on the first activation: the strip, the bar, the map's
// overlays and tiles, the penalty sprites, the dimmer, the message label,
// the particle layers, the speaker and, for a differences quest, the second
// map view; also the layout's item pictures and character clips the
// constructor gathers.
#include "game/gameplay/StoryModeScreen.h"

#include "asset/FAsset.h"
#include "core/FApplication.h"
#include "core/FMemory.h"
#include "core/FServiceSlots.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ControllerManager.h"
#include "game/core/GameSession.h"
#include "game/core/Quest.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/EffectSprite.h"
#include "game/widgets/FactoryContainerWidget.h"
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/ForwardingMapView.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/worlds/NamedRefMap.h"
#include "game/worlds/WorldScene.h"
#include "graphics/FGraph.h"
#include "image/FImage.h"
#include "ui/FColorRect.h"
#include "ui/FFont.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

namespace {

using StoryModeScreenHelpers::k_storyDifferenceQuest;
using StoryModeScreenHelpers::k_storyInterruptQuest;
using StoryModeScreenHelpers::k_storySecondSetQuest;
using StoryModeScreenHelpers::k_storyTutorialQuest;
using StoryModeScreenHelpers::storyWidget;

constexpr uint32_t k_storyOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t k_storyOpaqueBlack = 0xFF000000u;
// The band behind the continue prompt: black at about two thirds.
constexpr uint32_t k_promptPlateColour = 0xA8000000u;
constexpr int32_t k_promptPlateMargin = 3;
// The controller flags activation sets, by pointer.
constexpr int32_t k_storyCursorFlagPointers[] = {0, 1, 3, 4};

FGraph* storyGraph()
{
    return findService<FGraph>(k_slotGraphics);
}

} // namespace

void StoryModeScreen::fillItemImages()
{
    auto image = [](const FRef& handle) { return FRefT<FImage>(handle); };
    m_itemImages.zibboBling = image(m_zibboBlingImage);
    m_itemImages.zibboPanel = image(m_zibboPanelImage);
    m_itemImages.lastWorldPanel = image(m_zibboSkyPanelImage);
    m_itemImages.starmantleBling = image(m_starmantleBlingImage);
    m_itemImages.starmantlePanel = image(m_starmantlePanelImage);
    m_itemImages.vessaBling = image(m_vessaBlingImage);
    m_itemImages.vessaPanel = image(m_vessaPanelImage);
    m_itemImages.tuffBling = image(m_scrollPanelImage);
    m_itemImages.tuffPanel = image(m_tuffPanel);
    m_itemImages.drabbBling = image(m_photoBlingImage);
    m_itemImages.drabbPanel = image(m_photoPanelImage);
    for (std::size_t i = 0; i < LevelItemImages::k_hintImageCount; ++i) {
        if (i < hintImagesA().size()) m_itemImages.hintImagesA[i] = image(hintImagesA()[i]);
        if (i < hintImagesB().size()) m_itemImages.hintImagesB[i] = image(hintImagesB()[i]);
    }
}

void StoryModeScreen::onActivate()
{
    CommonUIScreen::onActivate();
    // The menus' background loads are of no use in the level. The level's
    // own lines are queued by its set-up below, after this, and stay.
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance()) module->dropPendingAssetRequests();
    // The level starts on the UI thread: construction may have run on the
    // loader's worker, and the set-up works on the game module and the
    // session, which only the UI thread touches.
    if (!m_levelSetUp) {
        m_levelSetUp = true;
        setUpLevel();
        completeSetUp();
    }
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance()) {
        ControllerManager& controllers = module->controllerManager();
        controllers.setCurrentScreen(this);
        // The manager's row holds pointers 0 to 3: the flag of 4 has no
        // place in it and is left out rather than written past the row.
        for (int32_t pointer : k_storyCursorFlagPointers) {
            if (pointer < ControllerManager::k_pointerCount) controllers.setCursorFlag(pointer, 1);
        }
    }
    if (FGraph* graph = storyGraph()) graph->setSystemCursorVisible(true);
}

void StoryModeScreen::awaitBuildDecodes()
{
    finishBuildDecodes();
}

void StoryModeScreen::setUpLevel()
{
    GameSession* play = session();
    if (play == nullptr) return;
    play->startLevel(this);
    MapView* map = mapView();
    const WorldScene* scene = levelWorldScene();
    const int32_t quest = questType();
    if (play->mode() == 0) {
        if (HudPanel* panel = hudPanel()) panel->setUp();
        if (map != nullptr) {
            map->bindScreenOverlays();
            if (quest != k_storyDifferenceQuest && scene != nullptr && scene->getBackgroundTiles() != nullptr)
                map->buildBackgroundTiles(play->currentWorldIndex(), *scene->getBackgroundTiles());
        }
        FactoryContainerWidget* bar = timerBar();
        if (bar != nullptr && play->getLevelTimer() != nullptr) bar->initTimerBar(*play->getLevelTimer());
        buildPenaltySprites();
        if (auto* sprite = storyWidget<SearchableSprite>(m_searchableSprite)) sprite->prepare();
        if (auto* cursor = storyWidget<QueuedVideoSprite>(m_cursorSprite)) cursor->setup();
        if (m_hitThrough.get() != nullptr) m_hitThrough->setHitTestDisabled(true);
        if (quest == k_storyDifferenceQuest) {
            if (m_searchableSprite.get() != nullptr) m_searchableSprite->setVisible(false);
            if (m_questTwoHidden.get() != nullptr) m_questTwoHidden->setVisible(false);
            // The differences are found without hints: the quest's starting
            // hints, counted in when the level was prepared, are taken away.
            if (SearchListGenerator* generator = play->getSearchListGenerator().get())
                generator->hintCounter().hints = 0;
            if (m_fadeSwap.get() != nullptr) m_fadeSwap->setVisible(false);
        }
        engineDelete(m_listener);
        m_listener = engineNew<SearchListListener>(k_memObject);
        m_listener->screen = this;
        m_listener->generator = play->getSearchListGenerator().get();
        if (m_listener->generator != nullptr) m_listener->generator->setInterruptTarget(m_listener);
        const int32_t task = currentTaskType();
        if (map != nullptr && (task < k_firstLateTaskType || task == k_taskAwards))
            map->createOverlaySprites();
        if (m_script != nullptr)
            // The tutorial steps come only with the tutorial the world map's
            // question (or a first visit of the second world) asked for.
            m_script->buildWorldTaskScript(quest == k_storyTutorialQuest ? 0 : play->currentWorldIndex(),
                                           play->isSpecialQuest(), true);
        buildDimmer();
        if (EffectSprite* badge = hintBadge()) {
            // The differences are found without hints: no count to show.
            badge->setup();
            if (quest == k_storyDifferenceQuest) badge->setVisible(false);
        }
        if (m_storyArtImage.get() != nullptr) m_storyArtImage->setVisible(false);
        if (m_storyArtOverlay.get() != nullptr) m_storyArtOverlay->setVisible(false);
        buildMessageLabel();
    }
    const int32_t world = play->currentWorldIndex();
    if (world >= 0 && world < 12 && m_worldPicture.get() != nullptr) {
        const FRef* worldImages[] = {&m_worldImage01, &m_worldImage02, &m_worldImage03, &m_worldImage04,
                                     &m_worldImage05, &m_worldImage06, &m_worldImage07, &m_worldImage08,
                                     &m_worldImage09, &m_worldImage10, &m_worldImage11, &m_worldImage12};
        storyWidget<FImageWidget>(m_worldPicture)->setImage(FRefT<FImage>(*worldImages[world]), true);
    }
    if (quest != k_storyDifferenceQuest) m_levelItems.createMapAnimations(animRecords());
    for (FRef* hidden : {&m_setUpHidden1, &m_setUpHidden2, &m_setUpHidden3})
        if (auto* widget = storyWidget<FWidget>(*hidden)) widget->setVisible(false);
    m_clickCover = makeRef(engineNew<FImageWidget>(k_memObject, this, true));
    m_clickCover->setImage(FRefT<FImage>(m_mapOverlayImage), false);
    m_clickCover->setWidgetColour(k_storyOpaqueBlack);
    m_clickCover->setWidgetRect({0, 0, width(), height()});
    m_clickCover->setWidgetAlpha(0);
    m_clickCover->setAlphaThreshold(0);
    m_clickCover->setVisible(false);
    buildContinuePrompt();
    if (m_secondMapBackdrop.get() != nullptr) m_secondMapBackdrop->setVisible(false);
    buildParticleLayers();
    if (auto* swap = storyWidget<FadeSwapWidget>(m_fadeSwap))
        swap->setSprites(FRefT<FContainer>(m_swapSpritesA), FRefT<FContainer>(m_swapSpritesB));
    if (quest != k_storyTutorialQuest && quest != k_storyDifferenceQuest)
        m_levelItems.createHintSearchableSprites();
    m_flash = makeRef(engineNew<FlashSprite>(k_memObject, this));
    m_flash->start(k_storyOpaqueWhite);
    placeLargeCharacter();
    if (m_teller != nullptr) m_teller->bindParts();
    m_endImage = makeRef(engineNew<FImageWidget>(k_memObject, this, true));
    m_endImage->setImage(FRefT<FImage>(m_mapOverlayImage), false);
    m_endImage->setWidgetRect({0, 0, width(), height()});
    m_endImage->setHitTestDisabled(true);
    m_endImage->setVisible(false);
    m_endImage->setWidgetAlpha(0);
    m_endFade.target = m_endImage.get();
    if (m_script != nullptr) m_script->hidePanel();
    if (m_storyPanel.get() != nullptr) m_storyPanel->setVisible(false);
    if (currentTaskType() != k_taskDimmedPause && m_dimmerHost.get() != nullptr) m_dimmerHost->bringToFront();
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance()) module->stopAllSounds();
    // The world's ambience plays again each time it ends.
    auto* ambience = makeMemberDelegate(this, &StoryModeScreen::replayAmbientSound);
    m_audio.setAmbientEndedCallback(ambience);
    engineFree(ambience);
    m_levelReady = true;
    onSearchListReady();
}

void StoryModeScreen::replayAmbientSound()
{
    if (const WorldScene* scene = levelWorldScene()) StoryAudio::playAmbientSound(scene->getAmbientSound());
}

void StoryModeScreen::buildPenaltySprites()
{
    MapView* map = mapView();
    if (map != nullptr) {
        FRefT<VideoSprite> marker = makeRef(engineNew<VideoSprite>(k_memObject, map, true));
        marker->setVideo(FRefT<FVideo>(m_foundMarkerClip), true);
        marker->setFrameRate(k_markerFps);
        marker->setFrameTime(k_markerFrameMs);
        marker->setVisible(false);
        marker->setWidgetPosition(marker->rect().left, marker->rect().top - map->height() / 8);
        m_foundMarkers[0] = marker;
        // Decoded now, so that the first find shows its marker at once: read
        // into memory only, it would be decoded at that find.
        if (auto* clip = m_foundMarkerClip.as<FAsset>(); clip != nullptr && !clip->isLoaded())
            clip->ensureLoaded();
    }
    FRefT<VideoSprite> cursor = makeRef(engineNew<VideoSprite>(k_memObject, this, true));
    cursor->setVideo(FRefT<FVideo>(m_penaltyCursorClip), true);
    cursor->setFrameRate(k_markerFps);
    cursor->setFrameTime(k_markerFrameMs);
    cursor->setLoops(-1);
    cursor->setVisible(false);
    m_penaltyCursors[0] = cursor;
    for (int32_t i = 0; i < k_penaltyPieces; ++i) {
        FRefT<VideoSprite> piece = makeRef(engineNew<VideoSprite>(k_memObject, this, true));
        piece->setVideo(FRefT<FVideo>(m_penaltyPieceClip), true);
        piece->setFrameRate(k_markerFps);
        piece->setFrameTime(k_markerFrameMs);
        piece->setAngle(75.0f + 120.0f * static_cast<float>(i));
        piece->setLoops(-1);
        piece->setVisible(false);
        m_penaltyPieces[0].push_back(piece);
        m_pieceFlights[0].emplace_back();
        m_pieceFlights[0].back().setTarget(piece.get());
    }
    // The middle piece draws in its own mode.
    m_penaltyPieces[0][1]->setBlendMode(2);
}

void StoryModeScreen::buildDimmer()
{
    FContainer* host = storyWidget<FContainer>(m_dimmerHost);
    if (host == nullptr) return;
    FRefT<FImageWidget> dimmer = makeRef(engineNew<FImageWidget>(k_memObject, host, true));
    dimmer->setImage(FRefT<FImage>(m_pauseBackdropImage), true);
    dimmer->setWidgetRect({dimmer->rect().left, dimmer->rect().top, dimmer->rect().left + width(),
                           dimmer->rect().top + height()});
    dimmer->setVisible(false);
    dimmer->setWidgetColour((dimmer->colour() & 0x00FFFFFFu) | (static_cast<uint32_t>(k_dimmerAlpha) << 24));
    m_dimmer = FRefT<FWidget>(FRef(dimmer));
}

void StoryModeScreen::buildContinuePrompt()
{
    FLabel* label = m_continueLabel.get();
    if (label == nullptr) return;
    label->setVisible(false);
    // It only says that a press anywhere goes on: a press on its words
    // reaches what lies under them (the awards take theirs there).
    label->setHitTestDisabled(true);
    // The prompt shows over the open scene as well as over the dimmer: a
    // dark band behind its words keeps them readable on the light parts of
    // a scene. As the label's decoration it shows, hides and comes to the
    // front with it.
    FRefT<FColorRect> plate = makeRef(engineNew<FColorRect>(k_memObject, nullptr, false));
    plate->setColour(k_promptPlateColour);
    const FRectI at = label->rect();
    plate->setWidgetRect({at.left, at.top - k_promptPlateMargin, at.right, at.bottom + k_promptPlateMargin});
    plate->setHitTestDisabled(true);
    label->setDecoration(FRefT<FWidget>(FRef(plate)));
}

void StoryModeScreen::buildMessageLabel()
{
    FRefT<FLabel> label = makeRef(engineNew<FLabel>(k_memObject, this, true));
    if (m_hudPanel.get() != nullptr) label->setWidgetRect(m_hudPanel->rect());
    label->setFont(FRefT<FFont>(FRef(m_effectFont)));
    label->setHorizontalAlignment(2);
    label->setVerticalAlignment(2);
    const int32_t w = label->width();
    const int32_t h = label->height();
    label->setOrigin(w / 2 - static_cast<int32_t>(w * 0.005), h / 2 - static_cast<int32_t>(h * 0.05));
    label->setColor(k_storyOpaqueBlack);
    label->setVisible(false);
    // The black message sits across the strip's item pictures, many of them
    // black silhouettes: a band of the strip's own face behind the text line
    // keeps it readable. As the label's decoration it shows, hides and comes
    // to the front with the label.
    FRefT<FImageWidget> plate = makeRef(engineNew<FImageWidget>(k_memObject, nullptr, false));
    plate->setImage(FRefT<FImage>(m_hudStrip), false);
    const int32_t line = label->lineHeight();
    const int32_t middle = label->rect().top + h / 2 - static_cast<int32_t>(h * 0.05);
    plate->setWidgetRect(
        {label->rect().left, middle - line / 2 - 4, label->rect().right, middle + line / 2 + 4});
    label->setDecoration(FRefT<FWidget>(FRef(plate)));
    m_messageLabels[0] = label;
}

void StoryModeScreen::buildParticleLayers()
{
    m_timerParticleGroup = makeRef(engineNew<ParticleGroup>(k_memObject, k_timerParticleSprites, this));
    m_timerParticleGroup->setImage(FRefT<FImage>(m_timerParticle));
    m_timerParticlePool = makeRef(engineNew<ParticlePool>(k_memObject, k_timerParticles));
    m_tierGroup = makeRef(engineNew<ParticleGroup>(k_memObject, k_tierSprites, this));
    m_tierGroup->setImage(FRefT<FImage>(m_tierSparkle));
    m_tierPool = makeRef(engineNew<ParticlePool>(k_memObject, k_tierParticles));
}

void StoryModeScreen::placeLargeCharacter()
{
    VideoSprite* speaker = largeCharacter();
    if (speaker == nullptr) return;
    speaker->setVideo(FRefT<FVideo>(m_speakerAClip2), true);
    speaker->setLoops(-1);
    speaker->setFrameRate(k_speakerFps);
    speaker->setFrameTime(k_speakerFrameMs);
    const FPointI centre{width() / 2, static_cast<int32_t>(height() / 3.3)};
    speaker->setWidgetPosition(centre.x - speaker->width() / 2, centre.y - speaker->height() / 2);
    speaker->moveWidgetBy(0, static_cast<int32_t>(speaker->height() * 0.05));
    if (FWidget* portrait = m_portrait.get()) {
        portrait->setWidgetPosition(centre.x - portrait->width() / 2, centre.y - portrait->height() / 2);
        portrait->moveWidgetBy(0, -static_cast<int32_t>(speaker->height() * 0.04));
    }
}

void StoryModeScreen::completeSetUp()
{
    GameSession* play = session();
    Quest* quest = play != nullptr ? play->currentQuest() : nullptr;
    if (CharacterVideoSprite* character = characterSprite()) {
        character->setAlternateSet(questType() == k_storySecondSetQuest);
        character->attach();
    }
    if (quest != nullptr && quest->hasInterruption() && questType() == k_storyInterruptQuest &&
        m_interruptMusic.get() != nullptr)
        m_interruptMusic.as<FAsset>()->loadNow();
    if (questType() == k_storyDifferenceQuest) {
        m_forcedClickStep = false;
        m_panelFlight = false;
        const WorldScene* scene = levelWorldScene();
        m_levelItems.setTaskTable(scene != nullptr ? scene->getDifferences() : nullptr);
        if (FWidget* backdrop = m_secondMapBackdrop.get()) {
            backdrop->setVisible(true);
            if (m_secondMapCover.get() != nullptr) m_secondMapCover->bringToFront();
        }
        setUpDifferenceViews();
        if (MapView* second = m_secondMapView.get(); second != nullptr && m_secondMapArea.get() != nullptr) {
            const FRectI area = m_secondMapArea->rect();
            second->setWidgetRect(area);
        }
        m_levelItems.setTaskTable(scene != nullptr ? scene->getDifferences() : nullptr);
    }
}

void StoryModeScreen::setUpDifferenceViews()
{
    MapView* map = mapView();
    if (map == nullptr) return;
    map->setAutoScrollListener(nullptr);
    if (m_mapArea.get() != nullptr) map->setWidgetRect(m_mapArea->rect());
    auto* second = engineNew<ForwardingMapView>(k_memObject, this, true);
    m_secondMapView = makeRef<MapView>(second);
    second->setMainView(map);
    second->bindScreenOverlays();
    second->resetView(false, {0, 0});
    m_baseImage = makeRef(engineNew<FImageWidget>(k_memObject, map->content(), true));
    m_baseImage->setWidgetPosition(0, 0);
    const WorldScene* scene = levelWorldScene();
    m_baseImage->setImage(scene != nullptr ? FRefT<FImage>(scene->getBaseImage()) : FRefT<FImage>(), true);
    second->addMapChild(m_baseImage.get());
}

void StoryModeScreen::fillCharacterClips()
{
    m_characterClips.setClipSet(false, {m_characterClip, m_characterPose1Clip, m_characterLeadInClip,
                                        m_characterPose2HoldClip, m_characterPose3Clip, m_characterPose4Clip,
                                        m_characterPose5Clip, m_characterPose6Clip});
    m_characterClips.setClipSet(true, {m_altCharacterIdleClip, m_altCharacterPose1Clip, FRef(), FRef(),
                                       m_altCharacterPose3Clip, m_altCharacterPose4Clip,
                                       m_altCharacterPose5Clip, FRef()});
}
