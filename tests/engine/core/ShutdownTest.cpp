#include "RuntimeTestSupport.h"

#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FMemory.h"
#include "core/FModule.h"
#include "core/FProcessModule.h"
#include "core/FSemaphore.h"
#include "core/FSignal.h"
#include "core/FThread.h"
#include "core/FThreadPoolModule.h"
#include "core/FThreadedModule.h"
#include "core/FUtilPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class IdleModule : public FThreadedModule
{
public:
    explicit IdleModule(bool runInline) : FThreadedModule(k_untimed) { setInline(runInline); }
    void nothing(FAction&) {}
};

// Once the run is stopping, every kind of wait of every thread unwinds.
TEST(ShutdownTest, TheStoppingStateUnwindsEveryKindOfWait)
{
    FApplication application;
    FakeClock clock(application);
    RecordingMessageBox box;
    FUtilPlatform& util = *application.platformUtilities();
    auto* pool = engineNew<FThreadPoolModule>(k_memObject);

    // A module loop waiting on its queue, on a worker.
    auto* module = engineNew<IdleModule>(k_memObject, false);
    module->launch();
    module->run();
    // A pooled worker waiting for work.
    pool->addThread(engineNew<FThread>(k_memObject));

    std::atomic<int> unwound{0};
    std::atomic<int> waiting{0};
    std::vector<std::thread> threads;
    auto spawn = [&](std::function<void()> wait) {
        threads.emplace_back([&, wait] {
            try {
                ++waiting;
                wait();
            } catch (const FDebug::TreatedException&) {
                ++unwound;
            }
        });
    };
    FSemaphore never;
    FSignal signal;
    auto* inlineModule = engineNew<IdleModule>(k_memObject, true);
    spawn([&] { util.waitAlertable(nullptr, FUtilPlatform::k_infinite); }); // sleeping
    spawn([&] { util.waitAlertable(&never, 600000); });                     // timed object wait
    spawn([&] { util.waitAlertable(&never, FUtilPlatform::k_infinite); });  // endless object wait
    spawn([&] { signal.wait(); });                                          // signal wait
    spawn([&] {                                                             // a poster waiting
        inlineModule->postActionAndWait(makeAction<FAction0<IdleModule>>(inlineModule, &IdleModule::nothing));
    });
    ASSERT_TRUE(eventually([&] { return waiting == 5; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unwound, 0);

    EXPECT_TRUE(util.showFatalMessage("shutting down"));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(unwound, 5);
    EXPECT_TRUE(eventually([&] { return module->waitStopped(0); }, 2000));

    engineDelete(module);
    engineDelete(inlineModule);
    engineDelete(pool);
    drainQueuedCalls();
}

// What a module's thread does with the module's own parts, seen from outside
// the module: the module may be gone when its thread looks.
struct PartsWitness
{
    // Set while the module's thread works on the parts, also when it unwinds.
    class Working
    {
    public:
        explicit Working(PartsWitness& witness) : m_flag(witness.working) { m_flag = true; }
        ~Working() { m_flag = false; }
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        std::atomic<bool>& m_flag;
    };

    std::atomic<bool> working{false};
    std::atomic<bool> gone{false};
    std::atomic<bool> goneWhileWorking{false};
    std::atomic<int> starts{0};
    std::atomic<bool> watchedHadStopped{false};
    FSemaphore entered;
    std::atomic<bool> finish{false};
    // How long the work goes on once it was let finish.
    int lingerMs = 0;
};

// A module with parts of its own, as the game module has its sounds: its
// destructor lets them go, and its thread works on them for as long as the
// test lets it, without a wait in between (as a screen's activation does).
class BusyModule : public FThreadedModule
{
public:
    explicit BusyModule(PartsWitness& witness, int priority = 22)
        : FThreadedModule(k_untimed), m_witness(witness), m_priority(priority)
    {
    }
    ~BusyModule() override
    {
        m_witness.goneWhileWorking = m_witness.working.load();
        m_witness.gone = true;
    }
    int priority() const override { return m_priority; }
    void start() override
    {
        ++m_witness.starts;
        FThreadedModule::start();
    }
    void work(FAction&)
    {
        PartsWitness& witness = m_witness;
        PartsWitness::Working working(witness);
        witness.entered.release();
        while (!witness.finish)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(witness.lingerMs));
    }

protected:
    PartsWitness& m_witness;

private:
    int m_priority;
};

// A failure on another thread while a module's thread is in the middle of its
// work: every wait unwinds from then on, yet the stop waits for that thread to
// leave before any module (and its parts) goes.
TEST(ShutdownTest, AFailureWhileAModuleThreadWorksDeletesNothingBeforeTheThreadHasLeft)
{
    RecordingMessageBox box;
    PartsWitness witness;
    {
        FApplication application;
        auto* module = engineNew<BusyModule>(k_memObject, witness);
        application.modules().push_back(module);
        application.startModules();
        module->postAction(makeAction<FAction0<BusyModule>>(module, &BusyModule::work));
        ASSERT_TRUE(FUtilPlatform::waitPlain(witness.entered, 5000));
        EXPECT_TRUE(application.platformUtilities()->showFatalMessage("a file is damaged"));
        std::thread finisher([&witness] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            witness.finish = true;
        });
        EXPECT_NO_THROW(application.stopModules());
        finisher.join();
        EXPECT_TRUE(application.modules().empty());
    }
    EXPECT_TRUE(witness.gone);
    EXPECT_FALSE(witness.goneWhileWorking);
    drainQueuedCalls();
}

