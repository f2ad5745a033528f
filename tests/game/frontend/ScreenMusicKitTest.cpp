// The music the screens play, taken from the demo kit as the game takes it:
// the game's own object factory makes each asset of the screen files, the
// game's sound loaders decode it, and the game's sound channels play it on the
// audio module, whose output (without a device) follows a simulated clock.
// A track declared as pattern music would come out of the factory as a music
// asset, which no loader fills, and mix only silence.
#include "support/DemoKit.h"
#include "support/ScratchFileModules.h"

#include "asset/FScreenModule.h"
#include "asset/FScreenRegistry.h"
#include "audio/FAudioGWSampleModule.h"
#include "audio/FAudioModule.h"
#include "audio/FAudioPlatform.h"
#include "audio/FAudioRing.h"
#include "audio/FAudioVorbisModule.h"
#include "audio/FSample.h"
#include "game/FakeCursorDevice.h"
#include "game/core/GameCursors.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/ScreenObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// The loudest sample the output ring holds now.
int ringPeak(const FAudioRing& ring)
{
    int peak = 0;
    for (std::size_t at = 0; at < FAudioRing::k_bytes; at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, ring.bytes() + at, sizeof sample);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

class ScreenMusicKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(demokit::unpack(DEMO_KIT, modules.scratch.path()), 0);
        FAudioPlatform::Options options{[this] { return now.load(); }, false};
        platform = std::make_unique<FAudioPlatform>(audio.lock(), nullptr, options);
        sounds.initAudio();
        cursors.setupCursors([](std::int32_t) { return FRefT<FImage>(); });
    }

    // The asset `id` of `folder`'s screen file, as the screens fetch it.
    FRef assetOf(std::int32_t folder, std::int32_t id)
    {
        screens.readScreenFile(nullptr, folder, 0, 0, false);
        return screens.registry().findInSecond(id);
    }

    // Plays `track` as the screens play music (no loop) for about a second
    // of the simulated clock; the loudest sample that reached the output. A
    // track streams: a worker decodes it as it plays, and the voice stays
    // silent in place until the first chunk is in, so a silent pass first
    // gives the worker a moment of real time (bounded) and counts only once
    // the track is heard.
    int playedPeak(const FRef& track)
    {
        SoundChannel& channel = sounds.playMusic(FRefT<FAudioNode>(track), false);
        int peak = 0;
        int waits = 0;
        for (int pass = 0; pass < 30 && !channel.isEnded();) {
            now += FAudioPlatform::k_periodMs;
            platform->mixToCursor();
            peak = std::max(peak, ringPeak(platform->ring()));
            if (peak == 0 && ++waits < 2000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else
                ++pass;
        }
        sounds.stopMusic();
        return peak;
    }

    ScratchFileModules modules;
    FAudioModule audio;
    FAudioVorbisModule vorbis;
    FAudioGWSampleModule gwSample;
    FScreenModule screens{&createScreenObject};
    std::atomic<std::uint32_t> now{0};
    std::unique_ptr<FAudioPlatform> platform;
    FakeCursorDevice cursorDevice;
    GameCursors cursors{cursorDevice, true};
    GameSoundChannels sounds{audio.service(), cursors};
};

// Every music track a screen plays through the game's music channels; the
// splash screen and the main menu play the front-end music.
TEST_F(ScreenMusicKitTest, EveryScreensMusicTrackIsASampleThatIsHeard)
{
    const struct
    {
        std::int32_t folder, id;
        const char* what;
    } tracks[] = {
        {6, 990, "the Shower power-up's music"},
        {9, 1903, "the closing animation's music"},
        {13, 6613, "the prologue music"},
        {14, 0x10DF, "speaker A's story-break music"},
        {14, 0x1151, "the story-break music after quest 3"},
        {14, 0x1191, "the world map's music"},
        {15, 894, "the loading music"},
        {17, 6632, "the intro music"},
        {28, 6621, "the first music track"},
        {28, 6622, "the second music track"},
        {28, 6623, "the text sequence's music"},
        {28, 6624, "the front-end music (splash and main menu)"},
        {29, 3619, "the interrupt music"},
        {29, 3652, "the quest-type-1 music"},
        {29, 3789, "the story track"},
        {29, 3790, "the level's music"},
        {29, 3791, "the awards music"},
        {29, 3792, "the quest-type-2 music"},
        {29, 3819, "the awards jingle"},
    };
    for (const auto& track : tracks) {
        SCOPED_TRACE(std::string(track.what) + ", folder " + std::to_string(track.folder) + ", asset " +
                     std::to_string(track.id));
        const FRef music = assetOf(track.folder, track.id);
        ASSERT_NE(music.get(), nullptr);
        const auto* sample = dynamic_cast<FSample*>(music.as<FAsset>());
        ASSERT_NE(sample, nullptr) << "not a sample asset";
        EXPECT_GT(playedPeak(music), 1000);
        // Starting it decoded nothing on this thread.
        EXPECT_TRUE(sample->isStreamed());
    }
}

} // namespace
