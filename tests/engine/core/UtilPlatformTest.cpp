/*
 * Checks the platform utilities of an application: how a timeout is cut into slices, how an
 * alertable wait ends, runs calls queued for the waiting thread and reacts to a fatal message, how
 * the installed language and registry strings are read from an INI file found through
 * XDG_CONFIG_DIRS, and how a locale name maps to an interface language. WaitTest gives each test
 * its own application, a fake clock and a recording message box, and drains queued calls before
 * these go away. RegistryTest points XDG_CONFIG_DIRS at a fresh temporary folder for each test and
 * puts the variable back afterwards. The fatal-message tests install boxes of their own, which
 * reinstall the previous box when destroyed.
 */
#include "RuntimeTestSupport.h"

#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FErrorMessage.h"
#include "core/FSemaphore.h"
#include "core/FSystemLocale.h"
#include "core/FThreadAlert.h"
#include "core/FUtilPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each timeout becomes whole 4096 ms slices plus a remainder. 10000 ms is 2 × 4096 = 8192 plus
// 1808. 8192 is exactly two slices with a last slice of 0, so the wait ends with a poll. An
// infinite timeout gives an infinite count of full slices and a 4096 ms last slice.
TEST(UtilPlatformTest, ATimeOutIsCutIntoSlicesOf4096Ms)
{
    struct Case
    {
        uint32_t timeoutMs;
        uint32_t fullSlices;
        uint32_t lastSliceMs;
    };
    const Case cases[] = {
        {0, 0, 0},                      // one poll
        {100, 0, 100},    {8192, 2, 0}, // an exact multiple ends with a poll
        {10000, 2, 1808}, {FUtilPlatform::k_infinite, FUtilPlatform::k_infinite, 4096},
    };
    for (const Case& c : cases) {
        const FUtilPlatform::Slices slices = FUtilPlatform::slicesFor(c.timeoutMs);
        EXPECT_EQ(slices.fullSlices, c.fullSlices) << c.timeoutMs;
        EXPECT_EQ(slices.lastSliceMs, c.lastSliceMs) << c.timeoutMs;
    }
}

class WaitTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so calls still queued are drained while the
    // application, clock and box still exist.
    ~WaitTest() override { drainQueuedCalls(); }

    // Declared first so it is built before the members below that use it, and destroyed after
    // them.
    FApplication m_application;
    FakeClock m_clock{m_application};
    RecordingMessageBox m_box;
    FUtilPlatform& m_util = *m_application.platformUtilities();
};

// With a null semaphore or an unsignalled one, waits of 0 and 5 ms return false. After release(2)
// each successful wait takes one count. The zero-timeout wait succeeds at once and records the
// fake clock's 4321 as the last wake. The infinite wait then takes the second count, leaving 0.
TEST_F(WaitTest, AWaitEndsSignalledOrTimedOut)
{
    FSemaphore semaphore;
    EXPECT_FALSE(m_util.waitAlertable(nullptr, 0));
    EXPECT_FALSE(m_util.waitAlertable(&semaphore, 0));
    EXPECT_FALSE(m_util.waitAlertable(&semaphore, 5));
    semaphore.release(2);
    m_clock.set(4321);
    EXPECT_TRUE(m_util.waitAlertable(&semaphore, 0));
    EXPECT_EQ(m_util.lastWakeMs(), 4321u);
    EXPECT_TRUE(m_util.waitAlertable(&semaphore, FUtilPlatform::k_infinite));
    EXPECT_EQ(semaphore.count(), 0u);
}

