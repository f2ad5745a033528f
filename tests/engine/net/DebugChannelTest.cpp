#include "FakeSockets.h"

#include "core/FApplication.h"
#include "core/FLogStream.h"
#include "core/FThreadAlert.h"
#include "net/FDebugChannelModule.h"
#include "platform/FSocketPosix.h"
#include "support/DebugViewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <pthread.h>
#include <sstream>
#include <thread>

namespace {

FRefT<FString> line(const char* utf8)
{
    return makeSharedStringCopy(FString(utf8));
}

// Keeps what the process log (standard error) gets during a test.
class CapturedErrors
{
public:
    CapturedErrors() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(m_previous); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(DebugChannelTest, TheHostComesFromAFirstArgumentWrittenExactlySo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/debug:127.0.0.1", "127.0.0.1"},
        {"/debug:viewer /window:1", "viewer"},
        {"/debug:\"far host\" x", "far host"},
        {"/DEBUG:viewer", ""},
        {"/debug:", ""},
        {"x /debug:viewer", ""},
        {"", ""},
    };
    for (const auto& [commandLine, host] : cases)
        EXPECT_EQ(FDebugChannelModule::hostFromCommandLine(FString(commandLine)).toUtf8(), host)
            << commandLine;
}

TEST(DebugChannelTest, MessagesAreFieldsEachEndedByAnAmpersandThenAZeroByte)
{
    using namespace std::string_literals;
    EXPECT_EQ(FDebugChannelModule::composeMessage("MSG_CLEAR_WIDGETS", {}), "MSG_CLEAR_WIDGETS&\0"s);
    EXPECT_EQ(FDebugChannelModule::composeMessage("MSG_LOG", {"Release", "text"}),
              "MSG_LOG&Release&text&\0"s);
    EXPECT_EQ(FDebugChannelModule::composeMessage("MSG_LOG_TYPE", {""}), "MSG_LOG_TYPE&&\0"s);
    int a = 0;
    int b = 0;
    EXPECT_NE(FDebugChannelModule::objectText(&a), FDebugChannelModule::objectText(&b));
    EXPECT_EQ(FDebugChannelModule::objectText(&a).substr(0, 2), "0x");
}

TEST(DebugChannelTest, WithoutAUsableArgumentThePublishedChannelSendsNothing)
{
    for (const char* commandLine : {"", "/DEBUG:127.0.0.1", "/debug:nowhere", "/window:1"}) {
        FApplication application;
        FakeSockets sockets;
        {
            FDebugChannelModule module(sockets, line(commandLine));
            auto* channel = static_cast<FDebugChannelService*>(application.service(k_slotDebugChannel));
            ASSERT_EQ(channel, &module.service());
            EXPECT_FALSE(module.isConnected());
            channel->logLine("Release", "text");
            channel->assetNew(&module);
            channel->clearWidgets();
        }
        EXPECT_EQ(application.service(k_slotDebugChannel), nullptr);
        EXPECT_EQ(sockets.connects, 0) << commandLine;
        EXPECT_EQ(sockets.sendCalls, 0) << commandLine;
    }
}

TEST(DebugChannelTest, TheViewersPortIsTheChannelsOwnUnlessTheVariableNamesAnother)
{
    struct Case
    {
        const char* value; // null: unset
        int port;
        bool told; // the log says that the value was not taken
    };
    const Case cases[] = {
        {nullptr, 11111, false}, {"", 11111, false},   {"12345", 12345, false}, {"1", 1, false},
        {"65535", 65535, false}, {"0", 11111, true},   {"65536", 11111, true},  {"-80", 11111, true},
        {"80x", 11111, true},    {" 80", 11111, true}, {"viewer", 11111, true},
    };
    for (const Case& c : cases) {
        const EnvGuard variable(FDebugChannelModule::k_portVariable, c.value);
        CapturedErrors errors;
        EXPECT_EQ(FDebugChannelModule::viewerPort(), c.port) << (c.value ? c.value : "unset");
        EXPECT_EQ(errors.text().find("ZIBBO_DEBUG_PORT is not a port number") != std::string::npos, c.told)
            << (c.value ? c.value : "unset");
    }
}

TEST(DebugChannelTest, ALoopbackViewerGetsTheChannelsTheLogAndTheWidgetAndAssetEvents)
{
    DebugViewer viewer;
    ASSERT_TRUE(viewer.isListening());
    FApplication application;
    {
        auto module =
            std::make_unique<FDebugChannelModule>(FSocketPosix::instance(), line("/debug:127.0.0.1"));
        ASSERT_TRUE(module->isConnected());
        ASSERT_TRUE(viewer.accept(5000));
        {
            CapturedErrors errors;
            ZIBBO_LOG_PLAIN(k_logRelease, false) << FString(u"caf\u00e9 au lait");
        }
        FDebugChannelService& channel = module->service();
        const int parent = 0;
        const int widget = 0;
        const int asset = 0;
        const std::string p = FDebugChannelModule::objectText(&parent);
        const std::string w = FDebugChannelModule::objectText(&widget);
        const std::string a = FDebugChannelModule::objectText(&asset);
        channel.clearWidgets();
        channel.addWidget(&parent, &widget, "FButton 10,20");
        channel.reparentWidget(&widget, &parent);
        channel.assetNew(&asset);
        channel.assetName(&asset);
        channel.assetType(&asset);
        channel.assetState(&asset, 3);
        channel.assetDelete(&asset);
        channel.framesPerSecond(60);
        channel.ramAllocation(&asset, 4096);
        channel.ramDeallocation(&asset);
        channel.vramAllocation(1, 2, 3);
        channel.vramDeallocation(4);
        module.reset();
        ASSERT_TRUE(viewer.readToEnd(5000));

        std::vector<std::string> expected = channelGreeting();
        ASSERT_EQ(expected.front(), "MSG_LOG_TYPE&ShowNumTracks&");
        ASSERT_EQ(expected[expected.size() - 2], "MSG_LOG_TYPE&PANEL&");
        const std::vector<std::string> events = {
            "MSG_LOG&Release&caf- au lait&",
            "MSG_CLEAR_WIDGETS&",
            "MSG_ADD_WIDGET&" + p + "&" + w + "&FButton 10,20&",
            "MSG_REPARENT_WIDGET&" + w + "&" + p + "&",
            "MSG_ASSET_NEW&" + a + "&",
            "MSG_ASSET_NAME&" + a + "&" + a + "&",
            "MSG_ASSET_TYPE&" + a + "&FAsset&",
            "MSG_ASSET_STATE&" + a + "&3&",
            "MSG_ASSET_DELETE&" + a + "&",
            "MSG_FPS&60&",
            "MSG_RAM_ALLOCATION&" + a + "&4096&",
            "MSG_RAM_DEALLOCATION&" + a + "&",
            "MSG_VRAM_ALLOCATION&1&2&3&",
            "MSG_VRAM_DEALLOCATION&4&",
        };
        expected.insert(expected.end(), events.begin(), events.end());
        EXPECT_EQ(viewer.messages(), expected);
    }
}

TEST(DebugChannelTest, AViewerThatStopsReadingDoesNotHoldUpLogging)
{
    DebugViewer viewer(4096);
    ASSERT_TRUE(viewer.isListening());
    FApplication application;
    FDebugChannelModule module(FSocketPosix::instance(), line("/debug:127.0.0.1"));
    ASSERT_TRUE(module.isConnected());
    ASSERT_TRUE(viewer.accept(5000));

    // Far more than the connection can buffer; the viewer never reads.
    constexpr int k_lines = 2000;
    const std::string text(8192, 'L');
    CapturedErrors errors;
    auto logging = std::async(std::launch::async, [&] {
        for (int i = 0; i < k_lines; ++i)
            ZIBBO_LOG_PLAIN(k_logRelease, false) << text.c_str();
    });
    const bool finished = logging.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!finished) viewer.disconnect(); // a send blocked for good: end it so that the test can end
    logging.wait();
    ASSERT_TRUE(finished) << "logging froze behind the stalled viewer";
    EXPECT_FALSE(module.isConnected());
    const std::string log = errors.text();
    EXPECT_EQ(occurrences(log, "Debug channel closed: the viewer stopped reading."), 1u);
    EXPECT_EQ(occurrences(log, text), static_cast<std::size_t>(k_lines));
}

