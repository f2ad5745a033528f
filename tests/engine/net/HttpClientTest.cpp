/*
 * Exercises FHttpClient from URL splitting and request text, through GET jobs on the network
 * module's thread, to POST replies read on the calling thread, multipart boundaries and connection
 * failures. Each test observes the client in two ways. NetworkEvents, sitting in the application's
 * notification slot, records what the client reports. HttpPeer, or FakeSockets where time or
 * faults must be scripted, records the raw requests and feeds back scripted replies. Tests that
 * need a predictable random draw put CountingRandom into the application's random slot before
 * creating the client.
 */
#include "FakeSockets.h"
#include "HttpPeer.h"
#include "NetworkEvents.h"

#include "core/FApplication.h"
#include "core/FRandomService.h"
#include "core/FString.h"
#include "net/FHttpClient.h"
#include "net/FNetworkModule.h"
#include "platform/FSocketPosix.h"

#include <gtest/gtest.h>

namespace {

using Event = NetworkEvents::Event;

// The client's entry points take shared FString references, so test literals are copied into one.
FRefT<FString> text(const std::string& utf8)
{
    return makeSharedStringCopy(FString(utf8.c_str()));
}

// Draws 0, 1, 2 ... so that a boundary is known in advance.
class CountingRandom : public FRandomService
{
public:
    // Registering in the application's random slot replaces the service that client code draws
    // from, for as long as this object lives.
    explicit CountingRandom(FApplication& application) : FRandomService(application.serviceSlot(k_slotRandom))
    {
    }
    // Ignoring the seed keeps the sequence 0, 1, 2 ... whatever a caller seeds.
    void seed(uint32_t) override {}
    // The counter is taken modulo the span and added to lo, so range(10, 12) yields 10, 11, 12,
    // 10, ... and advances the same counter that next() uses.
    uint32_t range(uint32_t lo, uint32_t hi) override { return lo + m_next++ % (hi - lo + 1); }
    uint32_t next() override { return m_next++; }

private:
    uint32_t m_next = 0;
};

// m_events is declared after m_application, so it is built after the application and registers in
// that application's notification slot. m_sockets is the process-wide POSIX layer, used by every
// test that needs real loopback sockets.
class HttpClientTest : public ::testing::Test
{
protected:
    FApplication m_application;
    NetworkEvents m_events{m_application};
    FSocketPosix& m_sockets = FSocketPosix::instance();
};

TEST_F(HttpClientTest, UrlsSplitIntoHostAndPath)
{
    struct Case
    {
        const char* url;
        const char* host;
        const char* path;
    } const cases[] = {
        {"http://example.test/a/b.txt", "example.test", "/a/b.txt"},
        {"example.test/a", "example.test", "/a"},
        {"HTTP://example.test/a", "HTTP:", "//example.test/a"},
        {"http://example.test", "example.test", "/"},
        {"", "", "/"},
    };
    for (const Case& c : cases) {
        FString host;
        FString path;
        FHttpClient::splitUrl(FString(c.url), host, path);
        EXPECT_EQ(host.toUtf8(), c.host) << c.url;
        EXPECT_EQ(path.toUtf8(), c.path) << c.url;
    }
}

// The Host line gains ":port" only when the port is not 80. A version that matches neither
// constant, such as 7, leaves the version token off the request line altogether.
TEST_F(HttpClientTest, GetRequestsCarryTheVersionAndTheHostLine)
{
    struct Case
    {
        int32_t version;
        int32_t port;
        const char* request;
    } const cases[] = {
        {FHttpClient::k_http10, 80, "GET /a/b.txt HTTP/1.0\r\nHost: H\r\n\r\n"},
        {FHttpClient::k_http11, 80, "GET /a/b.txt HTTP/1.1\r\nHost: H\r\n\r\n"},
        {FHttpClient::k_http10, 8080, "GET /a/b.txt HTTP/1.0\r\nHost: H:8080\r\n\r\n"},
        {7, 80, "GET /a/b.txt\r\nHost: H\r\n\r\n"},
    };
    for (const Case& c : cases) {
        FHttpClient client(m_sockets, c.version, c.port);
        EXPECT_EQ(client.getRequestText(FString("H"), FString("/a/b.txt")), c.request);
    }
}

// Both versions share one module and its running network thread. Each version gets its own peer
// and client, which is released before the next version starts.
TEST_F(HttpClientTest, GetJobsRunOnTheNetworkThreadOneConnectionEach)
{
    FNetworkModule module(m_sockets);
    module.launch();
    module.run();
    for (int32_t version : {FHttpClient::k_http10, FHttpClient::k_http11}) {
        // The reply comes in small pieces, so the header completes across several reads.
        HttpPeer peer({"HTTP/1.1 200 OK\r\nCont", "ent-Length: 5\r\n", "\r\nhel", "lo"}, true, 5, 2);
        // The peer serves two connections, pausing 5 ms between pieces. Two getUrl calls therefore
        // give two separate connections, each with its own getSent, reply and disconnected.
        FRefT<FHttpClient> client = module.createHttpClient(version, peer.port());
        for (int round = 0; round < 2; ++round)
            client->getUrl(text("http://127.0.0.1/files/x.txt"));
        // waitFor is bounded at 10 seconds, so a lost event fails the comparison below instead of
        // hanging. The strict order shows the second job starting only after the first has
        // disconnected.
        const std::vector<Event> events = m_events.waitFor(6);
        const Event once[] = {{"getSent", 0, {}}, {"reply", 0, "hello"}, {"disconnected", 0, {}}};
        EXPECT_EQ(events, (std::vector<Event>{once[0], once[1], once[2], once[0], once[1], once[2]}));
        // Clearing the recorded events here keeps this version's events out of the next version's
        // count of six.
        m_events.take();
        // The Host line carries the peer's port because the peer never listens on 80.
        const std::string expected = std::string("GET /files/x.txt ") +
                                     (version == 0 ? "HTTP/1.0" : "HTTP/1.1") +
                                     "\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n\r\n";
        EXPECT_EQ(peer.requests(), (std::vector<std::string>{expected, expected}));
        module.releaseHttpClient(client);
    }
    // The network thread is asked to stop and is given at most 5000 ms to finish.
    module.requestStop();
    EXPECT_TRUE(module.waitStopped(5000));
}

// events lists what is expected after the "postSent" that every case starts with. status and
// reason are what the client reports once readReplyDefault returns.
struct ReplyCase
{
    const char* name;
    std::vector<std::string> pieces;
    bool closeAfter;
    bool result;
    std::vector<Event> events; // after "postSent"
    int32_t status;
    const char* reason;
};

TEST_F(HttpClientTest, RepliesToAPostAreReadOnTheCallersThread)
{
    // One header line of more than 1500 bytes, which the client is expected to reject as a bad
    // reply.
    const std::string longHeader = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(1500, 'f') + "\r\n\r\nbody";
    // In the failing cases whose status line never arrived, 200 and "OK" are still expected, so
    // these are the values the client reports when no status line was read.
    const ReplyCase cases[] = {
        {"200 with length",
         {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody"},
         false,
         true,
         {{"reply", 0, "body"}},
         200,
         "OK"},
        {"200 without length",
         {"HTTP/1.0 200 Fine\r\n\r\nall of", " it"},
         true,
         true,
         {{"reply", 0, "all of it"}},
         200,
         "Fine"},
        {"404",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnah"},
         false,
         false,
         {{"failed", 404, {}}},
         404,
         "Not Found"},
        {"100 Continue first",
         {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
         false,
         true,
         {{"reply", 0, "ok"}},
         200,
         "OK"},
        {"long header", {longHeader}, true, false, {{"failed", FHttpClient::k_failBadReply, {}}}, 200, "OK"},
        {"peer closes early",
         {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly this"},
         true,
         false,
         {{"failed", FHttpClient::k_failBadReply, {}}},
         200,
         "OK"},
        {"peer never answers", {}, false, false, {{"failed", FHttpClient::k_failTimeout, {}}}, 200, "OK"},
    };
    // Each case uses a fresh peer and client. A peer with closeAfter false stays silent but
    // connected, so only the 300 ms reply timeout ends the "peer never answers" case.
    for (const ReplyCase& c : cases) {
        HttpPeer peer(c.pieces, c.closeAfter, 2);
        FHttpClient client(m_sockets, FHttpClient::k_http10, peer.port());
        client.setReplyTimeout(300);
        const std::string form = "a=1&b=2";
        ASSERT_TRUE(client.post(text("127.0.0.1"), text("/form"), form.data(),
                                static_cast<uint32_t>(form.size()), "application/x-www-form-urlencoded"))
            << c.name;
        // A 404 counts as failure and is reported with the status itself as the failure code. "200
        // without length" reads its body until the peer closes. "peer closes early" closes after 9
        // of the 100 declared bytes.
        EXPECT_EQ(client.readReplyDefault(), c.result) << c.name;
        std::vector<Event> expected = {{"postSent", 0, {}}};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(m_events.take(), expected) << c.name;
        EXPECT_EQ(client.status(), c.status) << c.name;
        EXPECT_EQ(client.reason()->toUtf8(), c.reason) << c.name;
        // The peer records the request before it writes any reply piece, so by now exactly one
        // request is recorded.
        client.close();
        const std::vector<std::string> requests = peer.requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        // Content-Length 7 is the length of "a=1&b=2".
        EXPECT_EQ(requests[0],
                  "POST /form HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\n" +
                      form)
            << c.name;
    }
}

// With CountingRandom in the random slot, the boundary comes out as the fixed 32-character text
// below.
TEST_F(HttpClientTest, AMultipartPostDeclaresItsBoundary)
{
    CountingRandom random(m_application);
    HttpPeer peer({"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"});
    FHttpClient client(m_sockets, FHttpClient::k_http10, peer.port());
    const std::string data = "payload";
    ASSERT_TRUE(client.postVariantUrl(text("http://127.0.0.1/upload"), data.data(), 7, "multipart/form-data",
                                      text("end")));
    EXPECT_TRUE(client.readReply(5000));
    const std::string boundary = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    // After the closing delimiter the trailing text "end" is appended to the body. Content-Length
    // counts all of it: 2 + 32 + 4 + 7 + 4 + 32 + 4 + 3 = 88 bytes.
    const std::string body = "--" + boundary + "\r\n\r\npayload\r\n--" + boundary + "--\r\nend";
    const std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "POST /upload HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                               "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The fake receive costs 2000 against a budget of 1000, but the whole reply arrives in that one
// pass. It must be reported as a reply, not as a time-out.
TEST_F(HttpClientTest, AReplyCompletedInThePassThatSpendsTheBudgetIsNoTimeOut)
{
    FakeSockets sockets;
    sockets.receiveCost = 2000;
    sockets.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"};
    FHttpClient client(sockets, FHttpClient::k_http11, 80);
    EXPECT_TRUE(client.readReply(1000));
    EXPECT_EQ(m_events.take(), (std::vector<Event>{{"reply", 0, "abc"}}));
}

TEST_F(HttpClientTest, AFailedConnectionIsReported)
{
    // A port that refuses connections: bound, never listening.
    const loopback::Fd refusing(loopback::bindFreePort());
    // A negative descriptor means no port could be bound, and the test stops here.
    ASSERT_GE(refusing.get(), 0);
    const int port = loopback::portOf(refusing.get());
    FHttpClient client(m_sockets, FHttpClient::k_http10, port);
    // post reports the failure by returning false. runGet returns nothing, and both report
    // k_failConnectOrSend through the notification slot, in call order.
    EXPECT_FALSE(client.post(text("127.0.0.1"), text("/"), "x", 1, "text/plain"));
    client.runGet(text("127.0.0.1"), text("/"));
    const Event failed{"failed", FHttpClient::k_failConnectOrSend, {}};
    EXPECT_EQ(m_events.take(), (std::vector<Event>{failed, failed}));
}

} // namespace
