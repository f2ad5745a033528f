/*
 * One world's node on the world map: its quest tag clip, map pieces, ambient sprites, name label,
 * quest icon and lock overlay. The screen calls update every frame; it runs the node's opening or
 * highlighted work and then updatePhase with the owner's current phase number, so which clip or
 * fade advances depends on that phase. Reveals span several frames: revealMapPiece and
 * startOpenReveal only set flags, start sounds, the sparkle or the open timer, and the phase cases
 * later start the fades and clear the flags once everything is opaque and the sparkle or timer has
 * stopped. Assets, phase, sparkle, open timer and the shown node are all read from the owner.
 */
#include "game/worldmap/WorldMapNode.h"

#include "game/worldmap/WorldMapScreen.h"

#include "core/FMemory.h"
#include "game/widgets/ImageRectFlipped.h"
#include "game/widgets/VideoSprite.h"
#include "game/widgets/WidgetGeometry.h"
#include "image/FImage.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

namespace {

// The tag clip for each quest type, indexed by the same type that setTag and playTagAnimation
// check against k_tagTypes.
constexpr int32_t k_tagClips[WorldMapNode::k_tagTypes] = {0x10BA, 0x10BB, 0x10BC, 0x10BD};
// Icons by quest type 0..3.
constexpr int32_t k_questIcons[WorldMapNode::k_tagTypes] = {0x10B3, 0x10B4, 0x10B5, 0x10B2};
constexpr int32_t k_pieceRevealSound = 0x10C2;
constexpr int32_t k_tagFinishedSound = 0x10C4;
constexpr int32_t k_worldOpenSound = 0x10C8;
constexpr int32_t k_nodeSelectSound = 0x10C9;

// The top byte of the widget colour is read as alpha: 255 counts as fully shown and 0 as hidden in
// the checks below.
uint8_t alphaOf(const FWidget& widget)
{
    return static_cast<uint8_t>(widget.widgetColour() >> 24);
}

} // namespace

// The piece fade gets its speed here and its target on each reveal. The tag sprite is made only
// when the owner and its map container exist, so every use of m_tag checks it for null.
WorldMapNode::WorldMapNode(WorldMapScreen* owner) : m_owner(owner)
{
    m_pieceFade.setSpeed(1.0f);
    if (owner != nullptr && owner->mapContainerWidget() != nullptr)
        m_tag = makeRef(engineNew<VideoSprite>(k_memObject, owner->mapContainerWidget(), true));
}

WorldMapNode::~WorldMapNode()
{
    // The tag is a child of the map container, so its finish callback, which points at this node,
    // is cleared before the node goes.
    if (m_tag.get() != nullptr) m_tag->setFinishCallback(nullptr);
    m_ambientSprites.clear();
    m_openFades.clear();
}

bool WorldMapNode::worldUnlocked() const
{
    // A world outside the session's world list, or with no session, reads as locked.
    return m_owner->worldOpen(m_index);
}

// Returns the piece to reveal for a quest type, or null. World index 11 takes the layout piece at
// the type's position, for types 0-2 only. Other worlds scan from position questType onward and
// take the first piece not fully opaque: type 1 with pieces at alpha 255, 255, 0 skips piece 1 and
// returns piece 2.
FWidget* WorldMapNode::pickMapPiece(int32_t questType)
{
    if (m_index == 11) {
        // World 12's pieces follow the quest type one to one.
        const std::vector<FRefT<FWidget>>& pieces = m_owner->layoutPieces(11);
        if (questType >= 0 && questType <= 2 && static_cast<std::size_t>(questType) < pieces.size())
            return pieces[static_cast<std::size_t>(questType)].get();
        return nullptr;
    }
    if (questType < 0 || questType > 3) return nullptr;
    // A type-3 quest would start past the three pieces: the scan is bounded.
    for (auto i = static_cast<std::size_t>(questType); i < m_mapPieces.size(); ++i) {
        FWidget* piece = m_mapPieces[i].get();
        if (piece != nullptr && alphaOf(*piece) < 255) return piece;
    }
    return nullptr;
}

bool WorldMapNode::revealMapPiece(FWidget* piece)
{
    // Outside the new-map-piece phase, or with no piece, nothing changes and the caller gets
    // false.
    if (piece == nullptr || m_owner->phase() != WorldMapScreen::k_phaseNewMapPiece) return false;
    // The piece is made visible at alpha 0; the fade up to 255 is started later by updatePhase
    // case 2, not here.
    piece->setWidgetAlpha(0);
    piece->setVisible(true);
    m_owner->centerLeftOfLevel(m_index);
    if (VideoSprite* sparkle = m_owner->revealSparkle(); sparkle != nullptr) {
        // A piece that is not an image widget, or has no image, puts the sparkle at the centre of
        // this empty rect.
        FRectI source{0, 0, 0, 0};
        if (auto* image = dynamic_cast<FImageWidget*>(piece);
            image != nullptr && image->getImage().get() != nullptr)
            source = getImageRectFlipped(image->getImage().get());
        sparkle->centerWidgetOnPoint(FWidget::getRectCenter(source));
        sparkle->bringToFront();
        sparkle->setVisible(true);
        sparkle->play(false);
    }
    m_owner->playSound(m_owner->asset(k_pieceRevealSound));
    // One fade tween serves every reveal of this node; a new reveal retargets it.
    m_pieceFade.target = piece;
    m_pieceRevealing = true;
    return true;
}

