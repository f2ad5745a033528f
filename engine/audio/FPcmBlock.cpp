/*
 * A growable array of 16-bit samples in engine audio memory. Decoders append to it and then hand
 * it to a new FAudioBuffer, which takes over the memory and leaves the block empty.
 */
#include "audio/FPcmBlock.h"

#include "audio/FAudioBuffer.h"
#include "core/FErrorMessage.h"
#include "core/FMemory.h"

#include <algorithm>
#include <cstring>

FPcmBlock::~FPcmBlock()
{
    engineFree(m_samples);
}

void FPcmBlock::reserve(std::size_t count)
{
    if (count <= m_capacity) return;
    auto* samples = static_cast<int16_t*>(engineAlloc(k_memAudio, count * sizeof(int16_t)));
    // Running out of memory fails the load, and the old samples stay in place until the copy is
    // made.
    if (samples == nullptr) ZIBBO_FAIL(msgSystemError, "PCM buffer (" << count << ") != NULL");
    if (m_size > 0) std::memcpy(samples, m_samples, m_size * sizeof(int16_t));
    engineFree(m_samples);
    m_samples = samples;
    m_capacity = count;
}

// This returns room for count uninitialised samples at the end, which the caller fills. With
// capacity 1000 and size 900, adding 200 grows it to 2000.
int16_t* FPcmBlock::append(std::size_t count)
{
    // Doubling: a whole sound decoded packet by packet is moved a few times,
    // not once a packet.
    if (m_size + count > m_capacity) reserve(std::max(m_size + count, m_capacity * 2));
    int16_t* at = m_samples + m_size;
    m_size += count;
    return at;
}

void FPcmBlock::shrinkToFit()
{
    // The block is kept when its spare room is at most an eighth of its samples, so 800 samples in
    // a capacity of 900 stay.
    if (m_capacity - m_size <= m_size / 8 || m_size == 0) return;
    auto* samples = static_cast<int16_t*>(engineAlloc(k_memAudio, m_size * sizeof(int16_t)));
    if (samples == nullptr) return; // the larger block serves as well
    std::memcpy(samples, m_samples, m_size * sizeof(int16_t));
    engineFree(m_samples);
    m_samples = samples;
    m_capacity = m_size;
}

void FPcmBlock::append(const int16_t* samples, std::size_t count)
{
    if (count > 0) std::memcpy(append(count), samples, count * sizeof(int16_t));
}

void FPcmBlock::truncate(std::size_t count)
{
    m_size = std::min(m_size, count);
}

void FPcmBlock::dropFront(std::size_t count)
{
    count = std::min(count, m_size);
    if (count == 0) return;
    std::memmove(m_samples, m_samples + count, (m_size - count) * sizeof(int16_t));
    m_size -= count;
}

FRefT<FAudioBuffer> FPcmBlock::toBuffer(int channels, float rate, int firstFrame)
{
    // A trailing partial frame is not counted.
    const int frames = static_cast<int>(m_size / static_cast<std::size_t>(channels));
    // An empty block still hands over an allocation, so the buffer's data is never null.
    if (m_samples == nullptr) reserve(1);
    FRef data = makeRefHolder(m_samples);
    if (data.isNull()) ZIBBO_FAIL(msgSystemError, "PCM buffer (" << frames << ") != NULL");
    // The memory now belongs to the holder, and clearing the block keeps the destructor from
    // freeing it.
    m_samples = nullptr;
    m_size = m_capacity = 0;
    return makeRef(engineNew<FAudioBuffer>(k_memObject, data, 0, channels, rate, frames, firstFrame));
}
