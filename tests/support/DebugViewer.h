#pragma once

// What a debug-channel viewer sees (zero-terminated messages), and a viewer
// for tests on the loopback interface.

#include "core/FLogChannel.h"
#include "net/FDebugChannelModule.h"
#include "support/EnvGuard.h"
#include "support/Loopback.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The messages of a recorded stream; a last message without its zero byte is
// kept with the marker "<unterminated>" so that a check can see it.
inline std::vector<std::string> splitMessages(const std::string& stream)
{
    std::vector<std::string> messages;
    std::size_t start = 0;
    for (std::size_t zero = stream.find('\0'); zero != std::string::npos; zero = stream.find('\0', start)) {
        messages.push_back(stream.substr(start, zero - start));
        start = zero + 1;
    }
    if (start < stream.size()) messages.push_back("<unterminated>" + stream.substr(start));
    return messages;
}

// The greeting of a connected channel: every log channel, last registered
// first, then the empty name.
inline std::vector<std::string> channelGreeting()
{
    std::vector<std::string> messages;
    for (const FLogChannel* channel = FLogChannel::first(); channel != nullptr; channel = channel->next)
        messages.push_back(std::string("MSG_LOG_TYPE&") + channel->name + "&");
    messages.push_back("MSG_LOG_TYPE&&");
    return messages;
}

// A viewer listening on a free port of 127.0.0.1, which it names in the
// channel's port variable while it lives: a debug channel made in this
// process with "/debug:127.0.0.1", or a game started from it, connects here
// whatever holds the channel's own port. One viewer at a time.
class DebugViewer
{
public:
    // A receive buffer size above 0 keeps the window of the connection small.
    explicit DebugViewer(int receiveBuffer = 0)
        : m_listener(loopback::listenOnFreePort(receiveBuffer)),
          m_port(FDebugChannelModule::k_portVariable,
                 m_listener.get() >= 0 ? std::to_string(loopback::portOf(m_listener.get())).c_str() : nullptr)
    {
    }

    bool isListening() const { return m_listener.get() >= 0; }

    // Takes the channel's connection once it comes within the time-out.
    bool accept(int timeoutMs)
    {
        m_connection.reset(loopback::acceptOne(m_listener.get(), timeoutMs));
        return isConnected();
    }
    bool isConnected() const { return m_connection.get() >= 0; }
    // Ends the connection from the viewer's side.
    void disconnect() { m_connection.reset(); }

    // Reads until `marker` has arrived (true), the channel closes or the time-out passes.
    bool readUntil(std::string_view marker, int timeoutMs)
    {
        return isConnected() && loopback::readUntil(m_connection.get(), m_stream, marker, timeoutMs);
    }
    // Reads until the channel closes (true) or the time-out passes.
    bool readToEnd(int timeoutMs)
    {
        return isConnected() && loopback::readToEnd(m_connection.get(), m_stream, timeoutMs);
    }

    // Everything read so far, and its messages.
    const std::string& stream() const { return m_stream; }
    std::vector<std::string> messages() const { return splitMessages(m_stream); }

private:
    loopback::Fd m_listener;
    EnvGuard m_port;
    loopback::Fd m_connection;
    std::string m_stream;
};

// A viewer's host that takes no connection: it listens on a free port of
// 127.0.0.1 with a queue of one, which it fills, so that the handshake of the
// next connection goes unanswered (the system keeps retrying it for about two
// minutes). It names its port in the channel's port variable while it lives.
class DroppingHost
{
public:
    DroppingHost()
        : m_listener(loopback::bindFreePort()),
          m_port(FDebugChannelModule::k_portVariable,
                 m_portNumber > 0 ? std::to_string(m_portNumber).c_str() : nullptr)
    {
        if (m_listener.get() < 0 || ::listen(m_listener.get(), 0) != 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_portNumber));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 8 && !m_full; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) return;
            m_fillers.push_back(fd);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) continue;
            pollfd entry{fd, POLLOUT, 0};
            // A handshake that does not finish soon is one the host dropped.
            m_full = errno == EINPROGRESS && ::poll(&entry, 1, 300) == 0;
        }
    }
    ~DroppingHost() { close(); }
    DroppingHost(const DroppingHost&) = delete;
    DroppingHost& operator=(const DroppingHost&) = delete;

    // The queue is full: the next connection is not answered.
    bool isDropping() const { return m_full; }
    int port() const { return m_portNumber; }
    // Stops listening: the next retry of a waiting handshake is refused.
    void close()
    {
        m_listener.reset();
        for (const int fd : m_fillers)
            ::close(fd);
        m_fillers.clear();
    }

private:
    loopback::Fd m_listener;
    int m_portNumber = m_listener.get() >= 0 ? loopback::portOf(m_listener.get()) : 0;
    EnvGuard m_port;
    std::vector<int> m_fillers;
    bool m_full = false;
};
