/*
 * Tests the hand-over between copies: an FHandOverListener on a Unix socket file takes records
 * that FHandOverSender sends, passes their text to a receiver, and replies whether the receiver
 * took it. Received collects the texts behind a mutex, and its accept flag chooses the answer. The
 * cases cover the reply, malformed records that are dropped while the listener keeps serving, a
 * name held by one listener at a time and freed on stop, stale socket files, paths longer than a
 * socket address, peer-user checks through injected look-ups, and FUnixSocket::connectTo waiting
 * on a full queue.
 */
#include "platform/FHandOverListener.h"

#include "core/FApplication.h"
#include "platform/FHandOverRecord.h"
#include "platform/FHandOverSender.h"
#include "platform/FUnixSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
std::string uniqueName(const char* what)
{
    // The process id and the case's word keep the names of test processes running at once, and of
    // separate cases, apart.
    return (std::filesystem::temp_directory_path() /
            ("zibbo-test-" + std::to_string(getpid()) + "-" + what + ".socket"))
        .string();
}

struct Received
{
    std::mutex lock;
    std::vector<std::u16string> texts;
    // Atomic because the receiver reads it while the test body sets it.
    std::atomic<bool> accept{true};

    FHandOverListener::Receiver receiver()
    {
        // The receiver's return is what the listener replies on: true gives the sender 0, false
        // gives 1, as the first test checks.
        return [this](std::u16string&& text) {
            std::lock_guard<std::mutex> guard(lock);
            texts.push_back(std::move(text));
            return accept.load();
        };
    }
    std::vector<std::u16string> snapshot()
    {
        // Returns a copy taken under the lock, so the caller reads it without holding the lock.
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }
};

// A socket file as a killed copy leaves it: bound, listened on, never removed.
void leaveStaleSocket(const std::filesystem::path& path)
{
    // Binding through /proc/self/fd/<folder>/<name> keeps the address short even when the folder's
    // own path is longer than sun_path holds.
    const int folder = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero comes from the zeroed address; the name must fit in sun_path, which the
    // short /proc form does.
    std::memcpy(address.sun_path, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    // Closing without unlinking leaves the socket file in place with nobody listening on it.
    close(fd);
    close(folder);
}

// Kind, then size, each as four bytes lowest first: header(1, 4) gives 01 00 00 00 04 00 00 00.
std::vector<std::uint8_t> header(std::uint32_t kind, std::uint32_t size)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : {kind, size})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}
} // namespace

TEST(FHandOverListener, DeliversTextAndRepliesWhetherTaken)
{
    Received received;
    FHandOverListener listener(received.receiver());
    const std::string name = uniqueName("deliver");
    ASSERT_TRUE(listener.start(name));

    // Starts at a value no reply gives, so a send that never sets it is noticed.
    std::int32_t reply = -7;
    ASSERT_EQ(FHandOverSender::send(name, FHandOverRecord::encodeCommandLine(u"/a:b c"), reply),
              FHandOverSender::Result::replied);
    EXPECT_EQ(reply, 0);

    received.accept = false;
    ASSERT_EQ(FHandOverSender::send(name, FHandOverRecord::encodeCommandLine(u""), reply),
              FHandOverSender::Result::replied);
    EXPECT_EQ(reply, 1);

    EXPECT_EQ(received.snapshot(), (std::vector<std::u16string>{u"/a:b c", u""}));
}

