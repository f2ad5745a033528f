// The quest chooser of the selected world (up to three quest buttons with
// the stars earned) and the quest scroll that unrolls with the chosen
// quest's title, description and voice, the play and close buttons.
#include "game/worldmap/WorldMapScreen.h"

#include "game/worldmap/WorldMapLines.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapServices.h"

#include "asset/FScreenRegistry.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/Quest.h"
#include "game/core/World.h"
#include "game/widgets/ImageRectFlipped.h"
#include "image/FImage.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"

#include <algorithm>
#include <cmath>

namespace {

// Alpha the dimmer fades to behind the quest chooser, about half of full opacity.
constexpr int32_t k_chooserDimmed = 128;
constexpr int32_t k_chooserFadeMs = 150;
// Alpha units added per elapsed millisecond, so a full 0 to 255 fade takes about 150 ms. From
// alpha 0, a 16 ms frame gives trunc(16 × 1.7067) = 27.
constexpr float k_chooserFadeFactor = 256.0f / 150.0f;
// The hit box of a quest button is 10% wider and taller than its hit image, so a press just past
// the drawn edge still counts.
constexpr float k_questHitGrowth = 1.1f;
constexpr float k_questHighlight = 1.3f;
// Half of the 0.3 growth from the highlight scale: shifting the button up and left by this share
// of its size keeps the enlarged button centred where it was.
constexpr float k_highlightShift = 0.15f;
constexpr int32_t k_rollerMs = 560;
constexpr uint32_t k_scrollInk = 0xFF3A2410u;
constexpr int32_t k_reopenedWorldLine = 0x1087;
constexpr int32_t k_fullStar = 0x10DD;
constexpr int32_t k_emptyStar = 0x10DE;
constexpr int32_t k_questIcon1 = 0x10B4;
constexpr int32_t k_questIcon3 = 0x10B2;
constexpr int32_t k_chooserCancelSound = 6634;
constexpr int32_t k_chooserConfirmSound = 6635;
// Title images of quests 0..3 (the shared part's).
constexpr int32_t k_questTitles[4] = {0x1641, 0x1642, 0x1644, 0x1640};

// Takes the top byte of the widget colour as its alpha. A missing widget reads as fully
// transparent.
uint8_t chooserAlphaOf(const FWidget* widget)
{
    return widget != nullptr ? static_cast<uint8_t>(widget->widgetColour() >> 24) : 0;
}

} // namespace

// Fills each quest kind's list with one text per world, in world order, so showQuestScrollContent
// can index a list directly by the current world index.
void WorldMapScreen::buildQuestDescriptions()
{
    for (int32_t q = 0; q < WorldMapLines::k_questKinds; ++q) {
        m_questDescriptions[q].clear();
        for (int32_t w = 0; w < k_worldCount; ++w)
            m_questDescriptions[q].push_back(
                m_binding.fetchText(FLayoutBinding::registry(), WorldMapLines::questDescriptionId(q, w)));
    }
}

// The order here (button 0, middle, button 2) is the index hitsQuestButton takes.
std::array<FWidget*, 3> WorldMapScreen::questButtons() const
{
    return {m_questButton0.get(), m_questButtonMiddle.get(), m_questButton2.get()};
}

// Binds the dimmer fade to its widget before the first hide, so later calls to openQuestChooser
// can fade it.
void WorldMapScreen::prepareQuestChooser()
{
    m_chooserDimmerFade.target = m_chooserDimmer.get();
    hideQuestChooser();
}

