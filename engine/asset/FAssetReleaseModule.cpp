/*
 * Runs the periodic housekeeping of asset release. Each tick re-arms the next one, asks once for
 * idle priority on the module's own thread, lets the thread pool clean up, and then sweeps the
 * idle listeners. Listeners live in a map keyed by their holder, so adding the same holder twice
 * only refreshes one entry. Removal only marks an entry, and the next sweep erases it.
 */
#include "asset/FAssetReleaseModule.h"

#include "core/FApplication.h"
#include "core/FLogStream.h"
#include "core/FOperatingSystem.h"
#include "core/FThread.h"
#include "core/FThreadPoolService.h"

#include <vector>

namespace {

FAppListener** releaseSlot()
{
    FApplication* application = FApplication::instance();
    // With no application instance there is no slot, and null is handed to the service.
    return application != nullptr ? application->serviceSlot(k_slotAssetRelease) : nullptr;
}

} // namespace

FAssetReleaseModule::FAssetReleaseModule()
    : FThreadedModule(k_periodMs, FThreadTask::k_ownThread), FAssetReleaseService(releaseSlot())
{
}

FAssetReleaseModule::~FAssetReleaseModule()
{
    // Declared before the lock guard, so the swapped-out listeners are destroyed after the lock is
    // released.
    std::map<const FRefHolder*, Entry> listeners;
    FMutexLock lock(m_lock);
    listeners.swap(m_idleListeners);
}

void FAssetReleaseModule::lowerToIdle()
{
    // Asked at most once, and only from the module's worker thread, so that a caller ticking
    // directly never has its own thread lowered.
    if (m_priorityAsked || isInline()) return;
    FThread* worker = task().worker();
    if (worker == nullptr || !worker->isCurrent()) return;
    m_priorityAsked = true;
    // A refusal is logged once and not retried, because m_priorityAsked is already set.
    if (FOperatingSystem::current().lowerThreadToIdle()) return;
    ZIBBO_LOG(k_logRelease, false)
        << "The asset release thread keeps its normal priority: the system refused "
           "the idle one";
}

void FAssetReleaseModule::start()
{
    FThreadedModule::start();
    wakeUp();
}

void FAssetReleaseModule::tick(uint32_t)
{
    wakeUp();
    lowerToIdle();
    if (auto* pool = findService<FThreadPoolService>(k_slotThreadPool)) pool->cleanup();
    sweepListeners();
}

void FAssetReleaseModule::addListener(const Listener& listener)
{
    if (listener.isNull()) return;
    FMutexLock lock(m_lock);
    // operator[] creates the entry or reuses it, so re-adding a removed listener clears its mark.
    Entry& entry = m_idleListeners[listener.holder()];
    entry.handle = listener;
    entry.removed = false;
}

void FAssetReleaseModule::removeListener(const Listener& listener)
{
    FMutexLock lock(m_lock);
    auto it = m_idleListeners.find(listener.holder());
    // Only marked here; the sweep erases the entry and releases its handle outside the lock.
    if (it != m_idleListeners.end()) it->second.removed = true;
}

void FAssetReleaseModule::sweepListeners()
{
    std::vector<Listener> live;
    std::vector<Listener> dropped; // released after the lock
    {
        FMutexLock lock(m_lock);
        for (auto it = m_idleListeners.begin(); it != m_idleListeners.end();) {
            // A handle whose cell is gone counts as dead and is dropped just like a removed one.
            if (it->second.removed || it->second.handle.get() == nullptr) {
                dropped.push_back(std::move(it->second.handle));
                it = m_idleListeners.erase(it);
                continue;
            }
            live.push_back(it->second.handle);
            ++it;
        }
    }
    // The snapshot is re-checked per listener, because an earlier call may have removed a later
    // one.
    for (const Listener& listener : live) {
        {
            // Removed meanwhile by another listener: not called.
            FMutexLock lock(m_lock);
            auto it = m_idleListeners.find(listener.holder());
            if (it == m_idleListeners.end() || it->second.removed) continue;
        }
        // A cell without a delegate stays registered but is not called.
        if (FCallbackCell<void()>* cell = listener.get(); cell != nullptr && cell->delegate != nullptr)
            cell->delegate->invoke();
    }
}

std::size_t FAssetReleaseModule::listenerCount() const
{
    FMutexLock lock(m_lock);
    return m_idleListeners.size();
}
