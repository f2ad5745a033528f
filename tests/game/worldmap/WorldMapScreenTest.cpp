// The world map screen from the factory, bound to folder 14 and its shared
// parts as kittool writes them from the game's manifests: the layout's
// lists, the building from the tuning tables, the restore from a profile,
// the glide, dragging with coasting, hover and click, the sparkles and the
// way back to the main menu.
#include "support/ScratchFileModules.h"
#include "support/ScreenFiles.h"

#include "game/GameDataTestSupport.h"
#include "game/SaveFolder.h"
#include "game/worldmap/WorldMapKitSupport.h"

#include "asset/FAsset.h"
#include "asset/FScreenModule.h"
#include "core/FDebug.h"
#include "core/FLocalizedMessages.h"
#include "game/core/GameParams.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/factories/ScreenFactory.h"
#include "game/widgets/ImageRectFlipped.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/VideoSprite.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScreen.h"
#include "game/worldmap/WorldMapServices.h"
#include "image/FImageLoaderModule.h"
#include "image/FPngLoader.h"
#include "tools/contentwriters/FontFileWriter.h"
#include "tools/imagewriters/PngWriter.h"
#include "tools/videowriters/GwVideoWriter.h"
#include "ui/FAssetKinds.h"
#include "ui/FButton.h"
#include "ui/FContainer.h"
#include "ui/FFontModule.h"
#include "ui/FLabel.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace GameDataText;

// Every glyph 8 units wide; line extents 20 units.
std::vector<uint8_t> nameFont()
{
    FontFileData font;
    font.sheetWidth = 16;
    font.sheetHeight = 16;
    font.sheetPng = writePng(PngPicture::rgba(16, 16, std::vector<uint8_t>(16 * 16 * 4, 255)));
    font.firstBox[1] = -15;
    font.firstBox[3] = 5;
    font.secondBox[1] = -12;
    font.secondBox[3] = -1;
    for (char16_t c = 32; c < 127; ++c)
        font.glyphs.push_back({static_cast<uint16_t>(c), 0, 0, 4, 4, 8, 0, -8});
    return writeFontFile(font);
}

// The game module as the world map sees it, recording what it is asked.
class FakeServices : public WorldMapServices, public WorldMapKit::VoiceChannel
{
public:
    GameSession* gameSession() override { return session; }
    GameParams* params() override { return tuning; }
    int32_t previousScreenKind() const override { return previous; }
    bool isGamePaused() const override { return paused; }
    void playSound(const FRef&, int32_t volume) override
    {
        calls.push_back("sound " + std::to_string(volume));
    }
    void stopAllSounds() override { calls.push_back("stop sounds"); }
    void setPendingScreen(int32_t kind) override { calls.push_back("pending " + std::to_string(kind)); }
    void setScreen(int32_t kind, bool async) override
    {
        calls.push_back("screen " + std::to_string(kind) + (async ? " async" : ""));
    }
    void prepareScreen(FScreen*) override { calls.push_back("prepare"); }
    bool playVoice(const FRef& line) override { return playLine(line); }
    void stopVoice() override
    {
        calls.push_back("stop voice");
        stopLine();
    }
    void setVoiceFinishedCallback(const FDelegate<void()>* callback) override { setCallback(callback); }
    const FDelegate<void()>* voiceFinishedCallback() const override { return voiceFinished; }
    void playMusic(const FRef& track, bool) override { music.push_back(track.get()); }
    void stopAmbientSound() override { calls.push_back("stop ambient"); }
    GameSession* session = nullptr;
    GameParams* tuning = nullptr;
    int32_t previous = k_mainMenuScreen;
    bool paused = false;
    std::vector<std::string> calls;
    // Music started, by asset.
    std::vector<void*> music;
};

