#pragma once

// The system's TCP sockets through POSIX calls (IPv4), names looked up with
// getaddrinfo, errno and resolver errors reduced to the engine's codes.
//
// getaddrinfo cannot be interrupted, and a name server that never answers
// holds it for minutes: each look-up runs on a thread of its own, which owns
// everything it touches, and the caller waits for it within its bound. A
// look-up given up on ends on its own later, and nobody reads its answer.

#include "net/FSocketSystem.h"

#include <functional>
#include <string>

class FSocketPosix final : public FSocketSystem
{
public:
    // What one look-up of a name found: the getaddrinfo result (EAI_...,
    // 0 when found), errno for EAI_SYSTEM, and the first IPv4 address.
    struct LookUpAnswer
    {
        int result = 0;
        int systemError = 0;
        std::uint32_t address = 0;
    };
    // Looks one name up, blocking as long as it takes. Runs on the look-up's
    // own thread, which keeps its own copy.
    using LookUp = std::function<LookUpAnswer(const std::string& name)>;

    // The one instance the program's modules share.
    static FSocketPosix& instance();

    // Names are looked up with getaddrinfo...
    FSocketPosix();
    // ...or with `lookUp` (tests put a resolver there that never answers).
    explicit FSocketPosix(LookUp lookUp);

    bool parseNumericHost(const char* text, std::uint32_t& address) override;
    bool resolveHost(const char* name, std::uint32_t& address, int timeoutMs,
                     FSocketFailure& failure) override;

    Handle open(FSocketFailure& failure) override;
    bool close(Handle socket, FSocketFailure& failure) override;
    bool connect(Handle socket, const Address& to, int timeoutMs, FSocketFailure& failure) override;
    bool bind(Handle socket, const Address& at, FSocketFailure& failure) override;
    bool listen(Handle socket, int backlog, FSocketFailure& failure) override;
    Handle accept(Handle socket, Address& peer, FSocketFailure& failure) override;
    bool localAddress(Handle socket, Address& address, FSocketFailure& failure) override;
    bool peerAddress(Handle socket, Address& address, FSocketFailure& failure) override;
    int waitReadable(Handle socket, int timeoutMs, FSocketFailure& failure) override;
    int waitWritable(Handle socket, int timeoutMs, FSocketFailure& failure) override;
    std::int64_t send(Handle socket, const void* data, std::size_t size, bool wait,
                      FSocketFailure& failure) override;
    std::int64_t receive(Handle socket, void* buffer, std::size_t size, FSocketFailure& failure) override;
    std::int64_t nowMs() override;

    // The engine code of an errno value.
    static FNetworkError codeOfErrno(int error);
    // The engine code of a getaddrinfo result (EAI_...).
    static FNetworkError codeOfResolverError(int error);

private:
    LookUp m_lookUp;
};
