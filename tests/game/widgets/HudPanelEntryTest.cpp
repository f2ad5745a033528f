/*
 * Exercises HudPanelEntry, the strip entry that tracks a group of listed items, through a fixture
 * that builds a session of a chosen task type, a HudScreen, a recording strip and one entry. Each
 * test adds items with addItem, changes their states, then drives the entry with update(ms), the
 * hint event or pointer releases. It reads back the entry's widgets and the calls that the screen,
 * strip and play services recorded. The screen and strip must exist before the entry, because the
 * entry is made a child of the strip and is then given the screen.
 */
#include "game/widgets/HudTestSupport.h"

#include "game/core/GameRandom.h"
#include "game/core/HintCounter.h"
#include "game/core/SearchListGenerator.h"
#include "ui/FLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

using hudtest::HudScreen;

// The panel side an entry talks to: a strip 400 x 60 that records the calls.
class EntryStrip : public FContainer, public HudEntryPanel
{
public:
    explicit EntryStrip(FContainer* parent) : FContainer(parent, true) { setWidgetRect({0, 0, 400, 60}); }
    // createEntry, entryCount and entryAt report no entries, so the entry under test never finds a
    // neighbour through the strip.
    HudPanelEntry* createEntry(SearchableObject&, SearchableSprite&, const FRefT<FImage>&,
                               const FRefT<FImage>&, int32_t, const FRefT<FString>&) override
    {
        return nullptr;
    }
    int32_t entryCount() const override { return 0; }
    FRefT<HudPanelEntry> entryAt(int32_t) const override { return FRefT<HudPanelEntry>(); }
    void scrollToEntry(HudPanelEntry&) override {}
    FPointI panelPosition() override { return {0, 0}; }
    // select and refreshSelection append their names in order, so a test can compare the exact
    // sequence; the marker and relayout calls are only counted.
    void selectEntry(HudPanelEntry*) override { calls.push_back("select"); }
    void refreshSelection() override { calls.push_back("refreshSelection"); }
    void placeMarker() override { ++markerPlaced; }
    void requestRelayout() override { ++relayouts; }
    // drag is what the entry reads as the strip's drag state; the pointer test sets it to 1 for
    // the pressed state and to 0 for a release outside it.
    int32_t dragState() const override { return drag; }

    std::vector<std::string> calls;
    int32_t markerPlaced = 0;
    int32_t relayouts = 0;
    int32_t drag = 0;
};

// One level of a chosen task type: the play services, the session, the
// screen with its strip, and one entry that the test fills.
class HudEntryLevel
{
public:
    // The session is built in the initialiser list so that play.session can point at it.
    // screen.panel is set to the strip before the entry is created under that strip.
    explicit HudEntryLevel(int32_t taskType, int32_t questType = 1)
        : session(sessionWithTask(taskType, questType))
    {
        play.session = session.get();
        strip = makeRef(engineNew<EntryStrip>(k_memObject, &screen));
        screen.panel = strip.get();
        scene = makeRef(engineNew<FContainer>(k_memObject, &screen, true));
        entry = makeRef(engineNew<HudPanelEntry>(k_memObject, strip.get()));
        entry->setScreen(&screen);
    }
    ~HudEntryLevel()
    {
        // Releasing the entry here makes it go before the sprites and items it was handed; left to
        // member order, it would be destroyed after both.
        entry = FRefT<HudPanelEntry>();
        sprites.clear();
    }

    // A listed item of player 0 added to the entry with its own picture.
    SearchableObject& addItem(int32_t type = 0, int32_t character = 0, FRefT<FString> panelText = {})
    {
        // A deque keeps references to earlier items valid as more are added at its end, and the
        // entry and sprites keep pointing at those items.
        SearchableObject& item = items.emplace_back();
        item.setState(SearchableObject::k_stateListed);
        item.setPlayer(0);
        item.setType(type);
        item.setCharacter(character);
        auto sprite = makeRef(engineNew<SearchableSprite>(k_memObject, scene.get(), true));
        sprite->setItem(&item);
        // The sprite's 30 x 20 picture differs from the entry's 64 x 64 picture, so a test can
        // tell which one the icon shows.
        sprite->setImage(hudtest::sizedPicture(30, 20), true);
        sprites.push_back(sprite);
        entry->addItem(item, *sprite, picture, FRefT<FImage>(), panelText, 5);
        return item;
    }
    // Maps a count of items left to the screen's badge image at k_firstBadge + count - 2. For
    // example, badge(3) reads k_firstBadge + 1, and badge(2) is the first badge image.
    FRefT<FImage> badge(int32_t count) { return screen.hudImage(HudPanelEntry::k_firstBadge + count - 2); }

