/*
 * Provides the default operating system, which knows nothing, and the process-wide slot for the
 * installed one. Every query here returns empty or false, and current() falls back to that default
 * while nothing is installed.
 */
#include "core/FOperatingSystem.h"

#include <atomic>

namespace {

const FOperatingSystem s_unknownSystem;
std::atomic<FOperatingSystem*> s_installed{nullptr};

} // namespace

std::string FOperatingSystem::environment(const char*) const
{
    return {};
}

std::string FOperatingSystem::folder(Folder) const
{
    return {};
}

std::string FOperatingSystem::version() const
{
    return {};
}

bool FOperatingSystem::memoryUse(uint32_t&, uint32_t&) const
{
    return false;
}

bool FOperatingSystem::lowerThreadToIdle() const
{
    return false;
}

bool FOperatingSystem::isThreadIdle() const
{
    return false;
}

FOperatingSystem* FOperatingSystem::install(FOperatingSystem* system)
{
    // The atomic exchange lets install and current run on different threads without a lock.
    return s_installed.exchange(system);
}

const FOperatingSystem& FOperatingSystem::current()
{
    const FOperatingSystem* installed = s_installed.load();
    return installed != nullptr ? *installed : s_unknownSystem;
}
