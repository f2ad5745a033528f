#include "game/gameplay/StoryAudio.h"

#include "audio/FAudioNode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSoundChannels.h"

namespace {

GameSoundChannels* storyAudioChannels()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    return module != nullptr ? module->sounds() : nullptr;
}

} // namespace

StoryAudio::~StoryAudio()
{
    releaseCallbacks();
}

void StoryAudio::playMusic(const FRef& track, bool loop)
{
    GameSoundChannels* channels = storyAudioChannels();
    if (channels != nullptr && track.get() != nullptr) channels->playMusic(FRefT<FAudioNode>(track), loop);
}

bool StoryAudio::isMusicPlaying()
{
    GameSoundChannels* channels = storyAudioChannels();
    return channels != nullptr && channels->isMusicPlaying();
}

void StoryAudio::playAmbientSound(const FRef& sound)
{
    GameSoundChannels* channels = storyAudioChannels();
    if (channels != nullptr && sound.get() != nullptr) channels->playAmbientSound(FRefT<FAudioNode>(sound));
}

bool StoryAudio::playVoice(const FRef& sample)
{
    GameSoundChannels* channels = storyAudioChannels();
    if (channels == nullptr || sample.get() == nullptr) return false;
    channels->playVoice(FRefT<FAudioNode>(sample), true);
    return true;
}

void StoryAudio::stopVoice()
{
    if (GameSoundChannels* channels = storyAudioChannels()) channels->stopVoice();
}

void StoryAudio::setVoiceFinishedCallback(const Callback* callback)
{
    GameSoundChannels* channels = storyAudioChannels();
    if (channels == nullptr) {
        m_voiceFinished.drop();
        return;
    }
    channels->setVoiceFinishedCallback(callback);
    m_voiceFinished.take(callback != nullptr, channels->voiceFinishedSets());
}

void StoryAudio::setAmbientEndedCallback(const Callback* callback)
{
    GameSoundChannels* channels = storyAudioChannels();
    if (channels == nullptr) {
        m_ambientEnded.drop();
        return;
    }
    channels->setAmbientEndedCallback(callback);
    m_ambientEnded.take(callback != nullptr, channels->ambientEndedSets());
}

void StoryAudio::releaseCallbacks()
{
    if (GameSoundChannels* channels = storyAudioChannels()) {
        if (m_voiceFinished.isStillOurs(channels->voiceFinishedSets()))
            channels->setVoiceFinishedCallback(nullptr);
        if (m_ambientEnded.isStillOurs(channels->ambientEndedSets()))
            channels->setAmbientEndedCallback(nullptr);
    }
    m_voiceFinished.drop();
    m_ambientEnded.drop();
}