TEST_F(WaitTest, ACallQueuedForAWaitingThreadRunsOnIt)
{
    FSemaphore release;
    std::thread::id ranOn;
    std::shared_ptr<FThreadAlert> waiter;
    FSemaphore ready;
    // current() is called on the new thread, so waiter is that thread's alert and not the test
    // thread's; ready is released only after waiter is set.
    std::thread thread([&] {
        waiter = FThreadAlert::current();
        ready.release();
        m_util.waitAlertable(&release, FUtilPlatform::k_infinite);
    });
    // The wait gives up after 5 s if the thread never starts; once it succeeds, waiter has been
    // assigned.
    ASSERT_TRUE(m_util.waitAlertable(&ready, 5000));
    // Let the waiter settle into its wait: the call must wake it, not wait
    // for the end of its 4096 ms slice.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FSemaphore ran;
    waiter->queueCall([&] {
        ranOn = std::this_thread::get_id();
        ran.release();
    });
    // A quarter slice is 1024 ms, so this times out if the queued call runs only when the waiter's
    // 4096 ms slice ends.
    ASSERT_TRUE(m_util.waitAlertable(&ran, FUtilPlatform::k_sliceMs / 4));
    EXPECT_EQ(ranOn, thread.get_id());
    // Ends the thread's infinite wait so that join returns.
    release.release();
    thread.join();
}

TEST_F(WaitTest, AQueuedCallThatThrowsUnwindsTheWaitingThread)
{
    // The call is queued on the test thread itself, so the next alertable wait here runs it. The
    // exception then escapes that wait even though its timeout is infinite.
    FThreadAlert::current()->queueCall([] { throw FDebug::TreatedException(); });
    FSemaphore never;
    EXPECT_THROW(m_util.waitAlertable(&never, FUtilPlatform::k_infinite), FDebug::TreatedException);
    // The call ran once: the next wait is an ordinary one.
    EXPECT_FALSE(m_util.waitAlertable(&never, 0));
}

TEST_F(WaitTest, WhilePausedTimeDoesNotRunOutAndStoppingUnwinds)
{
    // Set by the waiting thread: returned if its 100 ms wait ends normally, unwound if the wait
    // throws.
    std::atomic<bool> returned{false};
    std::atomic<bool> unwound{false};
    FSemaphore boxOpen, closeBox;

    // Stands in for the fatal box. show signals open and then blocks until close is released,
    // which keeps the application paused while the test inspects it.
    class BlockingBox : public FFatalMessageBox
    {
    public:
        BlockingBox(FSemaphore& open, FSemaphore& close) : m_open(open), m_close(close)
        {
            m_previous = FFatalMessageBox::install(this);
        }
        ~BlockingBox() override { FFatalMessageBox::install(m_previous); }
        void show(const FString&, const FString&) override
        {
            m_open.release();
            FUtilPlatform::waitPlain(m_close, FUtilPlatform::k_infinite);
        }

    private:
        FSemaphore& m_open;
        FSemaphore& m_close;
        FFatalMessageBox* m_previous;
    } box(boxOpen, closeBox);

    // The failing thread stays inside show until closeBox is released. box outlives both threads
    // because they are joined before it leaves scope.
    std::thread failing([&] { m_util.showFatalMessage("first"); });
    ASSERT_TRUE(FUtilPlatform::waitPlain(boxOpen, 5000));
    EXPECT_EQ(m_util.runState(), FUtilPlatform::k_paused);
    // A second failure while the message is up is not shown.
    EXPECT_FALSE(m_util.showFatalMessage("second"));

    std::thread waiting([&] {
        try {
            // With a null semaphore, only the timeout or an unwind can end this wait.
            m_util.waitAlertable(nullptr, 100);
            returned = true;
        } catch (const FDebug::TreatedException&) {
            unwound = true;
        }
    });
    // 400 ms is four times the timeout, yet the wait has not returned, so paused time does not
    // count toward it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(returned.load()); // a 100 ms wait is still waiting

    // Closing the box ends the first failure. The state becomes stopping, and the thread still
    // waiting unwinds instead of returning.
    closeBox.release();
    failing.join();
    waiting.join();
    EXPECT_EQ(m_util.runState(), FUtilPlatform::k_stopping);
    EXPECT_TRUE(unwound.load());
    EXPECT_FALSE(returned.load());
    // From now on every wait unwinds before it waits.
    FSemaphore signalled(1);
    // Even a semaphore holding a count of 1 is not taken: the wait throws first and the count
    // stays 1.
    EXPECT_THROW(m_util.waitAlertable(&signalled, 0), FDebug::TreatedException);
    EXPECT_EQ(signalled.count(), 1u);
}