// Hides the chooser by setting alpha to zero rather than visibility. fadeInQuestChooser then
// raises these same widgets from zero, and null widgets are skipped.
void WorldMapScreen::hideQuestChooser()
{
    std::vector<FWidget*> faded = {m_chooserDimmer.get(),         m_questButton0Hit.get(),
                                   m_questButton0Icon.get(),      m_questButtonMiddleHit.get(),
                                   m_questButtonMiddleIcon.get(), m_questButton2Hit.get(),
                                   m_questButton2Icon.get()};
    for (const auto* stars : {&m_questStars0, &m_questStars1, &m_questStars2}) {
        for (const FRefT<FWidget>& star : *stars)
            faded.push_back(star.get());
    }
    for (FWidget* widget : faded) {
        if (widget == nullptr) continue;
        widget->setWidgetAlpha(0);
        widget->requestRedraw();
    }
    // Hiding also returns focus to the menu button and the screen to browse mode, so
    // closeQuestChooser needs no mode change of its own.
    setFocus(m_menuButton.get());
    m_mode = k_modeBrowse;
}

// Dragging stays off while the chooser is up, and both guide panels are hidden so they do not
// overlap it. Each opening is counted in m_chooserOpenings.
void WorldMapScreen::openQuestChooser()
{
    ++m_chooserOpenings;
    m_mode = k_modeQuestChooser;
    m_dragEnabled = false;
    hideSpeakerPanel(k_speakerB);
    hideSpeakerPanel(k_speakerA);
    WorldMapServices* host = services();
    PlayerProfile* profile = host != nullptr ? host->currentProfile() : nullptr;
    // The first opening on a profile sets and saves the reopened-world flag, then has guide B
    // speak once. Later openings find the flag set and stay silent.
    if (profile != nullptr && !profile->flag(PlayerProfile::k_reopenedWorld)) {
        profile->setFlag(PlayerProfile::k_reopenedWorld, true);
        profile->setChanged();
        host->saveProfile();
        showSpeakerPanel(k_speakerB);
        speakAs(k_speakerB, asset(k_reopenedWorldLine));
    }
    // The dimmer fades to half opacity over k_chooserFadeMs. The buttons, icons and stars are
    // faded separately, frame by frame, in fadeInQuestChooser.
    startAlphaFade(m_chooserDimmerFade, k_chooserDimmed, k_chooserFadeMs);
    m_questChooserPanel->setVisible(true);
    m_questChooserPanel->bringToFront();
    if (m_chooserFront.get() != nullptr) m_chooserFront->bringToFront();
    fillQuestChooser();
}

// Every star is reset to empty first, so a button reused for another world or quest never keeps
// stars from before.
void WorldMapScreen::fillQuestStars(const std::vector<FRefT<FWidget>>& stars, int32_t quest)
{
    for (const FRefT<FWidget>& star : stars) {
        if (auto* image = dynamic_cast<FImageWidget*>(star.get()); image != nullptr)
            image->setImage(FRefT<FImage>(asset(k_emptyStar)), false);
    }
    GameSession* game = session();
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    if (game == nullptr || profile == nullptr || game->currentWorld() == nullptr) return;
    const Quest* record = game->currentWorld()->findQuestByType(quest);
    if (record == nullptr) return;
    // Full stars are the quest state minus one, kept between zero and the number of star widgets.
    // State 4 shows three full stars; states 0 and 1 show none.
    const int32_t state = profile->getQuestState(record->questId());
    // A damaged profile may hold a state above six: never more than five.
    const int32_t full = std::clamp(state - 1, 0, static_cast<int32_t>(stars.size()));
    for (int32_t i = 0; i < full; ++i) {
        if (auto* image = dynamic_cast<FImageWidget*>(stars[static_cast<std::size_t>(i)].get());
            image != nullptr)
            image->setImage(FRefT<FImage>(asset(k_fullStar)), false);
    }
}

