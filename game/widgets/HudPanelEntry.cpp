/*
 * Shows one entry of a player's HUD strip, listing one or more searchable items with their sprites
 * on the play field. addItem records an item and picks a layout by the session's task type
 * (character, difference or picture). It builds the background, icon, badge and overlay images and
 * adds the sprite to a point map that later clicks walk through to scroll the map view. Each
 * update counts the items not yet done. When that count drops it sends feedback, clears the
 * highlight and moves the hint; it also rewrites a difference caption, rebuilds the count badge,
 * and completes the entry at zero. Selection, highlight, activation and slides change images and
 * visibility and report to the player's HudEntryPanel. storyHudHandleEntryEvent spends a hint to
 * reveal an entry's item or point at it, or refuses the request.
 */
#include "game/widgets/HudPanelEntry.h"

#include "core/FMemory.h"
#include "core/FString.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/HintCounter.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/SearchableObject.h"
#include "game/widgets/HudEntryHost.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/MapView.h"
#include "game/widgets/PlayFieldServices.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "image/FImage.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Task types by the layout their entries take.
bool hudEntryUsesCharacterLayout(int32_t taskType)
{
    return (taskType >= 0 && taskType <= 4) || taskType == 7;
}

bool hudEntryUsesPictureLayout(int32_t taskType)
{
    return taskType == 5 || taskType == 6 || taskType == 8 || (taskType >= 12 && taskType <= 14);
}

constexpr int32_t k_hudDifferenceTask = 9;
constexpr int32_t k_hudSilhouetteTask = 6;
constexpr int32_t k_hudPhotographTask = 8;
constexpr int32_t k_hudWideIconTask = 0;
constexpr int32_t k_hudShiftedIconTask = 7;
constexpr int32_t k_hudWideIconWorld = 11;
constexpr int32_t k_hudTextItemType = 2;
constexpr int32_t k_hudTextSpriteKind = 1;
// 0.9 in single precision: a label 100 pixels wide becomes 89.
constexpr double k_hudTextLabelShare = 0.8999999761581421;
constexpr float k_hudTextLineSpacing = 0.75f;
const char* const k_hudNumDiff = "<NumDiff>";

// Captions of the special-search task types 0, 1, 2, 3, 4 and 7.
int32_t hudEntryCaptionText(int32_t taskType)
{
    switch (taskType) {
    case 0:
        return 5;
    case 1:
        return 7;
    case 2:
        return 6;
    case 3:
        return 8;
    case 4:
        return 3;
    case 7:
        return 4;
    default:
        return -1;
    }
}

bool hudItemDone(const SearchableObject* item)
{
    // Marked and found items both count as done when update works out the remaining count.
    return item->state() == SearchableObject::k_stateMarked ||
           item->state() == SearchableObject::k_stateFound;
}