void WorldMapNode::hideMapPieces()
{
    for (const FRefT<FWidget>& piece : m_mapPieces) {
        if (piece.get() != nullptr) piece->setWidgetAlpha(0);
    }
}

// The reminder flag is set even when the type is out of range or there is no tag; only a valid
// type and an existing tag start the type's clip.
void WorldMapNode::setTag(int32_t questType)
{
    m_hasQuestReminder = true;
    if (questType < 0 || questType >= k_tagTypes || m_tag.get() == nullptr) return;
    m_reminderQuest = questType;
    m_tag->setVideo(FRefT<FVideo>(m_owner->asset(k_tagClips[questType])), false);
    m_tag->play(false);
    m_tag->bringToFront();
}

// Like setTag, but the clip runs at k_tagFps with a finish callback that clears m_tagAnimating.
// The view is centred beside the level for type 3 and around it otherwise. An invalid type leaves
// m_tagAnimating false, so phase 6 snaps any playing tag to its end frame.
void WorldMapNode::playTagAnimation(int32_t questType)
{
    m_hasQuestReminder = true;
    if (questType < 0 || questType >= k_tagTypes || m_tag.get() == nullptr) {
        m_tagAnimating = false;
        return;
    }
    m_tag->setVideo(FRefT<FVideo>(m_owner->asset(k_tagClips[questType])), false);
    m_reminderQuest = questType;
    m_tagAnimating = true;
    if (questType == 3)
        m_owner->centerLeftOfLevel(m_index);
    else
        m_owner->centerAroundLevel(m_index);
    m_tag->setLoops(0);
    m_tag->setAnimationFrameRate(k_tagFps);
    auto* finished = makeMemberDelegate(this, &WorldMapNode::onTagAnimationFinished);
    m_tag->setFinishCallback(finished);
    engineFree(finished);
    m_tag->play(false);
}

void WorldMapNode::onTagAnimationFinished(VideoSprite&)
{
    // The reminder walk moves on when the next reminder is presented, not
    // here, so that no reminder is skipped.
    m_owner->playSound(m_owner->asset(k_tagFinishedSound));
    m_tagAnimating = false;
}

// The tag becomes the looping selected clip (loops -1), and the icon of m_reminderQuest is centred
// on it. A reminder type outside 0-3 clears the icon's image but still shows the icon.
void WorldMapNode::showSelectedTag()
{
    if (m_tag.get() == nullptr) return;
    m_tag->setPlaying(false);
    m_tag->setVideo(FRefT<FVideo>(m_owner->asset(WorldMapNode::k_selectedTagClip)), false);
    m_tag->setLoops(-1);
    m_tag->play(false);
    m_tag->setVisible(true);
    if (m_questIcon.get() == nullptr) return;
    if (m_reminderQuest >= 0 && m_reminderQuest < k_tagTypes)
        m_questIcon->setImage(FRefT<FImage>(m_owner->asset(k_questIcons[m_reminderQuest])), true);
    else
        m_questIcon->setImage(FRefT<FImage>(), false);
    m_questIcon->setVisible(true);
    m_questIcon->bringToFront();
    centerWidgetOnWidget(*m_questIcon, *m_tag);
}

// Sets m_opening for the ambient play in update and m_openReveal for phase 5. Phase 5 starts the
// fades only after the open timer's completion has set the owner's node-tween flag.
void WorldMapNode::startOpenReveal()
{
    m_opening = true;
    m_owner->centerLeftOfLevel(m_index);
    m_owner->openTimer().start(WorldMapScreen::k_openTimerMs);
    m_owner->playSound(m_owner->asset(k_worldOpenSound));
    m_openReveal = true;
}

// Each ambient sprite starts at alpha 0 with 3 loops and gets its own fade to 255. The fades are
// kept in m_openFades so that phase 5 can advance them and check that each has become opaque.
void WorldMapNode::startOpenFades()
{
    m_openFading = true;
    for (const FRefT<VideoSprite>& sprite : m_ambientSprites) {
        sprite->setWidgetAlpha(0);
        sprite->setLoops(3);
        sprite->play(false);
        auto fade = std::make_unique<WidgetFadeTween>();
        fade->setSpeed(1.0f);
        fade->target = sprite.get();
        startAlphaFade(*fade, 255, k_fadeMs);
        m_openFades.push_back(std::move(fade));
    }
}

// A closed world shows no ambient animation: each sprite is stopped and transparent, and the lock
// overlay shows if there is one.
void WorldMapNode::showClosed()
{
    for (const FRefT<VideoSprite>& sprite : m_ambientSprites) {
        sprite->setPlaying(false);
        sprite->setWidgetAlpha(0);
    }
    if (m_lockOverlay.get() != nullptr) m_lockOverlay->setVisible(true);
}

