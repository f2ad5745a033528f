// The UI module's network, save-event and spare device listeners and the
// device events of the pointer and application listeners: each event posted
// from another thread reaches the current screen on the UI thread, in the
// order it was posted; the network events reach a listener in slot 47 first.
// And the sources that raise them on Linux: an HTTP client's failure, a game
// controller plugged in and pulled out (SDL's device events) and its battery
// running low (SDL's battery event).
#include "UiModuleTestSupport.h"

#include "asset/FAssetStream.h"
#include "core/FSaveEventListener.h"
#include "core/FSpareDeviceListener.h"
#include "engine/platform/VirtualPad.h"
#include "net/FHttpClient.h"
#include "net/FNetworkNotificationListener.h"
#include "platform/FGamePadModuleSdl.h"
#include "platform/FSocketPosix.h"
#include "support/Loopback.h"

namespace {

// Declared ahead because EventNotes holds a pointer to it and EventNotes::note, defined after the
// class, calls isUiThread.
class ThreadedModule;

// Notes each event with its values, and " off the UI thread" when it
// arrives elsewhere.
class EventNotes
{
public:
    // Both members are references, so a note reads the fixture's log and its module pointer as
    // they stand at that moment, not as they were at construction.
    EventNotes(SharedLog& log, ThreadedModule*& module) : m_log(log), m_module(module) {}
    void note(const std::string& event);

private:
    SharedLog& m_log;
    // A reference to the fixture's pointer: it is null until the fixture's constructor sets it and
    // null again after teardown, and any note made then gets the " off the UI thread" suffix.
    ThreadedModule*& m_module;
};

// The module on a thread of its own, able to say whether a call runs there;
// it notes the notices that stop at the module.
class ThreadedModule : public FAppUserInterfaceModule
{
public:
    ThreadedModule(FScreenFactory* factory, EventNotes& notes)
        : FAppUserInterfaceModule(factory), m_notes(notes)
    {
    }
    // Makes onUiThread callable from EventNotes, which has no other way to ask the module which
    // thread it is on.
    bool isUiThread() { return onUiThread(); }
    // Overrides for the two application events that stop at the module; the "module" prefix tells
    // them apart from notes made by the screen.
    void onPlatformEvent() override { m_notes.note("module platformEvent"); }
    void onSpareAppEvent() override { m_notes.note("module spareAppEvent"); }

private:
    EventNotes& m_notes;
};

void EventNotes::note(const std::string& event)
{
    // The suffix decides the tests: "connected 1" made on the UI thread matches the expected list,
    // while the same call run on the test thread would log "connected 1 off the UI thread" and
    // fail the comparison.
    m_log.add(event + (m_module != nullptr && m_module->isUiThread() ? "" : " off the UI thread"));
}

std::string client(FHttpClient* client)
{
    // Only null is told apart, because the tests pass the hook's address cast to a client pointer
    // and it is never dereferenced here.
    return client == nullptr ? "null" : "client";
}

std::string bytes(const FRefT<FInStream>& body)
{
    // Sized from the stream's remaining bytes and read in one call, so a 10-byte "reply body"
    // comes back whole.
    std::string text(static_cast<std::size_t>(body->remaining()), '\0');
    body->read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// A screen that turns every relayed hook into a note with its values, so one expected list checks
// both the routing and the arguments.
class RelayScreen : public FScreen
{
public:
    explicit RelayScreen(EventNotes& notes) : m_notes(notes) {}
    void reloadTexts(int32_t) override {}

    void onControllerConnected(int32_t pointer) override { note("connected", pointer); }
    void onControllerLost(int32_t pointer) override { note("lost", pointer); }
    void onDeviceEvent3(int32_t value) override { note("device3", value); }
    void onDeviceEvent4(int32_t value) override { note("device4", value); }
    void onDeviceEvent5(int32_t value) override { note("device5", value); }
    void onDeviceEvent6(int32_t value) override { note("device6", value); }
    void onDeviceEvent7(int32_t value) override { note("device7", value); }
    void onDeviceHook() override { m_notes.note("deviceHook"); }
    // The failure code is noted as a number; the first test expects 1002 for k_failTimeout.
    void onNetworkError(FHttpClient* c, int32_t code) override { note("networkError " + client(c), code); }
    void onRequestSent(FHttpClient* c) override { m_notes.note("requestSent " + client(c)); }
    void onNetworkHook(FHttpClient* c, const FRefT<FString>& text) override
    {
        m_notes.note("networkHook " + client(c) + " " + text->toUtf8());
    }
    void onReplyReceived(FHttpClient* c, const FRefT<FInStream>& body) override
    {
        m_notes.note("replyReceived " + client(c) + " " + bytes(body));
    }
    void onPostSent(FHttpClient* c) override { m_notes.note("postSent " + client(c)); }
    void onRequestCompleted(FHttpClient* c) override { m_notes.note("requestCompleted " + client(c)); }
    void onSaveGameError(int32_t id) override { note("saveGameError", id); }
    void onSaveGameWarning(int32_t id, int32_t data) override
    {
        m_notes.note("saveGameWarning " + std::to_string(id) + " " + std::to_string(data));
    }
    void onSaveCompleted() override { m_notes.note("saveCompleted"); }
    void onDeviceHook3(int32_t a, int32_t b, int32_t c) override
    {
        m_notes.note("deviceHook " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void onSpareHook1(int32_t value) override { note("spareHook1", value); }
    void onSpareHook2(int32_t value) override { note("spareHook2", value); }

private:
    void note(const std::string& event, int32_t value) { m_notes.note(event + " " + std::to_string(value)); }
    EventNotes& m_notes;
};

class RelayScreens : public FScreenFactory
{
public:
    explicit RelayScreens(EventNotes& notes) : m_notes(notes) {}
    FRefT<FScreen> createScreen(int32_t) override
    {
        // Every kind builds a RelayScreen, so the switches to kind 1 and kind 2 both get a screen.
        return FRefT<FScreen>(makeRef<FScreen>(engineNew<RelayScreen>(k_memObject, m_notes)));
    }

private:
    EventNotes& m_notes;
};

// A second network listener, in slot 47.
class NetworkHook : public FNetworkNotificationListener
{
public:
    // Registers itself in the k_slotNetworkHook slot; the first test expects each of its notes
    // directly before the matching screen note.
    NetworkHook(FApplication& application, EventNotes& notes)
        : FNetworkNotificationListener(application.serviceSlot(k_slotNetworkHook)), m_notes(notes)
    {
    }
    void requestFailed(FHttpClient* c, int32_t code) override
    {
        m_notes.note("hook requestFailed " + client(c) + " " + std::to_string(code));
    }
    void getSent(FHttpClient* c) override { m_notes.note("hook getSent " + client(c)); }
    void replyReceived(FHttpClient* c, FRefT<FInStream>) override
    {
        m_notes.note("hook replyReceived " + client(c));
    }
    void textReceived(FHttpClient* c, FRefT<FString>) override
    {
        m_notes.note("hook textReceived " + client(c));
    }
    void postSent(FHttpClient* c) override { m_notes.note("hook postSent " + client(c)); }
    void getDisconnected(FHttpClient* c) override { m_notes.note("hook getDisconnected " + client(c)); }

private:
    EventNotes& m_notes;
};

class ListenerRelayTest : public testing::Test
{
protected:
    ListenerRelayTest()
    {
        // The pointer is set before launch so notes made once the thread runs can ask it which
        // thread they are on; the wait for kind 1 ensures a screen exists to receive events.
        module = owned.get();
        module->launch();
        module->run();
        module->setScreen(1, false);
        EXPECT_TRUE(waitFor([&] { return module->currentKind() == 1; }));
    }
    ~ListenerRelayTest() override
    {
        // The module is destroyed before the pointer is cleared; from then on notes take the null
        // branch rather than touching a freed object.
        owned.reset();
        module = nullptr;
    }

    // The notes once `count` have arrived (or the wait ran out).
    std::vector<std::string> awaitNotes(std::size_t count)
    {
        // Gathers across polls, because each take() empties the log; if the wait times out the
        // shorter list is returned and the EXPECT_EQ shows what did arrive.
        std::vector<std::string> notes;
        waitFor([&] {
            for (std::string& line : log.take())
                notes.push_back(std::move(line));
            return notes.size() >= count;
        });
        return notes;
    }

    FApplication application;
    RecordingErrorHandler failures;
    SharedLog log;
    ThreadedModule* module = nullptr;
    EventNotes notes{log, module};
    RelayScreens factory{notes};
    // Members are built in declaration order, so log, module and notes exist before the factory
    // and the module that use them, and owned is destroyed first, before what it refers to.
    std::unique_ptr<ThreadedModule> owned = std::make_unique<ThreadedModule>(&factory, notes);
};

} // namespace

TEST_F(ListenerRelayTest, EveryEventPostedElsewhereReachesTheScreenOnTheUiThreadInOrder)
{
    auto* pointers = findService<FPointerListener>(k_slotPointerEvents);
    auto* network = findService<FNetworkNotificationListener>(k_slotNetworkNotifications);
    auto* saves = findService<FSaveEventListener>(k_slotSaveEvents);
    auto* devices = findService<FSpareDeviceListener>(k_slotSpareDevice);
    ASSERT_NE(pointers, nullptr);
    ASSERT_NE(network, nullptr);
    ASSERT_NE(saves, nullptr);
    ASSERT_NE(devices, nullptr);
    NetworkHook hook(application, notes);
    // Gives the network calls a non-null client; the screen and the hook only tell it from null.
    FHttpClient* request = reinterpret_cast<FHttpClient*>(&hook);

    // All from this thread, as the main thread and the network thread would.
    pointers->controllerConnected(1);
    pointers->controllerLost(2);
    // The expected "1002" for this timeout appears twice: once from the hook and once from the
    // screen.
    network->requestFailed(request, FHttpClient::k_failTimeout);
    network->getSent(request);
    const std::string reply = "reply body";
    network->replyReceived(request, FAssetStream::makeCopy(reply.data(), static_cast<int64_t>(reply.size())));
    network->textReceived(request, makeSharedStringCopy(FString("note")));
    // Checks that a null client is passed on as null, giving "postSent null" at both listeners.
    network->postSent(nullptr);
    network->getDisconnected(request);
    saves->saveGameError(3);
    saves->saveGameWarning(2, 77);
    saves->saveCompleted();
    // RelayScreen has onSpareHook1 and onSpareHook2, yet the expected list has no spareHook note,
    // so these two calls and deviceRecord must leave no trace.
    devices->spareEvent(5);
    devices->secondSpareEvent(6);
    devices->deviceEvent(7, 8, 9);
    devices->deviceRecord(1, 2, {{3, 4}});

    const std::vector<std::string> expected = {
        "connected 1",
        "lost 2",
        "hook requestFailed client 1002",
        "networkError client 1002",
        "hook getSent client",
        "requestSent client",
        "hook replyReceived client",
        "replyReceived client reply body",
        "hook textReceived client",
        "networkHook client note",
        "hook postSent null",
        "postSent null",
        "hook getDisconnected client",
        "requestCompleted client",
        "saveGameError 3",
        "saveGameWarning 2 77",
        "saveCompleted",
        // Only the three-value device event reaches the screen.
        "deviceHook 7 8 9",
    };
    EXPECT_EQ(awaitNotes(expected.size()), expected);
    // Nothing else arrives after them: the spare events stop at the module.
    module->setScreen(2, false);
    // Waiting for a later switch gives any stray event time to reach the log before it is checked
    // empty.
    EXPECT_TRUE(waitFor([&] { return module->currentKind() == 2; }));
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    EXPECT_TRUE(failures.texts.empty());
}

TEST_F(ListenerRelayTest, EachDeviceEventReachesTheScreensHookOfItsNumberOnTheUiThread)
{
    auto* pointers = findService<FPointerListener>(k_slotPointerEvents);
    auto* events = findService<FAppEventListener>(k_slotAppEvents);
    ASSERT_NE(pointers, nullptr);
    ASSERT_NE(events, nullptr);

    // The pointer listener's four, in their order, then the application
    // listener's four; the values differ from the hook numbers.
    pointers->deviceEvent3(30);
    pointers->deviceEvent4(40);
    // Hook 6 is posted before hook 5, so the expected order checks both delivery order and that
    // each call maps to its own hook rather than to the next number.
    pointers->deviceEvent6(60);
    pointers->deviceEvent5(50);
    // These two are overridden on ThreadedModule, so they are noted as "module ..." and not as
    // screen hooks.
    events->platformEvent();
    events->spareAppEvent();
    events->deviceEvent7(70);
    events->deviceHook();

    const std::vector<std::string> expected = {
        "device3 30",           "device4 40",           "device6 60", "device5 50",
        "module platformEvent", "module spareAppEvent", "device7 70", "deviceHook",
    };
    EXPECT_EQ(awaitNotes(expected.size()), expected);
    EXPECT_TRUE(failures.texts.empty());
}

TEST_F(ListenerRelayTest, TheSlotsAreFilledWhileTheModuleLivesAndEmptyAfterIt)
{
    // Each of the three slots is checked on its own; the streamed slot number identifies the one
    // that failed.
    for (int slot : {k_slotNetworkNotifications, k_slotSaveEvents, k_slotSpareDevice})
        EXPECT_NE(application.service(slot), nullptr) << slot;
    // Same order as the fixture's destructor, so the destroyed module is never asked for its
    // thread.
    owned.reset();
    module = nullptr;
    for (int slot : {k_slotNetworkNotifications, k_slotSaveEvents, k_slotSpareDevice})
        EXPECT_EQ(application.service(slot), nullptr) << slot;
}

TEST_F(ListenerRelayTest, AnHttpClientsFailureReachesTheScreen)
{
    // A port that refuses connections: bound, never listening.
    const loopback::Fd refusing(loopback::bindFreePort());
    // A negative descriptor means no port could be bound, and the test cannot continue.
    ASSERT_GE(refusing.get(), 0);
    const int port = loopback::portOf(refusing.get());
    FHttpClient http(FSocketPosix::instance(), FHttpClient::k_http10, port);
    EXPECT_FALSE(http.post(makeSharedStringCopy(FString("127.0.0.1")), makeSharedStringCopy(FString("/")),
                           "x", 1, "text/plain"));
    EXPECT_EQ(awaitNotes(1), std::vector<std::string>{"networkError client 1000"});
}

TEST_F(ListenerRelayTest, AGamePadPluggedInAndPulledOutDuringTheRunReachesTheScreen)
{
    // Created before the virtual pad, so the first assertion sees no controller.
    FGamePadModuleSdl pads;
    ASSERT_FALSE(pads.hasController());
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->isValid());
    // The main loop's pump polls the pads; SDL told the module of the new device.
    pollPadsAsThePump();
    ASSERT_TRUE(pads.hasController());
    // The first pad is reported to the screen with the value 0.
    EXPECT_EQ(awaitNotes(1), std::vector<std::string>{"connected 0"});
    pad->unplug();
    // Another poll is needed for the removal to be seen.
    pollPadsAsThePump();
    EXPECT_FALSE(pads.hasController());
    EXPECT_EQ(awaitNotes(1), std::vector<std::string>{"lost 0"});
}

TEST_F(ListenerRelayTest, AGamePadsBatteryRunningLowReachesTheScreensFifthDeviceHook)
{
    FGamePadModuleSdl pads;
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->isValid());
    // The pad must be connected, and its note taken, before the battery report, so the next
    // awaitNotes sees only the battery event.
    pollPadsAsThePump();
    ASSERT_TRUE(pads.hasController());
    EXPECT_EQ(awaitNotes(1), std::vector<std::string>{"connected 0"});
    // A low-battery report is expected to arrive at the screen's fifth device hook with the value
    // 0.
    VirtualPad::reportBattery(pad->id(), SDL_JOYSTICK_POWER_LOW);
    pollPadsAsThePump();
    EXPECT_EQ(awaitNotes(1), std::vector<std::string>{"device5 0"});
}
