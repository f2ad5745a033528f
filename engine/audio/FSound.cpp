/*
 * Implements the sound handle. Each control takes the service's audio lock, then changes the
 * channel's pause flag, its source, its fader or the playing voice's end listeners. The
 * constructor binds all three callback slots to methods that remove this sound's entry from the
 * callback map. The destructor hands the bus and the sound to the service's releaseSound, frees
 * the three delegates and drops the channel and bus references.
 */
#include "audio/FSound.h"

#include "audio/FAudioLock.h"
#include "audio/FAudioService.h"
#include "audio/FSoundChannel.h"
#include "audio/FVoiceState.h"
#include "audio/FVolumeFader.h"

FSound::FSound(FAudioService& service, FRefT<FAudioBusSlot> channel, FRefT<FAudioNode> bus)
    : m_service(service), m_channel(static_cast<FRefT<FAudioBusSlot>&&>(channel)),
      m_bus(static_cast<FRefT<FAudioNode>&&>(bus))
{
    m_firstCallback.delegate = makeObjectDelegate(this, &FSound::removeOwnCallback);
    m_secondCallback.delegate = makeObjectDelegate(this, &FSound::removeOwnCallbackOnProgress);
    m_thirdCallback.delegate = makeObjectDelegate(this, &FSound::removeOwnCallback);
}

FSound::~FSound()
{
    if (m_registered) m_service.releaseSound(m_bus, this);
    freeAndNull(m_firstCallback.delegate);
    freeAndNull(m_secondCallback.delegate);
    freeAndNull(m_thirdCallback.delegate);
    m_bus.release();
    m_channel.release();
}

int FSound::callbackKey() const
{
    // Keeps the low 32 bits of the address: an address with those bits equal to 0x12345678 gives
    // the key 0x12345678.
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
}

void FSound::removeOwnCallback()
{
    m_service.removeCallback(callbackKey());
}

void FSound::removeOwnCallbackOnProgress(FAudioNode*, int, int, int)
{
    removeOwnCallback();
}

FAudioLock& FSound::lock() const
{
    return *m_service.getAudioLock();
}

FSoundChannel* FSound::channel() const
{
    return static_cast<FSoundChannel*>(m_channel->node.get());
}

FVolumeFader* FSound::fader() const
{
    return m_channel->context.fader();
}

FVoiceState* FSound::voice() const
{
    return static_cast<FVoiceState*>(channel()->context().component(FAudioNodeData::k_voice).get());
}

void FSound::pause()
{
    FMutexLock guard(lock());
    channel()->m_paused = true;
}

void FSound::resume()
{
    FMutexLock guard(lock());
    channel()->m_paused = false;
}

void FSound::clearSample()
{
    // The lock is passed to setSource rather than held here.
    channel()->setSource(FRefT<FAudioNode>(), lock());
}

void FSound::playSample(const FRefT<FAudioNode>& sample)
{
    // A null sample skips complete and stops the channel, just as clearSample does.
    if (sample.get() != nullptr) sample->complete();
    channel()->setSource(sample, lock());
}

void FSound::setSample(const FRefT<FAudioNode>& node)
{
    channel()->setSource(node, lock());
}

void FSound::setVolume(std::uint8_t volume)
{
    FMutexLock guard(lock());
    FVolumeFader* level = fader();
    // 64 becomes 16384, unity, and 255 becomes 65280. The fade target is left unchanged.
    level->current = volume * 256;
    level->fadeTime = 0;
}

void FSound::fadeOut()
{
    FMutexLock guard(lock());
    FVolumeFader* level = fader();
    level->target = 0;
    // current is left unchanged, so the fade starts from the present level.
    level->fadeTime = k_fadeOutMs;
}

void FSound::setMuted(int muted)
{
    FMutexLock guard(lock());
    FVolumeFader* level = fader();
    // Any nonzero value mutes.
    level->muted = muted != 0;
    level->fadeTime = 0;
}

bool FSound::addListener(const FRef& listener)
{
    FMutexLock guard(lock());
    // Read under the lock; it is null when nothing is attached.
    FVoiceState* playing = voice();
    if (playing == nullptr) return false;
    playing->m_ended.insert(listener);
    return true;
}

void FSound::removeListener(const FRef& listener)
{
    FMutexLock guard(lock());
    if (FVoiceState* playing = voice()) playing->m_ended.remove(listener);
}