    RecordingPlayServices play;
    std::unique_ptr<GameSession> session;
    HudScreen screen;
    FRefT<EntryStrip> strip;
    FRefT<FContainer> scene;
    FRefT<HudPanelEntry> entry;
    std::deque<SearchableObject> items;
    std::vector<FRefT<SearchableSprite>> sprites;
    FRefT<FImage> picture = hudtest::sizedPicture(64, 64);
};

// Three copies show badge(3), then badge(2). With one left the badge hides, and the entry
// completes only when the last is found, asking the strip for exactly one relayout.
TEST(HudPanelEntryTest, BadgeCountsAGroupDownAndTheEntryCompletes)
{
    HudEntryLevel level(5);
    for (int n = 0; n < 3; ++n)
        level.addItem();
    // The first update sets the badge; before it, the badge's image is not yet chosen.
    level.entry->update(16);
    ASSERT_NE(level.entry->badge(), nullptr);
    EXPECT_EQ(level.entry->badge()->getImage().get(), level.badge(3).get());
    EXPECT_TRUE(level.entry->badge()->isVisible());

    level.items[0].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_EQ(level.entry->badge()->getImage().get(), level.badge(2).get());

    level.items[1].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_FALSE(level.entry->badge()->isVisible());
    EXPECT_FALSE(level.entry->isCompleted());

    level.items[2].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_TRUE(level.entry->isCompleted());
    EXPECT_EQ(level.strip->relayouts, 1);
    // The entry hides itself only in an update of 200 ms or more.
    level.entry->update(250);
    EXPECT_FALSE(level.entry->isVisible());
}

// With eight copies the badge widget exists but has no image. At seven it takes badge(7) together
// with that image's width.
TEST(HudPanelEntryTest, EightCopiesShowNoBadgeUntilSevenAreLeft)
{
    HudEntryLevel level(5);
    for (int n = 0; n < 8; ++n)
        level.addItem();
    level.entry->update(16);
    EXPECT_EQ(level.entry->badge()->getImage().get(), nullptr);
    level.items[0].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_EQ(level.entry->badge()->getImage().get(), level.badge(7).get());
    EXPECT_EQ(level.entry->badge()->width(), level.badge(7)->width());
}

// Task type 9 replaces <NumDiff> in the caption with the number left, so five items read "Spot 5
// more". With one left, the separate last-difference caption is shown instead. This type has no
// badge.
TEST(HudPanelEntryTest, DifferenceCaptionCountsWhatIsLeft)
{
    HudEntryLevel level(9);
    level.screen.texts[HudPanelEntry::k_differenceCaption] = "Spot <NumDiff> more";
    level.screen.texts[HudPanelEntry::k_lastDifferenceCaption] = "One to go";
    for (int n = 0; n < 5; ++n)
        level.addItem();
    level.entry->update(16);
    ASSERT_NE(level.entry->caption(), nullptr);
    EXPECT_EQ(level.entry->caption()->text().toUtf8(), "Spot 5 more");
    EXPECT_EQ(level.entry->badge(), nullptr);
    for (int n = 0; n < 4; ++n)
        level.items[std::size_t(n)].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_EQ(level.entry->caption()->text().toUtf8(), "One to go");
}

