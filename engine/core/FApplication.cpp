#include "core/FApplication.h"

#include "core/FDebug.h"
#include "core/FIntroSort.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "core/FModule.h"
#include "core/FOperatingSystem.h"
#include "core/FProcessService.h"
#include "core/FSystemFeatures.h"
#include "core/FThreadAlert.h"
#include "core/FUtilPlatform.h"

#include <algorithm>
#include <exception>
#include <mutex>

std::atomic<FApplication*> FApplication::s_instance{nullptr};
std::atomic<bool> FApplication::s_stopAsked{false};

namespace {

// The live application's main thread, for a stop asked from another thread;
// the lock keeps it from going while a call is queued to it.
std::mutex s_mainThreadLock;
std::shared_ptr<FThreadAlert> s_liveMainThread;

// The installed editions, in the order they are looked for.
struct Edition
{
    const char* title;
    int language;
};
constexpr Edition k_editions[] = {
    {"Zibbo Far Afield", 0},
    {"Zebbo Far Afield", 0},
    {"Zobbo au Loin", 1},
};

} // namespace

FApplication::FApplication()
{
    clearServiceSlots(m_services);
    s_instance.store(this, std::memory_order_release);
    m_mainThread = FThreadAlert::current();
    {
        const std::lock_guard<std::mutex> lock(s_mainThreadLock);
        s_liveMainThread = m_mainThread;
    }
    m_systemFeatures = engineNew<FSystemFeatures>(k_memObject);
    if (m_systemFeatures != nullptr) {
        m_systemFeatures->detect();
    }
    m_platformUtilities = engineNew<FUtilPlatform>(k_memObject);
    m_modules.reserve(32);
    const std::string statistics = FOperatingSystem::current().environment("ZIBBO_STATISTICS");
    m_showStatistics = !statistics.empty() && statistics != "0" ? 1 : 0;
}

FApplication::~FApplication()
{
    engineDelete(m_platformUtilities);
    m_platformUtilities = nullptr;
    engineDelete(m_systemFeatures);
    m_systemFeatures = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s_mainThreadLock);
        if (s_liveMainThread == m_mainThread) s_liveMainThread.reset();
    }
    m_mainThread.reset();
    FApplication* self = this;
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool FApplication::isMainThread() const
{
    return m_mainThread != nullptr && m_mainThread == FThreadAlert::current();
}

void FApplication::clearServiceSlots(FAppListener** block) noexcept
{
    for (int i = 0; i < k_serviceSlotCount; ++i) {
        block[i] = nullptr;
    }
}

FAppListener* FApplication::service(int index) const noexcept
{
    if (index < 0 || index >= k_serviceSlotCount) {
        return nullptr;
    }
    return m_services[index];
}

FAppListener** FApplication::serviceSlot(int index) noexcept
{
    if (index < 0 || index >= k_serviceSlotCount) {
        return nullptr;
    }
    return &m_services[index];
}

void FApplication::startModules()
{
    if (m_startState == k_notStarted) {
        m_startState = k_starting;
    }
    FIntroSort::sort(m_modules.begin(), m_modules.end(),
                     [](const FModule* a, const FModule* b) { return a->priority() < b->priority(); });
    for (std::size_t first = 0; first < m_modules.size();) {
        std::size_t last = first;
        while (last < m_modules.size() && m_modules[last]->priority() == m_modules[first]->priority()) {
            ++last;
        }
        for (std::size_t i = first; i < last; ++i) {
            giveUpIfStopAsked();
            m_modules[i]->launch();
        }
        for (std::size_t i = first; i < last; ++i) {
            giveUpIfStopAsked();
            m_modules[i]->run();
        }
        first = last;
    }
    m_startState = k_started;
}

// The bookkeeping of one stop: which modules have reported stopped, the
// first failure met on the way, and the main thread's queue, which keeps
// running meanwhile.
class FApplication::Stop
{
public:
    explicit Stop(FApplication& application)
        : m_application(application),
          m_process(static_cast<FProcessService*>(application.service(k_slotProcess))),
          m_stopped(application.m_modules.size(), false)
    {
    }

    // Runs `call`; a failure is kept for the end of the stop, which goes on.
    template <class Call> void guarded(Call&& call)
    {
        try {
            call();
        } catch (...) {
            if (!m_failure) m_failure = std::current_exception();
        }
    }

    // Waits a little for module `index`; true once it has stopped.
    bool wait(std::size_t index)
    {
        bool stopped = false;
        guarded([&] { stopped = m_application.m_modules[index]->waitStopped(k_stopWaitMs); });
        m_stopped[index] = stopped;
        return stopped;
    }
    bool isStopped(std::size_t index) const { return m_stopped[index]; }
    bool allStopped() const
    {
        return std::find(m_stopped.begin(), m_stopped.end(), false) == m_stopped.end();
    }