// Writes the screen files of the map's folders once per process.
const fs::path& screenFiles()
{
    static const fs::path path = [] {
        fs::path folder = fs::temp_directory_path() / ("zibbo-worldmap-files-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (const char* manifest : {"003", "005", "012", "019", "023", "027", "028", "030", "014"}) {
            writeScreenFiles(std::string(SCREEN_MANIFESTS) + "/" + manifest + ".lua", folder);
        }
        // Real clips (16 frames of 8 x 8) and a real name font in place of
        // the placeholders.
        uint32_t seed = 1;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / "014")) {
            if (entry.path().extension() != ".gwvideo") continue;
            const std::vector<uint8_t> bytes = writeGwVideo(gwPictureVideo(16, 8, 8, seed++));
            std::ofstream(entry.path(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const std::vector<uint8_t> font = nameFont();
        std::ofstream(folder / "014" / "004279_0.gwfont", std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
        return folder;
    }();
    return path;
}

// The profiles go to a scratch data folder, never the user's own.
class WorldMapScreenTest : public SaveFolderTest, protected ScratchFileModules
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        FLocalizedMessages::setLanguage(0);
        GameWidgetFactory::registerTypes();
        fs::copy(screenFiles(), scratch.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(scratch.path() / "Scripts");
        fs::copy_file(fs::path(ZIBBO_CONTENT_DIR) / "Scripts" / "params.lua",
                      scratch.path() / "Scripts" / "params.lua");
        params = std::make_unique<GameParams>(application);
        params->onLoaded();
        saves.attachDefaultFileSystem();
        // Makes slot 0 current (and writes its fresh file).
        profiles.saveProfile(0);
        ASSERT_NE(profiles.getCurrentProfile(), nullptr);
        profiles.getProfile(0)->setName(FString("Tester"));
        session = std::make_unique<GameSession>(&profiles, GameSession::Tuning{});
        session->loadGameStructure(xmlStream(WorldMapKit::gameData()));
        services.session = session.get();
        services.tuning = params.get();
        WorldMapServices::setInstance(&services);
    }
    void TearDown() override
    {
        WorldMapServices::setInstance(nullptr);
        SaveFolderTest::TearDown();
    }

    PlayerProfile& profile() { return *profiles.getCurrentProfile(); }

    // Slot 0 as the next start finds it: read from the disk by the game's own
    // loader, through the save manager the map saved with (which waits for
    // the saves it was asked for, as the game does before it reads).
    PlayerProfile savedProfile()
    {
        ProfileManager reader(saves);
        EXPECT_TRUE(reader.createInitialFiles());
        return *reader.getProfile(0);
    }

    // Opens the worlds and finishes quests (quest id, stars) in the profile.
    void progress(const std::vector<int32_t>& worlds,
                  const std::vector<std::pair<int32_t, int32_t>>& results = {})
    {
        WorldMapKit::progress(profile(), worlds, results);
    }

    // A new map object activated; with `handOver` its phases run until the
    // player has it.
    // Nothing new to present: the new-world and new-quest lists emptied.
    void settle()
    {
        profile().newWorlds().clear();
        profile().newQuests().clear();
    }

    WorldMapScreen& enter(bool handOver = true)
    {
        screen.release();
        screen = createScreen(k_worldMapScreen);
        auto* map = dynamic_cast<WorldMapScreen*>(screen.get());
        EXPECT_NE(map, nullptr);
        map->onActivate();
        if (handOver) {
            runPhases(*map);
            EXPECT_EQ(map->mode(), WorldMapScreen::k_modeBrowse);
            // The hand-over's glide and the guide's last line end too.
            for (int32_t t = 0; t < 20000 && (map->isGliding() || map->isVoicePlaying()); t += 20)
                frame(*map, 20);
        }
        return *map;
    }

    // 20 ms frames with the voice channel's time until the map is handed
    // over or left, at most `limitMs`; the simulated time taken.
    int32_t runPhases(WorldMapScreen& map, int32_t limitMs = 120000)
    {
        int32_t t = 0;
        while (t < limitMs && map.mode() == WorldMapScreen::k_modePhases && !map.isLeaving()) {
            frame(map, 20);
            t += 20;
        }
        return t;
    }

    void frame(WorldMapScreen& map, int32_t ms)
    {
        map.update(ms);
        services.tick(ms);
    }

    // The map point at the centre of world w's box, on the screen.
    FPointI onScreen(WorldMapScreen& map, int32_t w)
    {
        const FPointI c = map.worldNodes()[w]->boxCentre();
        const FPointI offset = map.mapOffset();
        return {c.x - offset.x, c.y - offset.y};
    }

    FImageLoaderModule png{k_slotPngLoader, &FPngLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    RecordingErrorHandler handler;
    FScreenModule screenModule{&demokit::makeSilentSoundObject};
    std::unique_ptr<GameParams> params;
    SaveManager saves;
    ProfileManager profiles{saves};
    std::unique_ptr<GameSession> session;
    FakeServices services;
    FRefT<FScreen> screen;
};

uint8_t alphaOf(const FWidget& widget)
{
    return static_cast<uint8_t>(widget.widgetColour() >> 24);
}

TEST_F(WorldMapScreenTest, TheLayoutGathersItsTwentyLists)
{
    screen = createScreen(k_worldMapScreen);
    auto* map = dynamic_cast<WorldMapScreen*>(screen.get());
    ASSERT_NE(map, nullptr);
    const std::vector<std::pair<const std::vector<FRefT<FWidget>>*, std::size_t>> lists = {
        {&map->m_awardStars, 5},       {&map->m_spareWidgets, 9},  {&map->m_worldPieces9, 3},
        {&map->m_worldPieces10, 3},    {&map->m_worldPieces11, 3}, {&map->m_worldPieces0, 3},
        {&map->m_worldPieces1, 3},     {&map->m_worldPieces2, 3},  {&map->m_worldPieces3, 3},
        {&map->m_worldPieces4, 3},     {&map->m_worldPieces5, 3},  {&map->m_worldPieces6, 3},
        {&map->m_worldPieces7, 3},     {&map->m_worldPieces8, 3},  {&map->m_worldLockOverlays, 12},
        {&map->m_questStars0, 5},      {&map->m_questStars1, 5},   {&map->m_questStars2, 5},
        {&map->m_worldFiveSprites, 3}, {&map->m_worldTags, 12},
    };
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(lists[i].first->size(), lists[i].second) << "list " << i + 1;
    // The lists share the single members.
    EXPECT_EQ(map->m_worldPieces0[0].get(), map->m_piece0_0.get());
    EXPECT_EQ(map->m_worldTags[11].get(), map->m_tag11.get());
    EXPECT_EQ(map->m_worldLockOverlays[0].get(), map->m_lock0.get());
    EXPECT_NE(dynamic_cast<VideoSprite*>(map->m_worldTags[0].get()), nullptr);
}

TEST_F(WorldMapScreenTest, BuildingPlacesTheWorldsFromTheTuningTables)
{
    progress({0, 1});
    WorldMapScreen& map = enter();
    ASSERT_EQ(map.worldNodes().size(), 12u);
    for (int32_t w = 0; w < 12; ++w) {
        const WorldMapNode& node = *map.worldNodes()[w];
        EXPECT_EQ(node.m_index, w);
        // The tables are laid out for 640 x 480; the screen is 800 x 600.
        EXPECT_EQ(node.m_box.left, params->getBox(w, 800, 600).left);
        EXPECT_EQ(node.m_box.right - node.m_box.left, 137) << w;
        EXPECT_EQ(node.m_box.bottom - node.m_box.top, 100) << w;
        EXPECT_EQ(node.m_origin.x, params->getOrigin(w, 800, 600).x);
        EXPECT_EQ(node.m_tag->rect().left, node.m_tagPoint.x);
        EXPECT_EQ(node.m_tag->rect().top, node.m_tagPoint.y);
        EXPECT_EQ(node.m_mapPieces.size(), w == 11 ? 4u : 3u);
        for (const FRefT<FWidget>& piece : node.m_mapPieces)
            EXPECT_EQ(alphaOf(*piece), 0) << w;
        ASSERT_NE(node.m_anchorSprite, nullptr);
        EXPECT_EQ(node.m_anchorSprite->rect().left, node.m_origin.x);
        // Labels sit centred on the box's bottom edge.
        const FRectI& label = node.m_nameLabel->rect();
        EXPECT_EQ(label.left + (label.right - label.left) / 2,
                  node.m_box.left + (node.m_box.right - node.m_box.left) / 2);
        EXPECT_EQ(label.top + (label.bottom - label.top) / 2, node.m_box.bottom);
    }
    // The demo's tuning tables give twelve places that do not overlap and
    // lie inside the map picture.
    const FRectI& picture = map.m_mapPicture->rect();
    for (int32_t a = 0; a < 12; ++a) {
        const FRectI& box = map.worldNodes()[a]->m_box;
        EXPECT_TRUE(box.left >= picture.left && box.right <= picture.right && box.top >= picture.top &&
                    box.bottom <= picture.bottom)
            << a;
        for (int32_t b = a + 1; b < 12; ++b) {
            const FRectI& other = map.worldNodes()[b]->m_box;
            EXPECT_TRUE(box.right <= other.left || other.right <= box.left || box.bottom <= other.top ||
                        other.bottom <= box.top)
                << a << " and " << b;
        }
    }
    // An open world's label is 0.7 of its text wide and two lines high.
    FLabel& open = *map.worldNodes()[0]->m_nameLabel;
    EXPECT_EQ(open.text().toUtf8(), "Harbour Bay");
    const FPointI measured = open.measureText();
    EXPECT_EQ(open.width(), static_cast<int32_t>(0.7 * 11 * 8));
    EXPECT_GT(measured.y, 0);
    EXPECT_TRUE(open.wordWrap());
    // A locked one is "???" without a rectangle.
    FLabel& locked = *map.worldNodes()[5]->m_nameLabel;
    EXPECT_EQ(locked.text().toUtf8(), "???");
    EXPECT_EQ(locked.width(), 0);
    EXPECT_FALSE(locked.wordWrap());
    // The map picture grows by trunc(800 x 300 / 640) on every side.
    EXPECT_EQ(map.m_mapPicture->rect().left, -375);
    EXPECT_EQ(map.m_mapPicture->rect().top, -375);
    EXPECT_EQ(map.m_mapPicture->width(), 800 + 750);
}

TEST_F(WorldMapScreenTest, RestoreShowsOpenWorldsPiecesAndLocks)
{
    // World 0 open with a five-star type-1 quest; world 1 open but new.
    progress({0, 1}, {{1, 5}});
    profile().newWorlds() = {1};
    profile().newQuests().clear();
    services.previous = k_profileMenuScreen; // keeps the new lists
    WorldMapScreen& map = enter(false);
    const WorldMapNode& first = *map.worldNodes()[0];
    EXPECT_FALSE(first.m_lockOverlay->isVisible());
    ASSERT_EQ(first.m_ambientSprites.size(), 1u);
    EXPECT_TRUE(first.m_ambientSprites[0]->isPlaying());
    EXPECT_EQ(first.m_ambientSprites[0]->loops(), -1);
    EXPECT_EQ(alphaOf(*first.m_ambientSprites[0]), 255);
    EXPECT_EQ(alphaOf(*first.m_mapPieces[0]), 0);
    EXPECT_EQ(alphaOf(*first.m_mapPieces[1]), 255);
    EXPECT_EQ(alphaOf(*first.m_mapPieces[2]), 0);
    // New and locked worlds wait under their locks.
    EXPECT_TRUE(map.worldNodes()[1]->m_lockOverlay->isVisible());
    EXPECT_TRUE(map.worldNodes()[7]->m_lockOverlay->isVisible());
    EXPECT_TRUE(map.worldNodes()[1]->m_ambientSprites.empty());
    EXPECT_FALSE(map.isFreshEntry());
    EXPECT_EQ(profile().newWorlds(), std::vector<int32_t>{1});
    // Open quests that are not new carry their tags.
    EXPECT_TRUE(first.m_hasQuestReminder);
    // Once the phases have run, the map is the player's: browse mode with
    // the menu button, the new world opened and the lists emptied.
    EXPECT_FALSE(map.m_menuButton->isVisible());
    runPhases(map);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    EXPECT_TRUE(map.m_menuButton->isVisible());
    EXPECT_FALSE(map.worldNodes()[1]->m_lockOverlay->isVisible());
    EXPECT_TRUE(profile().newWorlds().empty());
}

TEST_F(WorldMapScreenTest, ThePreviousScreenDecidesTheNewLists)
{
    struct Case
    {
        int32_t previous;
        bool keeps;
        bool fresh;
    };
    const Case cases[] = {
        {k_mainMenuScreen, false, true},
        {k_profileMenuScreen, true, false},
        {k_avatarSelectScreen, true, false},
        {k_storyModeScreen, false, false}, // back from a level without a result
    };
    for (const Case& c : cases) {
        progress({0, 1});
        profile().newWorlds() = {1};
        profile().newQuests() = {3};
        services.previous = c.previous;
        WorldMapScreen& map = enter(false);
        EXPECT_EQ(profile().newWorlds().empty(), !c.keeps) << c.previous;
        EXPECT_EQ(profile().newQuests().empty(), !c.keeps) << c.previous;
        EXPECT_EQ(map.isFreshEntry(), c.fresh) << c.previous;
        screen.release();
    }
    // Back from a level with a result keeps them.
    session->structure().setLastResult({4, 1, 6});
    profile().newWorlds() = {1};
    services.previous = k_storyModeScreen;
    WorldMapScreen& map = enter(false);
    EXPECT_EQ(profile().newWorlds(), std::vector<int32_t>{1});
    EXPECT_EQ(map.lastResult().questId, 4);
    EXPECT_EQ(session->structure().lastResult().questId, -1);
    EXPECT_EQ(session->structure().lastResult().state, -2);
}

TEST_F(WorldMapScreenTest, PickMapPieceSkipsOpaquePiecesAndStaysInBounds)
{
    progress({0, 1});
    WorldMapScreen& map = enter();
    WorldMapNode& node = *map.worldNodes()[0];
    EXPECT_EQ(node.pickMapPiece(1), node.m_mapPieces[1].get());
    node.m_mapPieces[1]->setWidgetAlpha(255);
    EXPECT_EQ(node.pickMapPiece(1), node.m_mapPieces[2].get());
    node.m_mapPieces[2]->setWidgetAlpha(255);
    EXPECT_EQ(node.pickMapPiece(1), nullptr);
    // A type-3 quest in worlds 0..10 starts past the three pieces: none.
    EXPECT_EQ(node.pickMapPiece(3), nullptr);
    EXPECT_EQ(node.pickMapPiece(7), nullptr);
    WorldMapNode& last = *map.worldNodes()[11];
    EXPECT_EQ(last.pickMapPiece(0), map.m_worldPieces11[0].get());
    EXPECT_EQ(last.pickMapPiece(2), map.m_worldPieces11[2].get());
    EXPECT_EQ(last.pickMapPiece(3), nullptr);
    EXPECT_EQ(last.pickMapPiece(-1), nullptr);
}

TEST_F(WorldMapScreenTest, ARevealedPieceFadesInOnceTheSparklePassesFrameFourteen)
{
    // World 0's type-1 quest just finished with five stars.
    progress({0}, {{1, 5}});
    session->structure().setLastResult({1, 0, 6});
    services.previous = k_storyModeScreen;
    WorldMapScreen& map = enter(false);
    WorldMapNode& node = *map.worldNodes()[0];
    // The restore left the result's own piece for the reveal.
    ASSERT_EQ(alphaOf(*node.m_mapPieces[1]), 0);
    // Five stars (1.5 s) and the award's pause (0.8 s), then the reveal.
    for (int32_t t = 0; t < 10000 && map.phase() != WorldMapScreen::k_phaseNewMapPiece; t += 10)
        frame(map, 10);
    ASSERT_EQ(map.phase(), WorldMapScreen::k_phaseNewMapPiece);
    ASSERT_TRUE(map.mapPieceRevealed());
    FWidget& piece = *node.m_mapPieces[1];
    VideoSprite& sparkle = *map.revealSparkle();
    EXPECT_TRUE(sparkle.isPlaying());
    EXPECT_TRUE(node.m_pieceRevealing);
    // Frame time 27 ms (36 a second); the piece waits while frames 0..14 show.
    int32_t elapsed = 0;
    int32_t fadeStart = -1;
    int32_t opaqueAt = -1;
    uint8_t last = 0;
    for (int step = 0; step < 400 && node.m_pieceRevealing; ++step) {
        const int32_t sparkleFrame = sparkle.currentFrame();
        frame(map, 10);
        elapsed += 10;
        const uint8_t alpha = alphaOf(piece);
        EXPECT_GE(alpha, last) << "at " << elapsed << " ms";
        last = alpha;
        if (fadeStart < 0 && node.m_pieceFading) {
            fadeStart = elapsed;
            // The fade starts on the frame that shows a sparkle frame past 14.
            EXPECT_GT(sparkle.currentFrame(), WorldMapNode::k_sparkleFadeFrame);
            EXPECT_LE(sparkleFrame, WorldMapNode::k_sparkleFadeFrame);
        }
        if (fadeStart < 0) {
            EXPECT_EQ(alpha, 0) << "at " << elapsed << " ms";
        }
        if (opaqueAt < 0 && alpha == 255) opaqueAt = elapsed;
    }
    ASSERT_GE(fadeStart, 0);
    // 15 frames of 27 ms (the first 10 ms ran in the frame the phase began).
    EXPECT_GE(fadeStart, 15 * 27 - 10);
    EXPECT_LE(fadeStart, 16 * 27);
    // Opaque 1411 ms after the fade starts, not sooner; then the reveal ends.
    ASSERT_GE(opaqueAt, 0);
    EXPECT_GE(opaqueAt - fadeStart, WorldMapNode::k_fadeMs - 10);
    EXPECT_LE(opaqueAt - fadeStart, WorldMapNode::k_fadeMs + 20);
    EXPECT_FALSE(node.m_pieceRevealing);
    EXPECT_FALSE(node.m_pieceFading);
    EXPECT_FALSE(sparkle.isPlaying());
    EXPECT_EQ(alphaOf(piece), 255);
    // A piece already opaque is not picked again: the next type-1 piece is.
    EXPECT_EQ(node.pickMapPiece(1), node.m_mapPieces[2].get());
}

TEST_F(WorldMapScreenTest, AWorldIndexOutsideTheMapIsAFailureReport)
{
    WorldMapScreen& map = enter();
    for (int32_t bad : {-1, 12, 1000}) {
        EXPECT_THROW(map.node(bad, "the profile's quest records"), FDebug::VellumcoreException);
        ASSERT_FALSE(handler.texts.empty());
        const std::string text = handler.texts.back().toUtf8();
        EXPECT_NE(text.find("world index " + std::to_string(bad)), std::string::npos) << text;
        EXPECT_NE(text.find("the profile's quest records"), std::string::npos) << text;
    }
    // A profile record of another world is reported, not read past the nodes.
    EXPECT_THROW(map.selectWorld(12), FDebug::VellumcoreException);
}

TEST_F(WorldMapScreenTest, AGlideMovesFortyPercentPerStepAndStopsAtTheLimits)
{
    progress({0});
    WorldMapScreen& map = enter();
    map.setMapOffset(-375, 0);
    // A map point 500 px right of the window's centre.
    map.startGlide(-375 + 400 + 500, 300);
    ASSERT_TRUE(map.isGliding());
    std::vector<int32_t> xs;
    for (int frame = 0; frame < 200 && map.isGliding(); ++frame) {
        const int32_t before = map.mapOffset().x;
        map.updateGlide(20);
        if (map.mapOffset().x != before) xs.push_back(map.mapOffset().x);
    }
    // 200, then 120, 72, ... ending within 2 px of the target.
    ASSERT_GE(xs.size(), 3u);
    EXPECT_EQ(xs[0], -175);
    EXPECT_EQ(xs[1], -55);
    EXPECT_EQ(xs[2], 17);
    EXPECT_FALSE(map.isGliding());
    EXPECT_NEAR(map.mapOffset().x, 125, 2);
    // Beyond the limit: stops there (the window's right edge on the map
    // picture's) and opens the pending chooser.
    map.setChooserPending(true);
    map.startGlide(5000, 300);
    for (int frame = 0; frame < 200 && map.isGliding(); ++frame)
        map.updateGlide(20);
    EXPECT_EQ(map.mapOffset().x, 375);
    EXPECT_FALSE(map.isChooserPending());
    EXPECT_EQ(map.chooserOpenings(), 1);
    // A glide that starts at its target ends like any other: it opens the
    // chooser it was asked for.
    map.setChooserPending(true);
    const FPointI at = map.mapOffset();
    map.startGlide(at.x + 400, at.y + 300);
    for (int frame = 0; frame < 20 && map.isGliding(); ++frame)
        map.updateGlide(20);
    EXPECT_FALSE(map.isGliding());
    EXPECT_EQ(map.mapOffset().x, at.x);
    EXPECT_FALSE(map.isChooserPending());
    EXPECT_EQ(map.chooserOpenings(), 2);
}

TEST_F(WorldMapScreenTest, AGlideStepsOnlyOnceMoreThan100MsHaveGathered)
{
    progress({0});
    WorldMapScreen& map = enter();
    struct Case
    {
        std::vector<int32_t> frames;
        // The frames (counted from 1) on which the map moved.
        std::vector<int32_t> steps;
    };
    // 100 ms gathered is not enough; a step keeps what its frame had beyond
    // a whole number of such frames (the time gathered, modulo the frame).
    const Case cases[] = {
        {{100, 100, 100, 100, 100, 100}, {2, 4, 6}},
        {{101, 101, 101}, {1, 2, 3}},
        {{50, 50, 50, 50, 50, 50}, {3, 6}},
        {{20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, {6, 12}},
        {{70, 40, 40, 40}, {2, 4}},
    };
    for (const Case& c : cases) {
        map.setMapOffset(-375, 0);
        map.startGlide(-375 + 400 + 750, 300);
        ASSERT_TRUE(map.isGliding());
        std::vector<int32_t> steps;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const int32_t before = map.mapOffset().x;
            map.update(c.frames[f]);
            if (map.mapOffset().x != before) steps.push_back(static_cast<int32_t>(f + 1));
        }
        EXPECT_EQ(steps, c.steps) << "first frame " << c.frames[0] << " ms";
        for (int32_t frame = 0; frame < 400 && map.isGliding(); ++frame)
            map.update(20);
    }
}

TEST_F(WorldMapScreenTest, ADragMovesTheMapAndCoastsToAStop)
{
    progress({0});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    const FPointI start{400, 100};
    map.onPointerMove(0, start);
    map.onPointerDown(0, 8, start);
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragPressed);
    map.onPointerMove(0, {360, 100});
    map.updateDrag(100);
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragPressed); // not long enough yet
    map.updateDrag(60);
    ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
    // Turned into a drag, the map catches up with the 40 px the press went.
    EXPECT_EQ(map.mapOffset().x, 40);
    map.onPointerMove(0, {320, 100});
    EXPECT_EQ(map.mapOffset().x, 80);
    EXPECT_EQ(map.dragVelocity().x, 40);
    map.onPointerUp(0, 8, {320, 100});
    ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragCoasting);
    // 40 px a frame for 150 ms, then 20, 10, 5, 3 and a stop.
    std::vector<int32_t> speeds;
    for (int frame = 0; frame < 100 && map.dragState() == WorldMapScreen::k_dragCoasting; ++frame) {
        const int32_t before = map.mapOffset().x;
        map.updateDrag(50);
        const int32_t moved = map.mapOffset().x - before;
        if (speeds.empty() || speeds.back() != moved) speeds.push_back(moved);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{40, 20, 10, 5, 3, 0}));
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragIdle);
}