TEST(HudPanelEntryTest, SilhouetteAtTheNormalDifficultyOnlyForASingleItem)
{
    struct Case
    {
        bool normal;
        int copies;
        uint32_t colour;
    };
    // The icon's colour is read right after addItem, with no update. Only a single item at normal
    // difficulty gets the black colour; two copies, or the kids difficulty, leave it white.
    for (const Case& c :
         {Case{true, 1, 0xFF000000u}, Case{true, 2, 0xFFFFFFFFu}, Case{false, 1, 0xFFFFFFFFu}}) {
        HudEntryLevel level(6);
        level.session->setNormalDifficulty(c.normal);
        for (int n = 0; n < c.copies; ++n)
            level.addItem();
        EXPECT_EQ(level.entry->icon()->colour(), c.colour) << c.normal << " " << c.copies;
    }
}

TEST(HudPanelEntryTest, LayoutFollowsTheTaskType)
{
    struct Case
    {
        int32_t taskType;
        int32_t width;
        bool caption;
        bool icon;
        bool badge;
        bool background;
    };
    // Types 0 and 7 are 400 wide with a caption and an icon, and type 9 has a caption only. Types
    // 5 and 8 are 50 wide with an icon and a badge. Types 10 and 15 have zero size, no widgets and
    // no background image. Every type keeps an overlay and one point per item.
    const Case cases[] = {
        {0, 400, true, true, false, true},   {7, 400, true, true, false, true},
        {9, 400, true, false, false, true},  {5, 50, false, true, true, true},
        {8, 50, false, true, true, true},    {10, 0, false, false, false, false},
        {15, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        HudEntryLevel level(c.taskType);
        level.addItem();
        const std::string which = "task type " + std::to_string(c.taskType);
        EXPECT_EQ(level.entry->width(), c.width) << which;
        EXPECT_EQ(level.entry->height(), c.width == 0 ? 0 : 50) << which;
        EXPECT_EQ(level.entry->caption() != nullptr, c.caption) << which;
        EXPECT_EQ(level.entry->icon() != nullptr, c.icon) << which;
        EXPECT_EQ(level.entry->badge() != nullptr, c.badge) << which;
        EXPECT_EQ(level.entry->background()->getImage().get() != nullptr, c.background) << which;
        EXPECT_NE(level.entry->overlay(), nullptr) << which;
        EXPECT_EQ(level.entry->pointCount(), 1u) << which;
    }
}

// A picture that reads no size until something loads it, as a screen's
// asset that nothing has drawn yet.
class UnloadedPicture : public FImage
{
public:
    // Reports no size until ensureLoaded. ensureLoaded then allocates side x side BGRA pixels,
    // fills them with 200, and sets them with a stride of side * 4.
    explicit UnloadedPicture(int32_t side) : m_side(side) {}
    void ensureLoaded() override
    {
        // hasLoaded lets the test see that the entry loaded the picture, and it keeps a second
        // call from allocating again.
        if (hasLoaded) return;
        hasLoaded = true;
        auto* pixels = static_cast<uint8_t*>(engineAlloc(k_memImage, std::size_t(m_side) * m_side * 4 + 1));
        std::fill_n(pixels, std::size_t(m_side) * m_side * 4, uint8_t{200});
        setPixels({m_side, m_side}, k_pixelBgra8, pixels, m_side * 4, 1.0f);
    }
    bool hasLoaded = false;

private:
    int32_t m_side;
};

// The cell picture sets the strip's size unit; the first entry of a level
// comes before any cell has been drawn, and still gets the cell's size.
TEST(HudPanelEntryTest, TheCellSizeIsReadFromACellPictureNotYetLoaded)
{
    // For each of these task types, a 50-pixel cell picture replaces the screen's cell image. The
    // ASSERT proves it still has no size before addItem.
    for (int32_t taskType : {0, 1, 7, 6}) {
        HudEntryLevel level(taskType);
        auto* cell = engineNew<UnloadedPicture>(k_memObject, 50);
        level.screen.images[HudPanelEntry::k_cellImage] = FRefT<FImage>(makeRef(cell));
        ASSERT_EQ(cell->width(), 0);
        level.addItem();
        const std::string which = "task type " + std::to_string(taskType);
        EXPECT_TRUE(cell->hasLoaded) << which;
        EXPECT_EQ(level.entry->height(), 50) << which;
        ASSERT_NE(level.entry->icon(), nullptr) << which;
        EXPECT_EQ(level.entry->icon()->height(), 50) << which;
    }
}

// An item of type 2 with a panel text makes the type-5 entry 100 x 50. The label starts a tenth in
// (10 of 100, 5 of 50) and reaches right 99 and bottom 49. The picture stays hidden, so iconShown
// is 0.
TEST(HudPanelEntryTest, TextEntryLabelTakesNineTenthsAtATenthOffset)
{
    HudEntryLevel level(5);
    level.addItem(2, 0, makeRef(engineNew<FString>(k_memObject, "a red kite")));
    ASSERT_NE(level.entry->textLabel(), nullptr);
    EXPECT_EQ(level.entry->width(), 100);
    EXPECT_EQ(level.entry->height(), 50);
    EXPECT_EQ(level.entry->textLabel()->rect(), (FRectI{10, 5, 99, 49}));
    EXPECT_EQ(level.entry->iconShown(), 0);
    EXPECT_TRUE(level.entry->textLabel()->isVisible());
}

// At the kids difficulty the text item is revealed as it is added: the label hides and the icon
// takes the entry's picture. The particles' point 50,25 is the centre of the 100 x 50 entry, and 3
// is the item's character.
TEST(HudPanelEntryTest, TextItemAtTheKidsDifficultyShowsItsPictureAtOnce)
{
    HudEntryLevel level(5);
    level.session->setNormalDifficulty(false);
    level.addItem(2, 3, makeRef(engineNew<FString>(k_memObject, "a red kite")));
    EXPECT_EQ(level.entry->iconShown(), 1);
    EXPECT_FALSE(level.entry->textLabel()->isVisible());
    EXPECT_EQ(level.entry->icon()->getImage().get(), level.picture.get());
    // The reveal's feedback carries the first item's character, from the
    // entry's centre.
    ASSERT_FALSE(level.screen.calls.empty());
    EXPECT_EQ(level.screen.calls.back(), "particles 50,25 3");
}

// A new entry waits out of play for the story's refresh of the strip; only
// an item that no player's strip lists is in play at once.
TEST(HudPanelEntryTest, ANewEntryWaitsOutOfPlayUnlessNoStripListsItsItem)
{
    struct Case
    {
        int32_t player;
        bool active;
    };
    // Only player 2 comes out active. Players 0, 1 and -1 leave the entry hidden, the sprite out
    // of hit testing and its alpha at 0.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{-1, false}}) {
        HudEntryLevel level(5);
        // The item is local to the iteration, which is why the entry is released at the end of
        // each pass, before the item goes.
        SearchableObject item;
        item.setState(SearchableObject::k_stateListed);
        item.setPlayer(c.player);
        auto sprite = makeRef(engineNew<SearchableSprite>(k_memObject, level.scene.get(), true));
        sprite->setItem(&item);
        // The item is added by hand rather than through addItem so that its player can vary. It
        // has no second image, no text and 0 as the last argument.
        level.entry->addItem(item, *sprite, level.picture, {}, {}, 0);
        EXPECT_EQ(level.entry->isActive(), c.active) << c.player;
        EXPECT_EQ(level.entry->isVisible(), c.active) << c.player;
        EXPECT_EQ(sprite->isHitTestDisabled(), !c.active) << c.player;
        EXPECT_EQ(sprite->colour() >> 24, c.active ? 0xFFu : 0u) << c.player;
        level.entry = FRefT<HudPanelEntry>();
    }
}

