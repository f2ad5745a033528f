// The real game, started headless with "/debug:127.0.0.1", streams to a
// viewer that this test plays on a free port of the loopback interface. The
// game is asked to close the way a desktop session closes it (SIGTERM, which
// asks the run to stop), and must end cleanly with the stream complete.

#include "engine/core/KernelTestSupport.h"
#include "net/FDebugChannelModule.h"
#include "support/DebugViewer.h"
#include "support/GameProcess.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/zipwriter/ZipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Starts the game in the caller's scratch folder, beside the smallest main
// kit it can mount; it inherits the port of the caller's viewer.
pid_t startGame(const std::string& argument, const std::string& errorFile = std::string())
{
    ZipWriter kit;
    kit.add("GWTarget", writeTarget("Debug Stream"));
    kit.writeTo("Zibbo.zip");
    return gameprocess::start(ZIBBO_GAME_BINARY, {argument}, "net-debug", errorFile);
}

// True once the game handles SIGTERM itself; before that the signal would
// simply kill it.
bool catchesTerm(pid_t pid, int limitMs)
{
    return gameprocess::catchesSignal(pid, SIGTERM, limitMs);
}

// An orderly end: the quit that SIGTERM asks for (0), or the game's own
// failure report when its run stops at a screen that does not exist yet (1),
// whichever comes first. A crash or a hang is neither.
bool endedInOrder(int exitCode)
{
    return exitCode == 0 || exitCode == 1;
}

TEST(GameDebugStreamTest, AHeadlessRunStreamsItsLogChannelsAndClosesTheStreamCleanly)
{
    ScratchFolder scratch;
    DebugViewer viewer;
    ASSERT_TRUE(viewer.isListening());
    const pid_t game = startGame("/debug:127.0.0.1");
    ASSERT_GT(game, 0);

    const bool connected = viewer.accept(20000);
    const bool greeted = viewer.readUntil(std::string("MSG_LOG_TYPE&&\0", 15), 20000);
    // A signal ends the start at its next step: one sent before the first
    // asset was made would leave none to announce.
    const bool announced = viewer.readUntil("MSG_ASSET_NEW&", 20000);
    // Close the game whatever happened, and only then judge.
    const bool closable = catchesTerm(game, 20000);
    ::kill(game, SIGTERM);
    const bool ended = viewer.readToEnd(20000);
    const int exitCode = gameprocess::waitForExit(game, 20000);

    ASSERT_TRUE(connected) << "the game never connected";
    EXPECT_TRUE(closable);
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(announced) << "no asset was announced before the signal";
    EXPECT_TRUE(ended) << "the stream was not closed when the game ended";
    EXPECT_TRUE(endedInOrder(exitCode)) << exitCode;

    const std::string& stream = viewer.stream();
    const std::vector<std::string> messages = viewer.messages();
    const std::vector<std::string> greeting = channelGreeting();
    ASSERT_GE(messages.size(), greeting.size());
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + greeting.size()), greeting);
    // Whatever the run sent afterwards is whole messages: log lines, the
    // widget tree of a screen, and the life of the assets it made.
    const std::set<std::string> kinds = {"MSG_LOG",         "MSG_CLEAR_WIDGETS", "MSG_ADD_WIDGET",
                                         "MSG_ASSET_NEW",   "MSG_ASSET_NAME",    "MSG_ASSET_TYPE",
                                         "MSG_ASSET_STATE", "MSG_ASSET_DELETE"};
    std::set<std::string> seen;
    for (std::size_t i = greeting.size(); i < messages.size(); ++i) {
        const std::string& message = messages[i];
        const std::string kind = message.substr(0, message.find('&'));
        EXPECT_EQ(kinds.count(kind), 1u) << message;
        EXPECT_EQ(message.back(), '&') << message;
        seen.insert(kind);
    }
    EXPECT_EQ(seen.count("MSG_ASSET_NEW"), 1u) << "no asset was announced";
    EXPECT_EQ(stream.back(), '\0');
}

TEST(GameDebugStreamTest, AnUpperCaseSwitchOpensNoConnection)
{
    ScratchFolder scratch;
    DebugViewer viewer;
    ASSERT_TRUE(viewer.isListening());
    const pid_t game = startGame("/DEBUG:127.0.0.1");
    ASSERT_GT(game, 0);
    // Once the game handles SIGTERM its module list is built: a connection
    // would have been made by then.
    const bool closable = catchesTerm(game, 20000);
    const bool connected = viewer.accept(0);
    ::kill(game, SIGTERM);
    EXPECT_TRUE(closable);
    const int exitCode = gameprocess::waitForExit(game, 20000);
    EXPECT_TRUE(endedInOrder(exitCode)) << exitCode;
    EXPECT_FALSE(connected);
}

// A viewer's host that takes no connection (a listener whose queue is
// full) holds up neither the start, which goes on without the viewer after
// the connect time-out and says so, nor a stop asked for meanwhile, which
// ends the game (the start gives up there; whether the connect still said
// why it found no viewer is of no matter then).
TEST(GameDebugStreamTest, AHostThatTakesNoConnectionHoldsUpNeitherTheStartNorAStop)
{
    for (const bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "SIGTERM during the connect" : "no signal");
        ScratchFolder scratch;
        DroppingHost host;
        ASSERT_TRUE(host.isDropping());
        const pid_t game = startGame("/debug:127.0.0.1", "game.txt");
        ASSERT_GT(game, 0);
        // The game handles SIGTERM from its first moments; the stop is
        // asked for once its debug channel waits on the host.
        const bool closable = catchesTerm(game, 20000);
        const bool connecting = gameprocess::connectWaitsOn(game, host.port(), 20000);
        bool toldSoon = true;
        if (!stopAtOnce) {
            toldSoon = gameprocess::waitForText(
                "game.txt", "Debug channel: no viewer at 127.0.0.1:" + std::to_string(host.port()), 15000);
        }
        ::kill(game, SIGTERM);
        const int exitCode = gameprocess::waitForExit(game, 20000);
        EXPECT_TRUE(closable);
        EXPECT_TRUE(connecting);
        EXPECT_TRUE(toldSoon) << gameprocess::readFile("game.txt");
        EXPECT_TRUE(endedInOrder(exitCode)) << exitCode << "\n" << gameprocess::readFile("game.txt");
    }
}

} // namespace