void hudSetAlphaByte(FImageWidget& widget, uint8_t alpha)
{
    widget.setWidgetColour((widget.colour() & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}

} // namespace

// The point cursor starts at the end of the empty point map.
HudPanelEntry::HudPanelEntry() : m_pointCursor(m_spritePoints.end()) {}

HudPanelEntry::HudPanelEntry(FContainer* parent)
    : FContainer(parent, true), m_pointCursor(m_spritePoints.end())
{
}

HudPanelEntry::~HudPanelEntry()
{
    m_weakSelf.clear();
    m_slideTween.setActive(false);
    m_spritePoints.clear();
    m_items.clear();
    m_sprites.clear();
}

GameSession* HudPanelEntry::session() const
{
    PlayFieldServices* play = PlayFieldServices::instance();
    return play != nullptr ? play->gameSession() : nullptr;
}

int32_t HudPanelEntry::currentTaskType() const
{
    GameSession* current = session();
    // With no session, or in alternate mode, the entry acts as task type 6, which takes the
    // picture layout.
    if (current == nullptr || (m_screen != nullptr && m_screen->isAlternateMode())) return 6;
    return current->getCurrentTaskType();
}

bool HudPanelEntry::normalDifficulty() const
{
    GameSession* current = session();
    // With no session, play counts as normal difficulty.
    return current == nullptr || current->isNormalDifficulty();
}

int32_t HudPanelEntry::firstPlayer() const
{
    // The entry's player is that of its first item, and 0 while it has none.
    return m_items.empty() ? 0 : m_items.front()->player();
}

HudEntryPanel* HudPanelEntry::panel() const
{
    return m_screen != nullptr ? m_screen->getPlayerPanel(firstPlayer()) : nullptr;
}

void HudPanelEntry::playSound(const FRef& sound) const
{
    if (PlayFieldServices* play = PlayFieldServices::instance()) play->playSound(sound, k_soundLevel);
}

FRefT<FImage> HudPanelEntry::image(int32_t assetId) const
{
    return m_screen != nullptr ? m_screen->hudImage(assetId) : FRefT<FImage>();
}

int32_t HudPanelEntry::cellWidth() const
{
    // The cell's width is the strip's size unit. Its picture may not have
    // been drawn yet (the first entry of a level comes before any cell is
    // shown), and an image reads no size until it is loaded.
    const FRefT<FImage> cell = image(k_cellImage);
    return cell.get() != nullptr && cell->hasPixels() ? cell->width() : 0;
}

FRefT<FImageWidget> HudPanelEntry::newImage()
{
    return makeRef(engineNew<FImageWidget>(k_memObject, this, true));
}

bool HudPanelEntry::isTextEntry() const
{
    return !m_items.empty() && m_items.front()->type() == k_hudTextItemType;
}

bool HudPanelEntry::isSliding() const
{
    return m_slideTween.isActive();
}

void HudPanelEntry::captionForTaskType(FRefT<FString>& text, int32_t taskType)
{
    const int32_t id = hudEntryCaptionText(taskType);
    // For task types without a caption (id -1) the text is left unchanged.
    if (id >= 0 && m_screen != nullptr) text = m_screen->hudText(id);
}

void HudPanelEntry::forgetSprite(const SearchableSprite* sprite)
{
    // Removes the sprite from both the list and the point map. The cursor steps past the point
    // before it is erased, so it never refers to a removed element.
    m_sprites.erase(std::remove(m_sprites.begin(), m_sprites.end(), sprite), m_sprites.end());
    const auto point = m_spritePoints.find(const_cast<SearchableSprite*>(sprite));
    if (point == m_spritePoints.end()) return;
    if (m_pointCursor == point) ++m_pointCursor;
    m_spritePoints.erase(point);
}

SearchableSprite* HudPanelEntry::findFindableSprite() const
{
    for (SearchableSprite* sprite : m_sprites) {
        // Picks the first sprite whose item is still listed, in the order the sprites were added.
        if (sprite->item() != nullptr && sprite->item()->state() == SearchableObject::k_stateListed)
            return sprite;
    }
    return nullptr;
}

void HudPanelEntry::buildCaption(int32_t width, int32_t height)
{
    m_caption = makeRef(engineNew<FLabel>(k_memObject, this, true));
    m_caption->setWidgetRect({0, 0, width, height});
    // The origin sits at the label's centre, and both alignments are set to 2.
    m_caption->setOrigin(width / 2, height / 2);
    m_caption->setVerticalAlignment(2);
    m_caption->setHorizontalAlignment(2);
    if (m_screen != nullptr) m_caption->setFont(m_screen->hudFont(k_captionFont));
    m_caption->setColor(k_captionColour);
    if (m_captionText.get() != nullptr) m_caption->setText(*m_captionText);
}

void HudPanelEntry::keepImages(int32_t normal, int32_t selected, int32_t highlight, int32_t overlay,
                               int32_t selector)
{
    m_normalBackground = image(normal);
    // m_background has to exist before this call; addItem creates it before any layout runs.
    m_background->setImage(m_normalBackground, true);
    m_selectedBackground = image(selected);
    m_highlightImage = image(highlight);
    // A negative overlay id means no overlay image.
    m_overlayImage = overlay >= 0 ? image(overlay) : FRefT<FImage>();
    m_selectorImage = image(selector);
}

void HudPanelEntry::keepCharacterImages()
{
    keepImages(k_characterBackground, k_characterSelected, k_highlightImage, -1, k_characterSelector);
}

void HudPanelEntry::layOutCharacter(SearchableSprite& sprite, const FRefT<FImage>& picture, int32_t cell)
{
    const int32_t taskType = currentTaskType();
    const int32_t panelWidth = parent() != nullptr ? parent()->width() : 0;
    // A character entry spans the panel's width and is one cell tall.
    setWidgetSize(panelWidth, cell);
    keepCharacterImages();
    m_background->setWidgetSize(width(), height());
    m_sprites.push_back(&sprite);
    m_icon = newImage();
    m_icon->setWidgetPosition(0, 0);
    if (picture.get() == nullptr) {
        // Without a picture the icon shows the sprite's own image at its natural size.
        m_icon->setImage(m_sprites.back()->getImage(), true);
    } else {
        m_icon->setImage(picture, true);
        if (taskType == k_hudShiftedIconTask) {
            const int32_t w = m_icon->width();
            // The shift scales with the icon: an icon 84 wide moves by -3 and 2.
            m_icon->moveWidgetBy(w / -28, w / 42);
        }
        GameSession* current = session();
        // In that one world, task type 0 stretches the icon to the entry's full width; elsewhere
        // it is one cell square.
        if (taskType == k_hudWideIconTask && current != nullptr &&
            current->currentWorldIndex() == k_hudWideIconWorld)
            m_icon->setWidgetSize(width(), cell);
        else
            m_icon->setWidgetSize(cell, cell);
    }
    captionForTaskType(m_captionText, taskType);
    buildCaption(width(), height());
}

void HudPanelEntry::layOutDifference(SearchableSprite& sprite, int32_t cell)
{
    const int32_t panelWidth = parent() != nullptr ? parent()->width() : 0;
    setWidgetSize(panelWidth, cell);
    m_background->setImage(image(k_differenceBackground), true);
    // The normal background is the character one, not the difference one on show, so a deselect
    // switches to it.
    m_normalBackground = image(k_characterBackground);
    m_background->setWidgetSize(width(), height());
    m_sprites.push_back(&sprite);
    if (m_screen != nullptr) m_captionText = m_screen->hudText(k_differenceCaption);
    buildCaption(width(), height());
}

void HudPanelEntry::layOutPicture(SearchableObject& item, SearchableSprite& sprite,
                                  const FRefT<FImage>& picture, const FRefT<FImage>& alternative,
                                  const FRefT<FString>& panelText, int32_t cell)
{
    const int32_t taskType = currentTaskType();
    const bool bonus = item.isInterruptItem();
    m_sprites.push_back(&sprite);
    m_icon = newImage();
    m_icon->setWidgetPosition(0, 0);
    // Silhouettes are drawn black only for normal, non-bonus, non-text entries.
    if (taskType == k_hudSilhouetteTask && !bonus && normalDifficulty() && !isTextEntry())
        m_icon->setWidgetColour(0xFF000000u);
    // An item added after the first resets the new icon to white.
    if (m_sprites.size() > 1) m_icon->setWidgetColour(0xFFFFFFFFu);
    const FRefT<FImage>& shown = picture.get() != nullptr ? picture : m_sprites.back()->getImage();
    // A bonus (interrupt) item takes task type 4's caption and character images, with a one-cell
    // icon.
    if (bonus) {
        captionForTaskType(m_captionText, 4);
        FWidget* playerPanel = parent();
        buildCaption(playerPanel != nullptr ? playerPanel->width() : cell,
                     playerPanel != nullptr ? playerPanel->height() : cell);
        setWidgetSize(playerPanel != nullptr ? playerPanel->width() : cell, cell);
        keepCharacterImages();
        m_background->setWidgetSize(width(), height());
        m_iconShown = 1;
        m_icon->setImage(shown, true);
        m_icon->setWidgetPosition(0, 0);
        m_icon->setWidgetSize(cell, cell);
    } else if (isTextEntry()) {
        // The picture is kept so that revealItem can show it later.
        m_itemImage = picture;
        keepImages(k_textNormal, k_textSelected, k_textHighlight, k_textOverlay, k_textSelector);
        setWidgetSize(m_normalBackground.get() != nullptr ? m_normalBackground->width() : cell, cell);
        m_background->setWidgetSize(width(), height());
        m_iconShown = 0;
        if (panelText.get() != nullptr) {
            m_textLabel = makeRef(engineNew<FLabel>(k_memObject, this, true));
            // The label gets 0.9 of each side, offset by a tenth: on an entry 100 wide it starts
            // at 10 and is 89 wide.
            const int32_t w = static_cast<int32_t>(width() * k_hudTextLabelShare);
            const int32_t h = static_cast<int32_t>(height() * k_hudTextLabelShare);
            const int32_t x = static_cast<int32_t>(width() * 0.1);
            const int32_t y = static_cast<int32_t>(height() * 0.1);
            m_textLabel->setWidgetRect({x, y, x + w, y + h});
            m_textLabel->setVerticalAlignment(2);
            m_textLabel->setHorizontalAlignment(2);
            m_textLabel->enableWordWrap();
            if (m_screen != nullptr) m_textLabel->setFont(m_screen->hudFont(k_textFont));
            m_textLabel->setLineSpacing(k_hudTextLineSpacing);
            m_textLabel->setText(*panelText);
            m_textLabel->setColor(0xFF000000u);
            const FPointI measured = m_textLabel->measureText();
            // If the text overflows, one smaller font is tried, and nothing further is done if
            // that overflows too.
            if ((measured.x > w || measured.y > h) && m_screen != nullptr)
                m_textLabel->setFont(m_screen->hudFont(k_smallTextFont));
            m_textLabel->bringToFront();
            // The icon stays empty while the text shows; revealItem later puts the kept picture in
            // its place.
            m_icon->setImage(FRefT<FImage>(), false);
        } else if (alternative.get() != nullptr) {
            m_icon->setImage(alternative, true);
        } else {
            m_icon->setImage(shown, true);
        }
        // Outside normal difficulty a text entry is revealed at once.
        if (!normalDifficulty()) {
            m_iconShown = 1;
            revealItem();
        }
    } else {
        keepImages(k_cellImage, k_pictureSelected, k_highlightImage, k_pictureOverlay, k_pictureSelector);
        setWidgetSize(cell, cell);
        m_background->setWidgetSize(cell, cell);
        m_iconShown = 1;
        m_icon->setImage(shown, true);
    }
    // Non-bonus icons fill the whole entry, while bonus icons stay one cell.
    if (!bonus) m_icon->setWidgetSize(width(), height());
    m_badge = newImage();
    m_badge->setWidgetSize(cell, cell);
    m_badge->bringToFront();
    // For photographs the draw order from the back becomes backing, icon, background.
    if (taskType == k_hudPhotographTask && !bonus) {
        m_normalBackground = image(k_photoNormal);
        m_selectedBackground = image(k_photoSelected);
        m_icon->placeBelow(*m_background);
        m_photoBacking = newImage();
        m_photoBacking->setImage(image(k_cellImage), true);
        m_photoBacking->placeBelow(*m_icon);
    }
}

void HudPanelEntry::addItem(SearchableObject& item, SearchableSprite& sprite, const FRefT<FImage>& picture,
                            const FRefT<FImage>& alternative, const FRefT<FString>& panelText,
                            int32_t groupKey)
{
    // Nothing is recorded without a host.
    if (m_screen == nullptr) return;
    m_items.push_back(&item);
    // A dirty badge is rebuilt on the next update.
    m_badgeDirty = true;
    m_groupKey = groupKey;
    m_background = newImage();
    m_background->setWidgetPosition(0, 0);
    const int32_t cell = cellWidth();
    const int32_t taskType = currentTaskType();
    // A task type that fits no layout gets only the background and overlay.
    if (hudEntryUsesCharacterLayout(taskType))
        layOutCharacter(sprite, picture, cell);
    else if (taskType == k_hudDifferenceTask)
        layOutDifference(sprite, cell);
    else if (hudEntryUsesPictureLayout(taskType))
        layOutPicture(item, sprite, picture, alternative, panelText, cell);
    m_overlay = newImage();
    m_overlay->setWidgetPosition(0, 0);
    m_overlay->setVisible(true);
    // Photograph entries get no overlay image.
    if (taskType != k_hudPhotographTask) m_overlay->setImage(m_overlayImage, false);
    m_overlay->setWidgetSize(m_background->width(), m_background->height());
    m_overlay->setHitTestDisabled(true);
    m_background->setHitTestDisabled(false);
    if (m_icon.get() != nullptr) m_icon->setHitTestDisabled(true);
    if (m_badge.get() != nullptr) m_badge->setHitTestDisabled(true);
    // (-1, -1) means the sprite's map point has not been fetched yet. emplace leaves a point
    // already in the map as it is, and the cursor starts over.
    m_spritePoints.emplace(&sprite, FPointI{-1, -1});
    m_pointCursor = m_spritePoints.begin();
    // A new entry waits out of play (hidden, its items unseen and not to be
    // found) until the story's refresh of the strip puts it in play, so that
    // no more places are in play than the strip shows; an item that no
    // player's strip lists (index 2) is in play at once.
    setActive(m_items.front()->player() == SearchableObject::k_playerWithoutStrip);
}

void HudPanelEntry::rebuildBadge(int32_t cell)
{
    // One item left hides the badge, 2 to 6 show badge images k_firstBadge + 0 to + 4 (4 left
    // gives + 2), and 7 shows + 5 at its natural size. Zero or more than 7 leave the badge as it
    // was.
    if (m_remaining == 1) {
        m_badge->setImage(FRefT<FImage>(), false);
        m_badge->setVisible(false);
    } else if (m_remaining >= 2 && m_remaining <= 6) {
        m_badge->setImage(image(k_firstBadge + m_remaining - 2), false);
        m_badge->setWidgetRect({0, 0, cell, cell});
        m_badge->setVisible(true);
    } else if (m_remaining == 7) {
        m_badge->setImage(image(k_firstBadge + 5), true);
        m_badge->setWidgetPosition(0, 0);
        m_badge->setVisible(true);
    }
}

void HudPanelEntry::update(int32_t elapsedMs)
{
    int32_t done = 0;
    bool markedWithoutFind = false;
    for (const SearchableObject* item : m_items) {
        if (hudItemDone(item)) ++done;
        if (item->state() == SearchableObject::k_stateMarked) markedWithoutFind = true;
    }
    const int32_t remaining = static_cast<int32_t>(m_items.size()) - done;
    // The drop is measured against the count from the previous update.
    const bool dropped = remaining < m_remaining;
    if (dropped) {
        const SearchableObject* first = m_items.front();
        const int32_t character = first->character();
        // Feedback is sent at most once, not for characters 1 to 4, bonus items or a drop where
        // some item is marked rather than found.
        if (!markedWithoutFind && !m_feedbackSent && (character < 1 || character > 4) &&
            !first->isInterruptItem()) {
            m_feedbackSent = true;
            if (m_screen != nullptr) m_screen->sendTimerParticles(getAbsolutePosition(), character);
        }
        // After a drop the click cursor starts over and the highlight goes. A selected entry moves
        // the hint to its next listed sprite for player 0.
        m_pointCursor = m_spritePoints.begin();
        setHighlighted(false);
        if (remaining > 0 && m_selected && m_screen != nullptr)
            m_screen->setHintTarget(findFindableSprite(), 0);
    }
    m_remaining = remaining;
    if (currentTaskType() == k_hudDifferenceTask && m_caption.get() != nullptr) {
        if (m_remaining == 1 && m_screen != nullptr) {
            const FRefT<FString> last = m_screen->hudText(k_lastDifferenceCaption);
            if (last.get() != nullptr) m_caption->setText(*last);
        } else if (m_captionText.get() != nullptr) {
            std::string text = m_captionText->toUtf8();
            const std::size_t at = text.find(k_hudNumDiff);
            if (at != std::string::npos) {
                // The placeholder is filled from the stored caption each time, so with "<NumDiff>
                // left" and 3 remaining the label reads "3 left".
                text.replace(at, std::string(k_hudNumDiff).size(), std::to_string(m_remaining));
                m_caption->setText(FString(text.c_str()));
            }
        }
    }
    bool rebuilt = false;
    if (m_badge.get() != nullptr && (m_badgeDirty || dropped)) {
        m_badgeDirty = false;
        rebuilt = true;
        rebuildBadge(cellWidth());
    }
    // complete runs on each update that ends with the count at zero, or below zero when the badge
    // was not rebuilt.
    if ((!rebuilt && m_remaining <= 0) || (rebuilt && m_remaining == 0)) complete(!markedWithoutFind);
    if (m_completed) {
        m_completedMs += elapsedMs;
        if (m_completedMs >= k_hideAfterMs) setVisible(false);
    }
    if (m_slideTween.isActive()) {
        m_slideTween.update(elapsedMs);
        // The panel's marker is repositioned on each frame of a slide.
        if (HudEntryPanel* own = panel()) own->placeMarker();
    }
}

void HudPanelEntry::complete(bool speak)
{
    m_completedMs = 0;
    m_completed = true;
    if (HudEntryPanel* own = panel()) own->requestRelayout();
    const int32_t taskType = currentTaskType();
    // Every completion requests a relayout, but task types 0 to 5 play no found line.
    if (taskType >= 0 && taskType <= 5) return;
    // A photograph entry has no found line of its own; like the others it
    // takes one of Starmantle's (the story's name map holds texts, not
    // samples). An empty set plays nothing.
    if (m_screen == nullptr) return;
    const int32_t count = m_screen->foundLineCount();
    if (count <= 0) return;
    // The line is picked at random by index modulo the count.
    const FRef line = m_screen->foundLine(GameRandom::rand() % count);
    if (speak) m_screen->playVoiceLine(line);
}

void HudPanelEntry::setSelected(bool on)
{
    m_selected = on;
    // The overlay is hidden while the entry is selected.
    if (m_overlay.get() != nullptr) m_overlay->setVisible(!on);
    if (m_background.get() != nullptr)
        m_background->setImage(on ? m_selectedBackground : m_normalBackground, true);
    if (on) {
        if (HudEntryPanel* own = panel()) own->selectEntry(this);
    }
}

void HudPanelEntry::deselectQuietly()
{
    // Unlike setSelected(false), this leaves the overlay visible and does not involve the panel.
    m_selected = false;
    if (m_overlay.get() != nullptr) m_overlay->setVisible(true);
    if (m_background.get() != nullptr) m_background->setImage(m_normalBackground, true);
}

void HudPanelEntry::setHighlighted(bool on)
{
    if (!on) {
        // Turning the highlight off only drops this entry's reference to the highlight widget.
        m_highlight = FRefT<FImageWidget>();
        return;
    }
    if (m_highlightImage.get() != nullptr) {
        m_highlight = newImage();
        m_highlight->setImage(m_highlightImage, true);
        const bool character = m_screen != nullptr &&
                               m_selectedBackground.get() == m_screen->hudImage(k_characterSelected).get();
        const int32_t cell = character ? cellWidth() : 0;
        const int32_t w = cell > 0 ? cell : width();
        m_highlight->setWidgetSize(w, height());
    }
    // Highlighting sets the icon to white, which also lifts a black silhouette.
    if (m_icon.get() != nullptr) m_icon->setWidgetColour(0xFFFFFFFFu);
    requestRedraw();
}

void HudPanelEntry::setActive(bool on)
{
    if (m_screen == nullptr) {
        // Without a host only the flag changes.
        m_active = on;
        return;
    }
    // When the host needs no active entries the call is ignored and the flag keeps its value.
    if (!m_screen->needsActiveEntry()) return;
    m_active = on;
    for (SearchableSprite* sprite : m_sprites) {
        sprite->setHitTestDisabled(!on);
        // Inactive sprites are made fully transparent and unclickable.
        hudSetAlphaByte(*sprite, on ? 0xFF : 0x00);
        requestRedraw();
    }
    setVisible(on);
}

void HudPanelEntry::moveTo(int32_t x, int32_t y)
{
    setWidgetPosition(x, y);
    requestRedraw();
    onMoved();
    // A selected entry tells the panel again so the selection follows its new place.
    if (m_selected) {
        if (HudEntryPanel* own = panel()) own->selectEntry(this);
    }
}

void HudPanelEntry::finishSlide()
{
    if (m_slideTween.isActive()) m_slideTween.finish();
}

void HudPanelEntry::slideBy(int32_t dx)
{
    finishSlide();
    const FRectI& r = rect();
    // Any slide still running is finished first, so the new slide starts from that slide's end and
    // moves dx to the left.
    m_slideTween.start({r.left - dx, r.top}, k_slideMs);
    FTween::Completion* done = makeMemberDelegate(this, &HudPanelEntry::onSlideFinished);
    m_slideTween.setCompletion(done);
    engineFree(done);
}

void HudPanelEntry::onSlideFinished()
{
    if (HudEntryPanel* own = panel()) own->refreshSelection();
}

void HudPanelEntry::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    FContainer::onPointerDown(pointer, button, point);
}