TEST(HudPanelEntryTest, ActivationWaitsWhileThePanelCannotFly)
{
    HudEntryLevel level(5);
    level.addItem();
    level.entry->setActive(true);
    // With panelFlight off, setActive(false) is ignored and the entry stays active and visible.
    // Once flight is on, the same call hides the entry, disables its sprite's hit testing and
    // clears its alpha.
    level.screen.panelFlight = false;
    level.entry->setActive(false);
    EXPECT_TRUE(level.entry->isActive());
    EXPECT_TRUE(level.entry->isVisible());
    level.screen.panelFlight = true;
    level.entry->setActive(false);
    EXPECT_FALSE(level.entry->isVisible());
    EXPECT_TRUE(level.sprites[0]->isHitTestDisabled());
    EXPECT_EQ(level.sprites[0]->colour() >> 24, 0u);
}

TEST(HudPanelEntryTest, CompletionVoiceDrawsFromTheFoundLinesWhenThereAreAny)
{
    struct Case
    {
        int32_t taskType;
        std::vector<int32_t> lines;
        std::vector<std::string> voices;
    };
    // A task of type 6 or 8 with found lines speaks one of them. With no found lines, or for type
    // 3, completion adds no voice call.
    const Case cases[] = {
        {6, {}, {}},
        {6, {71, 72, 73}, {"voice 71"}},
        // A photograph entry speaks a found line too, never a text.
        {8, {71}, {"voice 71"}},
        {8, {}, {}},
        // Special searches complete silently.
        {3, {71}, {}},
    };
    for (const Case& c : cases) {
        HudEntryLevel level(c.taskType);
        level.screen.foundLines = c.lines;
        // Seeding before addItem makes the draw repeatable; the three-line case still accepts any
        // of the three lines.
        GameRandom::srand(1);
        level.addItem();
        level.items[0].setState(SearchableObject::k_stateFound);
        // Clearing here leaves only the calls made by the completing update.
        level.screen.calls.clear();
        level.entry->update(16);
        ASSERT_TRUE(level.entry->isCompleted()) << c.taskType;
        std::vector<std::string> voices;
        for (const std::string& call : level.screen.calls)
            if (call.rfind("voice", 0) == 0) voices.push_back(call);
        if (c.lines.size() == 3) {
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_TRUE(voices[0] == "voice 71" || voices[0] == "voice 72" || voices[0] == "voice 73");
        } else {
            EXPECT_EQ(voices, c.voices) << c.taskType;
        }
    }
}