TEST(FHandOverListener, DropsMalformedRecordsAndKeepsServing)
{
    Received received;
    FHandOverListener listener(received.receiver());
    const std::string name = uniqueName("malformed");
    ASSERT_TRUE(listener.start(name));

    auto withText = [](std::vector<std::uint8_t> bytes, std::initializer_list<int> text) {
        for (int b : text)
            bytes.push_back(static_cast<std::uint8_t>(b));
        return bytes;
    };
    // Kind 1 carries text. Its size is in bytes, must be even, non-zero and within the bound, and
    // the last two bytes must be the zero of a UTF-16 text; the last two cases send fewer bytes
    // than a whole record.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"foreign kind", withText(header(2, 4), {'x', 0, 0, 0})},
        {"size beyond the bound", header(1, FHandOverRecord::k_maxDataBytes + 2)},
        {"odd size", withText(header(1, 3), {'x', 0, 0})},
        {"zero size", header(1, 0)},
        {"text without its zero", withText(header(1, 4), {'x', 0, 'y', 0})},
        {"short header", {1, 0, 0}},
        {"text shorter than announced", withText(header(1, 8), {'x', 0})},
    };
    for (const auto& c : cases) {
        FUnixSocket client = FUnixSocket::connectTo(name, 10000);
        ASSERT_TRUE(client.isValid()) << c.what;
        // Bounds the reply read below, so a listener that neither answers nor closes fails the
        // case instead of holding it.
        client.setTimeout(5000);
        ASSERT_EQ(client.writeAll(c.bytes.data(), c.bytes.size()), FUnixSocket::Io::ok) << c.what;
        // Ends our side so that a short record is not waited for.
        shutdown(client.fd(), SHUT_WR);
        std::uint8_t reply[4];
        // Dropped: closed (or reset, when unread bytes were left) without a reply.
        EXPECT_NE(client.readExact(reply, sizeof reply), FUnixSocket::Io::ok) << c.what;
    }
    // None of the malformed records reached the receiver.
    EXPECT_TRUE(received.snapshot().empty());

    // A well-formed record after all of them is still delivered and answered.
    std::int32_t reply = -1;
    ASSERT_EQ(FHandOverSender::send(name, FHandOverRecord::encodeCommandLine(u"after"), reply),
              FHandOverSender::Result::replied);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(received.snapshot(), std::vector<std::u16string>{u"after"});
}

TEST(FHandOverListener, NameIsExclusiveAndFreedOnStop)
{
    Received received;
    const std::string name = uniqueName("exclusive");
    FHandOverListener first(received.receiver());
    FHandOverListener second(received.receiver());
    ASSERT_TRUE(first.start(name));
    // Refused while the first listens on the same name.
    EXPECT_FALSE(second.start(name));
    first.stop();

    std::int32_t reply = 0;
    // After the stop nobody listens, and the second listener can now take the name.
    EXPECT_EQ(FHandOverSender::send(name, FHandOverRecord::encodeCommandLine(u"x"), reply),
              FHandOverSender::Result::nobodyListening);
    EXPECT_TRUE(second.start(name));
}

