/*
 * SearchableSprite is the clickable map picture of one searchable item. A press starts on pointer
 * down, update adds elapsed time to it, and pointer up decides whether it counts as a find;
 * takeFind then marks the find, hands the effect to the screen or the map, ends an until-next-find
 * power-up, plays sounds and may scroll the owner's panel. prepare centres the bling over the
 * image and asks the owner's panel for an entry, keeping only a weak handle to it. onStateEvent
 * follows the item's state, showing or hiding the sprite and its bling.
 */
#include "game/widgets/SearchableSprite.h"
#include "game/core/PowerUpKind.h"
#include "game/core/TaskType.h"

#include "core/FDelegate.h"
#include "game/core/ActivePowerUp.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/SearchableObject.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/ImageRectFlipped.h"
#include "game/widgets/MapView.h"
#include "game/widgets/PlayFieldServices.h"
#include "game/widgets/SearchableSpriteHost.h"
#include "ui/FContainer.h"
#include "ui/FScreen.h"

namespace {

// The power-up kinds the sprite knows: one that lasts until the next find,
// and one that covers the other player's items.
constexpr int32_t k_untilNextFindPowerUp = k_powerUpThrow;
constexpr int32_t k_coverPowerUp = k_powerUpCover;
constexpr int32_t k_ownerWithoutEntry = SearchableObject::k_playerWithoutStrip;
// Task types whose finds the screen's found effect (or, for 4, its staged
// sequence) takes over.
constexpr int32_t k_lastScreenHandledTask = k_taskFindZibboSecondForm;
constexpr int32_t k_stagedFoundTask = k_taskFindDrabb;
constexpr int32_t k_lostPhotoTask = k_taskFindPhotographs;
// Finds of this task type hide the sprite in onStateEvent instead of showing the bling.
constexpr int32_t k_hiddenOnFoundTask = k_taskSpotDifferences;

// Guards the powerUpSlot(owner) call in takeFind against owners outside 0 to k_slotCount - 1.
bool isPlayerSlot(int32_t player)
{
    return player >= 0 && player < GameSession::k_slotCount;
}

} // namespace

SearchableSprite::SearchableSprite(FContainer* parent, bool addToParent) : FImageWidget(parent, addToParent)
{
    // The listener built from this delegate is what the item notifies; the destructor destroys it.
    auto* callback = makeMemberDelegate(this, &SearchableSprite::onStateEvent);
    m_stateListener = StateListener::makeListener(callback);
    engineFree(callback);
    // The bling is a sibling added to the parent, not a child; with no parent none is made, so
    // every later use checks for null.
    if (parent != nullptr) m_bling = makeRef(engineNew<FImageWidget>(k_memObject, parent, true));
}

SearchableSprite::~SearchableSprite()
{
    // Later notifications of the item must reach nothing.
    FRef::destroyTarget(m_stateListener);
    m_weakSelf.clear();
}

SearchableSpriteHost* SearchableSprite::host()
{
    return dynamic_cast<SearchableSpriteHost*>(getScreen());
}

PlayFieldServices* SearchableSprite::services()
{
    return PlayFieldServices::instance();
}

GameSession* SearchableSprite::session()
{
    PlayFieldServices* play = services();
    return play != nullptr ? play->gameSession() : nullptr;
}

FRectI SearchableSprite::mapRect() const
{
    return getImageRectFlipped(getImage().get());
}

// Only the opponent's slot is checked: owner 0 looks at slot 1 and any other owner at slot 0, so a
// cover power-up held there blocks this sprite.
bool SearchableSprite::otherSlotBlocks() const
{
    GameSession* current = session();
    if (current == nullptr || m_item == nullptr) return false;
    const ActivePowerUp* other = current->powerUpSlot(m_item->player() == 0 ? 1 : 0);
    return other != nullptr && other->kind() == k_coverPowerUp;
}

