/*
 * Implements the engine's socket interface over POSIX IPv4 TCP calls. Each failing call goes
 * through failWith, which records the raw error and its engine code in the caller's FSocketFailure
 * and returns false, so methods can end with a single `||` expression. Blocking waits are bounded.
 * waitFor restarts poll with the time left after a signal, connect polls a non-blocking socket in
 * FStoppableWait slices, and resolveHost runs the look-up on a detached thread and waits for it in
 * slices too. Address values stay in the byte order sockaddr_in uses and are copied across without
 * conversion.
 */
#include "platform/FSocketPosix.h"

#include "platform/FStoppableWait.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Always returns false, so a failing path can return its result directly.
bool failWith(FSocketFailure& failure, int error)
{
    failure.systemCode = error;
    failure.code = FSocketPosix::codeOfErrno(error);
    return false;
}

// No byte-order conversion: Address already holds the port and the address as sockaddr_in stores
// them.
sockaddr_in toSockaddr(const FSocketSystem::Address& address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = address.port;
    result.sin_addr.s_addr = address.address;
    return result;
}

FSocketSystem::Address fromSockaddr(const sockaddr_in& address)
{
    return {address.sin_addr.s_addr, address.sin_port};
}

// Waits for `events` on the socket; a signal restarts the wait with the time left.
int waitFor(int socket, short events, int timeoutMs, FSocketFailure& failure, FSocketPosix& clock)
{
    // A negative timeout means no deadline; `left` then stays -1, which poll takes as waiting
    // without end. Example: with timeoutMs 200 and a signal after 150 ms, poll is restarted with
    // 50.
    const std::int64_t deadline = timeoutMs < 0 ? 0 : clock.nowMs() + timeoutMs;
    for (;;) {
        pollfd entry{socket, events, 0};
        int left = -1;
        if (timeoutMs >= 0) left = static_cast<int>(std::max<std::int64_t>(deadline - clock.nowMs(), 0));
        const int ready = ::poll(&entry, 1, left);
        if (ready > 0) {
            // A hang-up or an error also ends a wait: the next call reports it.
            return 1;
        }
        if (ready == 0) return 0;
        // Only EINTR loops; any other poll error is recorded, and -1 is returned.
        if (errno != EINTR) {
            failWith(failure, errno);
            return -1;
        }
    }
}

// The error a wait that ended reports (a stop reads as the signal that asks
// for one), or `going` while it goes on.
int errorOfEnded(FStoppableWait::State state, int going)
{
    switch (state) {
    case FStoppableWait::State::timedOut:
        return ETIMEDOUT;
    case FStoppableWait::State::stopped:
        return EINTR;
    case FStoppableWait::State::going:
        break;
    }
    // `going` lets each caller pick its own "keep waiting" value: connect passes EINPROGRESS so
    // its loop goes on, and resolveHost passes 0.
    return going;
}

FSocketPosix::LookUpAnswer lookUpWithGetaddrinfo(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    FSocketPosix::LookUpAnswer answer;
    answer.result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    // errno is per thread, so it is copied here on the look-up's own thread; resolveHost maps it
    // with codeOfErrno when the result is EAI_SYSTEM.
    answer.systemError = errno;
    // No entry at all reads as a name not found.
    if (answer.result == 0 && found == nullptr) answer.result = EAI_NONAME;
    if (answer.result == 0)
        answer.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    // Freed only after the address has been copied out.
    if (found != nullptr) ::freeaddrinfo(found);
    return answer;
}

} // namespace

FSocketPosix& FSocketPosix::instance()
{
    // Function-local static: it is made on the first call, its construction is thread-safe by the
    // language's rules, and every caller shares it.
    static FSocketPosix sockets;
    return sockets;
}

FSocketPosix::FSocketPosix() : m_lookUp(&lookUpWithGetaddrinfo) {}

FSocketPosix::FSocketPosix(LookUp lookUp) : m_lookUp(std::move(lookUp)) {}

