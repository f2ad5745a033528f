/*
 * Wraps one socket handle from FSocketSystem, and fail turns each socket call's failure into the
 * stored last error. The usual order is open (done by the constructor), then connect for a client,
 * or bind, listen and accept for a server. accept builds a new end point over the accepted handle
 * and carries over the time-outs and both addresses. A failed connect, bind, listen or system
 * accept closes the socket, so open must be called again before reuse. send loops over partial
 * writes against one deadline, while receive does a single read after an optional poll.
 */
#include "net/FNetworkEndPoint.h"

#include "core/FLogStream.h"
#include "core/FStringStream.h"
#include "io/FInStream.h"
#include "io/FOutStream.h"

#include <vector>

FNetworkEndPoint::FNetworkEndPoint(FSocketSystem& sockets)
    : m_sockets(sockets), m_localAddress(sockets), m_peerAddress(sockets)
{
    // A failure here only records the error and leaves m_open false; construction still completes.
    open();
}

// The handle is taken as open at once; both addresses stay invalid until accept fills them.
FNetworkEndPoint::FNetworkEndPoint(FSocketSystem& sockets, FSocketSystem::Handle accepted)
    : m_sockets(sockets), m_open(true), m_socket(accepted), m_localAddress(sockets), m_peerAddress(sockets)
{
}

FNetworkEndPoint::~FNetworkEndPoint()
{
    // A close failure on destruction is only recorded in the last error.
    close();
}

void FNetworkEndPoint::fail(const FSocketFailure& failure)
{
    m_lastError = logSocketError(failure);
}

bool FNetworkEndPoint::notOpen()
{
    // Without a socket there is nothing to wait for: fail at once.
    m_lastError = k_netOther;
    return false;
}

bool FNetworkEndPoint::open()
{
    m_lastError = k_netNoError;
    m_peerClosed = false;
    // Opening twice keeps the existing handle and reports success, leaving m_open as it was.
    if (m_socket != FSocketSystem::k_noSocket) {
        ZIBBO_LOG(k_logNetworkRaw, true) << "Socket is already opened.";
    } else {
        FSocketFailure failure;
        m_socket = m_sockets.open(failure);
        if (m_socket == FSocketSystem::k_noSocket) {
            fail(failure);
            ZIBBO_LOG(k_logNetworkRaw, true) << "Socket opening failed.";
            m_open = false;
            return false;
        }
        m_open = true;
    }
    ZIBBO_LOG(k_logNetworkRaw, true) << "Socket opened properly.";
    return true;
}

bool FNetworkEndPoint::close()
{
    if (m_socket != FSocketSystem::k_noSocket) {
        FSocketFailure failure;
        // When the system close fails, the handle and m_open are kept, so a later close can try
        // again.
        if (!m_sockets.close(m_socket, failure)) {
            fail(failure);
            ZIBBO_LOG(k_logNetworkRaw, true) << "Socket closure failed.";
            return false;
        }
        ZIBBO_LOG(k_logNetworkRaw, true) << "Socket closed properly.";
    }
    // Also reached when there was no handle, so closing twice returns true.
    m_socket = FSocketSystem::k_noSocket;
    m_open = false;
    return true;
}

bool FNetworkEndPoint::connect(const FNetworkAddress& address)
{
    // Returns false without touching the last error when the socket is not open or the address is
    // not valid.
    if (!m_open || !address.isValid()) return false;
    m_peerClosed = false;
    FSocketFailure failure;
    if (!m_sockets.connect(m_socket, address.socketAddress(), m_connectTimeout, failure)) {
        ZIBBO_LOG(k_logNetworkRaw, true) << "Connection failed (couldn't connect to host)";
        fail(failure);
        close();
        return false;
    }
    FSocketSystem::Address peer;
    if (!m_sockets.peerAddress(m_socket, peer, failure)) {
        ZIBBO_LOG(k_logNetworkRaw, true) << "Connection failed (couldn't retrieve peer name)";
        fail(failure);
        close();
        return false;
    }
    // Only the peer address is filled; m_localAddress stays as bind left it, or invalid.
    m_peerAddress.setFromSocketAddress(peer);
    ZIBBO_LOG(k_logNetworkRaw, true) << "Connection established properly to host "
                                     << FNetworkAddress::dottedText(peer.address);
    return true;
}

bool FNetworkEndPoint::bind(const FNetworkAddress& address)
{
    if (!m_open || !address.isValid()) return false;
    FSocketFailure failure;
    FSocketSystem::Address local;
    // Short-circuit: localAddress runs only after a successful bind and reads back the address the
    // system actually bound.
    if (!m_sockets.bind(m_socket, address.socketAddress(), failure) ||
        !m_sockets.localAddress(m_socket, local, failure)) {
        fail(failure);
        close();
        return false;
    }
    m_localAddress.setFromSocketAddress(local);
    return true;
}

bool FNetworkEndPoint::listen(int backlog)
{
    FSocketFailure failure;
    // On failure the socket is closed, as with a failed bind.
    if (!m_sockets.listen(m_socket, backlog, failure)) {
        fail(failure);
        close();
        return false;
    }
    return true;
}

