#pragma once

#include "core/FRef.h"
#include "game/core/CallbackTicket.h"
#include "game/widgets/AwardsHost.h"

#include <cstdint>

class ScreenLayout29;
class SoundChannel;
class StoryAudio;

// The story mode screen's side of the awards ceremony: the host items taken
// from the screen's layout (folder 29 with its folder-5 part) and the sound
// calls the viewport makes through the game module. It remembers the music
// channel it handed an end call to, so that the call can be taken back when
// the ceremony's viewport is gone (while the screen is being destroyed the
// viewport cannot reach its host any more); its voice-finished calls go
// through the screen's `StoryAudio`, which takes them back.
class StoryAwards
{
public:
    using Callback = AwardsHost::Callback;

    // The general presenter lines are filed under these keys.
    static constexpr int32_t k_firstGeneralVoiceKey = 1;

    explicit StoryAwards(StoryAudio& audio) : m_audio(audio) {}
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
    // Takes back the music's end call while it is still this ceremony's.
    void releaseCallbacks();

private:
    StoryAudio& m_audio;
    AwardsHost::Items m_items;
    // The channel given the music's end call; the call is taken back only
    // while still this ceremony's own: the next screen is active before this
    // one goes and may have put its own in its place.
    SoundChannel* m_musicChannel = nullptr;
    CallbackTicket m_musicCallback;
};
