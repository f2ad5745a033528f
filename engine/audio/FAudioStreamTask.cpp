/*
 * Runs one streamed sample's decoder and passes its chunks to the mixer through a ring guarded by
 * two semaphores, one counting free entries and one counting filled ones. The mixer keeps the
 * entry it plays, so only four start free.
 */
#include "audio/FAudioStreamTask.h"

#include "audio/FSample.h"
#include "core/FUtilPlatform.h"

#include <climits>

FAudioStreamTask::FAudioStreamTask(FVoiceState* voice, FSample* sample) : m_voice(voice), m_sample(sample) {}

FAudioStreamTask::~FAudioStreamTask()
{
    // Setting the stop before waking lets a producer blocked in nextEntry see it and return null.
    m_stop.store(true);
    m_free.release();
    // The ring and the semaphores go with this part of the object, so the
    // decoder must be gone before they do, however long it takes.
    awaitBody();
}

void FAudioStreamTask::main()
{
    if (m_sample->isStreamed()) m_sample->decodeStream(*this);
}

FAudioBuffer* FAudioStreamTask::current()
{
    if (m_needNext.load()) {
        // This never waits. On success the entry played until now goes back to the producer; the
        // index starts at -1, so the first chunk taken is entry 0.
        if (!m_filled.tryTake()) return nullptr;
        m_free.release();
        m_needNext.store(false);
        ++m_readIndex;
    }
    if (m_readIndex < 0) return nullptr;
    return m_ring[m_readIndex % k_ringSize].get();
}

FRefT<FAudioBuffer>* FAudioStreamTask::nextEntry()
{
    FUtilPlatform::wait(&m_free, FUtilPlatform::k_infinite);
    if (m_stop.load()) return nullptr;
    return &m_ring[m_writeCount++ % k_ringSize];
}

int FAudioStreamTask::passEnd() const
{
    const int start = m_sample->loopStart();
    const int length = m_sample->loopLength();
    // A loop that is empty, starts before 0 or would overflow start + length counts as no loop.
    if (!m_sample->loops() || start < 0 || length < 1 || start > INT_MAX - length) return INT_MAX;
    return start + length;
}

int FAudioStreamTask::nextPass(int reached)
{
    const int end = passEnd();
    if (end != INT_MAX && reached == end && !m_stop.load()) return m_sample->loopStart();
    m_stop.store(true);
    return -1;
}
