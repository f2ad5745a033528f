#pragma once

#include "core/FDelegate.h"
#include "core/FRef.h"
#include "game/core/CallbackTicket.h"

#include <cstdint>

class GameSoundChannels;

// The game module's music, ambience and voice channels as the story mode
// screen uses them. Each call does nothing (or answers false) without a
// running game module or its sound channels, as in a run without audio.
//
// The screen owns one: every callback the level hands the module (the
// voice-finished call of a line, the ambience's end) goes through it, and it
// takes back those still its own when it is released or goes with the
// screen. The module outlives the screen, and a stop of a channel drops the
// channel's end call without running it, so a callback left behind would run
// on the next screen's sounds with this one gone. Only its own are taken
// back: the next screen is current before this one goes and may have put its
// own in their place.
class StoryAudio
{
public:
    using Callback = FDelegate<void()>;

    StoryAudio() = default;
    ~StoryAudio();
    StoryAudio(const StoryAudio&) = delete;
    StoryAudio& operator=(const StoryAudio&) = delete;

    static void playMusic(const FRef& track, bool loop);
    static bool isMusicPlaying();
    static void playAmbientSound(const FRef& sound);
    // True when the line plays; an empty sample or no voice channel plays
    // nothing, and then no voice-finished callback will ever come.
    static bool playVoice(const FRef& sample);
    static void stopVoice();

    // Stores a clone of the callback in the module (null clears it).
    void setVoiceFinishedCallback(const Callback* callback);
    // The module's second sound-end slot: runs whenever the ambience ends.
    void setAmbientEndedCallback(const Callback* callback);
    // Takes back the callbacks handed out above that are still this one's.
    void releaseCallbacks();

private:
    // One of the module's callback slots: its setter and its count of sets.
    struct Slot
    {
        void (GameSoundChannels::*set)(const Callback*);
        std::uint32_t (GameSoundChannels::*sets)() const;
    };
    static const Slot k_voiceFinishedSlot;
    static const Slot k_ambientEndedSlot;

    // Hands the callback to the slot and notes it in the ticket.
    static void hand(CallbackTicket& ticket, const Slot& slot, const Callback* callback);

    CallbackTicket m_voiceFinished;
    CallbackTicket m_ambientEnded;
};
