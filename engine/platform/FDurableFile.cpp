/*
 * Writes, renames, removes and reads files so that a finished call has reached the disk: written
 * data is fsynced, and a rename or removal is followed by an fsync of the containing folder. Paths
 * pass through nativeOf, which turns a conversion exception into an empty string that every public
 * call treats as failure or absence. write and read open without blocking and accept only regular
 * files. read also caps the size and notices a file that grew meanwhile.
 */
#include "platform/FDurableFile.h"

#include "core/FLogStream.h"
#include "io/FNativePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The native path, or an empty one for a text that has none.
std::string nativeOf(const FString& path)
{
    try {
        return FNativePath::toNative(path).string();
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has an empty parent, so the current folder is used instead: "save.dat"
    // flushes ".".
    return folder.empty() ? std::string(".") : folder;
}

bool flushNativeFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    // The fsync result is taken before closing so the descriptor is closed either way; both must
    // succeed.
    return close(fd) == 0 && flushed;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // A write cut short by a signal is retried; a 0 count ends the loop as a failure.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool FDurableFile::write(const FString& path, const void* data, size_t size)
{
    const std::string native = nativeOf(path);
    if (native.empty()) return false;
    // Not waiting for a reader of a pipe, nor writing into one.
    const int fd =
        open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return false;
    struct stat info;
    // Anything but a regular file is closed and refused, and it is not unlinked.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    bool written = writeAll(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    // A partly written or unsynced file is removed, so no truncated copy stays under the name.
    if (!written) unlink(native.c_str());
    return written;
}

bool FDurableFile::replace(const FString& from, const FString& to)
{
    const std::string source = nativeOf(from);
    const std::string target = nativeOf(to);
    // rename replaces the target in one step; the folder is then flushed so the new entry itself
    // is on disk.
    if (source.empty() || target.empty() || rename(source.c_str(), target.c_str()) != 0) return false;
    return flushNativeFolder(folderOf(target));
}

bool FDurableFile::remove(const FString& path)
{
    const std::string native = nativeOf(path);
    if (native.empty()) return false;
    // A file already gone counts as removed, without flushing the folder.
    if (unlink(native.c_str()) != 0) return errno == ENOENT;
    return flushNativeFolder(folderOf(native));
}

bool FDurableFile::exists(const FString& path)
{
    const std::string native = nativeOf(path);
    struct stat info;
    return !native.empty() && stat(native.c_str(), &info) == 0;
}

FDurableStorage::Read FDurableFile::read(const FString& path, std::string& bytes, size_t maxBytes)
{
    using Read = FDurableStorage::Read;
    const std::string native = nativeOf(path);
    if (native.empty()) return Read::missing;
    const auto unreadable = [&native](const char* why) {
        ZIBBO_LOG(k_logRelease, false) << "Cannot read " << native.c_str() << ": " << why;
        return Read::unreadable;
    };
    // Opened without waiting: a pipe would otherwise hold the reader until
    // something writes to it. Only a regular file is read.
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A missing file, or a path through something that is not a folder, gives Read::missing; other
    // open errors are logged as unreadable.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Read::missing : unreadable(std::strerror(errno));
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return unreadable("not a regular file");
    }
    // A file of exactly maxBytes is still read.
    if (static_cast<size_t>(info.st_size) > maxBytes) {
        close(fd);
        return Read::tooLarge;
    }
    // One byte more than the file holds, so a file that grew is noticed.
    std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t filled = 0;
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
        // Stops when the buffer is full: a 10-byte file gets an 11-byte buffer, and an 11th byte
        // means the file grew.
        if (filled == content.size()) break;
    }
    close(fd);
    if (error != 0) return unreadable(std::strerror(error));
    if (filled == content.size()) return unreadable("it changed while it was read");
    // A file that shrank during the read is accepted with the bytes found.
    content.resize(filled);
    // bytes changes only on Read::whole.
    bytes = std::move(content);
    return Read::whole;
}

bool FDurableFile::flushFolder(const FString& folder)
{
    const std::string native = nativeOf(folder);
    return !native.empty() && flushNativeFolder(native);
}
