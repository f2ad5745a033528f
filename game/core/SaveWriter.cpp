#include "game/core/SaveWriter.h"

#include "core/FLogStream.h"
#include "core/FMutex.h"
#include "core/FSemaphore.h"
#include "core/FThread.h"
#include "core/FThreadTask.h"
#include "core/FUtilPlatform.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

// What the worker uses. The worker holds it too, so that a worker left
// running by the destructor never reads freed memory.
struct SaveWriter::State
{
    explicit State(Commit c) : commit(std::move(c)) {}

    const Commit commit;
    mutable FMutex lock;
    std::deque<Save> queue;
    // A worker runs (or is about to) and will empty the queue.
    bool busy = false;
    // The save the worker is writing.
    bool writing = false;
    std::vector<Finished> finished;
    // Released whenever the worker has emptied the queue.
    FSemaphore idle;

    // The worker's loop: the queue's saves in order, until it is empty.
    void drain()
    {
        for (;;) {
            Save save;
            {
                FMutexLock guard(lock);
                if (queue.empty()) {
                    busy = false;
                    idle.release();
                    return;
                }
                save = std::move(queue.front());
                queue.pop_front();
                writing = true;
            }
            const bool written = commit(save);
            FMutexLock guard(lock);
            writing = false;
            finished.push_back(Finished{std::move(save), written});
        }
    }
};

namespace {

class SaveWriterTask final : public FThreadTask
{
public:
    explicit SaveWriterTask(std::shared_ptr<SaveWriter::State> state) : m_state(std::move(state)) {}
    void main() override { m_state->drain(); }

private:
    std::shared_ptr<SaveWriter::State> m_state;
};

} // namespace

SaveWriter::SaveWriter(Commit commit) : m_state(std::make_shared<State>(std::move(commit))) {}

SaveWriter::~SaveWriter()
{
    if (waitIdle(k_endWaitMs)) return;
    ZIBBO_LOG(k_logRelease, false) << "SaveWriter: " << pending()
                                   << " save(s) still being written at the end; left to finish alone.";
    // The worker holds the state; its task must outlive it as well.
    static_cast<void>(m_task.release());
}

void SaveWriter::write(Save save)
{
    bool start = false;
    {
        FMutexLock guard(m_state->lock);
        const auto waiting = std::find_if(m_state->queue.begin(), m_state->queue.end(),
                                          [&](const Save& queued) { return queued.name == save.name; });
        if (waiting != m_state->queue.end())
            *waiting = std::move(save);
        else
            m_state->queue.push_back(std::move(save));
        start = !m_state->busy;
        m_state->busy = true;
    }
    if (start) startWorker();
}

void SaveWriter::startWorker()
{
    if (m_task == nullptr) {
        m_task = std::make_unique<SaveWriterTask>(m_state);
    } else {
        // The last run has emptied the queue; its task may still be on its
        // way out of the worker.
        if (FThread* worker = m_task->worker()) worker->waitIdle(FUtilPlatform::k_infinite, false);
        m_task->reset();
    }
    m_task->start();
}

std::vector<SaveWriter::Finished> SaveWriter::takeFinished()
{
    FMutexLock guard(m_state->lock);
    return std::exchange(m_state->finished, {});
}

std::size_t SaveWriter::pending() const
{
    FMutexLock guard(m_state->lock);
    return m_state->queue.size() + (m_state->writing ? 1 : 0);
}

bool SaveWriter::waitIdle(uint32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        {
            FMutexLock guard(m_state->lock);
            if (!m_state->busy) return true;
        }
        uint32_t remaining = FUtilPlatform::k_infinite;
        if (milliseconds != FUtilPlatform::k_infinite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            remaining = static_cast<uint32_t>(left.count());
        }
        // A release left by an earlier run only makes the test above run again.
        FUtilPlatform::waitPlain(m_state->idle, remaining);
    }
}
