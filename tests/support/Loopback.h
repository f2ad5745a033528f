#pragma once

// Plain POSIX sockets on 127.0.0.1 for the tests' own peers (a listener that
// records, a small HTTP server), independent of the code under test. Every
// wait is bounded.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

// A socket on 127.0.0.1 bound to a port that the system chose, so that no
// test depends on a fixed port being free (portOf tells which port it got);
// -1 when none could be had. Until it listens, that port refuses connections
// and no other program can take it.
inline int bindFreePort(int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    ::close(fd);
    return -1;
}

// A listening socket on a free port of 127.0.0.1, or -1. A receive buffer
// size above 0 keeps the window of accepted connections small.
inline int listenOnFreePort(int receiveBuffer = 0)
{
    const int fd = bindFreePort(receiveBuffer);
    if (fd >= 0 && ::listen(fd, 4) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

inline int portOf(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

inline bool readable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// The next connection within the time-out, or -1.
inline int acceptOne(int listener, int timeoutMs)
{
    if (!readable(listener, timeoutMs)) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

using Clock = std::chrono::steady_clock;

inline Clock::time_point deadlineIn(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// One read before `end`: the count read, 0 when the peer closed, -1 on a
// time-out or a failure.
inline ssize_t readBefore(int fd, std::string& into, Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0 || !readable(fd, static_cast<int>(left.count()))) return -1;
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
    return got;
}

// Reads until `marker` has arrived (true), the peer closes or the time-out passes.
inline bool readUntil(int fd, std::string& into, std::string_view marker, int timeoutMs)
{
    const auto end = deadlineIn(timeoutMs);
    while (into.find(marker) == std::string::npos) {
        if (readBefore(fd, into, end) <= 0) return false;
    }
    return true;
}

// Reads until `into` holds `size` bytes (true), the peer closes or the time-out passes.
inline bool readAtLeast(int fd, std::string& into, std::size_t size, int timeoutMs)
{
    const auto end = deadlineIn(timeoutMs);
    while (into.size() < size) {
        if (readBefore(fd, into, end) <= 0) return false;
    }
    return true;
}

// Reads until the peer closes (true) or the time-out passes.
inline bool readToEnd(int fd, std::string& into, int timeoutMs)
{
    const auto end = deadlineIn(timeoutMs);
    for (;;) {
        const ssize_t got = readBefore(fd, into, end);
        if (got <= 0) return got == 0;
    }
}

inline void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// A descriptor closed with its owner.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace loopback
