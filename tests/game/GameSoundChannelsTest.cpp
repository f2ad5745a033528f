/*
 * Tests for the game's sound channels: the bus graph of music, ambient, voice, dialogue and a ring
 * of effect channels, the music cross-fade, volume scaling, end-of-sound callbacks, pause and
 * resume, and the cursor swap that goes with a pause. Each test builds a SoundRig, which puts the
 * game's channels and cursors on an audio module whose output has no device and whose clock is an
 * atomic counter that the test moves. By default nothing mixes until the test calls advance; one
 * test runs the mixer thread instead. Ended sounds stay attached to their channels until
 * finishEndedSounds runs, which stands in for the UI thread's frame.
 */
#include "FakeCursorDevice.h"

#include "audio/FAudioModule.h"
#include "audio/FAudioPlatform.h"
#include "audio/FSample.h"
#include "audio/FSound.h"
#include "audio/FSoundChannel.h"
#include "audio/FVolumeFader.h"
#include "engine/audio/AudioTestSupport.h"
#include "game/core/GameCursors.h"
#include "game/core/GameSoundChannels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace audiotest;

namespace {

// A tone of `milliseconds` at 44100 frames per second.
FRefT<FAudioNode> tone(int milliseconds)
{
    // 44.1 frames per millisecond, computed in integers: 100 ms gives 100 * 441 / 10 = 4410
    // frames.
    const std::size_t frames = static_cast<std::size_t>(milliseconds) * 441 / 10;
    // The vector holds two values per frame to match the 2 given to makeBuffer, so 5000 ms fills
    // 441000 values of 1000.
    return makeSource(makeBuffer(std::vector<std::int16_t>(frames * 2, 1000), 2));
}

int volumeOf(const SoundChannel& channel)
{
    // The fader's current value is shifted right by 8, so a fader holding 24 << 8 reads as 24, the
    // volume scale the tests compare.
    return channel.voice()->fader()->current >> 8;
}

bool isPaused(const FRefT<FSound>& voice)
{
    // Reads the channel's paused flag directly, so a pause on a bus voice is seen even where no
    // sound is attached.
    return voice->channel()->m_paused;
}

// Counts how many times an end callback ran; tests compare the count after finishEndedSounds.
struct Counter
{
    void hit() { ++count; }
    int count = 0;
};

// The game's channels on the audio module with an output that has no device;
// the test mixes by hand on a simulated clock unless it asks for the mixer
// thread.
struct SoundRig
{
    explicit SoundRig(bool mixerThread = false)
    {
        // The clock lambda captures this and reads now, which is why now is declared first and is
        // atomic: with the mixer thread it is read from that thread while the test adds to it.
        FAudioPlatform::Options options{[this] { return now.load(); }, mixerThread};
        // module is declared before platform, so it exists by the time its lock is handed over
        // here.
        platform = std::make_unique<FAudioPlatform>(module.lock(), nullptr, options);
        // initAudio builds the channel graph on the platform just created, so it must come after
        // the line above.
        sounds.initAudio();
        // Cursor images are never needed in these tests, so every image request gets an empty
        // handle.
        cursors.setupCursors([](std::int32_t) { return FRefT<FImage>(); });
        // Drops the calls the set-up logged on the fake device, so a test's first take sees only
        // its own calls.
        device.take();
    }
    void advance(std::uint32_t milliseconds)
    {
        now += milliseconds;
        // Without the mixer thread, nothing is mixed until this call, so sounds end only as the
        // test advances the clock.
        platform->mixToCursor();
    }
    // Mixes on until the channel's sound has ended (bounded).
    bool runUntilEnded(const SoundChannel& channel)
    {
        // The bound of 100 periods keeps a sound that never ends from hanging the test; the caller
        // asserts the result.
        for (int pass = 0; pass < 100 && !channel.isEnded(); ++pass)
            advance(FAudioPlatform::k_periodMs);
        return channel.isEnded();
    }