FRefT<FNetworkEndPoint> FNetworkEndPoint::accept(int timeoutMs)
{
    // poll reports a pending connection as readable; a time-out or an unopened socket gives an
    // empty handle.
    if (!poll(timeoutMs)) return {};
    FSocketFailure failure;
    FSocketSystem::Address peer;
    const FSocketSystem::Handle accepted = m_sockets.accept(m_socket, peer, failure);
    if (accepted == FSocketSystem::k_noSocket) {
        fail(failure);
        close();
        return {};
    }
    FSocketSystem::Address local;
    // Only the accepted handle is closed here; the listening socket stays open for the next
    // accept.
    if (!m_sockets.localAddress(accepted, local, failure)) {
        fail(failure);
        FSocketFailure ignored;
        m_sockets.close(accepted, ignored);
        return {};
    }
    auto* endPoint = engineNew<FNetworkEndPoint>(k_memObject, m_sockets, accepted);
    if (endPoint == nullptr) {
        FSocketFailure ignored;
        m_sockets.close(accepted, ignored);
        m_lastError = k_netNoMemory;
        return {};
    }
    // The new end point starts with the listener's last error and time-outs; its connect time-out
    // stays k_noTimeout.
    endPoint->m_lastError = m_lastError;
    endPoint->m_receiveTimeout = m_receiveTimeout;
    endPoint->m_sendTimeout = m_sendTimeout;
    endPoint->m_peerAddress.setFromSocketAddress(peer);
    endPoint->m_localAddress.setFromSocketAddress(local);
    return makeRef(endPoint);
}

bool FNetworkEndPoint::poll(int timeoutMs)
{
    if (!m_open) return notOpen();
    FSocketFailure failure;
    // Any negative time-out is passed as -1, so -5 waits without limit just as k_noTimeout does.
    const int ready = m_sockets.waitReadable(m_socket, timeoutMs < 0 ? -1 : timeoutMs, failure);
    if (ready < 0) {
        fail(failure);
        return false;
    }
    if (ready > 0) {
        ZIBBO_LOG(k_logNetworkRaw, true) << "New data received.";
        return true;
    }
    ZIBBO_LOG(k_logNetworkRaw, true) << "No new data received.";
    // A time-out is not a failure: false is returned and the last error is left unchanged.
    return false;
}

int64_t FNetworkEndPoint::send(const void* bytes, std::size_t length)
{
    if (!m_open) {
        notOpen();
        return -1;
    }
    const auto* next = static_cast<const unsigned char*>(bytes);
    std::size_t left = length;
    const bool bounded = m_sendTimeout >= 0;
    // One deadline covers the whole call: with a 1000 ms send time-out, a first partial send after
    // 600 ms leaves 400 ms for the rest.
    const int64_t deadline = bounded ? m_sockets.nowMs() + m_sendTimeout : 0;
    FSocketFailure failure;
    // A send may move only part of the bytes; the rest follows until all are
    // gone, the socket fails, or the send time-out runs out.
    while (left > 0) {
        if (bounded) {
            const int64_t remaining = deadline - m_sockets.nowMs();
            // Once the deadline has passed, no wait is made and ready is 0, which gives the
            // time-out.
            const int ready =
                remaining > 0 ? m_sockets.waitWritable(m_socket, static_cast<int>(remaining), failure) : 0;
            if (ready < 0) {
                fail(failure);
                return -1;
            }
            if (ready == 0) {
                m_lastError = k_netTimedOut;
                ZIBBO_LOG(k_logNetworkRaw, true) << "Send timed out after " << (length - left) << " bytes.";
                return -1;
            }
        }
        // With a time-out the send must not wait, since waitWritable guards it, and a 0 result
        // loops back to waiting; without one the system send may wait until it moves bytes.
        const int64_t sent = m_sockets.send(m_socket, next, left, !bounded, failure);
        if (sent < 0) {
            fail(failure);
            return -1;
        }
        next += sent;
        left -= static_cast<std::size_t>(sent);
    }
    ZIBBO_LOG(k_logNetworkRaw, true) << "Sent " << length << " bytes of data";
    // Only a full transfer returns a count; a partial one ends in -1, and the count sent so far
    // appears only in the trace.
    return static_cast<int64_t>(length);
}

int64_t FNetworkEndPoint::receive(void* buffer, std::size_t size)
{
    if (!m_open) {
        notOpen();
        return -1;
    }
    // With a receive time-out set, a poll that finds nothing returns 0, the same value a closed
    // peer gives; peerClosed tells the two apart.
    if (m_receiveTimeout >= 0 && !poll(m_receiveTimeout)) return 0;
    FSocketFailure failure;
    const int64_t received = m_sockets.receive(m_socket, buffer, size, failure);
    if (received < 0) {
        fail(failure);
    } else if (received == 0 && size > 0) {
        m_peerClosed = true;
    }
    ZIBBO_LOG(k_logNetworkRaw, true) << "Received " << received << " bytes of data.";
    return received;
}

int64_t FNetworkEndPoint::sendStream(FInStream& stream)
{
    const int64_t size = stream.remaining();
    if (size <= 0) return 0;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // The whole remaining stream is buffered at once; gcount gives what read actually delivered,
    // and only that is sent.
    stream.read(bytes.data(), size);
    return send(bytes.data(), static_cast<std::size_t>(stream.gcount()));
}

int64_t FNetworkEndPoint::receiveStream(FOutStream& stream)
{
    // One call receives no more than the stream's buffer has room for.
    const int64_t size = stream.buffer()->remaining();
    if (size <= 0) return 0;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const int64_t received = receive(bytes.data(), bytes.size());
    if (received > 0) stream.write(bytes.data(), received);
    return received;
}