// An error with no engine counterpart becomes k_netOther, while 0 maps to k_netNoError.
FNetworkError FSocketPosix::codeOfErrno(int error)
{
    switch (error) {
    case ENOMEM:
        return k_netNoMemory;
    case EMFILE:
    case ENFILE:
        return k_netTooManySockets;
    case EADDRINUSE:
        return k_netAddressInUse;
    case EADDRNOTAVAIL:
        return k_netAddressNotAvailable;
    case ENETDOWN:
        return k_netNetworkDown;
    case ENETUNREACH:
        return k_netNetworkUnreachable;
    case ENETRESET:
        return k_netNetworkReset;
    case ECONNABORTED:
        return k_netConnectionAborted;
    // Writing to a connection the peer has reset reports a broken pipe.
    case ECONNRESET:
    case EPIPE:
        return k_netConnectionReset;
    case ENOBUFS:
        return k_netNoBuffers;
    case ETIMEDOUT:
        return k_netTimedOut;
    case ECONNREFUSED:
        return k_netConnectionRefused;
    case EHOSTDOWN:
        return k_netHostDown;
    case EHOSTUNREACH:
        return k_netHostUnreachable;
    case 0:
        return k_netNoError;
    default:
        return k_netOther;
    }
}

FNetworkError FSocketPosix::codeOfResolverError(int error)
{
    switch (error) {
    // A name not found, no data for it and a permanent resolver failure all read as host not
    // found.
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAIL:
        return k_netHostNotFound;
    case EAI_MEMORY:
        return k_netNoMemory;
    case EAI_SYSTEM:
        // This reads the calling thread's errno. resolveHost never reaches this case, because it
        // maps EAI_SYSTEM itself with the look-up thread's saved errno.
        return codeOfErrno(errno);
    default:
        return k_netOther;
    }
}

bool FSocketPosix::parseNumericHost(const char* text, std::uint32_t& address)
{
    const in_addr_t parsed = ::inet_addr(text);
    if (parsed == INADDR_NONE) return false;
    address = parsed;
    return true;
}

bool FSocketPosix::resolveHost(const char* name, std::uint32_t& address, int timeoutMs,
                               FSocketFailure& failure)
{
    // What the look-up's thread and its caller share; the last of the two to
    // let go frees it, so a look-up given up on writes into its own copy.
    struct Pending
    {
        std::mutex lock;
        std::condition_variable done;
        bool answered = false;
        LookUpAnswer answer;
    };
    // Held both by this frame and by the thread, so a thread given up on still writes into live
    // memory after the caller has returned; the last holder frees it.
    const auto pending = std::make_shared<Pending>();
    try {
        // The thread gets its own copies of the look-up function and the name, so nothing it reads
        // lives in the caller's frame.
        std::thread([pending, lookUp = m_lookUp, text = std::string(name)] {
            const LookUpAnswer answer = lookUp(text);
            const std::lock_guard<std::mutex> guard(pending->lock);
            pending->answer = answer;
            pending->answered = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        // Thread creation reports failure as std::system_error, whose code is recorded like an
        // errno value.
        return failWith(failure, error.code().value());
    }
    const FStoppableWait wait(timeoutMs);
    std::unique_lock<std::mutex> guard(pending->lock);
    // The wait is checked before each slice. A timeoutMs of 200 is spent as slices of at most 50
    // ms, and then errorOfEnded gives ETIMEDOUT, or EINTR as soon as a stop is asked. The loop
    // also absorbs spurious wake-ups.
    while (!pending->answered) {
        const int error = errorOfEnded(wait.state(), 0);
        if (error != 0) return failWith(failure, error);
        pending->done.wait_for(guard, std::chrono::milliseconds(wait.sliceMs()));
    }
    // Copied while `guard` still holds the lock.
    const LookUpAnswer answer = pending->answer;
    if (answer.result != 0) {
        // For a failed look-up, systemCode holds the EAI_ value, not an errno.
        failure.systemCode = answer.result;
        failure.code = answer.result == EAI_SYSTEM ? codeOfErrno(answer.systemError)
                                                   : codeOfResolverError(answer.result);
        return false;
    }
    address = answer.address;
    return true;
}

FSocketSystem::Handle FSocketPosix::open(FSocketFailure& failure)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) failWith(failure, errno);
    // On failure the error is already recorded, and k_noSocket stands for no descriptor.
    return socket < 0 ? k_noSocket : socket;
}