// Each case uses a fresh application and shows two fatal messages through a box that logs hide and
// show; only the first message hides and then shows. When hideForegroundWindow reports a window in
// front, show must come at least k_hideSettleMs after hide. When no window is in front, no delay
// is checked.
TEST(FatalMessageTest, AWindowInFrontIsHiddenAMomentBeforeTheBoxAndOnlyForTheFirstFailure)
{
    using Clock = std::chrono::steady_clock;
    // A box whose platform says whether a window of ours was in front.
    class HidingBox : public FFatalMessageBox
    {
    public:
        explicit HidingBox(bool windowInFront) : m_windowInFront(windowInFront)
        {
            m_previous = install(this);
        }
        ~HidingBox() override { install(m_previous); }
        bool hideForegroundWindow() override
        {
            events.push_back("hide");
            hiddenAt = Clock::now();
            return m_windowInFront;
        }
        void show(const FString&, const FString& text) override
        {
            events.push_back("show " + text.toUtf8());
            shownAt = Clock::now();
        }

        std::vector<std::string> events;
        Clock::time_point hiddenAt, shownAt;

    private:
        bool m_windowInFront;
        FFatalMessageBox* m_previous;
    };

    // A new application each time, so the first-failure state of one case does not carry into the
    // other. box is declared after it, so box is destroyed and uninstalled first.
    for (const bool inFront : {true, false}) {
        FApplication application;
        FUtilPlatform& util = *application.platformUtilities();
        HidingBox box(inFront);
        EXPECT_TRUE(util.showFatalMessage("first"));
        EXPECT_EQ(box.events, (std::vector<std::string>{"hide", "show first"})) << inFront;
        if (inFront) {
            EXPECT_GE(box.shownAt - box.hiddenAt, std::chrono::milliseconds(FUtilPlatform::k_hideSettleMs));
        }
        // A later failure shows nothing and so hides nothing.
        EXPECT_FALSE(util.showFatalMessage("second"));
        // Still two events: the second message neither hid nor showed anything.
        EXPECT_EQ(box.events.size(), 2u) << inFront;
    }
}

// The first raise shows its text and throws VellumcoreException. A later raise throws
// TreatedException and adds no text. rfind from position 0 checks that the recorded text starts
// with the first message.
TEST_F(WaitTest, RaisedFailuresReachTheFatalMessageOnce)
{
    EXPECT_THROW(ZIBBO_FAIL_TEXT("first failure"), FDebug::VellumcoreException);
    EXPECT_THROW(ZIBBO_FAIL_TEXT("second failure"), FDebug::TreatedException);
    ASSERT_EQ(m_box.texts().size(), 1u);
    EXPECT_EQ(m_box.texts()[0].rfind("first failure", 0), 0u);
}

// A registry file in a folder of the test's own, found through
// XDG_CONFIG_DIRS.
class RegistryTest : public ::testing::Test
{
protected:
    RegistryTest()
    {
        // The folder name joins the run's random seed and the test name, so tests and runs do not
        // share a folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("zibbo-registry-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder / "Nuvant" / "Zibbo");
        // The earlier value is kept along with whether it existed, so the destructor can tell an
        // unset variable from an empty one.
        const char* previous = std::getenv("XDG_CONFIG_DIRS");
        m_previous = previous ? previous : "";
        m_hadPrevious = previous != nullptr;
        // The test folder comes first in the search list, ahead of /etc/xdg. The registry file
        // sits under Nuvant/Zibbo inside it.
        setenv("XDG_CONFIG_DIRS", (m_folder.string() + ":/etc/xdg").c_str(), 1);
    }
    ~RegistryTest() override
    {
        if (m_hadPrevious)
            setenv("XDG_CONFIG_DIRS", m_previous.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_DIRS");
        std::filesystem::remove_all(m_folder);
    }
    void write(const std::string& content)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(m_folder / "Nuvant" / "Zibbo" / "registry.ini") << content;
    }