    std::atomic<std::uint32_t> now{0};
    FAudioModule module;
    std::unique_ptr<FAudioPlatform> platform;
    FakeCursorDevice device;
    GameCursors cursors{device, true};
    // Declared after cursors because it is constructed with a reference to it.
    GameSoundChannels sounds{module.service(), cursors};
};

TEST(GameSoundChannelsTest, TheGraphPlaysFiveChannelsIntoTheMainBusAndTenIntoTheEffectsBus)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    const FAudioNode* root = rig.module.lock().rootHandle().get();
    const FAudioNode* mainBus = s.masterVoice()->channel()->source().get();
    const FAudioNode* effectsBus = s.effectsBusVoice()->channel()->source().get();
    ASSERT_NE(mainBus, nullptr);
    ASSERT_NE(effectsBus, nullptr);
    EXPECT_EQ(s.masterVoice()->bus().get(), root);
    // The effects bus feeds the main bus, which feeds the module's root, so effect volumes pass
    // through both.
    EXPECT_EQ(s.effectsBusVoice()->bus().get(), mainBus);
    for (SoundChannel* channel : {&s.musicChannel1(), &s.musicChannel2(), &s.ambientChannel(),
                                  &s.voiceChannel(), &s.dialogueChannel()})
        EXPECT_EQ(channel->voice()->bus().get(), mainBus);
    for (int k = 0; k < GameSoundChannels::k_effectCount; ++k)
        EXPECT_EQ(s.effectChannel(k).voice()->bus().get(), effectsBus) << k;
    const FSound* master = s.masterVoice().get();
    // Calling initAudio again keeps the same master voice rather than building a second graph.
    s.initAudio();
    EXPECT_EQ(s.masterVoice().get(), master);
}

TEST(GameSoundChannelsTest, MusicCrossFadesOverHalfASecondOneWayAndThenTheOther)
{
    // The incoming track rises with the time before each frame's step, the
    // outgoing one falls with the time after it; at 0 the fade ends and the
    // incoming track is set to the music volume (24).
    struct Case
    {
        int frameMs;
        std::vector<int> incoming, outgoing;
    } const cases[] = {
        {100, {0, 4, 9, 14, 24}, {19, 14, 9, 4, 0}},
        {150, {0, 7, 14, 24}, {16, 9, 2, 0}},
        {600, {24}, {0}},
    };
    for (const Case& c : cases) {
        SoundRig rig;
        GameSoundChannels& s = rig.sounds;
        // With no fade running, the first track goes to channel 1 at full music volume.
        EXPECT_EQ(&s.playMusic(tone(5000), false), &s.musicChannel1());
        EXPECT_EQ(volumeOf(s.musicChannel1()), 24);
        EXPECT_FALSE(s.isFadingOneToTwo() || s.isFadingTwoToOne());
        for (int direction = 0; direction < 2; ++direction) {
            SoundChannel& in = direction == 0 ? s.musicChannel2() : s.musicChannel1();
            SoundChannel& out = direction == 0 ? s.musicChannel1() : s.musicChannel2();
            EXPECT_EQ(&s.playMusic(tone(5000), false), &in);
            // The expectations fit the outgoing track scaled from 24 over 500 ms and truncated:
            // with 100 ms frames it reads 24 * 400 / 500 = 19.2, so 19, while the incoming one
            // reads 24 * 100 / 500 = 4.8, so 4, one frame later.
            EXPECT_EQ(volumeOf(in), 0);
            std::vector<int> incoming, outgoing;
            for (std::size_t frame = 0; frame < c.incoming.size(); ++frame) {
                // A 600 ms frame is longer than the whole fade, so a single step ends it and the
                // incoming track jumps straight to 24.
                s.updateMusicFade(c.frameMs);
                incoming.push_back(volumeOf(in));
                outgoing.push_back(volumeOf(out));
            }
            EXPECT_EQ(incoming, c.incoming) << c.frameMs << " ms, direction " << direction;
            EXPECT_EQ(outgoing, c.outgoing) << c.frameMs << " ms, direction " << direction;
            EXPECT_FALSE(out.hasSound());
            EXPECT_TRUE(in.hasSound());
            EXPECT_FALSE(s.isFadingOneToTwo() || s.isFadingTwoToOne());
            EXPECT_EQ(&s.getActiveMusicChannel(), &in);
        }
    }
}