// Shows a button only for quests the current world has, and fills its stars.
void WorldMapScreen::fillQuestChooser()
{
    GameSession* game = session();
    // No current world (none selected yet): no quest buttons.
    const bool world = game != nullptr && game->currentWorldIndex() >= 0 &&
                       game->currentWorldIndex() < static_cast<int32_t>(game->structure().worlds().size());
    auto has = [game, world](int32_t quest) { return world && game->getQuestFlagOfWorld(quest); };
    m_questButton0->setVisible(has(0));
    if (has(0)) fillQuestStars(m_questStars0, 0);
    m_questButton2->setVisible(has(2));
    if (has(2)) fillQuestStars(m_questStars2, 2);
    // The middle button serves quest 1 if the world has it, otherwise quest 3, otherwise it is
    // hidden. Its icon and stars follow whichever quest it serves.
    m_middleQuest = has(1) ? 1 : has(3) ? 3 : -1;
    m_questButtonMiddle->setVisible(m_middleQuest != -1);
    if (m_middleQuest != -1) {
        m_questButtonMiddleIcon->setImage(
            FRefT<FImage>(asset(m_middleQuest == 1 ? k_questIcon1 : k_questIcon3)), false);
        fillQuestStars(m_questStars1, m_middleQuest);
    }
    // The quest icons sit over the button faces.
    for (FImageWidget* icon :
         {m_questButton0Icon.get(), m_questButtonMiddleIcon.get(), m_questButton2Icon.get()})
        icon->bringToFront();
    // Tilts the hit images of button 2 and the middle button by opposite angles. This only changes
    // how they are drawn: hitsQuestButton still tests an upright box.
    m_questButton2Hit->setAngle(30.0f);
    m_questButtonMiddleHit->setAngle(-30.0f);
    m_questButton2Hit->requestRedraw();
    m_questButtonMiddleHit->requestRedraw();
}

// Called each frame while the chooser is shown. Button 0's hit image is the reference for all:
// once its alpha reaches 255, nothing more changes. Until then, all three buttons' images, icons
// and stars get the same raised alpha.
void WorldMapScreen::fadeInQuestChooser(int32_t elapsed)
{
    updateParticleLayers(elapsed);
    int32_t a = chooserAlphaOf(m_questButton0Hit.get());
    if (a == 255) return;
    a = std::min(255,
                 static_cast<int32_t>(std::trunc(static_cast<float>(a) + elapsed * k_chooserFadeFactor)));
    const std::pair<FWidget*, FWidget*> images[3] = {
        {m_questButton0Hit.get(), m_questButton0Icon.get()},
        {m_questButtonMiddleHit.get(), m_questButtonMiddleIcon.get()},
        {m_questButton2Hit.get(), m_questButton2Icon.get()}};
    const std::vector<FRefT<FWidget>>* stars[3] = {&m_questStars0, &m_questStars1, &m_questStars2};
    for (int32_t b = 0; b < 3; ++b) {
        images[b].first->setWidgetAlpha(static_cast<uint8_t>(a));
        images[b].second->setWidgetAlpha(static_cast<uint8_t>(a));
        for (const FRefT<FWidget>& star : *stars[b])
            star->setWidgetAlpha(static_cast<uint8_t>(a));
    }
}

// Builds the hit box in screen space. The corner is the button's rect plus at most one parent
// offset, then the hit image's own rect offset. The size is the image size times the button scale
// times 1.1. A 100×60 image at scale 1 gives a 110×66 box.
bool WorldMapScreen::hitsQuestButton(int32_t which, const FPointI& point) const
{
    FContainer* button = dynamic_cast<FContainer*>(questButtons()[static_cast<std::size_t>(which)]);
    FImageWidget* hit = which == 0   ? m_questButton0Hit.get()
                        : which == 1 ? m_questButtonMiddleHit.get()
                                     : m_questButton2Hit.get();
    // A hidden button or one without a hit image never counts as hit, so quests the world lacks
    // cannot be picked.
    if (button == nullptr || hit == nullptr || !button->isVisible() || hit->getImage().get() == nullptr)
        return false;
    const FRectI r = getImageRectFlipped(hit->getImage().get());
    const FPointF s = button->scale();
    // The button's corner on the screen.
    const FPointI corner = button->parent() != nullptr
                               ? FPointI{button->rect().left + button->parent()->rect().left,
                                         button->rect().top + button->parent()->rect().top}
                               : FPointI{button->rect().left, button->rect().top};
    const auto w = static_cast<int32_t>(k_questHitGrowth * s.x * static_cast<float>(r.right - r.left));
    const auto h = static_cast<int32_t>(k_questHitGrowth * s.y * static_cast<float>(r.bottom - r.top));
    return corner.x + r.left <= point.x && point.x < corner.x + r.left + w && corner.y + r.top <= point.y &&
           point.y < corner.y + r.top + h;
}