// The map follows the pointer one for one, from the point pressed: a drag
// of 400 px moves it 400 px, however the pointer got there, when the
// pointer rests before it lets go. Let go while moving, it coasts on.
TEST_F(WorldMapScreenTest, ADragMovesTheMapAsFarAsThePointerWent)
{
    progress({0});
    WorldMapScreen& map = enter();
    struct Case
    {
        const char* how;
        FPointI step;   // the pointer's way each frame
        int32_t steps;  // frames it goes so
        FPointI jump;   // then one move of this, and a frame
        int32_t restMs; // how long it rests before the release
        FPointI went;   // the pointer's whole way, old point minus new
        bool coasts;
    };
    const Case cases[] = {
        {"upward, 20 px a frame", {0, -20}, 20, {0, 0}, 40, {0, 400}, false},
        {"to the left, 8 px a frame", {-8, 0}, 50, {0, 0}, 20, {400, 0}, false},
        {"down and right, 40 px a frame", {40, 30}, 10, {0, 0}, 100, {-400, -300}, false},
        {"in one jump after a hold", {0, 0}, 10, {0, -400}, 20, {0, 400}, false},
        {"upward, let go while moving", {0, -20}, 20, {0, 0}, 0, {0, 400}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Half the way from the middle, so that no limit (375 px each way)
        // stops the map.
        const FPointI start{-c.went.x / 2, -c.went.y / 2};
        const FPointI end{start.x + c.went.x, start.y + c.went.y};
        map.setMapOffset(start.x, start.y);
        FPointI at{400, 300};
        map.onPointerMove(0, at);
        map.onPointerDown(0, 8, at);
        for (int32_t i = 0; i < c.steps; ++i) {
            at = {at.x + c.step.x, at.y + c.step.y};
            map.onPointerMove(0, at);
            frame(map, 20);
        }
        if (c.jump.x != 0 || c.jump.y != 0) {
            at = {at.x + c.jump.x, at.y + c.jump.y};
            map.onPointerMove(0, at);
            frame(map, 20);
        }
        ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
        for (int32_t t = 0; t < c.restMs; t += 20)
            frame(map, 20);
        EXPECT_EQ(map.mapOffset().x, end.x);
        EXPECT_EQ(map.mapOffset().y, end.y);
        map.onPointerUp(0, 8, at);
        for (int32_t t = 0; t < 3000 && map.dragState() != WorldMapScreen::k_dragIdle; t += 20)
            frame(map, 20);
        ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragIdle);
        if (c.coasts) {
            EXPECT_GT(map.mapOffset().y, end.y) << "a release while moving coasts on";
        } else {
            EXPECT_EQ(map.mapOffset().x, end.x) << "a release at rest leaves the map where the pointer did";
            EXPECT_EQ(map.mapOffset().y, end.y) << "a release at rest leaves the map where the pointer did";
        }
    }
}

TEST_F(WorldMapScreenTest, APressBecomesADragOnlyWhenHeldOver150MsAndMovedOver10Px)
{
    progress({0});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    struct Case
    {
        int32_t heldMs;
        FPointI moved;
        bool drag;
    };
    const Case cases[] = {
        {150, {40, 0}, false}, {151, {40, 0}, true}, {151, {10, 0}, false}, {151, {0, -11}, true},
        {151, {6, 8}, false},  {151, {7, 8}, true},  {300, {3, 4}, false},  {100, {200, 0}, false},
    };
    for (const Case& c : cases) {
        const FPointI start{400, 300};
        map.onPointerMove(0, start);
        map.onPointerDown(0, 8, start);
        map.onPointerMove(0, {start.x + c.moved.x, start.y + c.moved.y});
        map.updateDrag(c.heldMs);
        EXPECT_EQ(map.dragState() == WorldMapScreen::k_dragDragging, c.drag)
            << c.heldMs << " ms, moved " << c.moved.x << "," << c.moved.y;
        map.onPointerUp(0, 8, start);
        for (int32_t t = 0; t < 3000 && map.dragState() != WorldMapScreen::k_dragIdle; t += 20)
            map.updateDrag(20);
    }
}

