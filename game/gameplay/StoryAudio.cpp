/*
 * Plays the story screen's music, ambient sound and voice on the game's sound channels, which it
 * looks up from the UI module on each call. A call does nothing, or playVoice returns false, when
 * there are no channels or the asset is null. The voice-finished and ambient-ended callbacks go to
 * the channels through hand, which keeps a ticket for each slot; releaseCallbacks, also run by the
 * destructor, takes them back.
 */
#include "game/gameplay/StoryAudio.h"

#include "audio/FAudioNode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSoundChannels.h"

#include <utility>

namespace {

GameSoundChannels* storyAudioChannels()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    return module != nullptr ? module->sounds() : nullptr;
}

} // namespace

// Each slot pairs a channel setter with the channel's matching read, so hand and releaseCallbacks
// treat both callbacks alike.
const StoryAudio::Slot StoryAudio::k_voiceFinishedSlot{&GameSoundChannels::setVoiceFinishedCallback,
                                                       &GameSoundChannels::voiceFinishedSets};
const StoryAudio::Slot StoryAudio::k_ambientEndedSlot{&GameSoundChannels::setAmbientEndedCallback,
                                                      &GameSoundChannels::ambientEndedSets};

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
    hand(m_voiceFinished, k_voiceFinishedSlot, callback);
}

void StoryAudio::setAmbientEndedCallback(const Callback* callback)
{
    hand(m_ambientEnded, k_ambientEndedSlot, callback);
}

void StoryAudio::releaseCallbacks()
{
    GameSoundChannels* channels = storyAudioChannels();
    for (auto [ticket, slot] :
         {std::pair{&m_voiceFinished, k_voiceFinishedSlot}, std::pair{&m_ambientEnded, k_ambientEndedSlot}}) {
        // The slot is cleared only when the ticket accepts the channel's current value as its own,
        // so a callback set by other code since is left in place; the ticket is dropped either
        // way.
        if (channels != nullptr && ticket->isStillOurs((channels->*slot.sets)()))
            (channels->*slot.set)(nullptr);
        ticket->drop();
    }
}

void StoryAudio::hand(CallbackTicket& ticket, const Slot& slot, const Callback* callback)
{
    GameSoundChannels* channels = storyAudioChannels();
    // Without channels nothing is set, and the ticket forgets any earlier hand.
    if (channels == nullptr) {
        ticket.drop();
        return;
    }
    (channels->*slot.set)(callback);
    // The ticket records whether a callback was given and the channel's value right after the set,
    // which releaseCallbacks checks later.
    ticket.take(callback != nullptr, (channels->*slot.sets)());
}
