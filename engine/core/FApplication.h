#pragma once

// The one application object of a run: the module list, the service slots
// through which every part of the program finds the engine's services, the
// log lock, the platform utilities and a few process-wide values. While it
// lives, FApplication::instance() refers to it.

#include "core/FAppListener.h"
#include "core/FMutex.h"
#include "core/FServiceSlots.h"
#include "core/FString.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class FModule;
class FSystemFeatures;
class FThreadAlert;
class FUtilPlatform;

class FApplication
{
public:
    // Values of startState().
    enum StartState : int32_t { k_notStarted = 0, k_starting = 1, k_started = 2 };

    // The module list stops a group after this many passes even when one of its
    // modules never reports stopped; each pass waits this long per module.
    static constexpr int k_stopPasses = 100;
    static constexpr int k_stopWaitMs = 50;

    FApplication();
    ~FApplication();
    FApplication(const FApplication&) = delete;
    FApplication& operator=(const FApplication&) = delete;

    // The live application object, or null.
    static FApplication* instance() noexcept { return s_instance.load(std::memory_order_acquire); }

    // Sets all service slots of a block to null.
    static void clearServiceSlots(FAppListener** block) noexcept;

    // The object published in slot `index` (null when empty or out of range).
    FAppListener* service(int index) const noexcept;
    // The slot a slot interface publishes itself in (null when out of range).
    FAppListener** serviceSlot(int index) noexcept;

    // Serialises every committed log line of every thread.
    FMutex& logLock() noexcept { return m_logLock; }

    // Every module in the order added (sorted by priority once started). The
    // application owns them: stopModules deletes them (made with engineNew).
    std::vector<FModule*>& modules() noexcept { return m_modules; }

    // Launches and runs the modules by ascending priority, group by group.
    // Once a stop is asked it gives up before the next module's step.
    void startModules();
    // Stops the modules group by group in the reverse order, then deletes them.
    // A group is waited for at most k_stopPasses passes before the next one is
    // asked to stop, but no module is deleted while a module thread still
    // runs (it uses its module and the services below it): threads still
    // running once every group was asked have every wait unwound, and are
    // waited for. The main thread's queue keeps running meanwhile, and
    // nothing here unwinds: a failure met on the way is thrown once every
    // module is gone.
    void stopModules();

    // A stop asked from outside the program's own flow (a termination
    // signal): from any thread, at any moment, also before the application
    // lives. The start gives up at its next step (the main thread's wait
    // unwinds, and giveUpIfStopAsked unwinds between steps), the main loop
    // ends, and a running script ends at its next step.
    static void askToStop();
    static bool stopAsked() noexcept { return s_stopAsked.load(std::memory_order_acquire); }
    // Forgets the request, so that a later run in this process starts
    // afresh (the tests run many).
    static void forgetStopRequest() noexcept { s_stopAsked.store(false, std::memory_order_release); }
    // Between two steps of the start, on the thread that runs them (the main
    // thread, or a module's thread in its launch): unwinds
    // (FDebug::TreatedException) when a stop was asked, so that the start
    // goes no further. Nothing once the start is over.
    void giveUpIfStopAsked() const;

    // The language index of the first installed edition found in the
    // registry (0 English, 1 French), 0 when none is.
    static int readInstalledLanguage();

    // The thread that made the application (the main thread): other threads
    // queue calls to it, e.g. to make it unwind after a worker failed.
    const std::shared_ptr<FThreadAlert>& mainThread() const noexcept { return m_mainThread; }
    // True on that thread.
    bool isMainThread() const;
    FSystemFeatures* systemFeatures() const noexcept { return m_systemFeatures; }
    FUtilPlatform* platformUtilities() const noexcept { return m_platformUtilities; }

    const FString& name() const noexcept { return m_name; }
    void setName(const FString& name) { m_name = name; }
    // Nonzero: the graphics module draws the statistics line over every
    // frame. Set at construction from the environment variable
    // ZIBBO_STATISTICS (any value but empty or "0").
    int32_t showStatistics() const noexcept { return m_showStatistics; }
    void setShowStatistics(int32_t show) noexcept { m_showStatistics = show; }

    void setMemoryUse(uint32_t ramKB, uint32_t ramPeakKB) noexcept
    {
        m_ramKB = ramKB;
        m_ramPeakKB = ramPeakKB;
    }
    uint32_t ramKB() const noexcept { return m_ramKB; }
    uint32_t ramPeakKB() const noexcept { return m_ramPeakKB; }
    uint32_t vramInUse() const noexcept { return m_vramInUse; }
    uint32_t vramPeak() const noexcept { return m_vramPeak; }

    int32_t startState() const noexcept { return m_startState.load(); }
    int32_t profileSlotHint() const noexcept { return m_profileSlotHint; }
    void setProfileSlotHint(int32_t hint) noexcept { m_profileSlotHint = hint; }

private:
    class Stop;

    // Asks each group to stop and waits for it.
    void stopGroups(Stop& stop);
    // Waits for the modules that have not reported stopped yet.
    void awaitStragglers(Stop& stop);
    // Deletes every module, last first.
    void deleteModules();

    // Queued for the main thread when a stop is asked: it unwinds the main
    // thread's wait when the start is on and the stop has not begun.
    static void unwindAskedStart();

    static std::atomic<FApplication*> s_instance;
    static std::atomic<bool> s_stopAsked;

    std::vector<FModule*> m_modules;
    FAppListener* m_services[k_serviceSlotCount];
    FString m_name;
    int32_t m_showStatistics = 0;
    FMutex m_logLock;
    std::shared_ptr<FThreadAlert> m_mainThread;
    FSystemFeatures* m_systemFeatures = nullptr;
    FUtilPlatform* m_platformUtilities = nullptr;
    std::atomic<uint32_t> m_ramKB{0};
    std::atomic<uint32_t> m_ramPeakKB{0};
    uint32_t m_vramInUse = 0;
    uint32_t m_vramPeak = 0;
    std::atomic<int32_t> m_startState{k_notStarted};
    // Main thread only.
    bool m_stopping = false;
    int32_t m_profileSlotHint = -1;
};

// Slot `index` of the running application, where a service publishes itself;
// null without an application.
inline FAppListener** findServiceSlot(int index) noexcept
{
    FApplication* application = FApplication::instance();
    return application == nullptr ? nullptr : application->serviceSlot(index);
}

// The service object in slot `index` as interface T, or null.
template <class T> T* findService(int index) noexcept
{
    FApplication* application = FApplication::instance();
    return application == nullptr ? nullptr : static_cast<T*>(application->service(index));
}