TEST(GameSoundChannelsTest, NewMusicDuringAFadeReplacesTheIncomingTrackAndFadesTheOldOneFromFull)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    s.playMusic(tone(5000), false);
    FRefT<FAudioNode> second = tone(5000);
    s.playMusic(second, false);
    s.updateMusicFade(100);
    s.updateMusicFade(100);
    // Two 100 ms steps into the fade, the outgoing track sits at 14.
    EXPECT_EQ(volumeOf(s.musicChannel1()), 14);
    FRefT<FAudioNode> third = tone(5000);
    // The new track replaces the incoming one on channel 2 instead of taking a third channel.
    EXPECT_EQ(&s.playMusic(third, true), &s.musicChannel2());
    EXPECT_EQ(s.musicChannel2().sound().get(), third.get());
    // The replaced track is released at once, so its source has no users left.
    EXPECT_EQ(static_cast<BufferSource&>(*second).users, 0);
    s.updateMusicFade(100);
    // 19 is the first step of a fade that starts at 24, so the old track's fade restarted from
    // full, not from 14.
    EXPECT_EQ(volumeOf(s.musicChannel1()), 19);
    EXPECT_EQ(volumeOf(s.musicChannel2()), 0);
    s.stopMusic();
    EXPECT_FALSE(s.isMusicPlaying());
    EXPECT_FALSE(s.isFadingOneToTwo());
}

TEST(GameSoundChannelsTest, ALoopedTrackWithoutLoopPointsRepeatsAsAWhole)
{
    SoundRig rig;
    auto* sample = engineNew<FSample>(k_memObject);
    FRefT<FAudioNode> track(FAsset::handleFor(sample));
    // 4410 frames at 44.1 per millisecond make 100 ms.
    sample->setData(makeBuffer(std::vector<std::int16_t>(4410 * 2, 1000), 2)); // 100 ms
    SoundChannel& channel = rig.sounds.playMusic(track, true);
    EXPECT_TRUE(sample->loops());
    EXPECT_EQ(sample->loopStart(), 0);
    EXPECT_EQ(sample->loopLength(), 4410);
    // Ten mixer periods run; the test expects the looped track to still be attached afterwards.
    for (int pass = 0; pass < 10; ++pass)
        rig.advance(FAudioPlatform::k_periodMs);
    EXPECT_FALSE(channel.isEnded());
    EXPECT_TRUE(channel.hasSound());
}

TEST(GameSoundChannelsTest, TheEleventhEffectCutsTheOldestOnTheFirstChannelOfTheRing)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    std::vector<FRefT<FAudioNode>> effects;
    for (int k = 0; k < 11; ++k) {
        effects.push_back(tone(2000));
        // Effects go round a ring of ten channels, so the eleventh (k = 10) lands on channel 0
        // again.
        EXPECT_EQ(&s.playSound(effects.back(), 100), &s.effectChannel(k % 10)) << k;
    }
    EXPECT_EQ(s.effectChannel(0).sound().get(), effects[10].get());
    // The oldest effect was cut and released, while the second one still plays on channel 1.
    EXPECT_EQ(static_cast<BufferSource&>(*effects[0]).users, 0);
    EXPECT_EQ(static_cast<BufferSource&>(*effects[1]).users, 1);
    EXPECT_EQ(s.nextEffectChannel(), 1);
    // An empty sound plays nothing and keeps the ring where it is.
    s.playSound(FRefT<FAudioNode>(), 100);
    EXPECT_EQ(s.nextEffectChannel(), 1);
}

TEST(GameSoundChannelsTest, EffectVolumesFollowTheScaleAndABadScaleIsRefused)
{
    struct Case
    {
        std::int32_t scale, volume, expected;
    } const cases[] = {{5, 100, 50}, {10, 100, 100}, {0, 100, 0}, {6, 63, 37}, {10, 255, 255}};
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    for (const Case& c : cases) {
        s.setSfxVolumeScale(c.scale);
        // The scale is in tenths: scale 6 and volume 63 give 63 * 6 / 10 = 37.8, truncated to 37.
        EXPECT_EQ(volumeOf(s.playSound(tone(1000), c.volume)), c.expected) << c.scale << " x " << c.volume;
    }
    s.setSfxVolumeScale(7);
    // Values outside 0 to 10 are ignored, so the scale stays at 7.
    for (std::int32_t refused : {11, -1, 1000})
        s.setSfxVolumeScale(refused);
    EXPECT_EQ(s.sfxVolumeScale(), 7);
}

TEST(GameSoundChannelsTest, VolumesReachTheirChannelsAndAmbientIsHalfTheMusic)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    // The default is half the default music volume of 24.
    EXPECT_EQ(s.ambientVolume(), 12);
    s.setMusicVolume(25);
    s.setVoiceVolume(30);
    // 25 / 2 truncates to 12, so the ambient volume is unchanged after the music volume moves to
    // 25.
    EXPECT_EQ(s.ambientVolume(), 12);
    s.playAmbientSound(tone(1000));
    s.playMusic(tone(1000), false);
    s.playDialogue(tone(1000));
    s.playVoice(tone(1000), false);
    EXPECT_EQ(volumeOf(s.ambientChannel()), 12);
    EXPECT_EQ(volumeOf(s.musicChannel1()), 25);
    EXPECT_EQ(volumeOf(s.dialogueChannel()), 30);
    EXPECT_EQ(volumeOf(s.voiceChannel()), 30);
}

