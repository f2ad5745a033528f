#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FMemory.h"
#include "core/FModule.h"
#include "core/FProcessService.h"
#include "core/FSemaphore.h"
#include "core/FUtilPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every lifecycle call of every module in one journal.
struct Journal
{
    std::vector<std::string> calls;
    std::map<int, int> waits; // by module id
    // The waits of every module so far when each module was asked to stop.
    std::map<int, int> waitsWhenAsked;
    int processSteps = 0;
};

class RecordingModule : public FModule
{
public:
    RecordingModule(Journal& journal, int id, int priority, int stopAfterWaits = 0)
        : m_journal(journal), m_id(id), m_priority(priority), m_waitsLeft(stopAfterWaits)
    {
    }
    ~RecordingModule() override { note("delete"); }

    void launch() override { note("launch"); }
    void run() override { note("run"); }
    void requestStop() override
    {
        note("stop");
        int waits = 0;
        for (const auto& [id, count] : m_journal.waits)
            waits += count;
        m_journal.waitsWhenAsked[m_id] = waits;
    }
    bool waitStopped(int milliseconds) override
    {
        EXPECT_EQ(milliseconds, FApplication::k_stopWaitMs);
        ++m_journal.waits[m_id];
        if (m_waitsLeft == 0) return true;
        if (--m_waitsLeft > 0) return false;
        note("stopped");
        return true;
    }
    int priority() const override { return m_priority; }

private:
    void note(const char* what) { m_journal.calls.push_back(std::string(what) + " " + std::to_string(m_id)); }

    Journal& m_journal;
    int m_id;
    int m_priority;
    int m_waitsLeft;
};

class CountingProcess : public FProcessService
{
public:
    CountingProcess(FApplication& application, Journal& journal)
        : FProcessService(application.serviceSlot(k_slotProcess)), m_journal(journal)
    {
    }
    void post(FAction*) override {}
    void requestQuitAndCloseWindow() override {}
    void requestQuit() override {}
    bool runOnce(int flag) override
    {
        EXPECT_EQ(flag, 0);
        ++m_journal.processSteps;
        return true;
    }
    void processActionsNow() override {}
    const Arguments& arguments() override { return m_arguments; }

private:
    Journal& m_journal;
    Arguments m_arguments;
};

void addModule(FApplication& application, Journal& journal, int id, int priority, int stopAfterWaits = 0)
{
    auto* module = engineNew<RecordingModule>(k_memObject, journal, id, priority, stopAfterWaits);
    application.modules().push_back(module);
}

std::vector<std::string> callsOf(const Journal& journal, const std::string& kind)
{
    std::vector<std::string> out;
    for (const std::string& call : journal.calls)
        if (call.rfind(kind + " ", 0) == 0) out.push_back(call.substr(kind.size() + 1));
    return out;
}

// The engine's modules in creation order with their priorities, and the
// position each one starts at.
struct ModuleRow
{
    const char* name;
    int priority;
    int startPosition;
};

const ModuleRow k_moduleTable[] = {
    {"network", 7, 11},
    {"zip archives", 11, 24},
    {"clock", 1, 2},
    {"graphics", 14, 27},
    {"keyed map", 0, 1},
    {"GW video loader", 10, 22},
    {"raw-data loader", 9, 12},
    {"JPEG loader", 9, 14},
    {"font loader", 9, 18},
    {"screen module", 15, 28},
    {"zlib streams", 9, 20},
    {"debug channel", 2, 6},
    {"PNG loader", 9, 19},
    {"Theora loader", 10, 21},
    {"logging", 2, 5},
    {"GW sample loader", 9, 17},
    {"JPEG32 loader", 9, 16},
    {"audio", 11, 23},
    {"Vorbis loader", 9, 15},
    {"asset release", 3, 9},
    {"PVR loader", 9, 13},
    {"platform window", 3, 8},
    {"process", 13, 25},
    {"random numbers", 2, 4},
    {"thread pool", 2, 3},
    {"file systems", 13, 26},
    {"game pads", 4, 10},
    {"application service", 3, 7},
    {"game module", 22, 29},
};

TEST(ModuleStartStopTest, TheEngineModulesStartInTheTabledOrderAndStopInReverse)
{
    Journal journal;
    {
        FApplication application;
        int id = 1;
        for (const ModuleRow& row : k_moduleTable)
            addModule(application, journal, id++, row.priority);
        application.startModules();
        EXPECT_EQ(application.startState(), FApplication::k_started);
        application.stopModules();
        EXPECT_TRUE(application.modules().empty());
    }

    const std::vector<std::string> launched = callsOf(journal, "launch");
    ASSERT_EQ(launched.size(), std::size(k_moduleTable));
    for (std::size_t created = 0; created < std::size(k_moduleTable); ++created) {
        const auto position = static_cast<std::size_t>(k_moduleTable[created].startPosition - 1);
        EXPECT_EQ(launched[position], std::to_string(created + 1)) << k_moduleTable[created].name;
    }
    // Stop and delete walk the started order backwards.
    std::vector<std::string> reversed(launched.rbegin(), launched.rend());
    EXPECT_EQ(callsOf(journal, "stop"), reversed);
    EXPECT_EQ(callsOf(journal, "delete"), reversed);
}

TEST(ModuleStartStopTest, AGroupIsLaunchedWholeBeforeAnyOfItRuns)
{
    Journal journal;
    FApplication application;
    addModule(application, journal, 1, 5);
    addModule(application, journal, 2, 3);
    addModule(application, journal, 3, 3);
    application.startModules();
    const std::vector<std::string> expected = {"launch 2", "launch 3", "run 2", "run 3", "launch 1", "run 1"};
    EXPECT_EQ(journal.calls, expected);
    application.stopModules();
}

