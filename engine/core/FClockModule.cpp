/*
 * Runs the engine's millisecond counter on a thread of its own that calls refresh each k_refreshMs
 * until a stop is asked. refresh, setRate and rate share one lock around the rate fields. The
 * Service object publishes the clock in slot k_slotClock.
 */
#include "core/FClockModule.h"

#include "core/FApplication.h"
#include "core/FThread.h"
#include "core/FUtilPlatform.h"

#include <chrono>

namespace {

uint64_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t systemSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

FClockModule::Service::Service(FClockModule& owner)
    : FClockService(findServiceSlot(k_slotClock)), m_owner(owner)
{
}

int FClockModule::Service::adjust(int delta)
{
    m_owner.m_adjustB -= delta;
    return delta;
}

FClockModule::FClockModule() : FClockModule(&steadyMs, &systemSeconds) {}

// m_monotonicMs is declared before m_sourceAtRate, so the source is read here and its reading at
// creation becomes the count's 0.
FClockModule::FClockModule(TimeSource monotonicMs, WallSource wallSeconds)
    : m_service(*this), m_monotonicMs(std::move(monotonicMs)), m_wallSeconds(std::move(wallSeconds)),
      m_sourceAtRate(m_monotonicMs()), m_task(*this)
{
}

FClockModule::~FClockModule()
{
    // The thread reads the time sources and the semaphores until it ends.
    FThread* worker = m_task.worker();
    if (m_task.state() == FThreadTask::k_running && worker != nullptr) {
        m_stopRequest.release();
        worker->waitIdle(FUtilPlatform::k_infinite, false);
    }
}

void FClockModule::refresh()
{
    std::lock_guard<std::mutex> guard(m_rateLock);
    const uint64_t source = m_monotonicMs();
    // With m_countAtRate 0, m_sourceAtRate 1000, rate 4 and the source at 1250, this stores 0 +
    // 250 × 4 = 1000; the cast keeps only the low 32 bits, so the counter wraps.
    m_nowMs.store(static_cast<uint32_t>(m_countAtRate + (source - m_sourceAtRate) * m_rate),
                  std::memory_order_relaxed);
}

void FClockModule::setRate(uint32_t rate)
{
    std::lock_guard<std::mutex> guard(m_rateLock);
    const uint64_t source = m_monotonicMs();
    // Counts the time since the last change at the old rate first; with 1000 already counted and
    // 50 ms at rate 4, it moves to 1200 before the new rate applies.
    m_countAtRate += (source - m_sourceAtRate) * m_rate;
    m_sourceAtRate = source;
    m_rate = rate == 0 ? 1 : rate;
}

uint32_t FClockModule::rate() const
{
    std::lock_guard<std::mutex> guard(m_rateLock);
    return m_rate;
}

void FClockModule::run()
{
    m_task.start();
}

void FClockModule::main()
{
    start();
    // The wait returns true once m_stopRequest is released; each time-out is one refresh.
    while (!FUtilPlatform::wait(&m_stopRequest, k_refreshMs))
        refresh();
    m_stopped.release();
}

void FClockModule::stop()
{
    FModule::stop();
    m_stopRequest.release();
    // Only a clock thread that was started answers.
    if (m_task.state() == FThreadTask::k_running) FUtilPlatform::wait(&m_stopped, FUtilPlatform::k_infinite);
}