TEST(HudPanelEntryTest, AFindSendsFeedbackOnceAndMovesTheHintTarget)
{
    HudEntryLevel level(5);
    level.addItem();
    level.addItem();
    level.entry->setSelected(true);
    // This update runs before the calls are cleared, so whatever the selection and the first
    // update record is dropped.
    level.entry->update(16);
    level.screen.calls.clear();
    level.items[0].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    // One find out of two copies sends exactly one particles call and one hint-target call to the
    // screen, and one select to the strip, even though the entry stays incomplete.
    EXPECT_EQ(level.screen.calls, (std::vector<std::string>{"particles 0,0 0", "hintTarget 0"}));
    EXPECT_EQ(level.strip->calls, (std::vector<std::string>{"select"}));
}

// The level's hint stock lives in the session's search-list generator.
class HintLevel : public HudEntryLevel
{
public:
    explicit HintLevel(int32_t hints) : HudEntryLevel(5)
    {
        // The level is started before its search-list generator's hint counter is set. A MapView
        // is installed as screen.map to receive the pending hint sprite.
        session->startLevel(nullptr);
        session->getSearchListGenerator()->hintCounter().hints = hints;
        map = makeRef(engineNew<MapView>(k_memObject, &screen, true));
        screen.map = map;
    }
    int32_t hints() { return session->getSearchListGenerator()->hintCounter().hints; }
    FRefT<MapView> map;
};

// The first event on a text entry of kind 1 spends one hint and only reveals the picture, with
// particles from the entry's centre and no pending sprite. The second spends another, hands the
// item's sprite to the map, adds a highlight and turns on the hint cursor.
TEST(HudPanelEntryTest, HintOnATextEntryRevealsItThenHighlights)
{
    HintLevel level(2);
    level.session->setNormalDifficulty(true);
    SearchableObject& item = level.addItem(2, 0, makeRef(engineNew<FString>(k_memObject, "kite")));
    item.setKind(1);
    level.screen.calls.clear();
    EXPECT_TRUE(storyHudHandleEntryEvent(*level.entry));
    EXPECT_EQ(level.hints(), 1);
    EXPECT_EQ(level.entry->iconShown(), 1);
    EXPECT_EQ(level.screen.calls, (std::vector<std::string>{"particles 50,25 0"}));
    EXPECT_EQ(level.map->pendingSprite(), nullptr);

    EXPECT_TRUE(storyHudHandleEntryEvent(*level.entry));
    EXPECT_EQ(level.hints(), 0);
    EXPECT_EQ(level.map->pendingSprite(), level.sprites[0].get());
    EXPECT_NE(level.entry->highlight(), nullptr);
    EXPECT_EQ(level.screen.calls.back(), "hintCursor on");
}

