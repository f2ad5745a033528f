/*
 * Keeps one alert record per thread in a global registry. queueCall and alert set the record's
 * flag under its lock and wake the object its owner waits on, which WaitScope sets and clears
 * under that same lock. The owner later drains the calls one by one. Locks are taken in a fixed
 * order: the registry, then a record, then the waited object.
 */
#include "core/FThreadAlert.h"

#include <algorithm>
#include <vector>

namespace {

// Every live record, so that a run-state change reaches all waiting threads
// at once. Taken before any record's own lock.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<FThreadAlert*>& registry()
{
    static std::vector<FThreadAlert*> records;
    return records;
}

} // namespace

FThreadAlert::FThreadAlert()
{
    std::lock_guard<std::mutex> lock(registryLock());
    registry().push_back(this);
}

FThreadAlert::~FThreadAlert()
{
    std::lock_guard<std::mutex> lock(registryLock());
    auto& records = registry();
    records.erase(std::remove(records.begin(), records.end(), this), records.end());
}

std::shared_ptr<FThreadAlert> FThreadAlert::current()
{
    // The thread's own handle is released when the thread exits. The record dies with the last
    // copy, and its destructor then removes it from the registry.
    thread_local std::shared_ptr<FThreadAlert> t_record = std::make_shared<FThreadAlert>();
    return t_record;
}

void FThreadAlert::queueCall(std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(std::move(call));
    m_alerted = true;
    // m_waitingOn is read and wakeWaiters is called under m_lock, which WaitScope also holds while
    // it sets or clears the pointer.
    if (m_waitingOn) m_waitingOn->wakeWaiters();
}

void FThreadAlert::alert()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_alerted = true;
    if (m_waitingOn) m_waitingOn->wakeWaiters();
}

void FThreadAlert::alertAll()
{
    std::lock_guard<std::mutex> lock(registryLock());
    // Holding the registry lock keeps a destructor from removing a record while this loop alerts
    // it.
    for (FThreadAlert* record : registry())
        record->alert();
}

void FThreadAlert::dropQueuedCalls()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The calls are swapped out so that they are destroyed at the end of the function, after
        // m_lock is released.
        dropped.swap(m_calls);
        m_alerted = false;
    }
}

bool FThreadAlert::runQueuedCalls()
{
    bool ran = false;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_calls.empty()) return ran;
            // The lock is released before the call runs, so a call may queue further calls; this
            // loop then runs those as well.
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        ran = true;
        call();
    }
}

bool FThreadAlert::sleepUntil(const FWaitable::Clock::time_point* deadline)
{
    return m_sleeper.waitUntil(*this, deadline) == FWaitable::Result::alerted;
}

FThreadAlert::WaitScope::WaitScope(FThreadAlert& alert, FWaitable& object) : m_alert(alert)
{
    std::lock_guard<std::mutex> lock(m_alert.m_lock);
    m_alert.m_waitingOn = &object;
}

FThreadAlert::WaitScope::~WaitScope()
{
    std::lock_guard<std::mutex> lock(m_alert.m_lock);
    m_alert.m_waitingOn = nullptr;
}
