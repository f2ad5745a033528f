#pragma once

#include "core/FDelegate.h"
#include "core/FRef.h"

class FScreen;
class SoundChannel;

// The game module's music, voice and controller calls the front-end screens
// make; each does nothing (or answers null) without a running game module or
// its sound channels (a headless run without audio).
namespace FrontEndSounds {
// The channel the track plays on.
SoundChannel* playMusic(const FRef& track, bool loop);
void stopMusic();
// The voice line plays on the voice channel, whose end runs the callback
// set below (a clone is kept; null clears it). False when nothing plays it.
bool playVoice(const FRef& line);
void stopVoice();
void setVoiceFinishedCallback(const FDelegate<void()>* callback);
// Clears the voice-finished callback and every channel's end callback for
// which `ours` answers true; the callbacks of other screens stay.
void releaseCallbacks(bool (*ours)(const FDelegate<void()>& callback, const void* screen),
                      const void* screen);
// Clears every sound callback bound to a member of `screen`: what a screen
// going away registered must not call into it later, and what the screen
// after it registered must stay.
template <class Screen> void releaseCallbacksOf(const Screen* screen)
{
    releaseCallbacks(
        [](const FDelegate<void()>& callback, const void* owner) {
            return isMemberDelegateOf(&callback, static_cast<const Screen*>(owner));
        },
        screen);
}
bool isGamePaused();
bool isQuitPending();
// The screen becomes the controllers' current screen, every flag back at its
// value from construction.
void takeControllers(FScreen* screen);
} // namespace FrontEndSounds
