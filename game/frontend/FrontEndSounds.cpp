/*
 * Passes the front-end screens' music, voice, pause and controller requests to the game module's
 * user interface instance and its sound channels. Each call looks the instance up again, so
 * nothing is cached between calls. Each call returns early, with null, false or nothing, when the
 * instance or its channels are absent. releaseCallbacks is the only one that walks state: it tests
 * the voice-finished callback and then each channel's end callback against the caller's predicate,
 * and clears only the ones the predicate claims.
 */
#include "game/frontend/FrontEndSounds.h"

#include "audio/FAudioNode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/ControllerManager.h"
#include "game/core/GameSoundChannels.h"

namespace FrontEndSounds {

namespace {

// Null both when there is no user interface instance and when the instance has no sound channels,
// and callers treat both cases alike.
GameSoundChannels* frontEndChannels()
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    return game != nullptr ? game->sounds() : nullptr;
}

} // namespace

SoundChannel* playMusic(const FRef& track, bool loop)
{
    GameSoundChannels* channels = frontEndChannels();
    // A null track is turned away here, so the channels are never asked to play an empty node.
    if (channels == nullptr || track.get() == nullptr) return nullptr;
    return &channels->playMusic(FRefT<FAudioNode>(track), loop);
}

void stopMusic()
{
    if (GameSoundChannels* channels = frontEndChannels()) channels->stopMusic();
}

bool playVoice(const FRef& line)
{
    GameSoundChannels* channels = frontEndChannels();
    if (channels == nullptr || line.get() == nullptr) return false;
    channels->playVoice(FRefT<FAudioNode>(line), true);
    // True only means the line was handed to the voice channel.
    return true;
}

void stopVoice()
{
    if (GameSoundChannels* channels = frontEndChannels()) channels->stopVoice();
}

void setVoiceFinishedCallback(const FDelegate<void()>* callback)
{
    if (GameSoundChannels* channels = frontEndChannels()) channels->setVoiceFinishedCallback(callback);
}

void releaseCallbacks(bool (*ours)(const FDelegate<void()>& callback, const void* screen), const void* screen)
{
    GameSoundChannels* channels = frontEndChannels();
    if (channels == nullptr) return;
    // A callback the predicate rejects, such as another screen's, stays in place.
    if (const auto* voice = channels->voiceFinishedCallback(); voice != nullptr && ours(*voice, screen))
        channels->setVoiceFinishedCallback(nullptr);
    channels->forEachChannel([&](SoundChannel& channel) {
        if (const auto* ended = channel.endCallback(); ended != nullptr && ours(*ended, screen))
            channel.setEndCallback(nullptr);
    });
}

bool isGamePaused()
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    return game != nullptr && game->isGamePaused();
}

bool isQuitPending()
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    return game != nullptr && game->isQuitPending();
}

void takeControllers(FScreen* screen)
{
    ZibboUserInterface* game = ZibboUserInterface::getInstance();
    if (game == nullptr) return;
    ControllerManager& controllers = game->controllerManager();
    controllers.setCurrentScreen(screen);
    // Walks all k_pointerCount pointers, including any that no device drives, and sets each one's
    // cursor flag to 1.
    for (int32_t pointer = 0; pointer < ControllerManager::k_pointerCount; ++pointer)
        controllers.setCursorFlag(pointer, 1);
}

} // namespace FrontEndSounds
