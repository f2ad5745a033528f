/*
 * Builds the shared gameplay screen and keeps its audio and cursor in step with the application
 * and the window. The constructor takes the session from the game module and starts worker decodes
 * of the pause backdrop. It makes each player's sprites and timer completions, then creates the
 * scene of the session's world, or of world 0 without a session. The tile decodes that need that
 * scene start next, followed by the effect layers, which also read the world's animation records.
 * finishBuildDecodes waits for both decodes, the destructor detaches the completions and finish
 * callbacks handed to members, and the activation handlers pause or resume audio and cursor by
 * whether the level runs.
 */
#include "game/gameplay/CommonUIScreen.h"

#include "asset/FAsset.h"
#include "asset/FAssetStream.h"
#include "asset/FRawData.h"
#include "core/FMemory.h"
#include "core/FXmlSerializer.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameParams.h"
#include "game/core/GameSession.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/VideoSprite.h"
#include "game/widgets/WidgetGeometry.h"
#include "game/worlds/NamedRefMap.h"
#include "game/worlds/WorldScene.h"
#include "game/worlds/WorldSceneFactory.h"
#include "image/FImage.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

namespace {

constexpr uint32_t k_commonFlashColour = 0xFFFFFFFFu;

} // namespace

CommonUIScreen::CommonUIScreen()
{
    ZibboUserInterface* module = gameModule();
    if (module != nullptr) m_session = module->getGameSession();
    startBackdropDecode();
    buildPlayerSprites();
    // Each delegate is freed right after it is handed over; one delegate serves both penalty
    // timers.
    FTween::Completion* quake = makeMemberDelegate(this, &CommonUIScreen::stepMapQuake);
    m_quakeTimer.setCompletion(quake);
    freeAndNull(quake);
    FTween::Completion* penaltyEnd = makeMemberDelegate(this, &CommonUIScreen::onPenaltyTimerFinished);
    for (FTimerTween& timer : m_penaltyTimers)
        timer.setCompletion(penaltyEnd);
    freeAndNull(penaltyEnd);
    m_worldScene = makeWorldSceneHandle();
    createWorldScene(m_worldScene, m_session.get() != nullptr ? m_session->currentWorldIndex() : 0);
    // Must follow createWorldScene: the tiles come from that scene.
    startTileDecodes();
    buildEffectLayers();
    // The screen starts with no pause request.
    if (module != nullptr) module->setPauseRequested(false);
}

CommonUIScreen::~CommonUIScreen()
{
    // Callbacks and completions are detached so that none of the delegates bound to this screen
    // runs after it is gone.
    deletePowerUpViews();
    if (ZibboUserInterface* module = gameModule()) module->resumeAudioAndCursor(false);
    m_dimmerFade.setCompletion(nullptr);
    for (FRefT<VideoSprite>& marker : m_clickMarkers)
        if (marker.get() != nullptr) marker->setFinishCallback(nullptr);
    for (FRefT<VideoSprite>& effect : m_foundEffects)
        if (effect.get() != nullptr) effect->setFinishCallback(nullptr);
    for (FRefT<VideoSprite>& marker : m_foundMarkers)
        if (marker.get() != nullptr) marker->setFinishCallback(nullptr);
    m_quakeTimer.setCompletion(nullptr);
    for (FTimerTween& timer : m_penaltyTimers)
        timer.setCompletion(nullptr);
}

