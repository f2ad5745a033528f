/*
 * Routes every game sound through five fixed channels and a ring of effect channels, on a graph
 * that initAudio builds once, and drives the music cross-fade by hand. playMusic and crossFadeTo
 * set the fade flags and target volumes. updateMusicFade then moves both tracks one frame at a
 * time until endFade stops the silent one. The voice and ambient channels report their ends
 * through onVoiceFinished and onAmbientEnded, which run the callbacks the owner stored. The volume
 * setters both store a level and push it to the channels, so later plays start at it.
 */
#include "game/core/GameSoundChannels.h"

#include "audio/FAudioNode.h"
#include "audio/FAudioService.h"
#include "audio/FSample.h"
#include "audio/FSound.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "game/core/GameCursors.h"

#include <algorithm>

namespace {

// A looping track repeats from its loop start, or as a whole when its file
// names no loop.
void setLooping(const FRefT<FAudioNode>& sound)
{
    // Only samples carry loop fields; any other node is left as it is.
    auto* sample = dynamic_cast<FSample*>(sound.get());
    if (sample == nullptr) return;
    int length = sample->loopLength();
    // With no loop length in the file, the loop runs from loopStart to the end: 1000 frames with
    // loopStart 200 give a length of 800.
    if (length <= 0 && sample->data() != nullptr) length = sample->data()->frames() - sample->loopStart();
    sample->setLoop(true, sample->secondFlag(), sample->loopStart(), length);
}

std::uint8_t fadeVolume(std::uint8_t target, std::int32_t elapsed)
{
    // A linear share of target over the 500 ms fade, in integer arithmetic: target 24 gives 12 at
    // 250 ms and the full 24 at 500 ms.
    return static_cast<std::uint8_t>(target * elapsed / GameSoundChannels::k_fadeMs);
}

} // namespace

GameSoundChannels::GameSoundChannels(FAudioService& service, GameCursors& cursors)
    : m_service(service), m_cursors(cursors), m_music1(service), m_music2(service), m_ambient(service),
      m_voice(service), m_dialogue(service)
{
    // The effect channels are heap objects made with engineNew, so the destructor frees each one
    // with engineDelete.
    for (SoundChannel*& effect : m_effects)
        effect = engineNew<SoundChannel>(k_memObject, service);
}

GameSoundChannels::~GameSoundChannels()
{
    for (SoundChannel*& effect : m_effects) {
        engineDelete(effect);
        effect = nullptr;
    }
    // Both stored callbacks belong to this object and are freed with it.
    freeAndNull(m_voiceFinished);
    freeAndNull(m_ambientEnded);
}

void GameSoundChannels::initAudio()
{
    if (m_graphBuilt) return;
    m_graphBuilt = true;
    // Effects start again from ring slot 0 on the new graph.
    m_nextEffect = 0;
    m_service.createSound(m_masterVoice);
    m_service.createBus(m_mainBus);
    m_service.createBus(m_effectsBus);
    // Wired only after both buses exist, because the master voice plays the main bus and the
    // effects-bus voice below plays the effects bus.
    m_masterVoice->setSample(m_mainBus);
    for (SoundChannel* channel : {&m_music1, &m_music2, &m_ambient, &m_voice, &m_dialogue})
        channel->createVoice(m_mainBus);
    m_service.createSoundInBus(m_mainBus, m_effectsBusVoice);
    m_effectsBusVoice->setSample(m_effectsBus);
    for (SoundChannel* effect : m_effects)
        effect->createVoice(m_effectsBus);
}

SoundChannel& GameSoundChannels::playMusic(const FRefT<FAudioNode>& sound, bool loop)
{
    // A null sound skips the loop set-up but still goes through the channel logic below.
    if (loop && sound.get() != nullptr) {
        // Loaded first: loading fills the loop fields from the file.
        sound->complete();
        setLooping(sound);
    }
    m_fadeElapsed = 0;
    // With both music channels idle there is nothing to fade from, so the track starts on music 1
    // at the music volume and any fade flags are cleared. When music 1 holds a sound, even
    // mid-fade with both channels playing, the new track goes to music 2. When only music 2 plays,
    // it goes to music 1.
    if (!m_music1.hasSound() && !m_music2.hasSound()) {
        m_fadeOneToTwo = false;
        m_fadeTwoToOne = false;
        m_music1.play(sound, m_musicVolume);
        m_target1 = m_musicVolume;
        m_target2 = 0;
        return m_music1;
    }
    // Music 1 playing: the new track fades in on music 2, else on music 1.
    return crossFadeTo(sound, m_music1.hasSound());
}

