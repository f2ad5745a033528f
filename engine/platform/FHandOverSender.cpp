/*
 * Makes one hand-over attempt: it connects to the socket path, requires the listener to run as the
 * same user, writes the whole record, then reads a four-byte reply, mapping each way this ends
 * onto a Result.
 */
#include "platform/FHandOverSender.h"

#include "platform/FHandOverRecord.h"

FHandOverSender::Result FHandOverSender::send(const std::string& socketPath,
                                              const std::vector<std::uint8_t>& record, std::int32_t& reply,
                                              const FUnixSocket::PeerUserLookup& peerUser)
{
    FUnixSocket::Connect connected = FUnixSocket::Connect::nobodyListening;
    const FUnixSocket socket = FUnixSocket::connectTo(socketPath, k_connectTimeoutMs, &connected);
    // A connect time-out means a copy listens but never took the queued connection, so it is
    // reported as notAccepted rather than as nobody listening.
    switch (connected) {
    case FUnixSocket::Connect::connected:
        break;
    case FUnixSocket::Connect::nobodyListening:
        return Result::nobodyListening;
    case FUnixSocket::Connect::timedOut:
        return Result::notAccepted;
    case FUnixSocket::Connect::stopped:
        return Result::stopped;
    }
    if (!socket.peerIsSameUser(peerUser)) return Result::foreignListener;
    socket.setTimeout(k_replyTimeoutMs);
    if (socket.writeAll(record.data(), record.size()) != FUnixSocket::Io::ok) return Result::noReply;
    std::uint8_t bytes[4];
    if (socket.readExact(bytes, sizeof bytes) != FUnixSocket::Io::ok) return Result::noReply;
    reply = static_cast<std::int32_t>(FHandOverRecord::getU32(bytes));
    return Result::replied;
}