// Quests 1 and 3 both map to the middle button. Any other value leaves every button as it is.
void WorldMapScreen::highlightQuestButton(int32_t quest)
{
    FContainer* button = nullptr;
    if (quest == 0) button = m_questButton0.get();
    if (quest == 1 || quest == 3) button = m_questButtonMiddle.get();
    if (quest == 2) button = m_questButton2.get();
    if (button == nullptr) return;
    button->setScale({k_questHighlight, k_questHighlight});
    // Button 0's size is the reference for the shift of every button. A 100-pixel-wide button
    // moves 15 pixels left.
    const FPointI size = m_questButton0->getWidgetSize();
    button->setWidgetPosition(button->rect().left + static_cast<int32_t>(-k_highlightShift * size.x),
                              button->rect().top + static_cast<int32_t>(-k_highlightShift * size.y));
}

// The position is restored only for buttons still at the highlight scale, so repeated clears never
// drift a button. This check must come before the scale is reset.
void WorldMapScreen::clearQuestButtonHighlights()
{
    const FPointI size = m_questButton0->getWidgetSize();
    for (FContainer* button : {m_questButton0.get(), m_questButton2.get(), m_questButtonMiddle.get()}) {
        if (button->scale().x == k_questHighlight)
            button->setWidgetPosition(button->rect().left + static_cast<int32_t>(k_highlightShift * size.x),
                                      button->rect().top + static_cast<int32_t>(k_highlightShift * size.y));
        button->setScale({1.0f, 1.0f});
    }
}

// At most one button is highlighted, tried in the order button 0, button 2, middle. This matches
// the order of onChooserRelease.
void WorldMapScreen::onChooserHover(const FPointI& point)
{
    clearQuestButtonHighlights();
    if (hitsQuestButton(0, point))
        highlightQuestButton(0);
    else if (hitsQuestButton(2, point))
        highlightQuestButton(2);
    else if (hitsQuestButton(1, point))
        highlightQuestButton(m_middleQuest);
}

// A release on the middle button picks only quest 1 or 3. A release elsewhere closes the chooser
// unless it lands on the current world's node.
void WorldMapScreen::onChooserRelease(const FPointI& point)
{
    if (hitsQuestButton(0, point)) {
        pickQuest(0);
    } else if (hitsQuestButton(2, point)) {
        pickQuest(2);
    } else if (hitsQuestButton(1, point)) {
        if (m_middleQuest == 1 || m_middleQuest == 3) pickQuest(m_middleQuest);
    } else {
        // The point is converted into the map container's space, because nodes test points in map
        // coordinates.
        const FPointI local = m_mapContainer->toChildSpace(point, this);
        GameSession* game = session();
        const int32_t world = game != nullptr ? game->currentWorldIndex() : -1;
        // The range check runs before node() is called, so an invalid world closes the chooser
        // instead of producing a failure report.
        if (world < 0 || world >= k_worldCount ||
            !node(world, "the chooser's world").containsPoint(local.x, local.y))
            closeQuestChooser();
    }
}

// The scroll panel is hidden too, in case a close comes while it is up. Dragging is turned back
// on, and hideQuestChooser restores browse mode.
void WorldMapScreen::closeQuestChooser()
{
    m_scrollPanel->setVisible(false);
    setFocus(this);
    m_dragEnabled = true;
    hideQuestChooser();
    playSound(FLayoutBinding::registry().findInSecond(k_chooserCancelSound));
}