// Whether the whole window shows the map picture: its corners, in the map
// container's space, lie on the picture.
::testing::AssertionResult windowOnPicture(WorldMapScreen& map)
{
    const FRectI picture = map.m_mapPicture->rect();
    for (const FPointI corner : {FPointI{0, 0}, FPointI{799, 599}}) {
        const FPointI at = map.mapContainerWidget()->toChildSpace(corner, &map);
        if (at.x < picture.left || at.x >= picture.right || at.y < picture.top || at.y >= picture.bottom)
            return ::testing::AssertionFailure()
                   << "window corner (" << corner.x << ", " << corner.y << ") shows map point (" << at.x
                   << ", " << at.y << "), off the picture (" << picture.left << ", " << picture.top << ")-("
                   << picture.right << ", " << picture.bottom << ") at offset " << map.mapOffset().x << ", "
                   << map.mapOffset().y;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(WorldMapScreenTest, NoDragCoastOrGlideTakesTheWindowOffTheMapPicture)
{
    progress({0});
    WorldMapScreen& map = enter();
    // The map shows at one zoom, the one the activation gives it.
    ASSERT_FLOAT_EQ(map.mapContainerWidget()->scale().x, 1.0f);
    ASSERT_FLOAT_EQ(map.mapContainerWidget()->scale().y, 1.0f);
    struct Case
    {
        const char* edge;
        // Where the pointer goes each move (the map follows it).
        FPointI move;
        // The offset at that edge.
        FPointI limit;
    };
    // The picture reaches 375 px beyond the 800 x 600 map on every side.
    const Case cases[] = {{"left", {100, 0}, {-375, 0}},
                          {"right", {-100, 0}, {375, 0}},
                          {"top", {0, 100}, {0, -375}},
                          {"bottom", {0, -100}, {0, 375}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        map.setMapOffset(0, 0);
        ASSERT_TRUE(windowOnPicture(map));
        // A long drag toward the edge, checked at every move.
        FPointI at{400, 300};
        map.onPointerMove(0, at);
        map.onPointerDown(0, 8, at);
        at = {at.x + c.move.x, at.y + c.move.y};
        map.onPointerMove(0, at);
        map.updateDrag(200);
        ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
        for (int32_t step = 0; step < 20; ++step) {
            at = {at.x + c.move.x, at.y + c.move.y};
            map.onPointerMove(0, at);
            ASSERT_TRUE(windowOnPicture(map)) << "drag move " << step;
        }
        EXPECT_EQ(map.mapOffset().x, c.limit.x);
        EXPECT_EQ(map.mapOffset().y, c.limit.y);
        // Let go at full speed: the coasting pushes against the edge.
        map.onPointerUp(0, 8, at);
        ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragCoasting);
        for (int32_t t = 0; t < 5000 && map.dragState() == WorldMapScreen::k_dragCoasting; t += 20) {
            frame(map, 20);
            ASSERT_TRUE(windowOnPicture(map)) << "coasting at " << t << " ms";
        }
        EXPECT_EQ(map.mapOffset().x, c.limit.x);
        EXPECT_EQ(map.mapOffset().y, c.limit.y);
        // A glide toward a map point far beyond the edge stops there too.
        map.setMapOffset(0, 0);
        map.startGlide(400 - 50 * c.move.x, 300 - 50 * c.move.y);
        for (int32_t t = 0; t < 5000 && map.isGliding(); t += 20) {
            frame(map, 20);
            ASSERT_TRUE(windowOnPicture(map)) << "gliding at " << t << " ms";
        }
        EXPECT_EQ(map.mapOffset().x, c.limit.x);
        EXPECT_EQ(map.mapOffset().y, c.limit.y);
    }
}

TEST_F(WorldMapScreenTest, OnlyPointerZeroAndTheConfirmButtonsPress)
{
    WorldMapScreen& map = enter();
    map.onPointerDown(1, 8, {10, 10});
    map.onPointerDown(0, 4, {10, 10});
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragIdle);
    map.onPointerDown(0, 6, {10, 10});
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragPressed);
}

TEST_F(WorldMapScreenTest, EachPressIsTimedOnItsOwn)
{
    WorldMapScreen& map = enter();
    // A long press without a move, released.
    map.onPointerMove(0, {100, 100});
    map.onPointerDown(0, 8, {100, 100});
    map.updateDrag(400);
    map.onPointerUp(0, 8, {100, 100});
    // A new press that moves at once is not a drag on its first frame.
    map.onPointerDown(0, 8, {100, 100});
    map.onPointerMove(0, {150, 100});
    map.updateDrag(20);
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragPressed);
    map.updateDrag(140);
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
}

TEST_F(WorldMapScreenTest, HoverSelectsWorldsAndSparklesCircleOpenOnes)
{
    progress({0, 1});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    // The restored tags leave world 1 (the last tagged) active.
    ASSERT_EQ(map.activeNode(), map.worldNodes()[1].get());
    map.onPointerMove(0, onScreen(map, 0));
    ASSERT_EQ(map.activeNode(), map.worldNodes()[0].get());
    EXPECT_TRUE(map.sparklesOn());
    // The pair circles the box centre at 150 px, half a turn apart.
    const FPointI c = map.worldNodes()[0]->boxCentre();
    const auto& sparkles = map.selectionSparkles();
    ASSERT_NE(sparkles[0].get(), nullptr);
    ASSERT_NE(sparkles[1].get(), nullptr);
    ASSERT_FALSE(sparkles[0]->path().empty());
    const FPointI a = sparkles[0]->path().front();
    const FPointI b = sparkles[1]->path().front();
    EXPECT_NEAR(std::hypot(a.x - c.x, a.y - c.y), 150.0, 1.5);
    EXPECT_NEAR(std::hypot(b.x - c.x, b.y - c.y), 150.0, 1.5);
    EXPECT_NEAR(a.x + b.x, 2 * c.x, 2);
    EXPECT_NEAR(a.y + b.y, 2 * c.y, 2);
    // A locked world becomes active without sparkles.
    map.onPointerMove(0, onScreen(map, 6));
    EXPECT_EQ(map.activeNode(), map.worldNodes()[6].get());
    EXPECT_FALSE(map.sparklesOn());
    // The update marks the active node and restarts nothing for it.
    map.update(20);
    EXPECT_TRUE(map.worldNodes()[6]->m_isActive);
    EXPECT_FALSE(map.worldNodes()[0]->m_isActive);
    EXPECT_FALSE(map.sparklesOn());
}

TEST_F(WorldMapScreenTest, AClickOnAnOpenWorldSelectsItAndGlidesThere)
{
    progress({0, 1});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    // A locked world does nothing.
    map.onPointerDown(0, 8, onScreen(map, 4));
    map.onPointerUp(0, 8, onScreen(map, 4));
    EXPECT_FALSE(map.isGliding());
    EXPECT_FALSE(map.isChooserPending());
    map.worldNodes()[1]->m_hasQuestReminder = false;
    const FPointI at = onScreen(map, 1);
    map.onPointerMove(0, at);
    map.onPointerDown(0, 8, at);
    services.calls.clear();
    map.onPointerUp(0, 8, at);
    EXPECT_EQ(services.calls, std::vector<std::string>{"sound 63"});
    EXPECT_EQ(map.activeNode(), map.worldNodes()[1].get());
    EXPECT_EQ(session->currentWorldIndex(), 1);
    EXPECT_TRUE(map.isGliding());
    EXPECT_TRUE(map.isChooserPending());
    const FPointI c = map.worldNodes()[1]->boxCentre();
    EXPECT_EQ(map.glideTarget().x, c.x - 400);
    EXPECT_EQ(map.glideTarget().y, c.y - 300);
}

// A click on the world the map already stands centred on glides nowhere; its
// quests open all the same, and again after the chooser was closed, and the
// map still answers hovers in between.
TEST_F(WorldMapScreenTest, AClickOnTheWorldTheMapStandsOnOpensItsQuestsEveryTime)
{
    // World 1's quests all finished: a click opens its chooser.
    progress({0, 1}, {{3, 3}, {4, 0}, {5, 5}});
    settle();
    WorldMapScreen& map = enter();
    const FPointI centre = map.worldNodes()[1]->boxCentre();
    map.setMapOffset(centre.x - 400, centre.y - 300);
    ASSERT_EQ(map.mapOffset().x, centre.x - 400) << "world 1 can be centred without a limit";
    ASSERT_EQ(map.mapOffset().y, centre.y - 300);
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE("click " + std::to_string(round + 1));
        const FPointI at = onScreen(map, 1);
        map.onPointerMove(0, at);
        map.onPointerDown(0, 8, at);
        map.onPointerUp(0, 8, at);
        ASSERT_TRUE(map.isChooserPending());
        for (int32_t t = 0; t < 2000 && map.mode() != WorldMapScreen::k_modeQuestChooser; t += 20)
            frame(map, 20);
        ASSERT_EQ(map.mode(), WorldMapScreen::k_modeQuestChooser);
        EXPECT_FALSE(map.isChooserPending());
        EXPECT_EQ(map.mapOffset().x, centre.x - 400);
        EXPECT_EQ(map.mapOffset().y, centre.y - 300);
        // A release away from the world closes the chooser; pointing at
        // world 0 makes it the active world.
        map.onPointerDown(0, 8, {5, 5});
        map.onPointerUp(0, 8, {5, 5});
        ASSERT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
        map.onPointerMove(0, onScreen(map, 0));
        EXPECT_EQ(map.activeNode(), map.worldNodes()[0].get());
        frame(map, 20);
    }
}

TEST_F(WorldMapScreenTest, AReleaseThatEndsADragClicksNothing)
{
    progress({0, 1});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    const FPointI at = onScreen(map, 1);
    map.onPointerMove(0, {at.x + 30, at.y});
    map.onPointerDown(0, 8, {at.x + 30, at.y});
    map.onPointerMove(0, at);
    map.updateDrag(200);
    ASSERT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
    map.onPointerUp(0, 8, onScreen(map, 1));
    EXPECT_FALSE(map.isChooserPending());
    EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragCoasting);
}

// The voice channel's end callback is the game module's, shared by every
// screen: the map, going away, clears it while it is its own (a line ending
// later must not call into a map that is gone) and leaves the one that the
// screen after it registered.
TEST_F(WorldMapScreenTest, GoingAwayTheMapClearsOnlyItsOwnVoiceCallback)
{
    struct Listener
    {
        void heard() { ++calls; }
        int calls = 0;
    } next;
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "the next screen's callback set" : "the map's own callback");
        WorldMapScreen& map = enter(false);
        frame(map, 20);
        ASSERT_TRUE(isMemberDelegateOf(services.voiceFinished, &map)) << "the map listens for its lines";
        if (replaced) {
            FDelegate<void()>* theirs = makeMemberDelegate(&next, &Listener::heard);
            services.setVoiceFinishedCallback(theirs);
            engineFree(theirs);
        }
        screen.release();
        if (!replaced) {
            EXPECT_EQ(services.voiceFinished, nullptr);
            continue;
        }
        ASSERT_TRUE(isMemberDelegateOf(services.voiceFinished, &next));
        services.voiceFinished->invoke();
        EXPECT_EQ(next.calls, 1);
    }
}

