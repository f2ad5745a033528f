/*
 * Puts FDurableFile behind the FDurableStorage interface. Each override forwards its arguments
 * unchanged and returns FDurableFile's answer, and install hands the engine one shared instance.
 */
#include "platform/FDurableStoragePosix.h"

#include "platform/FDurableFile.h"

bool FDurableStoragePosix::write(const FString& path, const void* data, size_t size)
{
    return FDurableFile::write(path, data, size);
}

bool FDurableStoragePosix::replace(const FString& from, const FString& to)
{
    return FDurableFile::replace(from, to);
}

bool FDurableStoragePosix::remove(const FString& path)
{
    return FDurableFile::remove(path);
}

bool FDurableStoragePosix::exists(const FString& path)
{
    return FDurableFile::exists(path);
}

FDurableStorage::Read FDurableStoragePosix::read(const FString& path, std::string& bytes, size_t maxBytes)
{
    return FDurableFile::read(path, bytes, maxBytes);
}

bool FDurableStoragePosix::flushFolder(const FString& folder)
{
    return FDurableFile::flushFolder(folder);
}

void FDurableStoragePosix::install()
{
    // A function-local static is built once and lives until the program exits, so the pointer
    // handed over stays valid and every call passes the same one.
    static FDurableStoragePosix s_storage;
    FDurableStorage::install(&s_storage);
}