bool FSocketPosix::close(Handle socket, FSocketFailure& failure)
{
    // The descriptor is gone after close even when it reports EINTR.
    if (::close(socket) != 0 && errno != EINTR) return failWith(failure, errno);
    return true;
}

bool FSocketPosix::connect(Handle socket, const Address& to, int timeoutMs, FSocketFailure& failure)
{
    const sockaddr_in address = toSockaddr(to);
    // Without blocking, so that the wait for the outcome has a bound and a
    // stop or a signal ends it.
    const int flags = ::fcntl(socket, F_GETFL);
    // The original flags are kept so that the blocking mode can be restored after the connect,
    // whatever its outcome.
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return failWith(failure, errno);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        error = errno;
        const FStoppableWait wait(timeoutMs);
        // The loop ends once `error` leaves EINPROGRESS. That happens through poll's own error
        // (EINTR included), the socket's SO_ERROR once it turns writable, or ETIMEDOUT or EINTR
        // from the wait.
        while (error == EINPROGRESS) {
            pollfd entry{socket, POLLOUT, 0};
            const int ready = ::poll(&entry, 1, wait.sliceMs());
            socklen_t size = sizeof(error);
            if (ready < 0)
                error = errno;
            else if (ready > 0 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
            else if (ready == 0)
                error = errorOfEnded(wait.state(), EINPROGRESS);
        }
    }
    ::fcntl(socket, F_SETFL, flags);
    return error == 0 || failWith(failure, error);
}

bool FSocketPosix::bind(Handle socket, const Address& at, FSocketFailure& failure)
{
    const sockaddr_in address = toSockaddr(at);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return failWith(failure, errno);
    return true;
}

bool FSocketPosix::listen(Handle socket, int backlog, FSocketFailure& failure)
{
    return ::listen(socket, backlog) == 0 || failWith(failure, errno);
}

FSocketSystem::Handle FSocketPosix::accept(Handle socket, Address& peer, FSocketFailure& failure)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    int accepted = -1;
    do {
        // A signal restarts accept4; the peer's address is filled only when a connection is
        // accepted.
        accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        failWith(failure, errno);
        return k_noSocket;
    }
    peer = fromSockaddr(address);
    return accepted;
}

bool FSocketPosix::localAddress(Handle socket, Address& address, FSocketFailure& failure)
{
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return failWith(failure, errno);
    address = fromSockaddr(local);
    return true;
}

bool FSocketPosix::peerAddress(Handle socket, Address& address, FSocketFailure& failure)
{
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return failWith(failure, errno);
    address = fromSockaddr(peer);
    return true;
}

int FSocketPosix::waitReadable(Handle socket, int timeoutMs, FSocketFailure& failure)
{
    // Returns as waitFor does: 1 when the socket is ready or hung up, 0 on a time-out, -1 on an
    // error.
    return waitFor(socket, POLLIN, timeoutMs, failure, *this);
}

int FSocketPosix::waitWritable(Handle socket, int timeoutMs, FSocketFailure& failure)
{
    return waitFor(socket, POLLOUT, timeoutMs, failure, *this);
}

std::int64_t FSocketPosix::send(Handle socket, const void* data, std::size_t size, bool wait,
                                FSocketFailure& failure)
{
    // A peer that went away is an error code here, never a SIGPIPE.
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    for (;;) {
        const ssize_t sent = ::send(socket, data, size, flags);
        // May send fewer bytes than `size`; the caller sends the rest.
        if (sent >= 0) return sent;
        if (errno == EINTR) continue;
        // When not waiting, a full send buffer counts as 0 bytes sent rather than as an error.
        if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        failWith(failure, errno);
        return -1;
    }
}

std::int64_t FSocketPosix::receive(Handle socket, void* buffer, std::size_t size, FSocketFailure& failure)
{
    for (;;) {
        const ssize_t received = ::recv(socket, buffer, size, 0);
        // 0 means the peer closed its side.
        if (received >= 0) return received;
        if (errno == EINTR) continue;
        failWith(failure, errno);
        return -1;
    }
}

std::int64_t FSocketPosix::nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // CLOCK_MONOTONIC does not follow changes to the wall clock, so deadlines measured with it
    // hold. Example: 12 s and 345,678,901 ns give 12,345 ms.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