// A socket file left by a copy that ended without closing it (killed) is
// taken over; one a copy listens on is not. A listener removes its file when
// it stops, also in a folder whose path is longer than a socket address holds.
TEST(FHandOverListener, StaleSocketFilesAreTakenOverAndLongPathsServe)
{
    namespace fs = std::filesystem;
    // The 120 characters push the inner folder's paths past what a socket address holds; the loop
    // serves a short path and then this long one.
    const fs::path folder = fs::path(uniqueName("folder")) / std::string(120, 'f');
    fs::create_directories(folder);
    for (const fs::path& path : {folder.parent_path() / "stale.socket", folder / "stale.socket"}) {
        SCOPED_TRACE(path.string());
        leaveStaleSocket(path);
        ASSERT_TRUE(fs::is_socket(path));
        Received received;
        FHandOverListener listener(received.receiver());
        ASSERT_TRUE(listener.start(path.string()));
        std::int32_t reply = -1;
        EXPECT_EQ(FHandOverSender::send(path.string(), FHandOverRecord::encodeCommandLine(u"x"), reply),
                  FHandOverSender::Result::replied);
        FHandOverListener second(received.receiver());
        EXPECT_FALSE(second.start(path.string()));
        // symlink_status checks the socket file itself while the listener holds it.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
        listener.stop();
        // Stopping removes the socket file.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    fs::remove_all(folder.parent_path());
}

// The socket's folder keeps other users out, and each end still asks who is
// at the other and deals only with its own user. Another user is played by the
// injected look-up; one that cannot tell counts as a stranger.
TEST(FHandOverListener, BothEndsDealOnlyWithTheirOwnUser)
{
    // Claims a user id one past the test's own, playing another user.
    const FUnixSocket::PeerUserLookup stranger = [](const FUnixSocket&, unsigned& uid) {
        uid = static_cast<unsigned>(getuid()) + 1;
        return true;
    };
    // A look-up that cannot tell, which counts as a stranger.
    const FUnixSocket::PeerUserLookup unknown = [](const FUnixSocket&, unsigned&) { return false; };
    const FUnixSocket::PeerUserLookup self = [](const FUnixSocket& socket, unsigned& uid) {
        return socket.peerUser(uid);
    };
    const struct
    {
        const char* what;
        FUnixSocket::PeerUserLookup listenerSees;
        FUnixSocket::PeerUserLookup senderSees;
        FHandOverSender::Result result;
        std::size_t delivered;
    } cases[] = {
        {"same user", self, self, FHandOverSender::Result::replied, 1},
        {"sender of another user", stranger, self, FHandOverSender::Result::noReply, 0},
        {"sender of an unknown user", unknown, self, FHandOverSender::Result::noReply, 0},
        {"listener of another user", self, stranger, FHandOverSender::Result::foreignListener, 0},
        {"listener of an unknown user", self, unknown, FHandOverSender::Result::foreignListener, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Received received;
        FHandOverListener listener(received.receiver(), c.listenerSees);
        const std::string name = uniqueName("peer");
        ASSERT_TRUE(listener.start(name));
        std::int32_t reply = -1;
        EXPECT_EQ(
            FHandOverSender::send(name, FHandOverRecord::encodeCommandLine(u"secret"), reply, c.senderSees),
            c.result);
        // Stopped before the snapshot, so the listener has finished with the connection.
        listener.stop();
        EXPECT_EQ(received.snapshot().size(), c.delivered);
    }
}

// A listener whose queue is full (a running copy stuck before it could take
// the connection) holds a connect no longer than its bound, a stop asked
// meanwhile ends the wait, and room made meanwhile is taken.
TEST(FUnixSocketConnect, AFullQueueIsWaitedForWithinTheBoundAndUntilAStop)
{
    enum class Then { nothing, stop, accept };
    const struct
    {
        const char* what;
        Then then;
        int boundMs;
        FUnixSocket::Connect outcome;
    } cases[] = {
        {"nothing changes", Then::nothing, 300, FUnixSocket::Connect::timedOut},
        {"a stop is asked", Then::stop, 60000, FUnixSocket::Connect::stopped},
        {"the listener takes the queued connection", Then::accept, 60000, FUnixSocket::Connect::connected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueName("full");
        FUnixSocket server = FUnixSocket::listenOn(name);
        ASSERT_TRUE(server.isValid());
        // A backlog of 0 lets the one connection below fill the queue, so the next connect cannot
        // complete until room is made or it gives up.
        ASSERT_EQ(listen(server.fd(), 0), 0);
        const FUnixSocket queued = FUnixSocket::connectTo(name, 1000);
        ASSERT_TRUE(queued.isValid());

        const auto started = std::chrono::steady_clock::now();
        auto connecting = std::async(std::launch::async, [&] {
            FUnixSocket::Connect outcome = FUnixSocket::Connect::nobodyListening;
            const bool connected = FUnixSocket::connectTo(name, c.boundMs, &outcome).isValid();
            return std::make_pair(connected, outcome);
        });
        // Gives the connect time to start waiting before the stop or the accept.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        FUnixSocket accepted;
        // The stop request is for the whole application; it is forgotten below so that later cases
        // and tests are not stopped.
        if (c.then == Then::stop) FApplication::askToStop();
        // Taking the queued connection makes room for the waiting connect.
        if (c.then == Then::accept) accepted = server.accept(1000);
        const bool ended = connecting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A connect still waiting is refused once nobody listens.
        if (!ended) server.close();
        const auto [connected, outcome] = connecting.get();
        const auto took = std::chrono::steady_clock::now() - started;
        FApplication::forgetStopRequest();
        EXPECT_TRUE(ended) << "the connect waited for the listener";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(connected, c.outcome == FUnixSocket::Connect::connected);
        // Only when nothing changes must the connect have waited its whole bound of 300 ms.
        if (c.then == Then::nothing) {
            EXPECT_GE(took, std::chrono::milliseconds(c.boundMs));
        }
    }
}