void CommonUIScreen::buildPlayerSprites()
{
    // Every player gets a click marker on the shared clip, a found effect at 12 fps with 83 ms
    // frames, an item pop and a flash; markers and effects start hidden and report their end to
    // this screen.
    for (int32_t player = 0; player < k_playerCount; ++player) {
        FRefT<VideoSprite>& marker = m_clickMarkers[player];
        marker = makeRef(engineNew<VideoSprite>(k_memObject, this));
        marker->setVideo(FRefT<FVideo>(m_clickMarkerClip), true);
        marker->setVisible(false);
        VideoSprite::Callback* ended = makeMemberDelegate(this, &CommonUIScreen::onClickMarkerFinished);
        marker->setFinishCallback(ended);
        freeAndNull(ended);

        FRefT<VideoSprite>& effect = m_foundEffects[player];
        effect = makeRef(engineNew<VideoSprite>(k_memObject, this));
        effect->setFrameRate(k_foundEffectFps);
        effect->setFrameTime(k_foundEffectFrameMs);
        effect->setVisible(false);
        VideoSprite::Callback* effectEnded = makeMemberDelegate(this, &CommonUIScreen::onFoundEffectFinished);
        effect->setFinishCallback(effectEnded);
        freeAndNull(effectEnded);

        m_foundItemPops[player] = makeRef(engineNew<FoundItemPop>(k_memObject, this));

        // Laid over the screen in white and hidden, ready for the found
        // effect's end: a flash at construction would blank the level's
        // first frames.
        m_foundFlashes[player] = makeRef(engineNew<FlashSprite>(k_memObject, this));
        m_foundFlashes[player]->prepare(k_commonFlashColour);
        // {-1, -1} marks that the player has no fly target yet.
        m_flyTargets[player] = {-1, -1};
    }
}

void CommonUIScreen::buildEffectLayers()
{
    m_pauseBackdrop = makeRef(engineNew<FImageWidget>(k_memObject, this, true));
    // Hidden before it takes its picture, which workers are decoding: shown,
    // it would wait for the picture here.
    m_pauseBackdrop->setVisible(false);
    m_pauseBackdrop->setImage(FRefT<FImage>(m_pauseBackdropImage), false);
    m_pauseBackdrop->setWidgetSize(width(), screenHeight());
    m_pauseBackdrop->setWidgetPosition(0, 0);
    m_pauseBackdrop->setWidgetAlpha(k_backdropAlpha);
    // Kept behind every other child of the screen, drawn at alpha 200 of 255.
    sendToBack(*m_pauseBackdrop);
    FTween::Completion* dimmed = makeMemberDelegate(this, &CommonUIScreen::onDimmerFadeFinished);
    m_dimmerFade.setCompletion(dimmed);
    freeAndNull(dimmed);
    // Needs m_session, set at the top of the constructor, to pick the world.
    readWorldAnims();
    fillHintImageLists();
    m_particleGroup = makeRef(engineNew<ParticleGroup>(k_memObject, k_particleSprites, this));
    m_particlePool = makeRef(engineNew<ParticlePool>(k_memObject, k_particles));
    ZibboUserInterface* module = gameModule();
    // Without a module or its params the penalty auto-end stays 0, which leaves the 5000 ms end
    // unarmed.
    if (module != nullptr && module->params() != nullptr)
        m_penaltyAutoEnd = static_cast<int32_t>(module->params()->dizzyBirdMax());
    // Particles draw above the rest of the screen built so far.
    if (FContainer* layer = m_particleGroup->layer()) layer->bringToFront();
    m_penaltyFlags = {false, false};
    const int32_t w = width();
    const int32_t h = screenHeight();
    // Three points off screen; for an 800 by 600 screen they are (900, -100) top right, (-100,
    // 300) left middle and (900, 700) bottom right.
    m_exitPoints = {{w + 100, -100}, {-100, h / 2}, {w + 100, h + 100}};
}

void CommonUIScreen::startBackdropDecode()
{
    // The backdrop is the largest of the screen's own pictures; the level
    // set-up on the UI thread shows it. Workers decode it from the start of
    // the build, alongside everything that follows.
    if (m_pauseBackdropImage.as<FAsset>() == nullptr) return;
    m_backdropDecode = std::make_unique<FAssetBatch::Background>(std::vector<FRef>{m_pauseBackdropImage});
}

void CommonUIScreen::startTileDecodes()
{
    // The level lays the tiles out when it is set up on the UI thread; they
    // are decoded while the screen is still built, by workers alongside the
    // layouts that follow.
    const auto* scene = m_worldScene.as<WorldScene>();
    // Only mode 0 with a quest other than the difference quest and a scene with tiles decodes;
    // every other case leaves m_tileDecodes null.
    if (m_session.get() == nullptr || m_session->mode() != 0 ||
        m_session->currentQuestType() == StoryModeScreenHelpers::k_storyDifferenceQuest || scene == nullptr ||
        scene->getBackgroundTiles() == nullptr)
        return;
    std::vector<FRef> tiles;
    for (const auto& [name, tile] : scene->getBackgroundTiles()->entries())
        if (tile.as<FAsset>() != nullptr) tiles.push_back(tile);
    m_tileDecodes = std::make_unique<FAssetBatch::Background>(std::move(tiles));
}

