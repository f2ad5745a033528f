// A viewer on the loopback interface follows one real asset through the debug
// channel: made and named while its screen file is read, loaded by its first
// user on another thread (as a screen-load worker would), let go of by its
// last user and deleted when its folder is unbound. The viewer listens on a
// free port and names it to the channel, so no fixed port is needed.
#include "core/FAssetReportListener.h"
#include "engine/asset/ScreenTestSupport.h"
#include "net/FDebugChannelModule.h"
#include "platform/FSocketPosix.h"
#include "support/DebugViewer.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using namespace assettest;

namespace {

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
    DebugViewer viewer;
    FSocketPosix& sockets = FSocketPosix::instance();
};

} // namespace

TEST_F(AssetDebugStreamTest, AViewerFollowsAnAssetFromItsScreenFileToItsDeletion)
{
    ASSERT_TRUE(viewer.isListening());
    // Decoded at its first user, and unloaded with its source at its last.
    ScreenFile file;
    file.records.push_back(rawAsset(42, FAsset::k_flagLoadOnUse | FAsset::k_flagUnloadWhenUnused));
    writeFolder(7, file);

    auto channel = std::make_unique<FDebugChannelModule>(sockets, commandLine("/debug:127.0.0.1"));
    ASSERT_TRUE(channel->isConnected());
    ASSERT_TRUE(viewer.accept(5000));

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
    ASSERT_TRUE(viewer.readToEnd(5000));
    const std::vector<std::string> greeting = channelGreeting();
    const std::vector<std::string> messages = viewer.messages();
    ASSERT_GE(messages.size(), greeting.size());
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + greeting.size()), greeting);
    EXPECT_EQ(assetMessages(viewer.stream()),
              (std::vector<std::string>{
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
    ASSERT_TRUE(viewer.isListening());
    const int asset = 0;
    const std::string a = FDebugChannelModule::objectText(&asset);
    FAssetReportListener::report(FAssetReportListener::Event::created, &asset);
    {
        FDebugChannelModule unconnected(sockets, commandLine(""));
        FAssetReportListener::report(FAssetReportListener::Event::created, &asset);
    }
    auto connected = std::make_unique<FDebugChannelModule>(sockets, commandLine("/debug:127.0.0.1"));
    ASSERT_TRUE(connected->isConnected());
    ASSERT_TRUE(viewer.accept(5000));
    FAssetReportListener::report(FAssetReportListener::Event::stateChanged, &asset, 4);
    connected.reset();
    FAssetReportListener::report(FAssetReportListener::Event::deleted, &asset);
    ASSERT_TRUE(viewer.readToEnd(5000));
    EXPECT_EQ(assetMessages(viewer.stream()), std::vector<std::string>{"MSG_ASSET_STATE&" + a + "&4&"});
}

namespace {
// A listener in slot 9 that notes, at each call, whether another thread
// could take the log lock meanwhile.
class LockProbe final : public FAssetReportListener
{
public:
    explicit LockProbe(FApplication& application)
        : FAssetReportListener(application.serviceSlot(k_slotDebugChannel)), m_application(application)
    {
    }
    bool isReporting() const override { return true; }
    void logLine(const char*, const char*) override {}
    void assetNew(const void*) override { probe("new"); }
    void assetName(const void*) override { probe("name"); }
    void assetType(const void*) override { probe("type"); }
    void assetState(const void*, int state) override { probe("state " + std::to_string(state)); }
    void assetDelete(const void*) override { probe("delete"); }

    std::vector<std::string> calls;

private:
    void probe(const std::string& call)
    {
        const bool othersCouldLock = std::async(std::launch::async, [this] {
                                         if (!m_application.logLock().tryLock()) return false;
                                         m_application.logLock().unlock();
                                         return true;
                                     }).get();
        calls.push_back(call + (othersCouldLock ? " unlocked" : " locked"));
    }

    FApplication& m_application;
};
} // namespace

// The channel leaves its slot under the log lock; a report that found it
// there holds that lock until its call is done, so the channel cannot be
// destroyed under a report that another thread is making.
TEST(AssetReportTest, EveryReportIsMadeUnderTheLockTheChannelLeavesItsSlotUnder)
{
    FApplication application;
    LockProbe probe(application);
    const int asset = 0;
    using Event = FAssetReportListener::Event;
    FAssetReportListener::report(Event::created, &asset);
    FAssetReportListener::report(Event::named, &asset);
    FAssetReportListener::report(Event::typed, &asset);
    FAssetReportListener::report(Event::stateChanged, &asset, 2);
    FAssetReportListener::report(Event::deleted, &asset);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"new locked", "name locked", "type locked",
                                                     "state 2 locked", "delete locked"}));
}
