/*
 * Runs a module's loop either on a worker thread or inline, for an owner that calls runOnce
 * itself. On a worker, launch starts the task and blocks until onLaunch has run there. The thread
 * then waits at its go signal until run lets it into threadMain, or requestStop lets it leave.
 * Other threads post actions, wake markers and the stop marker into m_queue. Each runOnce waits on
 * the queue's semaphore with a time-out taken from the tick period, ticks when armed and a whole
 * period has passed, then runs a batch of entries.
 */
#include "core/FThreadedModule.h"

#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FClockService.h"
#include "core/FLogStream.h"
#include "core/FThread.h"
#include "core/FUtilPlatform.h"

#include <algorithm>

FThreadedModule::FThreadedModule(int32_t periodMs, FThreadTask::WorkerSource source)
    : m_periodMs(periodMs), m_task(*this, source)
{
    // Both flags start clear: the first startTask does not reset the task, and no tick runs until
    // wakeUp arms one.
    clearState(k_taskStartedBefore | k_tickArmed);
}

FThreadedModule::~FThreadedModule()
{
    // The loop is ended before the deferred actions are deleted, since a running loop still
    // appends to m_deferred.
    endLoop();
    for (FAction* action : m_deferred)
        engineDelete(action);
}

void FThreadedModule::endLoop()
{
    if (isInline()) return;
    FThread* worker = m_task.worker();
    // A worker that is already idle at a zero wait has left the loop, so there is nothing to stop.
    if (worker == nullptr || worker->waitIdle(0, false)) return;
    requestStop();
    // Freeing what the loop uses under it would corrupt memory; a stuck loop
    // keeps the shutdown waiting instead, and says so.
    while (!worker->waitIdle(FThread::k_endPatienceMs, false)) {
        ZIBBO_LOG(k_logDev, false) << "Threaded module " << static_cast<const void*>(this)
                                   << " still runs; waiting for it to stop";
    }
}

void FThreadedModule::startTask()
{
    // The task is reset only when it was started before; the first start uses it as constructed.
    if (hasState(k_taskStartedBefore))
        m_task.reset();
    else
        setState(k_taskStartedBefore);
    m_task.start();
}

bool FThreadedModule::letGo(GoReason reason)
{
    int32_t expected = k_notYet;
    // The exchange succeeds only from k_notYet, so m_go is released at most once per launch
    // whether run or requestStop comes first.
    if (!m_goReason.compare_exchange_strong(expected, reason)) return false;
    m_go.release();
    return true;
}

void FThreadedModule::launch()
{
    if (isInline()) {
        onLaunch();
        return;
    }
    // Cleared before the new thread starts, so this launch's go can be given.
    m_goReason = k_notYet;
    startTask();
    // Blocks until taskRun has released m_started after onLaunch.
    FUtilPlatform::wait(&m_started, FUtilPlatform::k_infinite);
}

int FThreadedModule::taskRun()
{
    if (!isInline()) {
        onLaunch();
        m_started.release();
        // Passed by run (k_letRun) or by requestStop (k_stopBeforeRun).
        FUtilPlatform::wait(&m_go, FUtilPlatform::k_infinite);
        // Stopped before it was let run (the start failed on the way): the
        // thread leaves without starting anything.
        if (m_goReason.load() == k_stopBeforeRun) return 0;
    }
    return threadMain();
}

void FThreadedModule::run()
{
    if (!isInline()) {
        letGo(k_letRun);
        return;
    }
    // Inline, the task runs taskRun, which goes straight to threadMain.
    startTask();
}

void FThreadedModule::requestStop()
{
    setState(k_stopRequested);
    // The stop marker runs behind every entry already queued.
    m_queue.push(FActionQueue::Entry{FActionQueue::Entry::k_stop, nullptr});
    // A thread launched but never let run would wait for its go for ever.
    if (!isInline() && m_task.state() == FThreadTask::k_running) letGo(k_stopBeforeRun);
}

bool FThreadedModule::waitStopped(int milliseconds)
{
    // Inline, there is no worker to ask, so the task state is the answer.
    if (isInline()) return m_task.state() != FThreadTask::k_running;
    // The worker is asked, not the task's state: the task is marked done a
    // moment before its worker has left it, and the module must outlive that.
    FThread* worker = m_task.worker();
    return worker == nullptr || worker->waitIdle(static_cast<uint32_t>(milliseconds), false);
}

void FThreadedModule::tick(uint32_t) {}

int FThreadedModule::threadMain()
{
    ZIBBO_LOG(k_logModule, false) << "Running Threaded Module, FThreadedModule="
                                  << static_cast<const void*>(this);
    // Cleared on every entry, so a module started again does not find the last run's stop.
    m_stopFlag = false;
    start();
    // Inline, threadMain returns right after start, and the owner drives runOnce.
    if (!isInline()) {
        while (!m_stopFlag)
            runOnce();
    }
    return 0;
}