void CommonUIScreen::finishBuildDecodes()
{
    // Null batches are skipped and finished ones are reset, so a second call waits for nothing.
    for (std::unique_ptr<FAssetBatch::Background>* decodes : {&m_backdropDecode, &m_tileDecodes}) {
        if (*decodes == nullptr) continue;
        (*decodes)->finish();
        decodes->reset();
    }
}

void CommonUIScreen::readWorldAnims()
{
    auto* table = FRawData::of(m_animationTable);
    // Without a table the records stay empty.
    if (table == nullptr) return;
    FRefT<FInStream> stream = FAssetStream::make(*table);
    FXmlSerializer serializer(stream, FXmlSerializer::ForContent{});
    loadWorldAnims(serializer, m_session.get() != nullptr ? m_session->currentWorldIndex() : 0,
                   m_animRecords);
}

void CommonUIScreen::fillHintImageLists()
{
    const FRef* even[] = {&m_hintBling1Image, &m_hintBling2Image, &m_hintBling3Image, &m_hintBling4Image,
                          &m_hintBling5Image, &m_hintBling6Image, &m_hintBling7Image, &m_hintBling8Image,
                          &m_hintBling9Image, &m_hintBling10Image};
    const FRef* odd[] = {&m_hintPanel1Image, &m_hintPanel2Image, &m_hintPanel3Image, &m_hintPanel4Image,
                         &m_hintPanel5Image, &m_hintPanel6Image, &m_hintPanel7Image, &m_hintPanel8Image,
                         &m_hintPanel9Image, &m_hintPanel10Image};
    // Appends, so the ten bling images go to list A and the ten panel images to list B in number
    // order; the constructor fills them once.
    for (const FRef* image : even)
        m_hintImagesA.push_back(*image);
    for (const FRef* image : odd)
        m_hintImagesB.push_back(*image);
}

void CommonUIScreen::onActivate()
{
    PauseHostScreen::onActivate();
    if (FLabel* label = m_taskLabel.get()) {
        // The task label starts transparent, hidden and ignoring hits, moved to its rect's left
        // and bottom, and becomes the target of its fade.
        label->setColor(k_taskLabelColour);
        label->setAlpha(0);
        label->rebuildGlyphRuns();
        label->setHitTestDisabled(true);
        label->setVisible(false);
        label->setWidgetPosition(label->rect().left, label->rect().bottom);
        m_taskLabelFade.target = label;
    }
    if (ZibboUserInterface* module = gameModule()) {
        // An inactive overlay keeps audio and cursor paused; otherwise they resume with true,
        // unlike the false passed by the app and window handlers.
        if (module->hasInactiveOverlay())
            module->pauseAudioAndCursor(false);
        else
            module->resumeAudioAndCursor(true);
    }
    // Enabled for the options overlay, but not shown: the buttons are the
    // screen's own children and would float over the level until the overlay
    // opens (which hides them again outside the main menu).
    for (FButton* button : {m_resetButton.get(), m_displayModeButton.get()}) {
        if (button != nullptr) button->setEnabled(true);
    }
}

void CommonUIScreen::onAppActivated()
{
    // Audio resumes only while the pause overlay is closed; m_appActive is set either way.
    if (ZibboUserInterface* module = gameModule(); module != nullptr && isLevelRunning())
        module->resumeAudioAndCursor(false);
    m_appActive = true;
}

void CommonUIScreen::onAppDeactivated()
{
    if (ZibboUserInterface* module = gameModule()) module->pauseAudioAndCursor(false);
    m_appActive = false;
}

void CommonUIScreen::onWindowMinimized()
{
    // Unlike onAppDeactivated, m_appActive is left as it is.
    if (ZibboUserInterface* module = gameModule()) module->pauseAudioAndCursor(false);
}

void CommonUIScreen::onWindowRestored()
{
    // Same resume rule as onAppActivated, without touching m_appActive.
    if (ZibboUserInterface* module = gameModule(); module != nullptr && isLevelRunning())
        module->resumeAudioAndCursor(false);
}