// A viewer's host that takes no connection holds the start up for the
// connect time-out at most; the game then runs without the viewer and the log
// says so once.
TEST(DebugChannelTest, AHostThatTakesNoConnectionIsGivenUpAfterTheConnectTimeOut)
{
    DroppingHost host;
    ASSERT_TRUE(host.isDropping());
    FApplication application;
    CapturedErrors errors;
    const auto start = std::chrono::steady_clock::now();
    auto made = std::async(std::launch::async, [] {
        return std::make_unique<FDebugChannelModule>(FSocketPosix::instance(), line("/debug:127.0.0.1"));
    });
    const bool ended = made.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A connect still waiting is refused at its next retry once nobody listens.
    if (!ended) host.close();
    const std::unique_ptr<FDebugChannelModule> module = made.get();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ended) << "the connect waited for the host";
    EXPECT_FALSE(module->isConnected());
    EXPECT_GE(took, std::chrono::milliseconds(FDebugChannelModule::k_connectTimeoutMs));
    EXPECT_LT(took, std::chrono::milliseconds(FDebugChannelModule::k_connectTimeoutMs + 5000));
    EXPECT_EQ(
        occurrences(errors.text(), "Debug channel: no viewer at 127.0.0.1:" + std::to_string(host.port()) +
                                       " (it did not answer in time); running without it."),
        1u)
        << errors.text();
}