// Three exclusive states. While opening, the sprites advance until any one stops after its 3
// loops; then all switch to endless loops and opening ends. While highlighted, the select sound
// plays only on the frame the name becomes visible on an unlocked world, and only visible,
// non-transparent, playing sprites advance. Otherwise the name hides. The phase work runs in every
// state.
void WorldMapNode::update(int32_t elapsed)
{
    if (m_opening) {
        if (m_nameLabel.get() != nullptr) m_nameLabel->setVisible(true);
        bool oneStopped = false;
        for (const FRefT<VideoSprite>& sprite : m_ambientSprites) {
            sprite->update(elapsed);
            if (!sprite->isPlaying()) oneStopped = true;
        }
        if (oneStopped) {
            for (const FRefT<VideoSprite>& sprite : m_ambientSprites) {
                sprite->setLoops(-1);
                sprite->play(false);
            }
            m_opening = false;
        }
    } else if (m_isActive) {
        if (m_nameLabel.get() != nullptr) {
            if (!m_nameLabel->isVisible() && worldUnlocked())
                m_owner->playSound(m_owner->asset(k_nodeSelectSound));
            m_nameLabel->setVisible(true);
        }
        for (const FRefT<VideoSprite>& sprite : m_ambientSprites) {
            if (sprite->isVisible() && alphaOf(*sprite) != 0 && sprite->isPlaying()) sprite->update(elapsed);
        }
    } else if (m_nameLabel.get() != nullptr) {
        m_nameLabel->setVisible(false);
    }
    updatePhase(m_owner->phase(), elapsed);
}

void WorldMapNode::updatePhase(int32_t phase, int32_t elapsed)
{
    switch (phase) {
    // A tag still playing jumps to its end frame and stops, so it shows its final picture without
    // animating.
    case 0:
        if (m_tag.get() != nullptr && m_tag->isPlaying()) {
            m_tag->setVisible(true);
            m_tag->seekAndShow(m_tag->endFrame());
            m_tag->setPlaying(false);
        }
        break;
    case 2:
        if (m_pieceRevealing) {
            VideoSprite* sparkle = m_owner->revealSparkle();
            if (sparkle != nullptr && sparkle->isPlaying()) sparkle->update(elapsed);
            const bool sparklePlaying = sparkle != nullptr && sparkle->isPlaying();
            // The piece fade starts once the sparkle is past k_sparkleFadeFrame, has stopped, or
            // is missing. m_pieceFading keeps the fade from restarting on later frames.
            if (!m_pieceFading &&
                (sparkle == nullptr || sparkle->currentFrame() > k_sparkleFadeFrame || !sparklePlaying)) {
                startAlphaFade(m_pieceFade, 255, k_fadeMs);
                m_pieceFading = true;
            }
            // The reveal ends only when the piece is fully opaque and the sparkle has also
            // finished.
            if (m_pieceFading && m_pieceFade.target != nullptr && alphaOf(*m_pieceFade.target) == 255 &&
                !sparklePlaying) {
                m_pieceFading = false;
                m_pieceRevealing = false;
            }
        }
        if (m_pieceFade.isActive()) m_pieceFade.update(elapsed);
        break;
    case 5:
        if (m_openReveal && m_owner->nodeTweenDone() && !m_openFading) startOpenFades();
        if (m_openReveal && m_openFading) {
            bool allOpaque = true;
            for (const std::unique_ptr<WidgetFadeTween>& fade : m_openFades) {
                if (fade->isActive()) fade->update(elapsed);
                if (fade->target != nullptr && alphaOf(*fade->target) != 255) allOpaque = false;
            }
            // The reveal stays on until every fade target is at 255 and the open timer is no
            // longer running.
            if (allOpaque && !m_owner->openTimer().isActive()) {
                m_openFading = false;
                m_openReveal = false;
            }
        }
        break;
    case 6:
        if (m_tag.get() != nullptr && m_tag->isPlaying()) {
            m_tag->setVisible(true);
            // A tag with a running animation advances; a tag playing without one is snapped to its
            // end frame and stopped.
            if (m_tagAnimating) {
                m_tag->update(elapsed);
            } else {
                m_tag->seekAndShow(m_tag->endFrame());
                m_tag->setPlaying(false);
            }
        }
        break;
    case 7:
        // Only the world the hand-over glided to points at its quest: its tag
        // turns into the looping selected clip with the quest's icon over it.
        if (m_owner->shownNode() != this || m_tag.get() == nullptr) break;
        // The selected clip is installed once; on later frames it only advances.
        if (m_tag->video().get() != m_owner->asset(k_selectedTagClip).get()) {
            showSelectedTag();
        } else {
            m_tag->update(elapsed);
            // The clip stays directly under its icon: above the map's other
            // widgets, never over the icon.
            if (m_questIcon.get() != nullptr && m_questIcon->parent() == m_tag->parent())
                m_tag->placeBelow(*m_questIcon);
        }
        break;
    default:
        break;
    }
}