// The lowest module: asked to stop only once the groups above it are done
// (or have had their passes). It lets the busy module finish its work then,
// and notes whether the module it watches had stopped by then.
class GateModule : public FModule
{
public:
    GateModule(PartsWitness& witness, FModule* watched = nullptr) : m_witness(witness), m_watched(watched) {}
    int priority() const override { return 1; }
    void requestStop() override
    {
        m_witness.finish = true;
        if (m_watched != nullptr) m_witness.watchedHadStopped = m_watched->waitStopped(0);
        FModule::requestStop();
    }

private:
    PartsWitness& m_witness;
    FModule* m_watched;
};

// The start failed between a module's launch and its run: asked to stop, its
// thread leaves at once, without starting, and its group is done in one pass.
TEST(ShutdownTest, AModuleLaunchedButNeverRunLeavesAtOnceWithoutStarting)
{
    PartsWitness witness;
    {
        FApplication application;
        auto* module = engineNew<BusyModule>(k_memObject, witness);
        application.modules() = {engineNew<GateModule>(k_memObject, witness, module), module};
        module->launch();
        application.stopModules();
    }
    EXPECT_TRUE(witness.gone);
    EXPECT_TRUE(witness.watchedHadStopped);
    EXPECT_EQ(witness.starts, 0);
}

// As the UI module closes the window there, this module's stop needs the main
// thread: it posts to the main queue and waits.
class MainThreadStopModule : public BusyModule
{
public:
    MainThreadStopModule(PartsWitness& witness, FProcessModule& process)
        : BusyModule(witness), m_process(process)
    {
    }
    // As the UI module's: its loop uses the module, so it ends first.
    ~MainThreadStopModule() override { endLoop(); }
    void stop() override
    {
        FThreadedModule::stop();
        PartsWitness::Working working(m_witness);
        m_process.postActionAndWait(
            makeAction<FAction0<MainThreadStopModule>>(this, &MainThreadStopModule::nothing));
    }
    void nothing(FAction&) {}

private:
    FProcessModule& m_process;
};

// A module thread busy for longer than its group's hundred passes reaches
// its stop, which needs the main thread, only after the stop has asked the
// groups below. The stop waits for it (rather than deleting it under the
// thread, or waiting for it in its destructor while the thread waits for the
// main thread), says so where a player's report shows it, and ends.
TEST(ShutdownTest, AModuleThreadThatOutlastsItsGroupIsWaitedForWithoutADeadlock)
{
    PartsWitness witness;
    witness.lingerMs = 200;
    std::atomic<bool> stopped{false};
    // A deadlock cannot be undone from here: it ends the test program.
    std::thread watchdog([&stopped] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stopped) {
            if (std::chrono::steady_clock::now() > limit) {
                std::fprintf(stderr, "The stop of the modules never ended\n");
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        FApplication application;
        RecordingLogListener log(application);
        auto* process = engineNew<FProcessModule>(k_memObject, makeSharedStringCopy(FString("")));
        auto* module = engineNew<MainThreadStopModule>(k_memObject, witness, *process);
        application.modules() = {module, process, engineNew<GateModule>(k_memObject, witness)};
        application.startModules();
        module->postAction(makeAction<FAction0<BusyModule>>(module, &BusyModule::work));
        EXPECT_TRUE(FUtilPlatform::waitPlain(witness.entered, 5000));
        EXPECT_NO_THROW(application.stopModules());
        stopped = true;
        const std::vector<RecordingLogListener::Line> lines = log.lines();
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const RecordingLogListener::Line& line) {
                                   return line.first == "Release" &&
                                          line.second.find("still runs after the stop") != std::string::npos;
                               }),
                  lines.end());
    }
    watchdog.join();
    EXPECT_TRUE(witness.gone);
    EXPECT_FALSE(witness.goneWhileWorking);
    // The module thread that the stop had to unwind leaves no unwinding call
    // behind for the main thread.
    EXPECT_NO_THROW(FThreadAlert::current()->runQueuedCalls());
}

} // namespace
