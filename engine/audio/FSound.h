#pragma once

#include "audio/FAudioBusSlot.h"
#include "audio/FAudioNode.h"
#include "core/FDelegate.h"
#include "core/FRef.h"

#include <cstdint>

class FAudioLock;
class FAudioService;
class FSoundChannel;
struct FVoiceState;
struct FVolumeFader;

// What game and UI code play sounds through: one channel of a bus, driven by a
// few operations under the audio lock. A sound lives as long as its handle;
// then its channel leaves the bus.
//
// A sound also has three callback slots, each an owned delegate and a word
// that starts at 0. From construction each holds a call on this sound that
// takes the sound's own entry (keyed by callbackKey) out of the audio
// module's callback map; the second is of the progress form and ignores its
// four arguments. The slots go with the sound.
class FSound
{
public:
    static constexpr int k_fadeOutMs = 600;

    template <class Signature> struct CallbackSlot
    {
        FDelegate<Signature>* delegate = nullptr;
        std::uint32_t word = 0;
    };
    using ProgressCall = void(FAudioNode* sender, int state, int position, int milliseconds);

    FSound(FAudioService& service, FRefT<FAudioBusSlot> channel, FRefT<FAudioNode> bus);
    ~FSound();
    FSound(const FSound&) = delete;
    FSound& operator=(const FSound&) = delete;

    void pause();
    void resume();
    // Stops: the voice is discarded without telling its end listeners.
    void clearSample();
    // Loads `sample` if it is still loading and plays it from its beginning.
    void playSample(const FRefT<FAudioNode>& sample);
    // Plays any node (a sample, or a bus routed into this channel) as it is.
    void setSample(const FRefT<FAudioNode>& node);
    // 64 = unity; cancels a running fade.
    void setVolume(std::uint8_t volume);
    // Down to 0 over 600 ms without stopping the sample.
    void fadeOut();
    void setMuted(int muted);
    // Adds an end listener to the playing voice (a cell FAudioListener);
    // false when nothing is playing: listeners belong to the voice they were
    // added to, so there is nothing to attach it to.
    bool addListener(const FRef& listener);
    // Marks the listener removed (erased at the next notification).
    void removeListener(const FRef& listener);

    const FRefT<FAudioBusSlot>& channelSlot() const { return m_channel; }
    const FRefT<FAudioNode>& bus() const { return m_bus; }
    FSoundChannel* channel() const;
    FVolumeFader* fader() const;
    // The voice of the channel's own context (null when nothing is attached).
    FVoiceState* voice() const;

    // The key of this sound's entry in the callback map: its address, cut to
    // the width of a key.
    int callbackKey() const;
    CallbackSlot<void()>& firstCallback() { return m_firstCallback; }
    CallbackSlot<ProgressCall>& secondCallback() { return m_secondCallback; }
    CallbackSlot<void()>& thirdCallback() { return m_thirdCallback; }

private:
    FAudioLock& lock() const;
    // The action of the callback slots.
    void removeOwnCallback();
    void removeOwnCallbackOnProgress(FAudioNode* sender, int state, int position, int milliseconds);

    FAudioService& m_service;
    FRefT<FAudioBusSlot> m_channel;
    FRefT<FAudioNode> m_bus;
    bool m_registered = true;
    CallbackSlot<void()> m_firstCallback;
    CallbackSlot<ProgressCall> m_secondCallback;
    CallbackSlot<void()> m_thirdCallback;
};
