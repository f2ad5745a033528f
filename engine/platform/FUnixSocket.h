#pragma once

#include <cstddef>
#include <functional>
#include <string>

// A local stream socket, named by a socket file. A listening socket removes
// its file when it closes; a file left by one that ended without closing is
// taken over by the next listener. Owns its descriptor.
class FUnixSocket
{
public:
    enum class Io {
        ok,
        closed, // the peer closed before all bytes were moved
        timedOut,
        failed,
    };
    enum class Connect {
        connected,
        nobodyListening,
        timedOut, // a listener is there, but its queue stayed full
        stopped,  // a stop was asked, or a signal caught, meanwhile
    };

    FUnixSocket() = default;
    explicit FUnixSocket(int fd) : m_fd(fd) {}
    ~FUnixSocket();
    FUnixSocket(FUnixSocket&& other) noexcept;
    FUnixSocket& operator=(FUnixSocket&& other) noexcept;
    FUnixSocket(const FUnixSocket&) = delete;
    FUnixSocket& operator=(const FUnixSocket&) = delete;

    // A listening socket bound to the socket file `path`; invalid when
    // another socket listens there or the file cannot be made.
    static FUnixSocket listenOn(const std::string& path);
    // A socket connected to the socket file `path`, or an invalid one;
    // `outcome`, when given, says why. A listener that takes no connection
    // (its queue is full) is waited for at most `timeoutMs`, and a stop
    // asked meanwhile (FStoppableWait) ends the wait.
    static FUnixSocket connectTo(const std::string& path, int timeoutMs, Connect* outcome = nullptr);

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();

    // Waits at most timeoutMs for a connection; invalid when none came.
    FUnixSocket accept(int timeoutMs) const;
    // Send and receive time-outs of every later transfer.
    void setTimeout(int timeoutMs) const;
    // The user id of the process at the other end, or false.
    bool peerUser(unsigned& uid) const;
    // How a hand-over end learns the user at the other end; tests put another
    // user there. Empty means peerUser.
    using PeerUserLookup = std::function<bool(const FUnixSocket& socket, unsigned& uid)>;
    // Whether the other end runs as this process's user, asked through `lookup`.
    bool peerIsSameUser(const PeerUserLookup& lookup) const;

    Io writeAll(const void* data, std::size_t size) const;
    Io readExact(void* data, std::size_t size) const;

private:
    // The file of a listening socket, removed when it closes (unless another
    // file took its place meanwhile).
    struct BoundFile
    {
        std::string path;
        unsigned long device = 0;
        unsigned long inode = 0;
    };

    int m_fd = -1;
    BoundFile m_bound;
};