TEST(ModuleStartStopTest, AGroupWaitsForItsSlowModuleAndRunsTheMainQueueMeanwhile)
{
    Journal journal;
    FApplication application;
    CountingProcess process(application, journal);
    addModule(application, journal, 1, 1);
    addModule(application, journal, 2, 4);
    addModule(application, journal, 3, 4, 3); // stopped at its third wait
    application.startModules();
    application.stopModules();

    // Three passes over the two modules of the slow group, one over the other.
    EXPECT_EQ(journal.waits, (std::map<int, int>{{1, 1}, {2, 3}, {3, 3}}));
    EXPECT_EQ(journal.processSteps, 3 * 2 + 1);
    // The later group was fully asked to stop before the earlier one.
    const std::vector<std::string> stops = callsOf(journal, "stop");
    EXPECT_EQ(stops, (std::vector<std::string>{"3", "2", "1"}));
}

// A module that has not stopped after a hundred passes lets the stop go on
// to the next group, but it is deleted (and the modules below it, whose
// services its thread may use) only once it has stopped; meanwhile every
// wait of every thread unwinds, so that nothing holds the stop for long.
TEST(ModuleStartStopTest, ASlowModuleHoldsItsGroupAHundredPassesButGoesOnlyOnceStopped)
{
    Journal journal;
    FApplication application;
    addModule(application, journal, 1, 2, 150); // stopped at its 150th wait
    addModule(application, journal, 2, 1);
    application.startModules();
    application.stopModules();
    EXPECT_EQ(journal.waits, (std::map<int, int>{{1, 150}, {2, 1}}));
    EXPECT_EQ(journal.waitsWhenAsked[2], FApplication::k_stopPasses);
    const std::vector<std::string> expected = {"launch 2", "run 2",     "launch 1", "run 1",   "stop 1",
                                               "stop 2",   "stopped 1", "delete 1", "delete 2"};
    EXPECT_EQ(journal.calls, expected);
    EXPECT_EQ(application.platformUtilities()->runState(), FUtilPlatform::k_stopping);
    // Without a process module nothing runs the main queue.
    EXPECT_EQ(journal.processSteps, 0);
}

TEST(ModuleStartStopTest, APlainModuleLaunchesRunsAndStopsThroughItsBase)
{
    class PlainModule : public FModule
    {
    public:
        void onLaunch() override { ++launched; }
        void main() override { ++mained; }
        int launched = 0;
        int mained = 0;
    };

    FApplication application;
    PlainModule module;
    EXPECT_EQ(module.priority(), FModule::k_defaultPriority);
    EXPECT_EQ(module.state(), FModule::k_constructed);
    module.launch();
    module.run();
    EXPECT_EQ(module.launched, 1);
    EXPECT_EQ(module.mained, 1);
    module.requestStop();
    EXPECT_TRUE(module.hasState(FModule::k_stopRequested | FModule::k_stopped));
    EXPECT_TRUE(module.waitStopped(0));
    module.start();
    EXPECT_FALSE(module.hasState(FModule::k_stopRequested));
}

// A module whose launch is a long step of the start that waits (a script
// that runs, a connection being made): it waits until the run ends.
class WaitingModule : public RecordingModule
{
public:
    using RecordingModule::RecordingModule;
    void launch() override
    {
        RecordingModule::launch();
        entered.release();
        FSemaphore never;
        FUtilPlatform::wait(&never, FUtilPlatform::k_infinite);
    }
    FSemaphore entered;
};

// A stop asked from outside (a termination signal) in the middle of the
// start: the step under way unwinds, no further module is launched or run,
// and the stop stops and deletes every module. Asked before the start, no
// module starts; asked after it, nothing of the main thread unwinds.
TEST(ModuleStartStopTest, AStopAskedDuringTheStartEndsItAtTheNextStep)
{
    {
        Journal journal;
        FApplication application;
        addModule(application, journal, 1, 1);
        auto* waiting = engineNew<WaitingModule>(k_memObject, journal, 2, 3);
        application.modules().push_back(waiting);
        addModule(application, journal, 3, 3);
        addModule(application, journal, 4, 5);
        std::thread asker([waiting] {
            FUtilPlatform::waitPlain(waiting->entered, FUtilPlatform::k_infinite);
            FApplication::askToStop();
        });
        EXPECT_THROW(application.startModules(), FDebug::TreatedException);
        asker.join();
        EXPECT_NE(application.startState(), FApplication::k_started);
        application.stopModules();
        EXPECT_EQ(journal.calls,
                  (std::vector<std::string>{"launch 1", "run 1", "launch 2", "stop 4", "stop 3", "stop 2",
                                            "stop 1", "delete 4", "delete 3", "delete 2", "delete 1"}));
    }
    {
        Journal journal;
        FApplication application;
        addModule(application, journal, 1, 1);
        EXPECT_THROW(application.startModules(), FDebug::TreatedException);
        application.stopModules();
        EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop 1", "delete 1"}));
    }
    FApplication::forgetStopRequest();
    {
        Journal journal;
        FApplication application;
        addModule(application, journal, 1, 1);
        application.startModules();
        FApplication::askToStop();
        EXPECT_NO_THROW(FUtilPlatform::wait(nullptr, 0));
        application.stopModules();
        EXPECT_EQ(journal.calls, (std::vector<std::string>{"launch 1", "run 1", "stop 1", "delete 1"}));
    }
    FApplication::forgetStopRequest();
}

TEST(ModuleStartStopTest, AnEmptyListStartsAndStops)
{
    FApplication application;
    EXPECT_EQ(application.startState(), FApplication::k_notStarted);
    application.startModules();
    application.stopModules();
    EXPECT_EQ(application.startState(), FApplication::k_started);
}

} // namespace