SoundChannel& GameSoundChannels::crossFadeTo(const FRefT<FAudioNode>& sound, bool toTwo)
{
    m_fadeOneToTwo = toTwo;
    m_fadeTwoToOne = !toTwo;
    SoundChannel& incoming = toTwo ? m_music2 : m_music1;
    // Stopping first restarts the incoming channel from silence, even when a fade is already
    // running.
    incoming.stop();
    incoming.play(sound, 0);
    // Only the incoming channel's target is the music volume; the other target is 0.
    m_target1 = toTwo ? 0 : m_musicVolume;
    m_target2 = toTwo ? m_musicVolume : 0;
    return incoming;
}

void GameSoundChannels::updateMusicFade(std::int32_t elapsedMs)
{
    // The incoming track rises with the time before this frame's step, the
    // outgoing one falls with the time after it.
    if (m_fadeTwoToOne && m_music1.hasSound()) m_music1.setVolume(fadeVolume(m_target1, m_fadeElapsed));
    // Example: target 24 with 100 ms frames, fading to music 2. On the first frame music 2 stays
    // at 0 and music 1 falls to 24*400/500 = 19. On the next frame music 2 rises to 24*100/500 =
    // 4. Elapsed is clamped at 500, so the outgoing volume reaches exactly 0 and the fade ends.
    if (m_fadeOneToTwo) {
        if (m_music2.hasSound()) m_music2.setVolume(fadeVolume(m_target2, m_fadeElapsed));
        m_fadeElapsed = std::min(m_fadeElapsed + elapsedMs, k_fadeMs);
        // The outgoing track falls from the incoming track's target, which is the music volume at
        // the time the fade began.
        const std::uint8_t volume = fadeVolume(m_target2, k_fadeMs - m_fadeElapsed);
        m_music1.setVolume(volume);
        if (volume == 0) {
            m_fadeOneToTwo = false;
            endFade(m_music1, m_music2, "Music Track 1 OFF");
        }
    }
    if (m_fadeTwoToOne) {
        m_fadeElapsed = std::min(m_fadeElapsed + elapsedMs, k_fadeMs);
        const std::uint8_t volume = fadeVolume(m_target1, k_fadeMs - m_fadeElapsed);
        m_music2.setVolume(volume);
        if (volume == 0) {
            m_fadeTwoToOne = false;
            endFade(m_music2, m_music1, "Music Track 2 OFF");
        }
    }
}

void GameSoundChannels::endFade(SoundChannel& silent, SoundChannel& kept, const char* message)
{
    ZIBBO_LOG_PLAIN(k_logDefault, false) << message;
    silent.stop();
    silent.setVolume(0);
    // The incoming track's last rise lags one frame behind, so it is set to the full music volume
    // here.
    kept.setVolume(m_musicVolume);
}

void GameSoundChannels::playAmbientSound(const FRefT<FAudioNode>& sound)
{
    // A null sound leaves the current ambience playing.
    if (sound.get() == nullptr) return;
    m_ambient.stop();
    m_ambient.play(sound, m_ambientVolume);
    const FObjectDelegate<GameSoundChannels, void()> ended(this, &GameSoundChannels::onAmbientEnded);
    m_ambient.setEndCallback(&ended);
}

void GameSoundChannels::onAmbientEnded()
{
    // The stored callback is not taken out, so it runs again on each natural end of the ambience.
    if (m_ambientEnded == nullptr) return;
    // A clone runs: the callback may replace the stored one (playing the
    // ambience again leaves it in place, but another owner may not).
    Callback* callback = m_ambientEnded->clone();
    callback->invoke();
    freeAndNull(callback);
}

SoundChannel& GameSoundChannels::playVoice(const FRefT<FAudioNode>& sound, bool restoreMusic)
{
    // A null sound returns the voice channel untouched: its current line keeps playing and no
    // callback is set.
    if (sound.get() == nullptr) return m_voice;
    m_voice.stop();
    m_voice.play(sound, m_voiceVolume);
    const FObjectDelegate<GameSoundChannels, void()> finished(this, &GameSoundChannels::onVoiceFinished);
    m_voice.setEndCallback(&finished);
    // restoreMusic puts music and ambient back to their stored levels as the line starts.
    if (restoreMusic) applyMusicVolume();
    return m_voice;
}

void GameSoundChannels::onVoiceFinished()
{
    applyMusicVolume();
    // The stored callback is taken out before it runs, so it fires once. A new callback that it
    // sets is kept rather than freed afterwards.
    if (m_voiceFinished != nullptr) {
        Callback* callback = m_voiceFinished;
        m_voiceFinished = nullptr;
        callback->invoke();
        freeAndNull(callback);
    }
}

void GameSoundChannels::applyMusicVolume()
{
    m_music1.setVolume(m_musicVolume);
    m_music2.setVolume(m_musicVolume);
    // Ambient gets half the music volume, so 24 gives 12; setMusicVolume keeps m_ambientVolume at
    // the same half.
    m_ambient.setVolume(static_cast<std::uint8_t>(m_musicVolume / 2));
}