// Clears the special-quest flag before selecting the quest. The scroll then opens and rolls out
// from the closed position set up by prepareQuestScroll.
void WorldMapScreen::pickQuest(int32_t quest)
{
    GameSession* game = session();
    if (game != nullptr) game->setSpecialQuest(false);
    playSound(FLayoutBinding::registry().findInSecond(k_chooserConfirmSound));
    m_mode = k_modeQuestScroll;
    if (game != nullptr) game->selectQuest(quest);
    openQuestScroll();
}

std::array<FWidget*, 2> WorldMapScreen::scrollRollers() const
{
    return {m_scrollRollerA.get(), m_scrollRollerB.get()};
}

// Reads the open positions from where the layout placed the rollers, so this must run before the
// rollers are first moved.
void WorldMapScreen::prepareQuestScroll()
{
    const std::array<FWidget*, 2> rollers = scrollRollers();
    for (std::size_t r = 0; r < 2; ++r)
        m_rollerOpen[r] = {rollers[r]->rect().left, rollers[r]->rect().top};
    // The scroll closes on the chooser's middle line and opens from it: the
    // roller that rests above closes just above the line, the other just
    // below, so that they part and never pass through each other, whichever
    // of the two the layout puts on top.
    m_upperRoller = m_rollerOpen[1].y < m_rollerOpen[0].y ? 1 : 0;
    const std::size_t lower = 1 - m_upperRoller;
    // Closed rollers sit on the chooser panel's middle line. With the panel at top 100 and height
    // 400, and rollers 40 high, the line is at 300: the upper roller closes at 280 and the lower
    // at 320. Both get x = 0.
    const int32_t c = m_questChooserPanel->rect().top + m_questChooserPanel->height() / 2;
    m_rollerClosed[m_upperRoller] = {0, c - rollers[m_upperRoller]->height() / 2};
    m_rollerClosed[lower] = {0, c + rollers[lower]->height() / 2};
    for (std::size_t r = 0; r < 2; ++r) {
        rollers[r]->setWidgetPosition(m_rollerClosed[r].x, m_rollerClosed[r].y);
        m_rollerMoves[r].setTarget(rollers[r]);
    }
    stretchScrollBand();
}

// The band runs from the middle of the upper roller down by the gap between the two rollers' tops.
// With the closed rollers above, the band spans 300 to 340. The length never goes below zero.
void WorldMapScreen::stretchScrollBand()
{
    const std::array<FWidget*, 2> rollers = scrollRollers();
    const FWidget& upper = *rollers[m_upperRoller];
    const FWidget& lower = *rollers[1 - m_upperRoller];
    // From the upper roller's middle down to the lower roller.
    const int32_t top = upper.rect().top + upper.height() / 2;
    const int32_t length = std::max(0, lower.rect().top - upper.rect().top);
    m_scrollBand->setWidgetRect({0, top, m_scrollBand->width(), top + length});
}

void WorldMapScreen::onScrollRollerAArrived()
{
    m_rollerArrived[0] = true;
}

void WorldMapScreen::onScrollRollerBArrived()
{
    m_rollerArrived[1] = true;
}

// Clears both arrival flags before starting the two 560 ms moves. updateQuestScroll waits until
// both flags are set again.
void WorldMapScreen::moveScrollRollers(const std::array<FPointI, 2>& to)
{
    m_rollerArrived = {false, false};
    for (std::size_t r = 0; r < 2; ++r)
        m_rollerMoves[r].start(to[r], k_rollerMs);
}

// The content stays hidden while the rollers open. updateQuestScroll shows it once roller A
// reaches its open position.
void WorldMapScreen::openQuestScroll()
{
    m_scrollPanel->setVisible(true);
    m_scrollPanel->bringToFront();
    setFocus(m_scrollPanel.get());
    m_scrollContent->setVisible(false);
    m_mode = k_modeQuestScroll;
    moveScrollRollers(m_rollerOpen);
}

