#include "platform/FUnixSocket.h"

#include "platform/FStoppableWait.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
// The address of the socket file `path`. A path longer than an address holds
// is reached through an open descriptor of its folder ("/proc/self/fd/N/"
// and the file's name), which stays open while the address is used.
class SocketPath
{
public:
    explicit SocketPath(const std::string& path)
    {
        std::memset(&m_address, 0, sizeof m_address);
        m_address.sun_family = AF_UNIX;
        if (path.empty()) return;
        std::string name = path;
        if (name.size() >= sizeof m_address.sun_path) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos) return;
            const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
            m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0) return;
            name = "/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash);
            if (name.size() >= sizeof m_address.sun_path) return;
        }
        std::memcpy(m_address.sun_path, name.data(), name.size());
        m_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
    }
    ~SocketPath()
    {
        if (m_folder >= 0) ::close(m_folder);
    }
    SocketPath(const SocketPath&) = delete;
    SocketPath& operator=(const SocketPath&) = delete;

    bool isValid() const { return m_length != 0; }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t length() const { return m_length; }
    // The name the system calls take (through the folder's descriptor when long).
    const char* name() const { return m_address.sun_path; }

private:
    sockaddr_un m_address;
    socklen_t m_length = 0;
    int m_folder = -1;
};

// Whether the socket file at `where` is one that nobody listens on any more
// (its listener ended without removing it).
bool isStale(const SocketPath& where)
{
    struct stat info
    {
    };
    if (lstat(where.name(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return false;
    int rc;
    do {
        rc = connect(probe, where.address(), where.length());
    } while (rc != 0 && errno == EINTR);
    // A listener with a full queue answers EAGAIN: it is alive.
    const bool refused = rc != 0 && errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}

FUnixSocket::Io ioError()
{
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? FUnixSocket::Io::timedOut : FUnixSocket::Io::failed;
}
} // namespace

FUnixSocket::~FUnixSocket()
{
    close();
}

FUnixSocket::FUnixSocket(FUnixSocket&& other) noexcept : m_fd(other.m_fd), m_bound(std::move(other.m_bound))
{
    other.m_fd = -1;
    other.m_bound = BoundFile();
}

FUnixSocket& FUnixSocket::operator=(FUnixSocket&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_bound = std::move(other.m_bound);
        other.m_fd = -1;
        other.m_bound = BoundFile();
    }
    return *this;
}

void FUnixSocket::close()
{
    if (!m_bound.path.empty()) {
        struct stat info
        {
        };
        if (lstat(m_bound.path.c_str(), &info) == 0 && info.st_dev == m_bound.device &&
            info.st_ino == m_bound.inode)
            unlink(m_bound.path.c_str());
        m_bound = BoundFile();
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

FUnixSocket FUnixSocket::listenOn(const std::string& path)
{
    const SocketPath where(path);
    if (!where.isValid()) return FUnixSocket();
    FUnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid()) return socket;
    bool bound = bind(socket.m_fd, where.address(), where.length()) == 0;
    if (!bound && errno == EADDRINUSE && isStale(where)) {
        unlink(where.name());
        bound = bind(socket.m_fd, where.address(), where.length()) == 0;
    }
    struct stat info
    {
    };
    if (!bound || listen(socket.m_fd, 8) != 0 || lstat(path.c_str(), &info) != 0) {
        if (bound) unlink(where.name());
        socket.close();
        return socket;
    }
    socket.m_bound =
        BoundFile{path, static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino)};
    return socket;
}

FUnixSocket FUnixSocket::connectTo(const std::string& path, int timeoutMs, Connect* outcome)
{
    Connect ended = Connect::nobodyListening;
    FUnixSocket socket;
    const SocketPath where(path);
    if (where.isValid()) socket = FUnixSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A local connect never answers "in progress": without blocking, a full
    // queue is refused at once, and nothing tells when it has room. Blocking
    // for one slice at a time (the send time-out bounds it) takes the room as
    // soon as the listener makes it, and lets the stop be looked at between.
    const FStoppableWait wait(timeoutMs);
    while (socket.isValid()) {
        socket.setTimeout(std::max(wait.sliceMs(), 1));
        if (connect(socket.m_fd, where.address(), where.length()) == 0) {
            ended = Connect::connected;
            break;
        }
        const int error = errno;
        // The signals this program handles are requests to stop.
        const FStoppableWait::State state = error == EINTR ? FStoppableWait::State::stopped : wait.state();
        if (error == EAGAIN && state == FStoppableWait::State::going) continue;
        if (error == EINTR || error == EAGAIN)
            ended = state == FStoppableWait::State::stopped ? Connect::stopped : Connect::timedOut;
        socket.close();
    }
    // Later transfers wait as long as they need, as before the connect.
    if (socket.isValid()) socket.setTimeout(0);
    if (outcome != nullptr) *outcome = ended;
    return socket;
}

FUnixSocket FUnixSocket::accept(int timeoutMs) const
{
    pollfd waitFor{m_fd, POLLIN, 0};
    if (poll(&waitFor, 1, timeoutMs) <= 0 || (waitFor.revents & POLLIN) == 0) return FUnixSocket();
    return FUnixSocket(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
}

void FUnixSocket::setTimeout(int timeoutMs) const
{
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool FUnixSocket::peerUser(unsigned& uid) const
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    uid = credentials.uid;
    return true;
}

bool FUnixSocket::peerIsSameUser(const PeerUserLookup& lookup) const
{
    unsigned uid = 0;
    const bool known = lookup ? lookup(*this, uid) : peerUser(uid);
    return known && uid == static_cast<unsigned>(getuid());
}

FUnixSocket::Io FUnixSocket::writeAll(const void* data, std::size_t size) const
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = send(m_fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno == EPIPE ? Io::closed : ioError();
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return Io::ok;
}

FUnixSocket::Io FUnixSocket::readExact(void* data, std::size_t size) const
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(m_fd, bytes, size, 0);
        if (got == 0) return Io::closed;
        if (got < 0) {
            if (errno == EINTR) continue;
            return ioError();
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return Io::ok;
}