TEST_F(WorldMapScreenTest, TheMenuButtonLeavesThroughTheLoadingScreenOnce)
{
    WorldMapScreen& map = enter();
    services.calls.clear();
    map.onBackToMenuClicked(*map.m_menuButton);
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"stop sounds", "sound 63", "pending 11", "screen 9"}));
    EXPECT_TRUE(map.isLeaving());
    map.onBackToMenuClicked(*map.m_menuButton);
    EXPECT_EQ(services.calls.size(), 4u);
}

TEST_F(WorldMapScreenTest, TheMenuButtonDoesNothingOutsideBrowsing)
{
    WorldMapScreen& map = enter();
    map.setMode(WorldMapScreen::k_modeQuestScroll);
    services.calls.clear();
    map.onBackToMenuClicked(*map.m_menuButton);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_FALSE(map.isLeaving());
}

TEST_F(WorldMapScreenTest, TheLaunchSweepArmsTheTimerThatLeavesForTheLevel)
{
    progress({0, 1, 2});
    WorldMapScreen& map = enter();
    session->setCurrentWorld(2, &session->structure().worlds()[2]);
    session->selectQuest(1);
    map.setMode(WorldMapScreen::k_modeQuestScroll);
    map.onPlayClicked(*map.m_playButton);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeLaunch);
    ASSERT_NE(map.launchSweep(), nullptr);
    services.calls.clear();
    int32_t armedAt = -1;
    int32_t t = 0;
    for (; t < 5000 && services.calls.empty(); t += 20) {
        map.update(20);
        if (armedAt < 0 && map.launchTimer().isActive()) armedAt = t;
    }
    ASSERT_GE(armedAt, 0);
    EXPECT_EQ(services.calls, std::vector<std::string>{"screen 9"});
    // Armed once by the sweep's end, it asks 500 ms later.
    EXPECT_EQ(t - armedAt, 500);
    // The scroll's second play does nothing.
    map.onPlayClicked(*map.m_playButton);
    EXPECT_EQ(services.calls.size(), 1u);
}

TEST_F(WorldMapScreenTest, NothingMovesWhileTheGameIsPaused)
{
    progress({0});
    WorldMapScreen& map = enter();
    map.setMapOffset(0, 0);
    map.startGlide(1400, 300);
    services.paused = true;
    for (int frame = 0; frame < 20; ++frame)
        map.update(20);
    EXPECT_EQ(map.mapOffset().x, 0);
    services.paused = false;
    for (int frame = 0; frame < 20; ++frame)
        map.update(20);
    EXPECT_GT(map.mapOffset().x, 0);
}

} // namespace

namespace {

TEST_F(WorldMapScreenTest, PlayAsksTheSpecialQuestQuestionForTheFirstQuests)
{
    struct Case
    {
        int32_t world;
        bool seenWorld2Tutorial;
        bool asks;
    };
    const Case cases[] = {
        {0, false, true},  // the first quest of the first world always asks
        {1, false, false}, // the second world's first quest: not the first time
        {1, true, true},   // but every time after
        {2, false, false},
    };
    for (const Case& c : cases) {
        progress({0, 1, 2});
        profile().setFlag(PlayerProfile::k_seenWorld2Tutorial, c.seenWorld2Tutorial);
        WorldMapScreen& map = enter();
        session->setCurrentWorld(c.world, &session->structure().worlds()[static_cast<std::size_t>(c.world)]);
        session->selectQuest(0);
        session->setSpecialQuest(false);
        map.setMode(WorldMapScreen::k_modeQuestScroll);
        map.onPlayClicked(*map.m_playButton);
        if (!c.asks) {
            EXPECT_EQ(map.mode(), WorldMapScreen::k_modeLaunch) << c.world;
            EXPECT_EQ(session->isSpecialQuest(), c.world == 1) << c.world;
            EXPECT_EQ(profile().flag(PlayerProfile::k_seenWorld2Tutorial),
                      c.world == 1 || c.seenWorld2Tutorial);
            continue;
        }
        EXPECT_EQ(map.getFrontMessageKind(), WorldMapScreen::k_specialQuestQuestion) << c.world;
        // The sweep stands still until the answer: no launch.
        for (int32_t t = 0; t < 2000; t += 20)
            frame(map, 20);
        EXPECT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
        EXPECT_FALSE(map.launchTimer().isActive());
        // A second press while the question is open does nothing.
        map.onPlayClicked(*map.m_playButton);
        EXPECT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
        map.onConfirmMessage(WorldMapScreen::k_specialQuestQuestion);
        EXPECT_TRUE(session->isSpecialQuest());
        ASSERT_EQ(map.mode(), WorldMapScreen::k_modeLaunch);
        services.calls.clear();
        int32_t sweepDone = -1;
        int32_t t = 0;
        for (; t < 5000 && services.calls.empty(); t += 20) {
            frame(map, 20);
            if (sweepDone < 0 && map.launchTimer().isActive()) sweepDone = t;
        }
        ASSERT_GE(sweepDone, 0);
        // The loading screen (which goes on to the level) 500 ms after the
        // sweep: the timer counts from the frame that armed it.
        EXPECT_EQ(services.calls, std::vector<std::string>{"screen 9"});
        EXPECT_EQ(t - sweepDone, 500);
    }
    // Saying no plays the quest without the special one.
    progress({0});
    WorldMapScreen& map = enter();
    session->setCurrentWorld(0, &session->structure().worlds()[0]);
    session->selectQuest(0);
    session->setSpecialQuest(true);
    map.setMode(WorldMapScreen::k_modeQuestScroll);
    map.onPlayClicked(*map.m_playButton);
    ASSERT_EQ(map.getFrontMessageKind(), WorldMapScreen::k_specialQuestQuestion);
    map.onCancel();
    EXPECT_FALSE(session->isSpecialQuest());
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeLaunch);
}

} // namespace

