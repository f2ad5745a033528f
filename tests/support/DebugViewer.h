#pragma once

// What a debug-channel viewer sees (zero-terminated messages), and a viewer
// for tests on the loopback interface.

#include "core/FLogChannel.h"
#include "net/FDebugChannelModule.h"
#include "support/EnvGuard.h"
#include "support/Loopback.h"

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
