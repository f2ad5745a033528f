#pragma once

// What the tests that draw the world map from the demo kit share: a player
// of the kit's map, services with a voice channel, the fixture that opens
// the kit for drawing, and the frame written as a PNG for people to look at.
#include "engine/platform/gl/GlRenderSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/ScratchFileModules.h"

#include "game/GameDataTestSupport.h"
#include "game/SaveFolder.h"
#include "game/worldmap/WorldMapKitSupport.h"

#include "asset/FAsset.h"
#include "asset/FScreenModule.h"
#include "game/core/GameParams.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/factories/ScreenFactory.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScreen.h"
#include "game/worldmap/WorldMapServices.h"
#include "graphics/FDrawContext.h"
#include "ui/FAssetKinds.h"
#include "ui/FContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The frame as it stands; written to `name` beside the PNG that
// ZIBBO_WORLDMAP_PNG names ("" for that file itself).
inline void drawWorldMapFrame(glrender::TestGraph& graph, glrender::ReadBack& readBack, WorldMapScreen& map,
                              const std::string& name)
{
    glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { map.draw(context); });
    ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
    // The frame is a picture, not one colour.
    EXPECT_GT(glrender::sampledColours(readBack.pixels), 50u) << name;
    if (const char* out = std::getenv("ZIBBO_WORLDMAP_PNG")) {
        std::string path = out;
        if (!name.empty())
            path = path.substr(0, path.size() - (path.size() > 4 ? 4 : 0)) + "-" + name + ".png";
        framepng::write(readBack.pixels, path);
    }
}

// The game module's voice channel for the kit's map: lines take a second.
class RenderServices : public WorldMapKit::QuietServices, public WorldMapKit::VoiceChannel
{
public:
    bool playVoice(const FRef& line) override { return playLine(line); }
    void stopVoice() override { stopLine(); }
    void setVoiceFinishedCallback(const FDelegate<void()>* callback) override { setCallback(callback); }
    const FDelegate<void()>* voiceFinishedCallback() const override { return voiceFinished; }
};

// A player of the demo kit's map: a profile of its own (slot `slot`) and a
// session over the twelve worlds.
struct RenderPlayer
{
    explicit RenderPlayer(int32_t slot, int longTrip = -1)
    {
        saves.attachDefaultFileSystem();
        profiles.saveProfile(slot);
        profile().setName(FString("Painter"));
        session.loadGameStructure(xmlStream(WorldMapKit::gameData(longTrip)));
    }
    PlayerProfile& profile() { return *profiles.getCurrentProfile(); }
    // Opens the worlds with their quests and sets results (quest id, stars),
    // with nothing new to present.
    void progress(const std::vector<int32_t>& worlds, const std::vector<std::pair<int32_t, int32_t>>& results)
    {
        WorldMapKit::progress(profile(), worlds, results);
        profile().newQuests().clear();
        profile().newWorlds().clear();
    }

    // Every world open and every quest won with five stars, the ending seen:
    // the whole map, every piece on it.
    void finishEverything()
    {
        WorldMapKit::finishEverything(profile());
        profile().newQuests().clear();
        profile().newWorlds().clear();
        profile().setFlag(PlayerProfile::k_receivedGift, true);
        profile().setFlag(PlayerProfile::k_seenEndGame, true);
    }

    SaveManager saves;
    ProfileManager profiles{saves};
    GameSession session{&profiles, {}};
};

// The players' profiles go to a scratch data folder, never the user's own.
class WorldMapRenderTest : public SaveFolderTest
{
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, modules.scratch.path(), graph));
        GameWidgetFactory::registerTypes();
        // The tuning tables come from the unpacked kit.
        params = std::make_unique<GameParams>(modules.application);
        params->onLoaded();
        services.tuning = params.get();
        WorldMapServices::setInstance(&services);
    }
    void TearDown() override
    {
        WorldMapServices::setInstance(nullptr);
        SaveFolderTest::TearDown();
    }

    // The map of `player` entered from `previous`, activated.
    WorldMapScreen& enter(RenderPlayer& player, int32_t previous)
    {
        services.session = &player.session;
        services.previous = previous;
        screen.release();
        screen = createScreen(k_worldMapScreen);
        auto& map = dynamic_cast<WorldMapScreen&>(*screen);
        map.onActivate();
        return map;
    }
    // 20 ms frames with the voice channel's time until `done` holds, at most
    // `limitMs`; true when it held.
    template <class Done> bool runUntil(WorldMapScreen& map, Done done, int32_t limitMs = 60000)
    {
        for (int32_t t = 0; t < limitMs; t += 20) {
            if (done()) return true;
            frame(map, 20);
        }
        return done();
    }
    void frame(WorldMapScreen& map, int32_t ms)
    {
        map.update(ms);
        services.tick(ms);
    }
    void frames(WorldMapScreen& map, int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20)
            frame(map, 20);
    }
    bool speaking(int32_t id, WorldMapScreen& map) const
    {
        return services.voiceLeft >= 0 && !services.voices.empty() &&
               services.voices.back() == map.asset(id).get();
    }

    ScratchFileModules modules;
    demokit::Loaders loaders;
    RecordingErrorHandler handler;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{modules.application.serviceSlot(k_slotInvalidation), graph};
    FScreenModule screens{&demokit::makeSilentSoundObject};
    std::unique_ptr<GameParams> params;
    RenderServices services;
    FRefT<FScreen> screen;
};

// The window point (on a grid of `step` pixels) whose map point lies in
// `area` (map container space) nearest the area's centre, found through the
// container's own conversion (its scroll and scale), or (-1, -1).
inline FPointI windowPointIn(WorldMapScreen& map, const FRectI& area, int32_t step = 4)
{
    const FPointI centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
    FPointI best{-1, -1};
    int64_t bestDistance = -1;
    for (int32_t y = 0; y < 600; y += step)
        for (int32_t x = 0; x < 800; x += step) {
            const FPointI local = map.mapContainerWidget()->toChildSpace({x, y}, &map);
            if (local.x < area.left || local.x >= area.right || local.y < area.top || local.y >= area.bottom)
                continue;
            const int64_t d = int64_t(local.x - centre.x) * (local.x - centre.x) +
                              int64_t(local.y - centre.y) * (local.y - centre.y);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = {x, y};
            }
        }
    return best;
}