TEST(HudPanelEntryTest, NoHintWhileOneIsPendingAndRefusalWhenNoneAreLeft)
{
    HintLevel level(1);
    level.addItem();
    // While the map holds a pending sprite, the event is still handled (true) but spends nothing
    // and plays nothing.
    level.map->setPendingSprite(level.sprites[0].get());
    level.play.sounds.clear();
    EXPECT_TRUE(storyHudHandleEntryEvent(*level.entry));
    EXPECT_EQ(level.hints(), 1);
    EXPECT_TRUE(level.play.sounds.empty());

    level.map->setPendingSprite(nullptr);
    EXPECT_TRUE(storyHudHandleEntryEvent(*level.entry));
    EXPECT_EQ(level.hints(), 0);
    // The pending sprite and highlight left by the spent hint are cleared, so the next event meets
    // an empty stock rather than a pending hint.
    level.map->setPendingSprite(nullptr);
    level.entry->setHighlighted(false);
    level.play.sounds.clear();
    // With no hints left, the event returns false, plays a single refusal sound, and sets neither
    // a highlight nor a pending sprite.
    EXPECT_FALSE(storyHudHandleEntryEvent(*level.entry));
    EXPECT_EQ(level.screen.soundsHeard(level.play), (std::vector<std::string>{"2336"}));
    EXPECT_EQ(level.entry->highlight(), nullptr);
    EXPECT_EQ(level.map->pendingSprite(), nullptr);

    // Once the entry's only item is found, the event is refused.
    level.items[0].setState(SearchableObject::k_stateFound);
    level.entry->update(16);
    EXPECT_FALSE(storyHudHandleEntryEvent(*level.entry));
}

TEST(HudPanelEntryTest, QuestTypeTwoClicksWalkTheSpritePointsAndDropFoundOnes)
{
    // HintLevel builds a task of type 5 with the default quest type 1 and no hints. panelFlight is
    // off and the strip reports the pressed state.
    HintLevel level(0);
    level.screen.panelFlight = false;
    level.strip->drag = 1;
    level.addItem();
    // A pressed release does not start the map's auto-scroll, and the last sound heard is the
    // click.
    level.entry->onPointerUp(0, 8, {1, 1});
    EXPECT_FALSE(level.map->isAutoScrolling());
    EXPECT_EQ(level.screen.soundsHeard(level.play).back(), "6635");

    // A release outside the pressed state only clicks.
    level.strip->drag = 0;
    level.entry->onPointerUp(0, 8, {1, 1});
    EXPECT_EQ(level.entry->pointCount(), 1u);

    level.strip->drag = 1;
    // A pressed release after the item is found removes its point from the entry.
    level.items[0].setState(SearchableObject::k_stateFound);
    level.entry->onPointerUp(0, 8, {1, 1});
    EXPECT_EQ(level.entry->pointCount(), 0u);
    // The emptied map leaves later clicks with nothing to read.
    level.entry->onPointerUp(0, 8, {1, 1});
    EXPECT_EQ(level.entry->pointCount(), 0u);
}

TEST(HudPanelEntryTest, SlidingTwiceFinishesTheFirstSlide)
{
    HudEntryLevel level(5);
    level.addItem();
    // Each slideBy(43) moves the entry 43 to the left. A second slide while the first is running
    // asks the strip to refresh its selection once and adds to the target, so the left edge ends
    // at 200 - 2 x 43 = 114 after 700 ms.
    level.entry->moveTo(200, -2);
    level.entry->slideBy(43);
    level.entry->update(100);
    EXPECT_TRUE(level.entry->isSliding());
    level.entry->slideBy(43);
    EXPECT_EQ(level.strip->calls, (std::vector<std::string>{"refreshSelection"}));
    level.entry->update(700);
    EXPECT_FALSE(level.entry->isSliding());
    EXPECT_EQ(level.entry->rect().left, 114);
    EXPECT_GT(level.strip->markerPlaced, 0);
}

} // namespace