namespace {

// The story-break and guide lines a visit speaks, as asset ids of the map.
std::vector<int32_t> spokenIds(WorldMapScreen& map, const std::vector<void*>& voices)
{
    std::vector<int32_t> ids;
    for (void* voice : voices) {
        int32_t found = -1;
        for (int32_t id = 0x1087; id <= 0x1191 && found < 0; ++id) {
            if (map.asset(id).get() == voice) found = id;
        }
        ids.push_back(found);
    }
    return ids;
}

TEST_F(WorldMapScreenTest, TheAwardShowsTheStarsThreeHundredMillisecondsApart)
{
    // Back from world 0's type-1 quest with three stars (state 4).
    progress({0}, {{1, 3}});
    settle();
    session->structure().setLastResult({1, 0, 4});
    services.previous = k_storyModeScreen;
    WorldMapScreen& map = enter(false);
    ASSERT_EQ(map.m_awardStars.size(), 5u);
    EXPECT_TRUE(map.m_awardPanel->isVisible());
    EXPECT_EQ(map.m_awardMarker->rect().left, map.worldNodes()[0]->m_tagPoint.x);
    std::vector<int32_t> opaqueAt(5, -1);
    int32_t awardEnd = -1;
    for (int32_t t = 10; t <= 6000 && awardEnd < 0; t += 10) {
        frame(map, 10);
        for (std::size_t i = 0; i < 5; ++i) {
            if (opaqueAt[i] < 0 && alphaOf(*map.m_awardStars[i]) == 255) opaqueAt[i] = t;
        }
        if (map.phase() != WorldMapScreen::k_phaseAward) awardEnd = t;
    }
    // Three stars at 300, 600 and 900 ms; the other two stay clear.
    EXPECT_NEAR(opaqueAt[0], 300, 20);
    EXPECT_NEAR(opaqueAt[1], 600, 20);
    EXPECT_NEAR(opaqueAt[2], 900, 20);
    EXPECT_EQ(opaqueAt[3], -1);
    EXPECT_EQ(opaqueAt[4], -1);
    // Then 800 ms, and the award ends.
    EXPECT_NEAR(awardEnd, 900 + 800, 30);
    runPhases(map);
    EXPECT_EQ(map.phaseLog(), (std::vector<int32_t>{0, 1, 2, 4, 3, 5, 6, 7}));
    EXPECT_EQ(alphaOf(*map.m_awardPanel), 0);
}

TEST_F(WorldMapScreenTest, AStateAboveSixFromADamagedProfileShowsFiveStarsAtMost)
{
    progress({0});
    settle();
    session->structure().setLastResult({1, 0, 9});
    services.previous = k_storyModeScreen;
    WorldMapScreen& map = enter(false);
    runPhases(map);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    EXPECT_EQ(map.awardStarIndex(), 5);
}

TEST_F(WorldMapScreenTest, AFiveStarResultRevealsAPieceAndTheFirstGiftIsSpokenOnce)
{
    for (bool firstGift : {true, false}) {
        progress({0}, {{1, 5}});
        settle();
        profile().setFlag(PlayerProfile::k_receivedGift, !firstGift);
        session->structure().setLastResult({1, 0, 6});
        services.previous = k_storyModeScreen;
        services.voices.clear();
        WorldMapScreen& map = enter(false);
        int32_t t = 0;
        while (t < 20000 && map.phase() <= WorldMapScreen::k_phaseNewMapPiece) {
            frame(map, 20);
            t += 20;
        }
        EXPECT_TRUE(map.mapPieceRevealed());
        EXPECT_EQ(alphaOf(*map.worldNodes()[0]->m_mapPieces[1]), 255);
        const std::vector<int32_t> spoken = spokenIds(map, services.voices);
        ASSERT_FALSE(spoken.empty());
        // The guide's map-piece line, then the first gift's.
        EXPECT_GE(spoken[0], 0x112D);
        EXPECT_LE(spoken[0], 0x1131);
        EXPECT_EQ(spoken.size(), firstGift ? 2u : 1u);
        if (firstGift) {
            EXPECT_EQ(spoken[1], 0x1141);
        }
        EXPECT_TRUE(profile().flag(PlayerProfile::k_receivedGift));
        runPhases(map);
        EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    }
}

TEST_F(WorldMapScreenTest, APressDuringTheFirstGiftEndsItsPhase)
{
    progress({0}, {{1, 5}});
    settle();
    session->structure().setLastResult({1, 0, 6});
    services.previous = k_storyModeScreen;
    services.voices.clear();
    WorldMapScreen& map = enter(false);
    for (int32_t t = 0; t < 20000 && services.voices.size() < 2; t += 20)
        frame(map, 20);
    ASSERT_EQ(spokenIds(map, services.voices).back(), 0x1141);
    // A press stops the line: no end comes from the voice channel.
    map.onPointerDown(0, 8, {400, 300});
    map.onPointerUp(0, 8, {400, 300});
    EXPECT_EQ(services.voiceLeft, -1);
    EXPECT_NE(map.phase(), WorldMapScreen::k_phaseNewMapPiece);
    runPhases(map, 20000);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
}

TEST_F(WorldMapScreenTest, StoryBreaksSpeakTheirLinesInOrderAfterTheIdle)
{
    struct Case
    {
        int32_t previous;
        GameStructure::Result result;
        std::vector<std::pair<int32_t, int32_t>> finished;
        std::vector<int32_t> lines;
        PlayerProfile::Flag seen;
    };
    const Case cases[] = {
        {k_storyModeScreen,
         {0, 0, 2},
         {{0, 1}},
         {0x1125, 0x1126, 0x1127, 0x1128, 0x1129},
         PlayerProfile::k_seenSB1Zibbo},
        {k_storyModeScreen, {1, 0, 2}, {{1, 1}}, {0x114F, 0x1150}, PlayerProfile::k_seenSB2Zibbo},
        {k_storyModeScreen, {3, 1, 2}, {{3, 1}}, {0x112B, 0x112C}, PlayerProfile::k_seenSB4Zibbo},
        // A fresh entry from the main menu: the welcome line.
        {k_mainMenuScreen, {-1, -1, -2}, {}, {0x1124}, PlayerProfile::k_flagCount},
        // The story is told (quest 11 finished, quest 35 not): speaker B's pair.
        {k_mainMenuScreen, {-1, -1, -2}, {{11, 2}}, {0x114D, 0x114E}, PlayerProfile::k_flagCount},
    };
    for (const Case& c : cases) {
        progress({0, 1, 2, 3}, c.finished);
        settle();
        profile().setFlag(PlayerProfile::k_seenEndGame, true);
        session->structure().setLastResult(c.result);
        services.previous = c.previous;
        services.voices.clear();
        services.music.clear();
        WorldMapScreen& map = enter(false);
        std::vector<int32_t> spokenAt;
        int32_t t = 0;
        while (t < 60000 && map.mode() == WorldMapScreen::k_modePhases) {
            frame(map, 20);
            t += 20;
            if (services.voices.size() > spokenAt.size()) spokenAt.push_back(t);
        }
        EXPECT_EQ(spokenIds(map, services.voices), c.lines) << c.result.questId;
        // Each line follows the one before by its length (1 s) and the 700 ms idle.
        for (std::size_t i = 1; i < spokenAt.size(); ++i)
            EXPECT_NEAR(spokenAt[i] - spokenAt[i - 1], 1000 + WorldMapScreen::k_storyIdleMs, 60) << i;
        if (c.seen != PlayerProfile::k_flagCount) {
            EXPECT_TRUE(profile().flag(c.seen));
        }
        EXPECT_TRUE(map.guideHasSpoken());
        // Speaker A's music plays once, never on a fresh entry.
        const bool speakerA = std::find(c.lines.begin(), c.lines.end(), 0x1126) != c.lines.end() ||
                              std::find(c.lines.begin(), c.lines.end(), 0x114F) != c.lines.end();
        const auto aMusic = std::count(services.music.begin(), services.music.end(), map.asset(0x10DF).get());
        EXPECT_EQ(aMusic, speakerA && c.previous == k_storyModeScreen ? 1 : 0) << c.result.questId;
        EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    }
}

TEST_F(WorldMapScreenTest, APressDuringAStoryBreakSkipsToTheNextLine)
{
    progress({0}, {{0, 1}});
    settle();
    session->structure().setLastResult({0, 0, 2});
    services.previous = k_storyModeScreen;
    services.voices.clear();
    WorldMapScreen& map = enter(false);
    for (int32_t t = 0; t < 20000 && services.voices.empty(); t += 20)
        frame(map, 20);
    ASSERT_EQ(map.phase(), WorldMapScreen::k_phaseStoryBreak);
    map.onPointerDown(0, 8, {400, 300});
    map.onPointerUp(0, 8, {400, 300});
    // The next line after the idle, not after the first line's second.
    for (int32_t t = 0; t < WorldMapScreen::k_storyIdleMs + 60; t += 20)
        frame(map, 20);
    EXPECT_EQ(spokenIds(map, services.voices), (std::vector<int32_t>{0x1125, 0x1126}));
}

TEST_F(WorldMapScreenTest, ANewWorldOpensAndEachNewQuestIsPresentedOnce)
{
    // World 1 (quests 3, 4, 5 of types 0, 1, 2) just opened.
    progress({0, 1});
    profile().newWorlds() = {1};
    profile().newQuests() = {3, 4, 5};
    services.previous = k_profileMenuScreen;
    services.voices.clear();
    WorldMapScreen& map = enter(false);
    EXPECT_TRUE(map.worldNodes()[1]->m_lockOverlay->isVisible());
    std::vector<int32_t> reminders;
    int32_t t = 0;
    int32_t passes = 0;
    while (t < 60000 && map.mode() == WorldMapScreen::k_modePhases) {
        const std::size_t begun = map.phaseLog().size();
        frame(map, 20);
        t += 20;
        if (map.phaseLog().size() > begun && map.phaseLog().back() == WorldMapScreen::k_phaseQuestReminders) {
            ++passes;
            for (const FRefT<WorldMapNode>& node : map.worldNodes()) {
                if (node->m_tagAnimating) reminders.push_back(node->m_reminderQuest);
            }
        }
    }
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    // The new world's type-0 quest, then the two others, then the end.
    EXPECT_EQ(reminders, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(map.phaseLog(), (std::vector<int32_t>{0, 1, 2, 4, 3, 5, 6, 6, 6, 6, 7}));
    EXPECT_FALSE(map.worldNodes()[1]->m_lockOverlay->isVisible());
    EXPECT_EQ(alphaOf(*map.worldNodes()[1]->m_ambientSprites[0]), 255);
    EXPECT_TRUE(profile().newWorlds().empty());
    EXPECT_TRUE(profile().newQuests().empty());
    EXPECT_EQ(map.activeNode(), map.worldNodes()[1].get());
    // The new world's line, then reminders of types 1 and 2 from their pools.
    const std::vector<int32_t> spoken = spokenIds(map, services.voices);
    ASSERT_EQ(spoken.size(), 3u);
    EXPECT_GE(spoken[0], 0x113C);
    EXPECT_LE(spoken[0], 0x1140);
    EXPECT_GE(spoken[1], 0x1132);
    EXPECT_LE(spoken[1], 0x1136);
    EXPECT_GE(spoken[2], 0x1137);
    EXPECT_LE(spoken[2], 0x113B);
    // The map's music once the reminders are over.
    EXPECT_EQ(services.music.back(), map.asset(0x1191).get());
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "stop ambient"), services.calls.end());
}

TEST_F(WorldMapScreenTest, ANewQuestOfNoWorldIsSkippedAndTheRemindersGoOn)
{
    struct Case
    {
        std::vector<int32_t> openWorlds;
        std::vector<int32_t> newWorlds;
        // Quests opened in no world (-1), then the new-quest list.
        std::vector<int32_t> worldless;
        std::vector<int32_t> newQuests;
        // The worlds whose tags the reminders play, in order.
        std::vector<int32_t> presented;
    };
    const Case cases[] = {
        // A type-1 quest of no world before world 0's type-1 quest.
        {{0}, {}, {7}, {7, 1}, {0}},
        // A type-0 quest of no world before the new world's type-0 quest.
        {{0, 2}, {2}, {3}, {3, 6}, {2}},
        // Nothing but a quest of no world: the reminders end at once.
        {{0}, {}, {7}, {7}, {}},
    };
    for (const Case& c : cases) {
        profiles.getProfile(0)->reset();
        progress(c.openWorlds);
        settle();
        for (int32_t quest : c.worldless)
            ASSERT_TRUE(profile().unlockQuest(quest, -1));
        profile().newWorlds() = c.newWorlds;
        profile().newQuests() = c.newQuests;
        services.previous = k_profileMenuScreen;
        WorldMapScreen& map = enter(false);
        std::vector<int32_t> presented;
        int32_t t = 0;
        while (t < 60000 && map.mode() == WorldMapScreen::k_modePhases) {
            const std::size_t begun = map.phaseLog().size();
            frame(map, 20);
            t += 20;
            if (map.phaseLog().size() > begun &&
                map.phaseLog().back() == WorldMapScreen::k_phaseQuestReminders) {
                for (const FRefT<WorldMapNode>& node : map.worldNodes()) {
                    if (node->m_tagAnimating) presented.push_back(node->m_index);
                }
            }
        }
        EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse) << c.newQuests.front();
        EXPECT_EQ(presented, c.presented) << c.newQuests.front();
    }
}

TEST_F(WorldMapScreenTest, ANewWorldsClipsRunThreeLoopsMoreAsTheyFadeInThenLoopForEver)
{
    progress({0, 1});
    profile().newWorlds() = {1};
    profile().newQuests().clear();
    services.previous = k_profileMenuScreen;
    WorldMapScreen& map = enter(false);
    const WorldMapNode& world = *map.worldNodes()[1];
    int32_t fadesFrom = -1;
    int32_t endlessFrom = -1;
    for (int32_t t = 0; t < 30000 && endlessFrom < 0; t += 20) {
        frame(map, 20);
        if (fadesFrom < 0 && world.m_openFading) fadesFrom = t;
        if (fadesFrom >= 0 && !world.m_opening) endlessFrom = t;
    }
    ASSERT_GE(fadesFrom, 0);
    ASSERT_GE(endlessFrom, 0);
    ASSERT_FALSE(world.m_ambientSprites.empty());
    const VideoSprite& clip = *world.m_ambientSprites[0];
    // From the fades' start the clips run once and loop three times more
    // (four runs), then loop for ever; a loop more or less is a run off.
    const int32_t run = (clip.endFrame() - clip.startFrame() + 1) * clip.frameTime();
    EXPECT_NEAR(endlessFrom - fadesFrom, 4 * run, run / 2);
    EXPECT_EQ(clip.loops(), -1);
    EXPECT_TRUE(clip.isPlaying());
    EXPECT_EQ(alphaOf(clip), 255);
}