    // One step of the main thread's queue, so that a module thread waiting
    // for the main thread (a window to close) gets on. Once every wait
    // unwinds, no thread waits for it any more.
    void serveMainQueue()
    {
        FUtilPlatform* utilities = m_application.m_platformUtilities;
        if (m_process == nullptr ||
            (utilities != nullptr && utilities->runState() == FUtilPlatform::k_stopping))
            return;
        guarded([&] { m_process->runOnce(0); });
    }

    // The stop itself made every wait unwind.
    void noteUnwound() { m_unwound = true; }

    // The end of the stop: a failure met on the way leaves now.
    void finish()
    {
        // The threads that unwound at the stop's request asked the main thread
        // to unwind too; the run ends as it was asked to, not with a failure.
        if (m_unwound) FThreadAlert::current()->dropQueuedCalls();
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    FApplication& m_application;
    FProcessService* m_process;
    std::vector<bool> m_stopped;
    std::exception_ptr m_failure;
    bool m_unwound = false;
};

void FApplication::askToStop()
{
    s_stopAsked.store(true, std::memory_order_release);
    std::shared_ptr<FThreadAlert> mainThread;
    {
        const std::lock_guard<std::mutex> lock(s_mainThreadLock);
        mainThread = s_liveMainThread;
    }
    // The main thread looks at once, wherever it waits; the call itself
    // decides there whether the start is still on.
    if (mainThread != nullptr) mainThread->queueCall(&FApplication::unwindAskedStart);
}

void FApplication::unwindAskedStart()
{
    FApplication* application = instance();
    if (application != nullptr && application->isMainThread() && !application->m_stopping)
        application->giveUpIfStopAsked();
}

void FApplication::giveUpIfStopAsked() const
{
    if (stopAsked() && m_startState.load() != k_started) throw FDebug::TreatedException();
}

void FApplication::stopModules()
{
    m_stopping = true;
    Stop stop(*this);
    stopGroups(stop);
    awaitStragglers(stop);
    deleteModules();
    stop.finish();
}

void FApplication::stopGroups(Stop& stop)
{
    std::size_t end = m_modules.size();
    while (end > 0) {
        const int priority = m_modules[end - 1]->priority();
        std::size_t first = end;
        while (first > 0 && m_modules[first - 1]->priority() == priority) {
            --first;
        }
        for (std::size_t i = end; i > first; --i) {
            stop.guarded([&] { m_modules[i - 1]->requestStop(); });
        }
        for (int pass = 0; pass < k_stopPasses; ++pass) {
            bool allStopped = true;
            for (std::size_t i = end; i > first; --i) {
                if (!stop.wait(i - 1)) allStopped = false;
                stop.serveMainQueue();
            }
            if (allStopped) {
                break;
            }
        }
        end = first;
    }
}

void FApplication::awaitStragglers(Stop& stop)
{
    if (stop.allStopped()) return;
    // Every module has been asked; a thread that still runs is busy, or waits
    // for something the stop has ended. From now on every wait of every
    // thread unwinds, so each thread ends at its next one.
    if (m_platformUtilities != nullptr && m_platformUtilities->unwindWaits()) stop.noteUnwound();
    for (int pass = 1;; ++pass) {
        bool allStopped = true;
        for (std::size_t i = m_modules.size(); i > 0; --i) {
            if (stop.isStopped(i - 1)) continue;
            if (!stop.wait(i - 1)) {
                allStopped = false;
                // Said where a player's report shows it: at once, and then
                // every k_stopPasses passes while the wait goes on.
                if (pass % k_stopPasses == 1) {
                    ZIBBO_LOG(k_logRelease, false) << "Module " << static_cast<const void*>(m_modules[i - 1])
                                                   << " still runs after the stop; waiting for it";
                }
            }
            stop.serveMainQueue();
        }
        if (allStopped) return;
    }
}

void FApplication::deleteModules()
{
    while (!m_modules.empty()) {
        FModule* module = m_modules.back();
        m_modules.pop_back();
        engineDelete(module);
    }
}

int FApplication::readInstalledLanguage()
{
    FApplication* application = instance();
    if (application == nullptr || application->m_platformUtilities == nullptr) {
        return 0;
    }
    for (const Edition& edition : k_editions) {
        FString path("SOFTWARE\\");
        path.append(FString(edition.title));
        path.append(FString("\\LANGUAGE"));
        if (application->m_platformUtilities->readRegistryString(path).get() != nullptr) {
            return edition.language;
        }
    }
    return 0;
}
