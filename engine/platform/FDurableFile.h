#pragma once

#include "core/FString.h"
#include "io/FDurableStorage.h"

#include <cstddef>
#include <string>

// Files that must survive a crash or a power cut: whole-file writes that are
// on the disk before they are answered, renames that replace a file in one
// step, and the folder flushes that make a rename itself durable. Paths are
// engine paths ('\' separated). Every operation answers false on failure and
// raises nothing, so a full disk is a result, not a crash. No operation waits
// on what is not a regular file (a pipe put where a file was expected is
// refused, not opened for good).
class FDurableFile
{
public:
    // Creates or truncates the regular file `path`, writes every byte,
    // flushes the file to the disk and closes it. On failure a partial file
    // is removed.
    static bool write(const FString& path, const void* data, size_t size);
    // Renames `from` to `to` (replacing `to` in one step) and flushes the
    // folder of `to`.
    static bool replace(const FString& from, const FString& to);
    // Removes the file and flushes its folder; a file that is not there
    // counts as removed.
    static bool remove(const FString& path);
    static bool exists(const FString& path);
    // The whole regular file, when it holds at most `maxBytes` bytes (see
    // FDurableStorage::Read); why a file could not be read goes to the log.
    static FDurableStorage::Read read(const FString& path, std::string& bytes, size_t maxBytes);
    // Makes the renames and removals of entries of the folder durable.
    static bool flushFolder(const FString& folder);
};