TEST(GameSoundChannelsTest, AnEndedSoundIsFreedOnTheNextUiFrameWhereItsCallbackRunsOnce)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    Counter finished;
    const FObjectDelegate<Counter, void()> callback(&finished, &Counter::hit);
    s.setVoiceFinishedCallback(&callback);
    SoundChannel& voice = s.playVoice(tone(100), false);
    SoundChannel& effect = s.playSound(tone(50), 100);
    s.setMusicVolume(20);
    // Ducked by hand, as a screen does while a line is spoken.
    s.musicChannel1().setVolume(3);
    ASSERT_TRUE(rig.runUntilEnded(voice));
    EXPECT_TRUE(effect.isEnded());
    // Ended, but still attached until the UI thread's frame.
    EXPECT_TRUE(voice.hasSound());
    EXPECT_EQ(finished.count, 0);
    // The voice callback runs here, on the UI frame, not in the mixer pass that ended the sound.
    s.finishEndedSounds();
    EXPECT_FALSE(voice.hasSound() || voice.isEnded());
    EXPECT_FALSE(effect.hasSound() || effect.isEnded());
    EXPECT_EQ(finished.count, 1);
    // Ending the voice line sets the music back to the music volume, undoing the manual duck to 3.
    EXPECT_EQ(volumeOf(s.musicChannel1()), 20);
    // The callback was used up.
    s.playVoice(tone(50), false);
    ASSERT_TRUE(rig.runUntilEnded(voice));
    s.finishEndedSounds();
    EXPECT_EQ(finished.count, 1);
}

// The second sound-end callback runs each time the ambience ends by itself
// and stays for the next run; a stopped ambience runs nothing.
TEST(GameSoundChannelsTest, TheAmbiencesEndCallbackRunsAtEveryEndButNotAtAStop)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    Counter ended;
    const FObjectDelegate<Counter, void()> callback(&ended, &Counter::hit);
    s.setAmbientEndedCallback(&callback);
    // The set counter shows the callback was installed once; it is not cleared after each run.
    EXPECT_EQ(s.ambientEndedSets(), 1u);
    for (int run = 1; run <= 2; ++run) {
        s.playAmbientSound(tone(50));
        ASSERT_TRUE(rig.runUntilEnded(s.ambientChannel()));
        s.finishEndedSounds();
        EXPECT_EQ(ended.count, run);
    }
    ASSERT_NE(s.ambientEndedCallback(), nullptr);
    s.playAmbientSound(tone(5000));
    // Stopping the ambience is not an end by itself, so the count stays at 2.
    s.stopAllSounds();
    s.finishEndedSounds();
    EXPECT_EQ(ended.count, 2);
    s.setAmbientEndedCallback(nullptr);
    EXPECT_EQ(s.ambientEndedCallback(), nullptr);
}

TEST(GameSoundChannelsTest, AStoppedLineDropsItsEndCallbackAndTheNextLineKeepsItsOwn)
{
    SoundRig rig;
    SoundChannel& channel = rig.sounds.voiceChannel();
    Counter first, second;
    const FObjectDelegate<Counter, void()> firstCallback(&first, &Counter::hit);
    const FObjectDelegate<Counter, void()> secondCallback(&second, &Counter::hit);
    channel.play(tone(5000), 40);
    channel.setEndCallback(&firstCallback);
    // A busy channel ignores another play.
    FRefT<FAudioNode> ignored = tone(100);
    // The channel is still busy with the 5000 ms tone, so this play is dropped.
    channel.play(ignored, 40);
    EXPECT_NE(channel.sound().get(), ignored.get());
    // Stopping drops the first callback, so it never runs even though the channel plays again.
    channel.stop();
    channel.play(tone(50), 40);
    channel.setEndCallback(&secondCallback);
    ASSERT_TRUE(rig.runUntilEnded(channel));
    rig.sounds.finishEndedSounds();
    EXPECT_EQ(first.count, 0);
    EXPECT_EQ(second.count, 1);
}