TEST_F(WorldMapScreenTest, EachGuidesPanelHidesOverItsOwnTime)
{
    WorldMapScreen& map = enter();
    struct Case
    {
        WorldMapScreen::Speaker speaker;
        int32_t hideMs;
    };
    // Vessa (A) goes over 300 ms, Starmantle (B) over 150 ms.
    const Case cases[] = {{WorldMapScreen::k_speakerA, 300}, {WorldMapScreen::k_speakerB, 150}};
    for (const Case& c : cases) {
        const bool a = c.speaker == WorldMapScreen::k_speakerA;
        FWidget& panel = a ? *map.m_speakerAFrame : *map.m_speakerBFrame;
        FWidget& guide = a ? *map.m_speakerA : *map.m_speakerB;
        map.showSpeakerPanel(c.speaker);
        for (int32_t t = 0; t < 1000 && alphaOf(guide) < 255; t += 10)
            map.updateGuidePanels(10);
        ASSERT_EQ(alphaOf(panel), 255) << c.hideMs;
        ASSERT_EQ(alphaOf(guide), 255) << c.hideMs;
        map.hideSpeakerPanel(c.speaker);
        map.updateGuidePanels(c.hideMs - 10);
        EXPECT_GT(alphaOf(panel), 0) << c.hideMs;
        EXPECT_GT(alphaOf(guide), 0) << c.hideMs;
        map.updateGuidePanels(10);
        EXPECT_EQ(alphaOf(panel), 0) << c.hideMs;
        EXPECT_EQ(alphaOf(guide), 0) << c.hideMs;
    }
}

TEST_F(WorldMapScreenTest, ATypeThreeReminderTakesTheLongTrip)
{
    // World 2's third quest is a long trip (type 3).
    session->loadGameStructure(xmlStream(WorldMapKit::gameData(8)));
    progress({0, 1, 2});
    settle();
    profile().newQuests() = {8};
    // After quest 2 the trip speaks its own line.
    session->structure().setLastResult({2, 0, 2});
    services.previous = k_storyModeScreen;
    services.voices.clear();
    WorldMapScreen& map = enter(false);
    runPhases(map);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    EXPECT_TRUE(map.isLongTrip());
    EXPECT_EQ(map.activeNode(), map.worldNodes()[2].get());
    // The curtains close over 2.5 s, the cover darkens and the far place shows.
    for (int32_t t = 0; t < 6000; t += 20)
        frame(map, 20);
    EXPECT_EQ(alphaOf(*map.m_tripArrival), 255);
    EXPECT_EQ(alphaOf(*map.m_tripCover), 0);
    EXPECT_EQ(spokenIds(map, services.voices).back(), 0x1123);
    // No map music after a long trip; its sound comes back.
    EXPECT_EQ(std::count(services.music.begin(), services.music.end(), map.asset(0x1191).get()), 0);

    // The map stays where the far place shows it: a drag moves nothing, also
    // after the quest's scroll has opened and closed.
    for (int32_t t = 0; t < 10000 && (map.isGliding() || map.isVoicePlaying()); t += 20)
        frame(map, 20);
    const auto dragMoves = [&] {
        const FPointI before = map.mapOffset();
        const FPointI start{400, 300};
        map.onPointerMove(0, start);
        map.onPointerDown(0, 8, start);
        map.onPointerMove(0, {start.x - 60, start.y - 40});
        map.updateDrag(200);
        EXPECT_EQ(map.dragState(), WorldMapScreen::k_dragDragging);
        map.onPointerMove(0, {start.x - 120, start.y - 80});
        map.onPointerUp(0, 8, {start.x - 120, start.y - 80});
        for (int32_t t = 0; t < 3000 && map.dragState() != WorldMapScreen::k_dragIdle; t += 20)
            frame(map, 20);
        return !(map.mapOffset() == before);
    };
    EXPECT_FALSE(dragMoves());
    map.selectWorld(2);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
    for (int32_t t = 0; t < 700; t += 20)
        frame(map, 20);
    map.onCloseScrollClicked(*map.m_closeScrollButton);
    for (int32_t t = 0; t < 700; t += 20)
        frame(map, 20);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    EXPECT_FALSE(dragMoves());
}

TEST_F(WorldMapScreenTest, TheLastStoryQuestPlaysTheEndingAndLeavesForTheTextSequence)
{
    progress({0, 1, 2, 3}, {{11, 3}});
    settle();
    session->structure().setLastResult({11, 3, 4});
    services.previous = k_storyModeScreen;
    WorldMapScreen& map = enter(false);
    runPhases(map, 30000);
    EXPECT_TRUE(map.isLeaving());
    // Seen before the clip; the phases after the ending never begin.
    EXPECT_TRUE(profile().flag(PlayerProfile::k_seenEndGame));
    EXPECT_EQ(map.phaseLog(), (std::vector<int32_t>{0, 1, 2, 4}));
    const std::vector<std::string> leave{"pending 13", "screen 9"};
    EXPECT_TRUE(std::search(services.calls.begin(), services.calls.end(), leave.begin(), leave.end()) !=
                services.calls.end());
    // The next time, finished again with fewer than 180 stars: no ending.
    session->structure().setLastResult({11, 3, 4});
    WorldMapScreen& again = enter();
    EXPECT_EQ(again.phaseLog(), (std::vector<int32_t>{0, 1, 2, 4, 3, 5, 6, 7}));
}

TEST_F(WorldMapScreenTest, AllStarsPlayThePerfectEndingOnceAndTheMapGoesOn)
{
    WorldMapKit::finishEverything(profile());
    settle();
    profile().setFlag(PlayerProfile::k_seenEndGame, true);
    ASSERT_EQ(profile().getTotalStars(), 180);
    services.previous = k_profileMenuScreen;
    WorldMapScreen& map = enter(false);
    bool panelShown = false;
    for (int32_t t = 0; t < 30000 && map.mode() == WorldMapScreen::k_modePhases; t += 20) {
        frame(map, 20);
        panelShown = panelShown || (map.endingPanel()->isVisible() && alphaOf(*map.endingPanel()) == 255);
    }
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(map.isPerfectEnding());
    EXPECT_FALSE(map.isLeaving());
    EXPECT_FALSE(map.endingPanel()->isVisible());
    EXPECT_TRUE(profile().flag(PlayerProfile::k_seenPerfectEndGame));
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    // Once seen, phase 4 ends at once.
    WorldMapScreen& again = enter(false);
    for (int32_t t = 0; t < 200; t += 20)
        frame(again, 20);
    EXPECT_FALSE(again.endingPanel()->isVisible());
    runPhases(again);
    EXPECT_EQ(again.mode(), WorldMapScreen::k_modeBrowse);
}

TEST_F(WorldMapScreenTest, RandomProfilesAlwaysReachTheHandOverOrLeave)
{
    std::mt19937 random(2026);
    const int32_t previousKinds[] = {k_mainMenuScreen, k_storyModeScreen, k_profileMenuScreen,
                                     k_avatarSelectScreen};
    for (int round = 0; round < 40; ++round) {
        profiles.getProfile(0)->reset();
        PlayerProfile& p = profile();
        for (int32_t f = 0; f < PlayerProfile::k_flagCount; ++f)
            p.setFlag(static_cast<PlayerProfile::Flag>(f), random() % 2 == 0);
        std::vector<int32_t> open;
        for (int32_t w = 0; w < 12; ++w) {
            if (w == 0 || random() % 3 == 0) open.push_back(w);
        }
        std::vector<std::pair<int32_t, int32_t>> results;
        for (int32_t w : open) {
            for (int32_t q = 0; q < 3; ++q) {
                if (random() % 2 == 0) results.emplace_back(3 * w + q, static_cast<int32_t>(random() % 6));
            }
        }
        progress(open, results);
        p.newWorlds().clear();
        p.newQuests().clear();
        for (int32_t w : open) {
            if (random() % 3 == 0) p.newWorlds().push_back(w);
            for (int32_t q = 0; q < 3; ++q) {
                if (random() % 3 == 0) p.newQuests().push_back(3 * w + q);
            }
        }
        const int32_t world = open[random() % open.size()];
        const int32_t quest = 3 * world + static_cast<int32_t>(random() % 3);
        // States up to 9: a damaged profile's.
        GameStructure::Result result{quest, world, static_cast<int32_t>(random() % 10)};
        if (random() % 3 == 0) result = {-1, -1, -2};
        session->structure().setLastResult(result);
        services.previous = previousKinds[random() % 4];
        services.audible = random() % 4 != 0;
        services.voiceMs = 200 + static_cast<int32_t>(random() % 3000);
        services.calls.clear();
        WorldMapScreen& map = enter(false);
        const int32_t took = runPhases(map, 120000);
        EXPECT_TRUE(map.mode() == WorldMapScreen::k_modeBrowse || map.isLeaving())
            << "round " << round << " stuck in phase " << map.phase() << " after " << took << " ms";
        EXPECT_LT(took, 120000) << round;
    }
}

} // namespace

