#pragma once

#include "core/FRef.h"
#include "game/widgets/AwardsHost.h"

#include <cstdint>

class ScreenLayout29;
class SoundChannel;

// The story mode screen's side of the awards ceremony: the host items taken
// from the screen's layout (folder 29 with its folder-5 part) and the sound
// calls the viewport makes through the game module. It remembers the music
// channel and the voice-finished callback it handed a callback to, so that
// they can be taken back when the ceremony's viewport is gone (while the
// screen is being destroyed the viewport cannot reach its host any more).
class StoryAwards
{
public:
    using Callback = AwardsHost::Callback;

    // The general presenter lines are filed under these keys.
    static constexpr int32_t k_firstGeneralVoiceKey = 1;

    StoryAwards() = default;
    ~StoryAwards();
    StoryAwards(const StoryAwards&) = delete;
    StoryAwards& operator=(const StoryAwards&) = delete;

    // Takes the items from the layout; a widget the layout made of another
    // kind stays empty.
    void fillItems(const ScreenLayout29& layout);
    const AwardsHost::Items& items() const { return m_items; }
    // Centres the title across `width` (the viewport sizes it to its text,
    // keeping its left edge where the layout put it).
    void centreTitle(int32_t width);
    // True when every widget the ceremony moves or hides is there.
    bool hasWidgets() const;

    static bool isQuestCompleted(int32_t questId);
    void playMusic(const FRefT<FAudioNode>& music, bool loop, const Callback* onEnded);
    void clearMusicEndCallback();
    static void playVoice(const FRefT<FAudioNode>& voice);
    void setVoiceFinishedCallback(const Callback* callback);
    static void stopAllSounds();
    static void stopAmbientSound();
    // Takes back the callbacks this ceremony handed out and still holds.
    void releaseCallbacks();

private:
    AwardsHost::Items m_items;
    SoundChannel* m_musicChannel = nullptr;
    // The clone the channel keeps: cleared only while it is still ours.
    const Callback* m_musicCallback = nullptr;
    // Whether the voice-finished call is still the one this ceremony set: the
    // next screen is active before this one goes and may have put its own in
    // its place (the channels' count of sets tells, where a pointer may not).
    bool m_voiceCallbackHeld = false;
    std::uint32_t m_voiceCallbackSet = 0;
};