// A name server that never answers: each look-up waits until the test lets
// it go (when it ends), and counts that it began.
class SilentResolver
{
public:
    SilentResolver()
        : m_gate(std::make_shared<Gate>()), m_sockets([gate = m_gate](const std::string&) {
              std::unique_lock<std::mutex> guard(gate->lock);
              ++gate->begun;
              gate->changed.notify_all();
              gate->changed.wait(guard, [&] { return gate->open; });
              return FSocketPosix::LookUpAnswer{EAI_AGAIN, 0, 0};
          })
    {
    }
    ~SilentResolver() { letGo(); }
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;

    FSocketPosix& sockets() { return m_sockets; }
    // True once a look-up has begun; false when the time ran out first.
    bool waitForLookUp()
    {
        std::unique_lock<std::mutex> guard(m_gate->lock);
        return m_gate->changed.wait_for(guard, std::chrono::seconds(20), [&] { return m_gate->begun > 0; });
    }
    // Every look-up answers that the name server failed.
    void letGo()
    {
        const std::lock_guard<std::mutex> guard(m_gate->lock);
        m_gate->open = true;
        m_gate->changed.notify_all();
    }

private:
    // Shared with the look-ups, which may outlive this object.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        int begun = 0;
        bool open = false;
    };
    std::shared_ptr<Gate> m_gate;
    FSocketPosix m_sockets;
};

// A name server that never answers holds the start no longer than the
// connect's bound, and a stop asked meanwhile ends the look-up at once; the
// game then runs without the viewer and the log says so once.
TEST(DebugChannelTest, ALookUpThatNeverAnswersIsGivenUpAtTheBoundOrAtAStop)
{
    const struct
    {
        const char* what;
        bool stop;
        int32_t boundMs;
        const char* why;
    } cases[] = {
        {"the bound runs out", false, 300, " (its name was not found in time); running without it."},
        {"a stop is asked", true, 60000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SilentResolver resolver;
        FApplication application;
        CapturedErrors errors;
        auto made = std::async(std::launch::async, [&] {
            return std::make_unique<FDebugChannelModule>(resolver.sockets(), line("/debug:viewer.example"),
                                                         FDebugChannelModule::k_sendTimeoutMs, c.boundMs);
        });
        const bool lookedUp = resolver.waitForLookUp();
        if (c.stop) FApplication::askToStop();
        const bool ended = made.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A look-up still waited for ends once the name server answers.
        if (!ended) resolver.letGo();
        const std::unique_ptr<FDebugChannelModule> module = made.get();
        FApplication::forgetStopRequest();
        // The stop was told to this thread too; there is no start here to end.
        FThreadAlert::current()->dropQueuedCalls();
        EXPECT_TRUE(lookedUp);
        EXPECT_TRUE(ended) << "the look-up held the start up";
        EXPECT_FALSE(module->isConnected());
        const std::string said =
            "Debug channel: no viewer at viewer.example:" + std::to_string(FDebugChannelModule::viewerPort());
        EXPECT_EQ(occurrences(errors.text(), said + c.why), 1u) << errors.text();
    }
}

namespace {
void ignoreSignal(int) {}
} // namespace

// A stop asked for meanwhile ends the wait for the host at once, however
// long the connect may take: a signal that reaches the waiting thread
// (SIGTERM, which the platform layer handles), or the stop that the signal
// asks for, whichever thread the signal reached.
TEST(DebugChannelTest, AStopEndsTheWaitForAHostThatTakesNoConnection)
{
    for (const bool signalTheThread : {true, false}) {
        SCOPED_TRACE(signalTheThread ? "a signal to the waiting thread" : "a stop asked from another thread");
        DroppingHost host;
        ASSERT_TRUE(host.isDropping());
        FApplication application;
        struct sigaction handled
        {
        };
        handled.sa_handler = &ignoreSignal;
        struct sigaction previous
        {
        };
        ASSERT_EQ(sigaction(SIGTERM, &handled, &previous), 0);
        std::promise<pthread_t> connecting;
        std::promise<void> done;
        std::unique_ptr<FDebugChannelModule> module;
        std::thread maker([&] {
            connecting.set_value(pthread_self());
            module = std::make_unique<FDebugChannelModule>(FSocketPosix::instance(), line("/debug:127.0.0.1"),
                                                           FDebugChannelModule::k_sendTimeoutMs, 60000);
            done.set_value();
        });
        const pthread_t thread = connecting.get_future().get();
        std::future<void> finished = done.get_future();
        EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        const auto signalled = std::chrono::steady_clock::now();
        if (signalTheThread)
            pthread_kill(thread, SIGTERM);
        else
            FApplication::askToStop();
        const bool ended = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        const auto took = std::chrono::steady_clock::now() - signalled;
        if (!ended) host.close();
        maker.join();
        sigaction(SIGTERM, &previous, nullptr);
        FApplication::forgetStopRequest();
        // The stop was told to this thread too; there is no start here to end.
        FThreadAlert::current()->dropQueuedCalls();
        EXPECT_TRUE(ended) << "the connect waited for the host";
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_FALSE(module->isConnected());
    }
}

} // namespace