void WorldMapScreen::updateQuestScroll(int32_t elapsed)
{
    // The flags are read before this frame's tween updates. So the end-of-roll action runs on the
    // frame after both rollers arrive.
    const bool arrived = m_rollerArrived[0] && m_rollerArrived[1];
    for (FMoveTween& move : m_rollerMoves) {
        if (move.isActive()) move.update(elapsed);
    }
    // The band is restretched every frame, so it follows the rollers as they move.
    stretchScrollBand();
    if (!arrived) return;
    const FPointI at{m_scrollRollerA->rect().left, m_scrollRollerA->rect().top};
    // Roller A's position alone tells which way the roll ended. Reaching the open position shows
    // the content once; reaching the closed position hides the panel.
    if (at.x == m_rollerOpen[0].x && at.y == m_rollerOpen[0].y) {
        if (!m_scrollContent->isVisible()) showQuestScrollContent();
    } else if (at.x == m_rollerClosed[0].x && at.y == m_rollerClosed[0].y) {
        m_scrollPanel->setVisible(false);
        // After closing, a world with a quest reminder returns to browsing; otherwise control goes
        // back to the still-open chooser.
        const bool reminder = m_activeNode.get() != nullptr && m_activeNode->m_hasQuestReminder;
        m_mode = reminder ? k_modeBrowse : k_modeQuestChooser;
        // Back to browsing the map may be dragged again, but not on the long
        // trip: there the map stays where the far place's picture shows it.
        if (m_mode == k_modeBrowse && !m_longTrip) m_dragEnabled = true;
    }
}

// Silences the guide voice and ambient sound, then sets the title, quest voice and description for
// the current quest and world.
void WorldMapScreen::showQuestScrollContent()
{
    hideSpeakerPanel(k_speakerB);
    m_questScrollShown = true;
    WorldMapServices* host = services();
    if (host != nullptr) {
        host->stopVoice();
        host->stopAmbientSound();
    }
    m_scrollContent->setVisible(true);
    m_scrollContent->bringToFront();
    if (m_scrollCover.get() != nullptr) m_scrollCover->setVisible(false);
    GameSession* game = session();
    const int32_t quest = game != nullptr ? game->currentQuestType() : 0;
    const int32_t world = game != nullptr ? game->currentWorldIndex() : 0;
    // A quest type outside 0..3 falls back to quest 0's title and descriptions and gets no voice
    // line.
    const bool known = quest >= 0 && quest <= 3;
    if (m_scrollTitle.get() != nullptr)
        m_scrollTitle->setImage(
            FRefT<FImage>(FLayoutBinding::registry().findInSecond(k_questTitles[known ? quest : 0])), false);
    if (known && world >= 0 && world < k_worldCount && host != nullptr)
        host->playVoice(asset(WorldMapLines::questVoiceId(world, quest)));
    // The description is shown only when the world indexes the list and its entry holds text.
    // Otherwise the label keeps what it had.
    const std::deque<FRef>& descriptions = m_questDescriptions[known ? quest : 0];
    if (!descriptions.empty() && world >= 0 && world < static_cast<int32_t>(descriptions.size()) &&
        m_scrollDescription.get() != nullptr)
        if (const FString* text = descriptions[static_cast<std::size_t>(world)].as<FString>();
            text != nullptr) {
            // Dark ink on the scroll's paper, wrapped inside its box.
            m_scrollDescription->setColor(k_scrollInk);
            m_scrollDescription->enableWordWrap();
            m_scrollDescription->setText(*text);
        }
}

// Hides the content first, then rolls the scroll closed and stops the quest voice.
// updateQuestScroll finishes the close once both rollers arrive.
void WorldMapScreen::onCloseScrollClicked(FLayoutButton&)
{
    playSound(FLayoutBinding::registry().findInSecond(k_chooserCancelSound));
    m_scrollContent->setVisible(false);
    moveScrollRollers(m_rollerClosed);
    if (WorldMapServices* host = services(); host != nullptr) host->stopVoice();
    playSound(FLayoutBinding::registry().findInSecond(k_chooserConfirmSound));
}