void HudPanelEntry::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    FContainer::onPointerUp(pointer, button, point);
    if (m_screen == nullptr) return;
    playSound(m_screen->hudSound(k_clickSound));
    const int32_t player = firstPlayer();
    if (m_screen->needsActiveEntry()) {
        // While an interrupt runs, a click only plays the sound.
        if (m_screen->isInterruptRunning()) return;
        if (SearchableSprite* sprite = findFindableSprite()) m_screen->setHintTarget(sprite, player);
        return;
    }
    HudEntryPanel* own = m_screen->getPlayerPanel(player);
    // Clicks walk the map points only when the player's panel is in drag state 1.
    if (own == nullptr || own->dragState() != 1) return;
    clickThroughPoints();
}

void HudPanelEntry::clickThroughPoints()
{
    const int32_t player = firstPlayer();
    FRefT<MapView> map = m_screen->getMapView(player);
    if (map.get() == nullptr) return;
    // Zooms to the third zoom level when there are more than two.
    if (map->zoomLevels().size() > 2) map->setZoom(map->zoomLevels()[2]);
    // A removal below can empty the map; a click then has nothing to show.
    if (m_spritePoints.empty()) return;
    if (m_pointCursor == m_spritePoints.end()) m_pointCursor = m_spritePoints.begin();
    auto findable = [](SearchableSprite* sprite) {
        return sprite->item() != nullptr && sprite->item()->state() == SearchableObject::k_stateListed;
    };
    bool checkFindable = true;
    // A point whose sprite is no longer listed is erased and the walk restarts at the first point,
    // whose findability is then not checked.
    if (!findable(m_pointCursor->first)) {
        m_spritePoints.erase(m_pointCursor);
        m_pointCursor = m_spritePoints.begin();
        if (m_spritePoints.empty()) return;
        checkFindable = false;
    }
    FPointI& point = m_pointCursor->second;
    // The first visit to a point only fetches its screen position. Later visits scroll the map
    // there, unless it is already scrolling.
    if (point.x == -1 && point.y == -1 && (!checkFindable || findable(m_pointCursor->first))) {
        point = map->spriteScreenPoint(m_pointCursor->first);
    } else if (!map->isAutoScrolling()) {
        map->cancelDrag();
        if (PlayFieldServices* play = PlayFieldServices::instance()) play->setDefaultCursor(player);
        map->autoScrollTo(false, point.x, point.y);
    }
    ++m_pointCursor;
    // The cursor wraps around, so clicks cycle through all points.
    if (m_pointCursor == m_spritePoints.end()) m_pointCursor = m_spritePoints.begin();
}