bool SearchableSprite::acceptsPointer() const
{
    // Only a fully opaque sprite (alpha byte 255, as in 0xFF...) with hit testing on takes
    // pointers; then the item must be listed, the game unpaused and the sprite uncovered.
    if ((colour() >> 24) != 255 || isHitTestDisabled()) return false;
    if (m_item == nullptr || m_item->state() != SearchableObject::k_stateListed) return false;
    PlayFieldServices* play = services();
    if (play != nullptr && play->isGamePaused()) return false;
    return !otherSlotBlocks();
}

void SearchableSprite::onPointerDown(int32_t, int32_t, const FPointI& point)
{
    // Visibility is checked only here; a release rechecks acceptsPointer alone.
    if (!isVisible() || !acceptsPointer()) return;
    m_pressing = true;
    m_pressTime = 0;
    m_pressPoint = point;
}

void SearchableSprite::onPointerUp(int32_t, int32_t, const FPointI&)
{
    // A refused release leaves the press open: its time keeps counting.
    if (!acceptsPointer()) return;
    m_pressing = false;
    // A hold longer than k_clickMs, counted by update while pressing, or a locked sprite is
    // refused: the release only resets the time.
    bool refused = m_pressTime > k_clickMs || m_locked;
    SearchableSpriteHost* screen = host();
    // When the screen needs an active entry, a normal find counts only if its panel entry is
    // active, or if it has no entry because its owner is k_ownerWithoutEntry; hint items skip this
    // test.
    if (!refused && !m_hintItem && screen != nullptr && screen->needsActiveEntry()) {
        const HudPanelEntry* entry = panelEntry();
        const bool activeEntry = entry != nullptr && entry->isActive();
        const bool noEntryNeeded = entry == nullptr && m_item->player() == k_ownerWithoutEntry;
        refused = !activeEntry && !noEntryNeeded;
    }
    // m_found stops a later release from taking the same find twice.
    if (!refused && !m_found) takeFind();
    m_pressTime = 0;
}

void SearchableSprite::takeFind()
{
    m_found = true;
    const int32_t owner = m_item->player();
    SearchableSpriteHost* screen = host();
    FRefT<MapView> map = screen != nullptr ? screen->getMapView(owner) : FRefT<MapView>();
    GameSession* current = session();
    const int32_t taskType = current != nullptr ? current->getCurrentTaskType() : -1;
    setHitTestDisabled(true);
    // Task types 0 to k_lastScreenHandledTask give the effect to the screen; any other type, and
    // every hint item, goes through the map, which flies the sprite to its entry and reports the
    // find.
    const bool screenHandles = taskType >= 0 && taskType <= k_lastScreenHandledTask && !m_hintItem;
    if (m_item->isInterruptItem()) setVisible(false);
    if (map.get() != nullptr) map->noteItemFound();

    if (screenHandles && screen != nullptr) {
        if (taskType == k_stagedFoundTask) {
            screen->playStagedFoundSequence(*this);
        } else {
            screen->playFoundEffect(owner, taskType, *this);
        }
    } else if (map.get() != nullptr) {
        const bool interruptActive = screen != nullptr && screen->isInterruptActive();
        if (HudPanelEntry* entry = panelEntry(); !m_hintItem && !interruptActive && entry != nullptr)
            map->setFlyTarget(*entry, owner);
        map->reportSpriteFound(*this);
    }

    if (current != nullptr && isPlayerSlot(owner)) {
        ActivePowerUp* own = current->powerUpSlot(owner);
        // An owner's power-up that lasts until the next find ends with this find.
        if (own != nullptr && own->kind() == k_untilNextFindPowerUp) current->cancelPowerUp(own, owner);
    }
    if (screen != nullptr && screen->isInterruptTaskActive() && m_item->isInterruptItem())
        screen->setInterruptActive(false);

    PlayFieldServices* play = services();
    if (m_hintItem) {
        // Picks one of three hint sounds by the remainder of a random number divided by 3.
        const int32_t which = GameRandom::rand() % 3;
        if (play != nullptr && screen != nullptr)
            play->playSound(screen->hintFindSound(which), k_soundVolume);
    } else if (screen != nullptr) {
        if (play != nullptr) play->playSound(screen->foundSound(), k_soundVolume);
        if (taskType == k_lostPhotoTask) {
            screen->lostPhotoFound();
            screen->playFoundReaction();
        } else if (taskType == k_stagedFoundTask) {
            screen->startDelayedReaction();
        } else {
            screen->playFoundReaction();
        }
        HudPanelEntry* entry = panelEntry();
        // The owner's panel scrolls to this entry only when the screen does not require active
        // entries.
        if (owner != k_ownerWithoutEntry && !screen->needsActiveEntry() && entry != nullptr) {
            if (HudEntryPanel* panel = screen->getPlayerPanel(owner)) panel->scrollToEntry(*entry);
        }
    }
    // The map's pending sprite is cleared only when it is this sprite.
    if (map.get() != nullptr && map->pendingSprite() == this) map->clearPendingSprite();
}

