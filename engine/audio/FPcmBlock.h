#pragma once

#include "core/FRef.h"

#include <cstddef>
#include <cstdint>

class FAudioBuffer;

// Interleaved 16-bit samples in engine memory that a decoder appends to
// without clearing what it is about to write, and that becomes an
// FAudioBuffer's data as it is, with no copy.
class FPcmBlock
{
public:
    FPcmBlock() = default;
    ~FPcmBlock();
    FPcmBlock(const FPcmBlock&) = delete;
    FPcmBlock& operator=(const FPcmBlock&) = delete;

    const int16_t* begin() const { return m_samples; }
    const int16_t* end() const { return m_samples + m_size; }
    int16_t* data() { return m_samples; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Room for at least `count` samples in all, so that appends up to it
    // never move the samples. A failure report when no memory is left.
    void reserve(std::size_t count);
    // `count` more samples at the end, not cleared: the caller writes them.
    int16_t* append(std::size_t count);
    void append(const int16_t* samples, std::size_t count);
    // Keeps the first `count` samples.
    void truncate(std::size_t count);
    // Drops the first `count` samples.
    void dropFront(std::size_t count);
    void clear() { m_size = 0; }
    // Gives back room reserved well past the samples (moving them once).
    void shrinkToFit();

    // The samples as a 16-bit buffer of `channels`; the block is left empty.
    FRefT<FAudioBuffer> toBuffer(int channels, float rate, int firstFrame);

private:
    int16_t* m_samples = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
