#pragma once

#include "platform/FUnixSocket.h"

#include <cstdint>
#include <string>
#include <vector>

// The second copy's end of the hand-over: one connection to the running copy's
// socket, one record out, one 32-bit reply back.
struct FHandOverSender
{
    enum class Result {
        nobodyListening,
        noReply, // connected, but the record was dropped or the reply did not come in time
        replied,
        // Another user listens there (the folder should keep everyone else
        // out, but the command line must never go to a stranger).
        foreignListener,
        // A copy listens, but took no connection within the connect time-out
        // (its queue stayed full).
        notAccepted,
        // A stop was asked while the connection waited.
        stopped,
    };

    // The running copy answers as soon as it has queued the text; waiting
    // longer than this means it is stuck, and the caller counts a failed try.
    static constexpr int k_replyTimeoutMs = 5000;
    // A running copy takes the connection as soon as it is free to; a queue
    // that stays full this long means it is stuck.
    static constexpr int k_connectTimeoutMs = 5000;

    static Result send(const std::string& socketPath, const std::vector<std::uint8_t>& record,
                       std::int32_t& reply, const FUnixSocket::PeerUserLookup& peerUser = {});
};