namespace {

TEST_F(WorldMapScreenTest, TheChooserShowsTheStarsAndTheScrollOpensAndCloses)
{
    // World 1's quests 3, 4, 5 (types 0, 1, 2) finished with 3, 0 and 5 stars:
    // no quest left open there, so a click opens the chooser.
    progress({0, 1}, {{3, 3}, {4, 0}, {5, 5}});
    settle();
    WorldMapScreen& map = enter();
    map.selectWorld(1);
    int32_t t = 0;
    for (; t < 10000 && map.mode() != WorldMapScreen::k_modeQuestChooser; t += 20)
        frame(map, 20);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeQuestChooser);
    EXPECT_TRUE(map.m_questChooserPanel->isVisible());
    // The dimmer reaches 128 in 150 ms, then the buttons fade in within about 150 ms.
    for (int32_t ms = 0; ms < 320; ms += 20)
        frame(map, 20);
    EXPECT_EQ(alphaOf(*map.m_chooserDimmer), 128);
    EXPECT_EQ(alphaOf(*map.m_questButton0Hit), 255);
    EXPECT_EQ(alphaOf(*map.m_questStars2[4]), 255);
    auto fullStars = [&](const std::vector<FRefT<FWidget>>& stars) {
        int32_t full = 0;
        for (const FRefT<FWidget>& star : stars)
            full += dynamic_cast<FImageWidget&>(*star).getImage().get() == map.asset(0x10DD).get() ? 1 : 0;
        return full;
    };
    EXPECT_EQ(fullStars(map.m_questStars0), 3); // state 4
    EXPECT_EQ(fullStars(map.m_questStars1), 0); // state 1: finished without stars
    EXPECT_EQ(fullStars(map.m_questStars2), 5);
    EXPECT_EQ(map.middleQuest(), 1);
    // Pointing at button 2 grows it to 1.3 about its centre.
    // The middle of a button's hit picture, on the screen.
    const FRectI panel = map.m_questChooserPanel->rect();
    auto onButton = [&](FContainer& button, FImageWidget& hit) {
        const FRectI r = getImageRectFlipped(hit.getImage().get());
        return FPointI{panel.left + button.rect().left + (r.left + r.right) / 2,
                       panel.top + button.rect().top + (r.top + r.bottom) / 2};
    };
    const FPointI onButton2 = onButton(*map.m_questButton2, *map.m_questButton2Hit);
    map.onPointerMove(0, onButton2);
    EXPECT_FLOAT_EQ(map.m_questButton2->scale().x, 1.3f);
    map.onPointerMove(0, {5, 5});
    EXPECT_FLOAT_EQ(map.m_questButton2->scale().x, 1.0f);
    // A release on button 0 picks quest 0 and unrolls its scroll.
    const FPointI onButton0 = onButton(*map.m_questButton0, *map.m_questButton0Hit);
    services.voices.clear();
    map.onPointerDown(0, 8, onButton0);
    map.onPointerUp(0, 8, onButton0);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
    EXPECT_EQ(session->currentQuestType(), 0);
    EXPECT_TRUE(map.m_scrollPanel->isVisible());
    EXPECT_FALSE(map.m_scrollContent->isVisible());
    for (int32_t ms = 0; ms < 540; ms += 20)
        frame(map, 20);
    EXPECT_FALSE(map.m_scrollContent->isVisible()); // the rollers take 560 ms
    for (int32_t ms = 0; ms < 60; ms += 20)
        frame(map, 20);
    EXPECT_TRUE(map.m_scrollContent->isVisible());
    EXPECT_TRUE(map.questScrollShown());
    // World 1's line of quest 0, and its description.
    EXPECT_EQ(spokenIds(map, services.voices), std::vector<int32_t>{0x10EB});
    EXPECT_EQ(map.m_scrollDescription->text().toUtf8(), "Find the hidden things in Orchard Hills.");
    // Closing rolls it up and returns to the chooser.
    map.onCloseScrollClicked(*map.m_closeScrollButton);
    for (int32_t ms = 0; ms < 700; ms += 20)
        frame(map, 20);
    EXPECT_FALSE(map.m_scrollPanel->isVisible());
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeQuestChooser);
    // A release away from the world closes the chooser.
    map.onPointerDown(0, 8, {5, 5});
    map.onPointerUp(0, 8, {5, 5});
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    EXPECT_EQ(alphaOf(*map.m_chooserDimmer), 0);
}

// Every world's scroll describes that world: the description of each quest
// names the world the player picked, the last three worlds as much as the
// first nine.
TEST_F(WorldMapScreenTest, EachWorldsScrollDescribesThatWorld)
{
    std::vector<int32_t> all;
    for (int32_t w = 0; w < 12; ++w)
        all.push_back(w);
    progress(all);
    settle();
    WorldMapScreen& map = enter();
    std::deque<World>& worlds = session->structure().worlds();
    ASSERT_EQ(worlds.size(), 12u);
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    for (int32_t w = 0; w < 12; ++w) {
        const std::string name = map.worldNodes()[w]->m_nameLabel->text().toUtf8();
        ASSERT_FALSE(name.empty());
        ASSERT_NE(name, "???") << "world " << w << " is open";
        // The scroll as it opens for each of the world's quests.
        for (int32_t q = 0; q < 3; ++q) {
            SCOPED_TRACE("world " + std::to_string(w) + ", quest " + std::to_string(q));
            session->setCurrentWorld(w, &worlds[static_cast<std::size_t>(w)]);
            session->selectQuest(q);
            map.showQuestScrollContent();
            const std::string shown = map.m_scrollDescription->text().toUtf8();
            EXPECT_TRUE(endsWith(shown, " in " + name + "."))
                << "\"" << shown << "\" on " << name << "'s scroll";
        }
        // The long trip's descriptions, which no world of this game data has:
        // the trip sets out from the world.
        const FString* trip = map.questDescriptions()[3][static_cast<std::size_t>(w)].as<FString>();
        ASSERT_NE(trip, nullptr);
        EXPECT_TRUE(endsWith(trip->toUtf8(), " from " + name + ".")) << trip->toUtf8() << " for " << name;
    }
}

TEST_F(WorldMapScreenTest, TheScrollsRollersPartFromTheMiddleAndNeverPassThroughEachOther)
{
    progress({0});
    settle();
    WorldMapScreen& map = enter();
    ASSERT_TRUE(map.worldNodes()[0]->m_hasQuestReminder);
    map.selectWorld(0);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
    for (int32_t t = 0; t < 700; t += 10)
        map.update(10);
    ASSERT_TRUE(map.m_scrollContent->isVisible());
    // Open, one roller rests above the other.
    const bool aOnTop = map.m_scrollRollerA->rect().top < map.m_scrollRollerB->rect().top;
    FWidget& upper = aOnTop ? *map.m_scrollRollerA : *map.m_scrollRollerB;
    FWidget& lower = aOnTop ? *map.m_scrollRollerB : *map.m_scrollRollerA;
    // At every frame of a roll the upper roller stays above the lower one,
    // each moves one way only (toward the middle when closing, away from it
    // when opening), and the band runs from the upper roller's middle to
    // the lower roller.
    const auto roll = [&](const char* how, int32_t away) {
        for (int32_t t = 0; t < 700; t += 10) {
            const int32_t upperTop = upper.rect().top;
            const int32_t lowerTop = lower.rect().top;
            map.update(10);
            EXPECT_LE(upper.rect().bottom, lower.rect().top) << how << " at " << t << " ms";
            EXPECT_GE((upperTop - upper.rect().top) * away, 0) << how << " at " << t << " ms";
            EXPECT_GE((lower.rect().top - lowerTop) * away, 0) << how << " at " << t << " ms";
            EXPECT_EQ(map.m_scrollBand->rect().top, upper.rect().top + upper.height() / 2) << how << " " << t;
            EXPECT_EQ(map.m_scrollBand->rect().bottom, lower.rect().top + upper.height() / 2)
                << how << " " << t;
        }
    };
    map.onCloseScrollClicked(*map.m_closeScrollButton);
    roll("closing", -1);
    ASSERT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
    // Closed, they meet on the chooser's middle line.
    const int32_t middle = map.m_questChooserPanel->rect().top + map.m_questChooserPanel->height() / 2;
    EXPECT_EQ(upper.rect().top + upper.height() / 2, middle);
    EXPECT_EQ(lower.rect().top, middle + lower.height() / 2);
    map.selectWorld(0);
    roll("opening", 1);
    EXPECT_TRUE(map.m_scrollContent->isVisible());
}

TEST_F(WorldMapScreenTest, AWorldWithAPendingQuestOpensItsScrollAtOnce)
{
    progress({0});
    settle();
    WorldMapScreen& map = enter();
    ASSERT_TRUE(map.worldNodes()[0]->m_hasQuestReminder);
    map.selectWorld(0);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
    for (int32_t ms = 0; ms < 700; ms += 20)
        frame(map, 20);
    ASSERT_TRUE(map.m_scrollContent->isVisible());
    map.onCloseScrollClicked(*map.m_closeScrollButton);
    for (int32_t ms = 0; ms < 700; ms += 20)
        frame(map, 20);
    // Reached through its reminder: back to browsing, not to a chooser.
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
}

// Each flag the map writes is on the disk as soon as it is set: the next
// start (or a crash) finds it there, also when the player leaves during the
// ending's clip.
TEST_F(WorldMapScreenTest, EachProfileWriteOfTheMapIsOnTheDiskAtOnce)
{
    struct Case
    {
        const char* write;
        PlayerProfile::Flag flag;
        // Sets the profile and the session up, and enters the map.
        std::function<WorldMapScreen&()> enterMap;
        // What the player does once the map is entered (may be nothing).
        std::function<void(WorldMapScreen&)> act;
        // Leaves the map as soon as the flag is set (the screen goes).
        bool leave;
    };
    const auto fromLevel = [this](GameStructure::Result result) -> WorldMapScreen& {
        session->structure().setLastResult(result);
        services.previous = k_storyModeScreen;
        return enter(false);
    };
    const Case cases[] = {
        {"the first gift", PlayerProfile::k_receivedGift,
         [&]() -> WorldMapScreen& {
             progress({0}, {{1, 5}});
             settle();
             return fromLevel({1, 0, 6});
         },
         nullptr, false},
        {"the story break's seen flag", PlayerProfile::k_seenSB1Zibbo,
         [&]() -> WorldMapScreen& {
             progress({0}, {{0, 1}});
             settle();
             return fromLevel({0, 0, 2});
         },
         nullptr, false},
        {"the first reopened world", PlayerProfile::k_reopenedWorld,
         [&]() -> WorldMapScreen& {
             progress({0, 1}, {{3, 3}, {4, 0}, {5, 5}});
             settle();
             return enter();
         },
         [](WorldMapScreen& map) { map.selectWorld(1); }, false},
        {"the second world's tutorial", PlayerProfile::k_seenWorld2Tutorial,
         [&]() -> WorldMapScreen& {
             progress({0, 1});
             settle();
             return enter();
         },
         [this](WorldMapScreen& map) {
             session->setCurrentWorld(1, &session->structure().worlds()[1]);
             session->selectQuest(0);
             map.setMode(WorldMapScreen::k_modeQuestScroll);
             map.onPlayClicked(*map.m_playButton);
         },
         false},
        {"the ending, left during its clip", PlayerProfile::k_seenEndGame,
         [&]() -> WorldMapScreen& {
             progress({0, 1, 2, 3}, {{11, 3}});
             settle();
             return fromLevel({11, 3, 4});
         },
         nullptr, true},
        {"the perfect ending, left during its clip", PlayerProfile::k_seenPerfectEndGame,
         [&]() -> WorldMapScreen& {
             WorldMapKit::finishEverything(profile());
             settle();
             profile().setFlag(PlayerProfile::k_seenEndGame, true);
             profile().setFlag(PlayerProfile::k_receivedGift, true);
             services.previous = k_profileMenuScreen;
             return enter(false);
         },
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // A fresh profile on the disk first: none of the flags there.
        profile().reset();
        profile().setName(FString("Tester"));
        ASSERT_TRUE(profiles.saveProfile(0));
        ASSERT_FALSE(savedProfile().flag(c.flag));

        WorldMapScreen& map = c.enterMap();
        if (c.act) c.act(map);
        for (int32_t t = 0; t < 60000 && !profile().flag(c.flag); t += 20)
            frame(map, 20);
        ASSERT_TRUE(profile().flag(c.flag));
        if (c.leave) {
            // The clip is playing when the player goes.
            VideoSprite* clip = map.endingSprite();
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->isPlaying());
            screen.release();
        }
        EXPECT_TRUE(savedProfile().flag(c.flag));
    }
}

} // namespace
