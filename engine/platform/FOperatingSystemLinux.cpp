#include "platform/FOperatingSystemLinux.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The variable's value, or `fallback` when it is unset or empty.
std::string variableOr(const char* name, const std::string& fallback)
{
    const std::string value = FOperatingSystemLinux::variable(name);
    return !value.empty() ? value : fallback;
}

// The first entry of a colon-separated list of folders, or `fallback` when
// that entry is empty.
std::string firstFolder(const std::string& list, const std::string& fallback)
{
    const std::string first = list.substr(0, list.find(':'));
    return !first.empty() ? first : fallback;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Every program installs this system, so the address-sanitizer build of each
// one (the game, the tools, the test binaries) carries these options however
// it is started; ASAN_OPTIONS still overrides them.
//
// The sanitizer runtime of GCC 12 watches __tls_get_addr to learn where each
// thread's thread-local block of a library loaded with dlopen lies (the GL
// driver's libLLVM, which compiles on our main thread). It takes a block that
// starts 16 bytes past a page boundary for one of an old glibc's, and reads
// its "address" and "size" from the allocator's header in front of it: the
// leak check at exit then scans that made-up range and its tracer dies of
// SIGSEGV, in a run that leaked nothing. Where the driver's block lands
// varies from run to run. Without the watch the leak check still sees what
// those blocks hold: each thread's table of its blocks points to them.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

std::string FOperatingSystemLinux::variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string FOperatingSystemLinux::environment(const char* name) const
{
    return variable(name);
}

std::string FOperatingSystemLinux::folder(Folder kind) const
{
    std::error_code error;
    switch (kind) {
    case k_executableFolder:
        return fs::read_symlink("/proc/self/exe", error).parent_path().string();
    case k_sharedDataFolder:
        return firstFolder(variableOr("XDG_DATA_DIRS", "/usr/local/share"), "/usr/local/share");
    case k_userDataFolder:
        return variableOr("XDG_DATA_HOME", (fs::path(variableOr("HOME", "/")) / ".local/share").string());
    case k_sharedFilesFolder:
        return "/usr/share";
    case k_sharedConfigFolder:
        return firstFolder(variable("XDG_CONFIG_DIRS"), "/etc/xdg");
    case k_tempFolder:
        return variableOr("TMPDIR", "/tmp");
    }
    return {};
}

std::string FOperatingSystemLinux::version() const
{
    std::string release;
    std::ifstream file("/proc/sys/kernel/osrelease");
    if (file) std::getline(file, release);
    return "Linux " + (release.empty() ? std::string("(unknown release)") : release);
}

bool FOperatingSystemLinux::memoryUse(uint32_t& residentKB, uint32_t& peakKB) const
{
    std::ifstream status("/proc/self/status");
    if (!status) return false;
    bool haveResident = false, havePeak = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string label;
        uint32_t kb = 0;
        if (!(fields >> label >> kb)) continue;
        if (label == "VmRSS:") {
            residentKB = kb;
            haveResident = true;
        } else if (label == "VmHWM:") {
            peakKB = kb;
            havePeak = true;
        }
    }
    return haveResident && havePeak;
}

namespace {

// The weakest nice value, what a thread falls back to where the idle policy
// is refused.
constexpr int k_idleNice = 19;

} // namespace

bool FOperatingSystemLinux::lowerThreadToIdle() const
{
    // Both act on the calling thread alone (0 and its own id), not on the
    // process, and both are open to a thread without privileges.
    const sched_param none{};
    if (sched_setscheduler(0, SCHED_IDLE, &none) == 0) return true;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), k_idleNice) == 0;
}

bool FOperatingSystemLinux::isThreadIdle() const
{
    if (sched_getscheduler(0) == SCHED_IDLE) return true;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 && nice >= k_idleNice;
}

void FOperatingSystemLinux::install()
{
    // Decoded pictures are blocks of a few hundred kilobytes to a few
    // megabytes, made and freed screen after screen. By default the allocator
    // maps the first ones afresh and hands the freed top of a heap back to the
    // system at once, so that every new picture faults its pages in again
    // (most of a picture's conversion was spent there). Blocks up to 32 MB
    // come from the heaps, and a heap keeps up to 64 MB of free space at its
    // top for the next screen. A fixed bound ends the allocator's own
    // raising of it, so it must lie above the largest blocks made again and
    // again: a minute of decoded stereo sound is 10 MB, and with a bound of
    // 8 MB every such decode mapped and faulted its buffer afresh, three
    // times as slow.
    static const bool s_tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)s_tuned;
    // Never destroyed: code that runs while static objects are destroyed may
    // still ask the system.
    static FOperatingSystemLinux* const s_system = new FOperatingSystemLinux;
    FOperatingSystem::install(s_system);
}
