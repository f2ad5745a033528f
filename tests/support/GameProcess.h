#pragma once

// Starts the real game binary headless, for the tests that watch a whole run:
// with its own single-instance names (so that no other copy, another test or
// a player, takes the command line instead), the offscreen and dummy SDL
// drivers, and no dialog for a failure report.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gameprocess {

// How much slower a sanitizer's build runs the whole program (and its exit
// checks): the factor of the bounds that a test of the real program gives
// its time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double k_slowdown = 2.5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr double k_slowdown = 2.5;
#else
constexpr double k_slowdown = 1;
#endif
#else
constexpr double k_slowdown = 1;
#endif

// The game's process id, or -1 when it could not be started. `instance`
// names its single-instance lock; `errorFile`, when given, receives its
// standard error. `settings` ("NAME=value") replace the test's own variables
// of those names; "NAME=" alone removes one.
inline pid_t start(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& instance, const std::string& errorFile = std::string(),
                   const std::vector<std::string>& settings = {})
{
    auto replaced = [&settings](const std::string& text) {
        for (const std::string& setting : settings)
            if (text.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0) return true;
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ZIBBO_INSTANCE=", 0) != 0 && text.rfind("ZIBBO_HEADLESS=", 0) != 0 && !replaced(text))
            environment.push_back(text);
    }
    for (const std::string& setting : settings)
        if (setting.back() != '=') environment.push_back(setting);
    environment.push_back("ZIBBO_INSTANCE=" + instance + "-" + std::to_string(::getpid()));
    environment.push_back("ZIBBO_HEADLESS=1");
    environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string path = program;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The whole file (a game's standard error), or empty text.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True once the file holds `text`; false when the time ran out first.
inline bool waitForText(const std::string& path, const std::string& text, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (readFile(path).find(text) != std::string::npos) return true;
        ::usleep(10000);
    }
    return false;
}

// True once the game handles `signal` itself (the platform layer turns
// SIGTERM into its quit event); false when it ended or the time ran out
// first.
inline bool catchesSignal(pid_t pid, int signal, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 10) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
            if (line.rfind("SigCgt:", 0) == 0 &&
                ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0)
                return true;
        }
        ::usleep(10000);
    }
    return false;
}

// True once the process's connection to 127.0.0.1:`port` waits for its
// answer (SYN_SENT in the TCP table the process sees); false when it is
// gone or the time ran out first.
inline bool connectWaitsOn(pid_t pid, uint16_t port, int limitMs)
{
    char remote[16];
    std::snprintf(remote, sizeof(remote), "0100007F:%04X", port);
    const std::string folder = "/proc/" + std::to_string(pid);
    for (int waited = 0; waited < limitMs; waited += 10) {
        std::ifstream table(folder + "/net/tcp");
        if (!table) return false;
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string slot, local, peer, state;
            fields >> slot >> local >> peer >> state;
            if (peer == remote && state == "02") return true;
        }
        ::usleep(10000);
    }
    return false;
}

// True once the process listens on a Unix socket (a running copy, ready to
// take a second start's command line); false when it ended or the time ran
// out first. The sockets it has open are matched against the system's list
// of Unix sockets, where a listening one carries the accepting flag.
inline bool listensOnUnixSocket(pid_t pid, int limitMs)
{
    constexpr unsigned long k_accepting = 0x10000;
    const std::string folder = "/proc/" + std::to_string(pid);
    for (int waited = 0; waited < limitMs; waited += 10) {
        std::ifstream status(folder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
        }
        std::set<std::string> sockets;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/fd", error)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && target.rfind("socket:[", 0) == 0)
                sockets.insert(target.substr(8, target.size() - 9));
        }
        std::ifstream list("/proc/net/unix");
        std::string line;
        std::getline(list, line);
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string slot, references, protocol, flags, type, state, inode;
            fields >> slot >> references >> protocol >> flags >> type >> state >> inode;
            if (sockets.count(inode) != 0 && (std::stoul(flags, nullptr, 16) & k_accepting) != 0) return true;
        }
        ::usleep(10000);
    }
    return false;
}

// True once the process's main thread waits in the system call `number`
// (SYS_connect, ...); false when it ended or the time ran out first.
inline bool waitsInSystemCall(pid_t pid, long number, int limitMs)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    for (int waited = 0; waited < limitMs; waited += 10) {
        std::ifstream status(folder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return false;
        }
        // The call's number, or "running" when the thread is in none.
        std::ifstream call(folder + "/syscall");
        std::string first;
        if (!(call >> first)) return false;
        if (first != "running" && std::stol(first) == number) return true;
        ::usleep(10000);
    }
    return false;
}

// The exit status once the game has ended within the time limit (128 and the
// signal's number when a signal ended it, as a shell reports it); otherwise
// the game is killed and -1 returned.
inline int waitForExit(pid_t pid, int limitMs)
{
    int status = 0;
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

} // namespace gameprocess
