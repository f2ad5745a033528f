/*
 * Keeps the process-wide installed storage in an atomic pointer and gives the base class's
 * behaviour: each operation fails, and every read reports the file as missing.
 */
#include "io/FDurableStorage.h"

#include <atomic>

namespace {

std::atomic<FDurableStorage*> s_installedStorage{nullptr};
// current() returns this when nothing is installed, so callers never test for null.
FDurableStorage s_noStorage;

} // namespace

bool FDurableStorage::write(const FString&, const void*, size_t)
{
    return false;
}

bool FDurableStorage::replace(const FString&, const FString&)
{
    return false;
}

bool FDurableStorage::remove(const FString&)
{
    return false;
}

bool FDurableStorage::exists(const FString&)
{
    return false;
}

FDurableStorage::Read FDurableStorage::read(const FString&, std::string&, size_t)
{
    return Read::missing;
}

bool FDurableStorage::flushFolder(const FString&)
{
    return false;
}

FDurableStorage* FDurableStorage::install(FDurableStorage* storage)
{
    // exchange swaps the pointer and returns the previous one in a single atomic step.
    return s_installedStorage.exchange(storage);
}

FDurableStorage& FDurableStorage::current()
{
    FDurableStorage* installed = s_installedStorage.load();
    return installed != nullptr ? *installed : s_noStorage;
}