TEST(GameSoundChannelsTest, StopAllSoundsLeavesTheDialogueLinePlaying)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    s.playMusic(tone(1000), false);
    s.playAmbientSound(tone(1000));
    s.playVoice(tone(1000), false);
    s.playDialogue(tone(1000));
    s.playSound(tone(1000), 100);
    s.stopAllSounds();
    for (SoundChannel* channel :
         {&s.musicChannel1(), &s.ambientChannel(), &s.voiceChannel(), &s.effectChannel(0)})
        EXPECT_FALSE(channel->hasSound());
    EXPECT_TRUE(s.dialogueChannel().hasSound());
}

TEST(GameSoundChannelsTest, PauseAndResumeFollowTheirMatrix)
{
    struct Case
    {
        bool stopEffects, force;
        bool musicPausedAfter, effectKept, pauseInForceAfter;
    } const cases[] = {
        {false, false, false, true, false},
        {false, true, false, true, false},
        // The level's pause overlay: a prompt's resume only brings back the effects.
        {true, false, true, false, true},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SoundRig rig;
        GameSoundChannels& s = rig.sounds;
        s.playMusic(tone(5000), false);
        s.playDialogue(tone(5000));
        SoundChannel& effect = s.playSound(tone(5000), 100);
        // stopEffects both pauses nothing on the effects bus and drops the playing effects, as the
        // expectations below show.
        s.pauseAudioAndCursor(c.stopEffects);
        for (SoundChannel* channel :
             {&s.musicChannel1(), &s.musicChannel2(), &s.ambientChannel(), &s.voiceChannel()})
            EXPECT_TRUE(isPaused(channel->voice()));
        EXPECT_FALSE(isPaused(s.dialogueChannel().voice()));
        // Without stopEffects the effects bus itself is paused and its effects kept.
        EXPECT_EQ(isPaused(s.effectsBusVoice()), !c.stopEffects);
        EXPECT_EQ(effect.hasSound(), !c.stopEffects);
        // In the third case a resume without force only unpauses the effects bus and leaves the
        // pause in force with the music paused.
        s.resumeAudioAndCursor(c.force);
        EXPECT_EQ(isPaused(s.musicChannel1().voice()), c.musicPausedAfter) << c.stopEffects << c.force;
        EXPECT_FALSE(isPaused(s.effectsBusVoice()));
        EXPECT_EQ(effect.hasSound(), c.effectKept);
        EXPECT_EQ(s.isPaused(), c.pauseInForceAfter);
    }
}

TEST(GameSoundChannelsTest, APauseShowsTheDefaultCursorAndItsResumeBringsBackTheSpecialOne)
{
    SoundRig rig;
    GameSoundChannels& s = rig.sounds;
    // The channels apply cursor style 5, which the pause is expected to save as the previous state
    // and replace with the default cursor.
    rig.cursors.setCursorStyle5();
    rig.device.take();
    s.pauseAudioAndCursor(false);
    EXPECT_EQ(rig.device.take(), (std::vector<std::string>{"default 0 none#0", "graph 0 none#0", "show"}));
    EXPECT_EQ(rig.cursors.previousCursorState(0), 5);
    // A second pause while one is in force touches nothing.
    rig.cursors.setCursorStyle4();
    rig.cursors.setDefaultCursor(0);
    rig.device.take();
    // A pause already in force neither touches the device nor changes the saved state, which holds
    // 4 set by hand above.
    s.pauseAudioAndCursor(true);
    EXPECT_TRUE(rig.device.take().empty());
    EXPECT_EQ(rig.cursors.previousCursorState(0), 4);
    s.resumeAudioAndCursor(true);
    EXPECT_EQ(rig.cursors.cursorState(0), 4);
    // The forced resume restores the saved style 4 and clears the previous state to 0.
    EXPECT_EQ(rig.cursors.previousCursorState(0), 0);
    EXPECT_FALSE(s.isPaused());
}

TEST(GameSoundChannelsTest, TheMixerThreadEndsASoundThatTheUiFrameFrees)
{
    SoundRig rig(true);
    SoundChannel& effect = rig.sounds.playSound(tone(20), 100);
    // The simulated clock moves 5 ms with each real 5 ms sleep; 2000 tries bound the wait to about
    // ten seconds.
    for (int wait = 0; wait < 2000 && !effect.isEnded(); ++wait) {
        rig.now += 5;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(effect.isEnded());
    rig.sounds.finishEndedSounds();
    EXPECT_FALSE(effect.hasSound());
}

} // namespace