void FThreadedModule::postAction(FAction* action)
{
    if (action)
        m_queue.push(FActionQueue::Entry{FActionQueue::Entry::k_action, action});
    else
        m_queue.push(FActionQueue::Entry{FActionQueue::Entry::k_wake, nullptr});
}

void FThreadedModule::postOrReplaceAction(FAction* action, int32_t tag)
{
    action->setTag(tag);
    m_queue.pushOrReplace(action);
}

void FThreadedModule::postActionAndWait(FAction* action)
{
    // One semaphore per call; the loop signals it through finishWaited once the action has run.
    auto* waiter = engineNew<FSemaphore>(k_memObject);
    action->setWaiter(waiter);
    postAction(action);
    try {
        FUtilPlatform::wait(waiter, FUtilPlatform::k_infinite);
    } catch (...) {
        // The wait unwinds when the run stops, so the action is handed off before the exception
        // goes on.
        FAction::abandonWaited(action);
        throw;
    }
    engineDelete(action);
}

void FThreadedModule::wakeUp()
{
    setState(k_tickArmed);
    m_queue.push(FActionQueue::Entry{FActionQueue::Entry::k_wake, nullptr});
}

bool FThreadedModule::runOnce()
{
    const bool armed = hasState(k_tickArmed);
    uint32_t timeout = FUtilPlatform::k_infinite;
    // Untimed modules, and modules not armed, wait for an entry with no time-out.
    if (armed && m_periodMs != k_untimed) {
        const uint32_t now = FClockService::nowOrZero();
        const uint32_t period = static_cast<uint32_t>(m_periodMs);
        // A zero origin marks the first timed step: the origin is taken now and the wait lasts one
        // whole period.
        if (m_tickOrigin == 0) {
            m_tickOrigin = now;
            timeout = period;
        } else {
            // For example, with period 100, origin 1000, 3 ticks done and now 1350: x = 50 and
            // timeout = 51, which wakes at 1401, just past the fourth boundary. An overdue x (at
            // least one period) gives timeout 0.
            const uint32_t x = now - m_tickOrigin - m_ticksDone * period;
            timeout = x < period ? period - x + 1 : 0;
        }
    }

    const bool signalled = FUtilPlatform::wait(&m_queue.semaphore(), timeout);

    if (armed) {
        // Untimed modules never set m_tickOrigin, so d is the clock reading itself and m_ticksDone
        // holds the last reading.
        const uint32_t d = FClockService::nowOrZero() - m_tickOrigin;
        uint32_t elapsed;
        if (m_periodMs != k_untimed) {
            const uint32_t period = static_cast<uint32_t>(m_periodMs);
            // Continuing the example, d = 401 gives n = 4, so elapsed = 100 and m_ticksDone
            // becomes 4.
            const uint32_t n = d / period;
            elapsed = (n - m_ticksDone) * period;
            m_ticksDone = n;
        } else {
            elapsed = d - m_ticksDone;
            m_ticksDone = d;
        }
        // No whole period passed means no tick, and the flag stays armed. The flag is cleared
        // before tick, so the tick may re-arm it through wakeUp.
        if (static_cast<int32_t>(elapsed) > 0) {
            clearState(k_tickArmed);
            tick(elapsed);
        }
    }

    // The semaphore count was already taken by the wait.
    if (signalled) processActions(true);
    return signalled;
}

void FThreadedModule::processActions(bool alreadyTaken)
{
    // A caller outside runOnce must win one semaphore count first; with none, nothing is queued.
    if (!alreadyTaken && !m_queue.semaphore().tryTake()) return;
    std::size_t budget = std::min(k_batchBudget, m_queue.size());
    for (;;) {
        // Each entry popped matches one count taken: the first by the caller, the rest by tryTake
        // below.
        const FActionQueue::Entry entry = m_queue.popFront();
        // The wake marker only ended the wait, so the batch ends with it.
        if (entry.kind == FActionQueue::Entry::k_wake) return;
        if (entry.kind == FActionQueue::Entry::k_stop) {
            ZIBBO_LOG(k_logModule, false)
                << "Processing Stop action,FThreadedModule=" << static_cast<const void*>(this);
            // Ends the while loop in threadMain once this step returns.
            m_stopFlag = true;
            stop();
            return;
        }
        FAction* action = entry.action;
        action->execute();
        // A requeued action is parked in m_deferred, which is handed to pushFront whenever a later
        // action finishes.
        if (action->takeRequeue()) {
            m_deferred.push_back(action);
        } else {
            // A waited action goes back to its poster, which deletes it; any other action is
            // deleted here.
            if (action->waiter())
                FAction::finishWaited(action);
            else
                engineDelete(action);
            if (!m_deferred.empty()) m_queue.pushFront(m_deferred);
        }
        if (budget == 0) return;
        --budget;
        if (!m_queue.semaphore().tryTake()) return;
    }
}
