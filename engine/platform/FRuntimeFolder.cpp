#include "platform/FRuntimeFolder.h"

#include "platform/FOperatingSystemLinux.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// The home folder: HOME when it is absolute, else the password entry's.
std::string homeFolder()
{
    const std::string home = FOperatingSystemLinux::variable("HOME");
    if (isAbsolute(home)) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || !isAbsolute(found->pw_dir))
        return {};
    return found->pw_dir;
}

// A folder in which no other user can replace an entry of ours: owned by this
// user or by the system, and writable by no one else unless only owners may
// remove or rename entries in it (the sticky bit).
bool isSafeParent(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != getuid() && info.st_uid != 0) return false;
    if ((info.st_mode & S_ISVTX) != 0) return true;
    // A group of the user's own (where every user has one) is the user.
    const bool groupIsOthers = (info.st_mode & S_IWGRP) != 0 && info.st_gid != getgid();
    return (info.st_mode & S_IWOTH) == 0 && !groupIsOthers;
}

bool makeFolder(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Makes `path` and the folders above it that are missing, for this user alone.
bool makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (!makeFolder(path.substr(0, slash))) return false;
    }
    return makeFolder(path);
}

} // namespace

bool FRuntimeFolder::isUsable(const std::string& path)
{
    struct stat info
    {
    };
    if (!isAbsolute(path) || lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string FRuntimeFolder::fallback()
{
    const std::string cacheHome = FOperatingSystemLinux::variable("XDG_CACHE_HOME");
    std::string base = cacheHome;
    if (!isAbsolute(base)) {
        const std::string home = homeFolder();
        if (home.empty()) return {};
        base = home + "/.cache";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (!makeFolders(base) || !isSafeParent(base)) return {};
    const std::string folder = base + "/" + k_fallbackName;
    // An entry of that name made by someone else (or a link) is never taken over.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isUsable(folder) ? folder : std::string();
}

std::string FRuntimeFolder::folder()
{
    const std::string current = FOperatingSystemLinux::variable("XDG_RUNTIME_DIR");
    return isUsable(current) ? current : fallback();
}

std::string FRuntimeFolder::prepare()
{
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current != nullptr && isUsable(current)) return {};
    const std::string standIn = fallback();
    if (standIn.empty()) return {};
    return std::string("XDG_RUNTIME_DIR ") + (current == nullptr ? "is not set" : "names no private folder") +
           "; the game keeps its lock and socket in " + standIn;
}

namespace {
// Made on first use: prepareOnce may run while static objects are still being
// made (from another one's initialiser).
struct PendingReport
{
    std::once_flag prepared;
    std::mutex lock;
    std::string text;
};

PendingReport& pendingReport()
{
    static PendingReport report;
    return report;
}
} // namespace

void FRuntimeFolder::prepareOnce()
{
    PendingReport& pending = pendingReport();
    std::call_once(pending.prepared, [&pending] {
        std::string report = prepare();
        std::lock_guard<std::mutex> lock(pending.lock);
        pending.text = std::move(report);
    });
}

std::string FRuntimeFolder::takeReport()
{
    PendingReport& pending = pendingReport();
    std::lock_guard<std::mutex> lock(pending.lock);
    return std::exchange(pending.text, std::string());
}
