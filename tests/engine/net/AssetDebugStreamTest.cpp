// A viewer on the loopback interface follows one real asset through the debug
// channel: made and named while its screen file is read, loaded by its first
// user on another thread (as a screen-load worker would), let go of by its
// last user and deleted when its folder is unbound. The channel speaks to the
// debug port; the sockets under it send that connection to the port this
// test's viewer was given, so no fixed port is needed.
#include "DebugStream.h"
#include "Loopback.h"

#include "core/FAssetReportListener.h"
#include "engine/asset/ScreenTestSupport.h"
#include "net/FDebugChannelModule.h"
#include "platform/FSocketPosix.h"

#include <gtest/gtest.h>

#include <thread>

using namespace assettest;

namespace {

// The system's sockets, with every connection made to `port` instead.
class ViewerPortSockets : public FSocketSystem
{
public:
    explicit ViewerPortSockets(int port) : m_port(static_cast<std::uint16_t>(port)) {}

    bool parseNumericHost(const char* text, std::uint32_t& address) override
    {
        return m_system.parseNumericHost(text, address);
    }
    bool resolveHost(const char* name, std::uint32_t& address, FSocketFailure& failure) override
    {
        return m_system.resolveHost(name, address, failure);
    }
    Handle open(FSocketFailure& failure) override { return m_system.open(failure); }
    bool close(Handle socket, FSocketFailure& failure) override { return m_system.close(socket, failure); }
    bool connect(Handle socket, const Address& to, FSocketFailure& failure) override
    {
        Address redirected = to;
        redirected.port = htons(m_port);
        return m_system.connect(socket, redirected, failure);
    }
    bool bind(Handle socket, const Address& at, FSocketFailure& failure) override
    {
        return m_system.bind(socket, at, failure);
    }
    bool listen(Handle socket, int backlog, FSocketFailure& failure) override
    {
        return m_system.listen(socket, backlog, failure);
    }
    Handle accept(Handle socket, Address& peer, FSocketFailure& failure) override
    {
        return m_system.accept(socket, peer, failure);
    }
    bool localAddress(Handle socket, Address& address, FSocketFailure& failure) override
    {
        return m_system.localAddress(socket, address, failure);
    }
    bool peerAddress(Handle socket, Address& address, FSocketFailure& failure) override
    {
        return m_system.peerAddress(socket, address, failure);
    }
    int waitReadable(Handle socket, int timeoutMs, FSocketFailure& failure) override
    {
        return m_system.waitReadable(socket, timeoutMs, failure);
    }
    int waitWritable(Handle socket, int timeoutMs, FSocketFailure& failure) override
    {
        return m_system.waitWritable(socket, timeoutMs, failure);
    }
    std::int64_t send(Handle socket, const void* data, std::size_t size, bool wait,
                      FSocketFailure& failure) override
    {
        return m_system.send(socket, data, size, wait, failure);
    }
    std::int64_t receive(Handle socket, void* buffer, std::size_t size, FSocketFailure& failure) override
    {
        return m_system.receive(socket, buffer, size, failure);
    }
    std::int64_t nowMs() override { return m_system.nowMs(); }

private:
    FSocketPosix& m_system = FSocketPosix::instance();
    std::uint16_t m_port;
};

FRefT<FString> commandLine(const char* utf8)
{
    return makeSharedStringCopy(FString(utf8));
}

// The asset messages of a stream, in order.
std::vector<std::string> assetMessages(const std::string& stream)
{
    std::vector<std::string> found;
    for (const std::string& message : splitMessages(stream)) {
        if (message.rfind("MSG_ASSET_", 0) == 0) found.push_back(message);
    }
    return found;
}

class AssetDebugStreamTest : public ScreenTest
{
protected:
    loopback::Fd listener{loopback::listenOn(0)};
    ViewerPortSockets sockets{loopback::portOf(listener.get())};
};

} // namespace

TEST_F(AssetDebugStreamTest, AViewerFollowsAnAssetFromItsScreenFileToItsDeletion)
{
    ASSERT_GE(listener.get(), 0);
    // Decoded at its first user, and unloaded with its source at its last.
    ScreenFile file;
    file.records.push_back(rawAsset(42, FAsset::k_flagLoadOnUse | FAsset::k_flagUnloadWhenUnused));
    writeFolder(7, file);

    auto channel = std::make_unique<FDebugChannelModule>(sockets, commandLine("/debug:127.0.0.1"));
    ASSERT_TRUE(channel->isConnected());
    loopback::Fd viewer(loopback::acceptOne(listener.get(), 5000));
    ASSERT_GE(viewer.get(), 0);

    screens.readScreenFile(nullptr, 7, 1, 0, false);
    FRawData* asset = rawOf(42);
    ASSERT_NE(asset, nullptr);
    const std::string a = FDebugChannelModule::objectText(asset);
    std::thread worker([asset] { asset->addUser(); });
    worker.join();
    EXPECT_TRUE(asset->isLoaded());
    asset->dropUser();
    EXPECT_FALSE(asset->isLoaded());
    screens.unbind(7);
    ASSERT_EQ(rawOf(42), nullptr);

    channel.reset();
    std::string stream;
    ASSERT_TRUE(loopback::readToEnd(viewer.get(), stream, 5000));
    const std::vector<std::string> greeting = channelGreeting();
    const std::vector<std::string> messages = splitMessages(stream);
    ASSERT_GE(messages.size(), greeting.size());
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + greeting.size()), greeting);
    EXPECT_EQ(assetMessages(stream), (std::vector<std::string>{
                                         "MSG_ASSET_NEW&" + a + "&",
                                         "MSG_ASSET_TYPE&" + a + "&FAsset&",
                                         // Once by its entry, once by the screen-file reader.
                                         "MSG_ASSET_NAME&" + a + "&" + a + "&",
                                         "MSG_ASSET_NAME&" + a + "&" + a + "&",
                                         // The first candidate replaces any source, then is attached.
                                         "MSG_ASSET_STATE&" + a + "&0&",
                                         "MSG_ASSET_STATE&" + a + "&1&",
                                         // Loaded by the worker.
                                         "MSG_ASSET_STATE&" + a + "&4&",
                                         // Released: back to waiting for a load.
                                         "MSG_ASSET_STATE&" + a + "&3&",
                                         "MSG_ASSET_DELETE&" + a + "&",
                                     }));
}

TEST_F(AssetDebugStreamTest, OnlyAConnectedChannelTakesAssetReports)
{
    {
        FDebugChannelModule unconnected(sockets, commandLine(""));
        EXPECT_EQ(FAssetReportListener::active(), nullptr);
    }
    EXPECT_EQ(FAssetReportListener::active(), nullptr);
    FDebugChannelModule connected(sockets, commandLine("/debug:127.0.0.1"));
    ASSERT_TRUE(connected.isConnected());
    EXPECT_EQ(FAssetReportListener::active(), &connected.service());
}
