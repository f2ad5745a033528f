#pragma once

// Streams the log, widget trees and asset events to a remote viewer when the
// program starts with "/debug:<host>" as its first argument: one TCP
// connection to the host's port 11111, decided once at construction and
// never read from. Each message is its text followed by one zero byte.
// ZIBBO_DEBUG_PORT names another port, so that a test's viewer can listen on
// whichever port is free while another program (a viewer) holds 11111.
//
// The connection is made while the modules are built, before the game
// shows anything: a host whose name is not found within the connect
// time-out, or that drops the connection (or never answers), is given up
// after that time-out, or at once when a stop is asked meanwhile (a signal),
// and the game runs without the viewer; the log says so once.
//
// Log lines arrive under the log lock, so a viewer that stops reading must
// not hold every logging thread: a message that cannot go out within the send
// time-out closes the channel, and the log says so once.

#include "core/FModule.h"
#include "core/FRef.h"
#include "core/FString.h"
#include "net/FDebugChannelService.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class FNetworkEndPoint;
class FSocketSystem;

class FDebugChannelModule : public FModule
{
public:
    static constexpr int k_priority = 2;
    static constexpr int k_port = 11111;
    static constexpr const char* k_portVariable = "ZIBBO_DEBUG_PORT";
    static constexpr int32_t k_sendTimeoutMs = 250;
    static constexpr int32_t k_connectTimeoutMs = 3000;

    FDebugChannelModule(FSocketSystem& sockets, const FRefT<FString>& commandLine,
                        int32_t sendTimeoutMs = k_sendTimeoutMs,
                        int32_t connectTimeoutMs = k_connectTimeoutMs);
    ~FDebugChannelModule() override;

    int priority() const override { return k_priority; }

    bool isConnected() const;
    FDebugChannelService& service() { return *m_service; }

    // The host named by a first argument "/debug:<host>" (case as written),
    // or empty text.
    static FString hostFromCommandLine(const FString& commandLine);
    // "NAME&field&...&" and the zero byte.
    static std::string composeMessage(std::string_view name, std::initializer_list<std::string_view> fields);
    // The text that identifies an object in messages.
    static std::string objectText(const void* object);
    // The port the channel connects to: k_port, unless k_portVariable holds
    // a port number (1 to 65535).
    static int viewerPort();

private:
    class Service final : public FDebugChannelService
    {
    public:
        explicit Service(FDebugChannelModule& owner);
        bool isReporting() const override { return m_owner.m_connected.load(std::memory_order_relaxed); }
        void logLine(const char* channel, const char* text) override;
        void logType(const char* channel) override;
        void ramAllocation(const void* block, uint32_t size) override;
        void ramDeallocation(const void* block) override;
        void framesPerSecond(int fps) override;
        void vramAllocation(int a, int b, int c) override;
        void vramDeallocation(int a) override;
        void clearWidgets() override;
        void addWidget(const void* parent, const void* widget, const char* description) override;
        void reparentWidget(const void* widget, const void* parent) override;
        void assetNew(const void* asset) override;
        void assetName(const void* asset) override;
        void assetType(const void* asset) override;
        void assetState(const void* asset, int state) override;
        void assetDelete(const void* asset) override;

    private:
        void send(std::string_view name, std::initializer_list<std::string_view> fields);

        FDebugChannelModule& m_owner;
    };

    void connect(FSocketSystem& sockets, const FString& host, int32_t sendTimeoutMs,
                 int32_t connectTimeoutMs);
    void send(const std::string& message);

    // Whole messages go out one at a time, whichever thread sends them.
    mutable std::mutex m_sendLock;
    std::unique_ptr<FNetworkEndPoint> m_endPoint;
    // Whether m_endPoint is set, for the senders' quick look before they
    // format anything.
    std::atomic<bool> m_connected{false};
    std::unique_ptr<Service> m_service;
};
