#pragma once

#include "core/FMutex.h"
#include "core/FSemaphore.h"

#include <atomic>
#include <cstdint>

class FThread;

// A unit of work run once on a pooled worker thread (or, inline, on the
// thread that starts it). execute is where a failing thread is caught: the
// failure is shown once and the main thread is made to unwind.
class FThreadTask
{
public:
    enum State : int32_t {
        k_idle = 0,
        k_running = 1,
        k_done = 2,
    };

    // Where a task's worker comes from.
    enum WorkerSource : int32_t {
        k_pooledOrNew = 0, // an idle worker from the pool, or a new thread
        k_pooledOnly = 1,  // an idle worker from the pool or none (the task has another way)
        k_ownThread = 2,   // a new thread that never goes to the pool: the task may change it for
                           // good (lower its priority)
    };

    // Takes a worker from the pool (or makes one).
    FThreadTask();
    // Takes a worker as `source` says; without one, start does nothing.
    explicit FThreadTask(WorkerSource source);
    // Waits until the body has left the task (awaitBody), then gives the
    // worker back to the pool when it is idle and alive.
    virtual ~FThreadTask();
    FThreadTask(const FThreadTask&) = delete;
    FThreadTask& operator=(const FThreadTask&) = delete;

    // The work; empty in the base.
    virtual void main();
    // Calls main.
    virtual void run();

    // Makes a done task idle again with a worker; a failure on a running task.
    void reset();
    // Runs the task once: on its worker, or at once when inline. Starting a
    // task that is not idle, or that has neither a worker nor runs inline,
    // does nothing.
    void start();
    // Runs the task on the calling thread; 0 when it ended normally, 1 when
    // it failed.
    int execute();
    // Ends a running task that its worker will never run (the worker ended
    // before it took the task): it is done, so nothing waits for it.
    void endUnrun();

    State state() const { return static_cast<State>(m_state.load()); }
    bool isInline() const { return m_isInline; }
    void setInline(bool isInline) { m_isInline = isInline; }
    FThread* worker() const { return m_worker; }

protected:
    // Waits until the body has left this task, however long that takes: a
    // task must never go while its body runs, which would go on in freed
    // memory. Says so on the "Release" channel every
    // FThread::k_endPatienceMs meanwhile. A task whose body uses members of
    // its own calls it in its destructor, once it has asked the body to end;
    // the base's destructor calls it as well. Nothing for an inline task,
    // whose body runs on the thread that started it.
    void awaitBody();

    FMutex m_lock;

private:
    // Gives the worker back to the pool or deletes it.
    void releaseWorker();

    std::atomic<int32_t> m_state{k_idle};
    // Released each time the task becomes done.
    FSemaphore m_bodyLeft;
    bool m_isInline = false;
    WorkerSource m_source = k_pooledOrNew;
    FThread* m_worker = nullptr;
};