void HudPanelEntry::revealItem()
{
    if (m_textLabel.get() != nullptr) m_textLabel->setVisible(false);
    if (m_screen != nullptr) {
        const FPointI at = getAbsolutePosition();
        // The feedback carries the character of the entry's first item, as
        // the found update sends it.
        const int32_t character = m_items.empty() ? 0 : m_items.front()->character();
        m_screen->sendTimerParticles({at.x + width() / 2, at.y + height() / 2}, character);
    }
    if (m_icon.get() != nullptr) {
        m_icon->setImage(m_itemImage, true);
        m_icon->setWidgetSize(width(), height());
    }
    if (m_screen != nullptr) playSound(m_screen->hudSound(k_revealSound));
}

// Returns true when the event was handled or the map was busy, and false for a completed entry, a
// missing host or a refusal.
bool storyHudHandleEntryEvent(HudPanelEntry& entry)
{
    if (entry.isCompleted()) return false;
    HudEntryHost* screen = entry.screen();
    if (screen == nullptr) return false;
    SearchableSprite* findable = entry.findFindableSprite();
    FRefT<MapView> map = screen->getMapView(0);
    // While the map has a pending sprite or a throw effect, the event is taken without spending a
    // hint.
    if (map.get() != nullptr && (map->pendingSprite() != nullptr || map->isThrowEffectRunning())) return true;
    PlayFieldServices* play = PlayFieldServices::instance();
    GameSession* session = play != nullptr ? play->gameSession() : nullptr;
    SearchListGenerator* generator = session != nullptr ? session->getSearchListGenerator().get() : nullptr;
    bool taken = false;
    // A hint is spent only when the counter holds at least one.
    if (generator != nullptr && generator->hintCounter().hints >= 1) {
        --generator->hintCounter().hints;
        taken = true;
    }
    if (!taken) {
        if (play != nullptr)
            play->playSound(screen->hudSound(HudPanelEntry::k_refusalSound), HudPanelEntry::k_soundLevel);
        if (QueuedVideoSprite* cursor = screen->getCursorSprite()) {
            cursor->queueClip(screen->hudClip(HudPanelEntry::k_refusalClip), false, true);
        }
        return false;
    }
    if (play != nullptr) {
        // One of three hint sounds is picked at random.
        const int32_t which = GameRandom::rand() % 3;
        play->playSound(screen->hudSound(HudPanelEntry::k_firstHintSound + which),
                        HudPanelEntry::k_soundLevel);
    }
    const std::deque<SearchableSprite*>& sprites = entry.sprites();
    // A kind 1 item not yet shown is revealed, and that uses up the hint.
    if (!sprites.empty() && sprites.front()->item() != nullptr && sprites.front()->item()->kind() == 1 &&
        entry.iconShown() == 0) {
        entry.setIconShown(1);
        entry.revealItem();
        return true;
    }
    // Otherwise the hint marks the first listed sprite on player 0's map and highlights the entry.
    if (findable != nullptr) {
        screen->setHintCursorMode(true);
        if (map.get() != nullptr) map->setPendingSprite(findable);
        entry.setHighlighted(true);
    }
    return true;
}