void SearchableSprite::countPressTime(int32_t elapsedMs)
{
    if (m_pressing) m_pressTime += elapsedMs;
}

void SearchableSprite::update(int32_t elapsedMs)
{
    countPressTime(elapsedMs);
}

void SearchableSprite::prepare()
{
    FContainer* content = parent();
    // With its parent absent or hidden the sprite prepares nothing, so no panel entry is created
    // either.
    if (content == nullptr || !content->isVisible()) return;
    setAlphaThreshold(1);
    SearchableSpriteHost* screen = host();
    if (m_bling.get() != nullptr) {
        m_bling->setVisible(false);
        GameSession* current = session();
        const int32_t taskType = current != nullptr ? current->getCurrentTaskType() : -1;
        // The screen's bling image is set for every task type except 0 to 4 and 7, which keep the
        // bling's current image.
        const bool screenBling = !(taskType >= 0 && taskType <= 4) && taskType != 7;
        if (screenBling && screen != nullptr) m_bling->setImage(screen->getBlingImage(), true);
        const FRectI r = mapRect();
        // Centre of the map rect: a rect from (10,20) to (50,40) gives (30,30), and a 20 by 10
        // bling is placed at (20,25).
        const FPointI centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
        m_bling->setWidgetPosition(centre.x - m_bling->width() / 2, centre.y - m_bling->height() / 2);
    }
    if (m_item == nullptr || m_item->player() == k_ownerWithoutEntry || screen == nullptr) return;
    if (HudEntryPanel* panel = screen->getPlayerPanel(m_item->player())) {
        HudPanelEntry* entry =
            panel->createEntry(*m_item, *this, m_panelImage, m_secondPanelImage, m_count, m_panelText);
        // A weak handle reads null once the strip drops the entry, so panelEntry never reaches a
        // freed entry.
        m_panelEntry = entry != nullptr ? entry->weakHandle() : FRefT<HudPanelEntry>();
    }
}

void SearchableSprite::onStateEvent(SearchableObject& item)
{
    // The changed flag is cleared before any state is handled.
    item.setChanged(false);
    switch (item.state()) {
    case SearchableObject::k_stateMarked:
        setVisible(false);
        break;
    case SearchableObject::k_stateFound: {
        if (SearchableSpriteHost* screen = host()) screen->raiseStoryEvent(k_foundStoryEvent);
        setHitTestDisabled(true);
        GameSession* current = session();
        // The sprite hides when the task hides finds or its item is an interrupt item; otherwise
        // the bling shows in front, unless the notifying item is an interrupt item.
        const bool hide = (current != nullptr && current->getCurrentTaskType() == k_hiddenOnFoundTask) ||
                          (m_item != nullptr && m_item->isInterruptItem());
        if (hide) {
            setVisible(false);
        } else if (m_bling.get() != nullptr && !item.isInterruptItem()) {
            m_bling->setVisible(true);
            m_bling->bringToFront();
        }
        break;
    }
    case SearchableObject::k_stateListed:
        // Returning to listed shows the sprite again and hides its bling.
        setVisible(true);
        if (m_bling.get() != nullptr) m_bling->setVisible(false);
        break;
    default:
        break;
    }
}