    std::filesystem::path m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
    // Members are built before the constructor body runs, so the application already exists when
    // XDG_CONFIG_DIRS is changed.
    FApplication m_application;
};

// Each case first removes the file, so nothing leaks between cases, and a null file means no file
// at all. File order does not decide the result: the Zobbo fr line alone gives 1, but the same
// line followed by a Zibbo Far Afield line for en gives 0. An empty file gives 0, as does a CRLF
// file with an empty Zebbo value and lowercase keys. So does a file with only an unknown key and a
// line without '='.
TEST_F(RegistryTest, TheInstalledLanguageComesFromTheFirstEditionFound)
{
    struct Case
    {
        const char* file;
        int language;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"SOFTWARE\\Zobbo au Loin\\LANGUAGE=fr\n", 1},
        {"SOFTWARE\\Zobbo au Loin\\LANGUAGE=fr\nSOFTWARE\\Zibbo Far Afield\\LANGUAGE=en\n", 0},
        {"SOFTWARE\\Zebbo Far Afield\\LANGUAGE=\r\nsoftware\\zobbo au loin\\language=fr\r\n", 0},
        {"SOFTWARE\\Zobbo au Loin\\OTHER=fr\nnot a line\n", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_folder / "Nuvant" / "Zibbo" / "registry.ini");
        if (c.file) write(c.file);
        EXPECT_EQ(FApplication::readInstalledLanguage(), c.language) << (c.file ? c.file : "(no file)");
    }
}

// SHORT reads back whole. The 400-unit value is cut to one unit less than k_registryBufferUnits. A
// 257-character name and a missing name both give a null reference.
TEST_F(RegistryTest, AValueIsBoundedByTheReadBuffer)
{
    const std::string longValue(400, 'x');
    const std::string longName(257, 'n');
    write("SOFTWARE\\Edition\\SHORT=ok\nSOFTWARE\\Edition\\LONG=" + longValue + "\nSOFTWARE\\Edition\\" +
          longName + "=too long a name\n");
    FUtilPlatform& util = *m_application.platformUtilities();

    FRefT<FString> value = util.readRegistryString(FString("SOFTWARE\\Edition\\SHORT"));
    ASSERT_NE(value.get(), nullptr);
    EXPECT_EQ(value.get()->toUtf8(), "ok");

    value = util.readRegistryString(FString("SOFTWARE\\Edition\\LONG"));
    ASSERT_NE(value.get(), nullptr);
    EXPECT_EQ(value.get()->length(), FUtilPlatform::k_registryBufferUnits - 1);

    EXPECT_EQ(util.readRegistryString(FString(("SOFTWARE\\Edition\\" + longName).c_str())).get(), nullptr);
    EXPECT_EQ(util.readRegistryString(FString("SOFTWARE\\Edition\\MISSING")).get(), nullptr);
}

// Only the leading language code counts: fr, it, de and es give 1 to 4. English names, C, POSIX,
// an empty name and no name give language 0 with variant 26. Other names, such as pt_BR or
// "french", give language 0 with variant -1. value0 and value5 are -1 in every case.
TEST(SystemLocaleTest, TheInterfaceLanguageComesFromTheLocaleName)
{
    struct Case
    {
        const char* name;
        int16_t language;
        int16_t variant;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 0, 26},
        {"en", 0, 26},
        {"C", 0, 26},
        {"POSIX", 0, 26},
        {"", 0, 26},
        {nullptr, 0, 26},
        {"fr_CA.UTF-8", 1, -1},
        {"it_IT", 2, -1},
        {"de_DE@euro", 3, -1},
        {"es_ES.UTF-8", 4, -1},
        {"pt_BR.UTF-8", 0, -1},
        {"french", 0, -1},
    };
    for (const Case& c : cases) {
        FSystemLocale locale;
        localeFromName(c.name, locale);
        EXPECT_EQ(locale.language, c.language) << (c.name ? c.name : "(none)");
        EXPECT_EQ(locale.variant, c.variant) << (c.name ? c.name : "(none)");
        EXPECT_EQ(locale.value0, -1);
        EXPECT_EQ(locale.value5, -1);
    }
}

} // namespace