SoundChannel& GameSoundChannels::playDialogue(const FRefT<FAudioNode>& sound)
{
    if (sound.get() != nullptr) {
        m_dialogue.stop();
        m_dialogue.play(sound, m_voiceVolume);
    }
    return m_dialogue;
}

SoundChannel& GameSoundChannels::playSound(const FRefT<FAudioNode>& sound, std::int32_t volume)
{
    // The slot is chosen before the null check, so a null sound returns the current slot without
    // advancing the ring.
    SoundChannel& channel = *m_effects[static_cast<std::size_t>(m_nextEffect)];
    if (sound.get() == nullptr) return channel;
    // The effect scale is in tenths: scale 6 and volume 200 give 120. The low byte of the result
    // is the volume passed on.
    const auto scaled = static_cast<std::int32_t>(m_sfxScale / 10.0 * volume);
    channel.stop();
    channel.play(sound, static_cast<std::uint8_t>(scaled & 0xFF));
    // Ten slots: slot 0 follows slot 9, and a reused slot's old sound is stopped above.
    m_nextEffect = (m_nextEffect + 1) % k_effectCount;
    return channel;
}

void GameSoundChannels::stopMusic()
{
    m_music1.stop();
    m_music2.stop();
    m_fadeOneToTwo = false;
    m_fadeTwoToOne = false;
}

void GameSoundChannels::stopVoice()
{
    m_voice.stop();
}

void GameSoundChannels::stopEffects()
{
    for (SoundChannel* effect : m_effects)
        effect->stop();
}

void GameSoundChannels::stopAllSounds()
{
    stopMusic();
    m_voice.stop();
    m_ambient.stop();
    stopEffects();
}

bool GameSoundChannels::isMusicPlaying() const
{
    return m_music1.hasSound() || m_music2.hasSound();
}

SoundChannel& GameSoundChannels::getActiveMusicChannel()
{
    // The answer is music 1 unless only music 2 holds a sound, and that includes the case where
    // neither does.
    if (!m_music1.hasSound() && m_music2.hasSound()) return m_music2;
    return m_music1;
}

void GameSoundChannels::setMusicVolume(std::uint8_t volume)
{
    m_musicVolume = volume;
    m_music1.setVolume(volume);
    m_music2.setVolume(volume);
    m_ambientVolume = static_cast<std::uint8_t>(volume / 2);
    m_ambient.setVolume(m_ambientVolume);
}

void GameSoundChannels::setVoiceVolume(std::uint8_t volume)
{
    m_voiceVolume = volume;
    m_voice.setVolume(volume);
    m_dialogue.setVolume(volume);
}

void GameSoundChannels::setSfxVolumeScale(std::int32_t scale)
{
    // The unsigned cast turns negatives into large values, so one comparison refuses both scale <
    // 0 and scale > 10.
    if (static_cast<std::uint32_t>(scale) > static_cast<std::uint32_t>(k_maxSfxScale)) {
        ZIBBO_LOG_PLAIN(k_logDefault, false) << "invalid SFX volume scaling factor: " << scale;
        return;
    }
    m_sfxScale = static_cast<std::int16_t>(scale);
}

void GameSoundChannels::pauseAudioAndCursor(bool stopEffectsToo)
{
    // A second pause is ignored, so the first call's stopEffectsToo stays in force.
    if (m_paused) return;
    m_paused = true;
    m_pauseStoppedEffects = stopEffectsToo;
    for (SoundChannel* channel : {&m_music1, &m_music2, &m_ambient, &m_voice})
        channel->pause();
    if (stopEffectsToo) {
        // The effects bus stays live, so new effects are heard.
        stopEffects();
    } else if (m_effectsBusVoice.get() != nullptr) {
        // Without stopping them, the effects are frozen by pausing their bus voice as a whole.
        m_effectsBusVoice->pause();
    }
    m_cursors.showPauseCursor();
}

void GameSoundChannels::resumeAudioAndCursor(bool force)
{
    // In this branch m_paused stays true, so music, ambient and voice stay paused until a forced
    // resume.
    if (m_pauseStoppedEffects && !force) {
        // A prompt over the pause overlay leaves the overlay's pause in place.
        if (m_effectsBusVoice.get() != nullptr) m_effectsBusVoice->resume();
        return;
    }
    if (!m_paused) return;
    for (SoundChannel* channel : {&m_music1, &m_music2, &m_ambient, &m_voice})
        channel->resume();
    if (m_effectsBusVoice.get() != nullptr) m_effectsBusVoice->resume();
    m_cursors.restoreRememberedCursor();
    // Cleared last, once the channels and the cursor are back.
    m_paused = false;
}

void GameSoundChannels::finishEndedSounds()
{
    forEachChannel([](SoundChannel& channel) {
        if (channel.isEnded()) channel.finish();
    });
}
