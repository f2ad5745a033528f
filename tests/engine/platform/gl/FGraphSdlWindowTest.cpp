// The SDL game window as the player first sees it and as a fatal failure
// leaves it: its title comes from the system's interface language, and a
// window in front is hidden before the fatal message's box, which has no
// parent and could otherwise open behind a full-screen picture.
#include "engine/platform/gl/GlRenderSupport.h"
#include "platform/FFatalMessageSdl.h"
#include "platform/FGraphSdl.h"

#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FSemaphore.h"
#include "core/FUtilPlatform.h"
#include "support/EnvGuard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace glrender;

bool isHidden(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0;
}

TEST(GraphSdlWindowTest, TheWindowIsTitledInTheSystemsInterfaceLanguageWhenItIsMade)
{
    const EnvGuard all("LC_ALL", nullptr);
    const EnvGuard messages("LC_MESSAGES", nullptr);
    const struct
    {
        const char* lang;
        const char* title;
    } cases[] = {
        {"fr_FR.UTF-8", "Zobbo au Loin"},
        {"en_US.UTF-8", "Zibbo Far Afield"},
        {"es_ES.UTF-8", "Zibbo Far Afield"},
    };
    for (const auto& c : cases) {
        const EnvGuard lang("LANG", c.lang);
        FApplication application;
        TestGraph graph;
        graph.createWindowAndDevice({64, 48}, {64, 48}, FGraph::k_modeFixedWindow);
        ASSERT_TRUE(graph.hasWindow()) << graph.lastError();
        EXPECT_STREQ(SDL_GetWindowTitle(graph.window()), c.title) << c.lang;
    }
}

// The fatal message's own box, with the dialog left out: it notes whether
// the game window was hidden when the box was asked for. With `patience`
// it first gives the main thread that long to hide it.
class WatchingBox : public FFatalMessageSdl
{
public:
    WatchingBox(FGraphSdl& graph, std::chrono::milliseconds patience = {})
        : m_graph(graph), m_patience(patience)
    {
        m_previous = install(this);
    }
    ~WatchingBox() override { install(m_previous); }

    void show(const FString&, const FString&) override
    {
        const auto end = std::chrono::steady_clock::now() + m_patience;
        while (!isHidden(m_graph.window()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hiddenAtShow = isHidden(m_graph.window());
        ++shown;
    }

    std::atomic<bool> hiddenAtShow{false};
    std::atomic<int> shown{0};

private:
    FGraphSdl& m_graph;
    std::chrono::milliseconds m_patience;
    FFatalMessageBox* m_previous = nullptr;
};

TEST(GraphSdlWindowTest, AWindowInFrontIsHiddenBeforeTheFatalMessageAndOnlyThen)
{
    // Under the offscreen driver no window has the focus: a full-screen one
    // is in front all the same, an ordinary one is not.
    const struct
    {
        int32_t mode;
        bool hidden;
    } cases[] = {
        {FGraph::k_modeFullScreen, true},
        {FGraph::k_modeFixedWindow, false},
    };
    for (const auto& c : cases) {
        FApplication application;
        TestGraph graph;
        graph.display = {64, 48};
        graph.createWindowAndDevice({64, 48}, {64, 48}, c.mode);
        ASSERT_TRUE(graph.hasWindow()) << graph.lastError();
        ASSERT_FALSE(isHidden(graph.window()));
        WatchingBox box(graph);
        EXPECT_TRUE(application.platformUtilities()->showFatalMessage("failure"));
        EXPECT_EQ(box.shown.load(), 1) << c.mode;
        EXPECT_EQ(box.hiddenAtShow.load(), c.hidden) << c.mode;
        EXPECT_EQ(isHidden(graph.window()), c.hidden) << c.mode;
    }
}

TEST(GraphSdlWindowTest, AFailureOnAnotherThreadHasTheMainThreadHideTheWindow)
{
    FApplication application;
    TestGraph graph;
    graph.display = {64, 48};
    graph.createWindowAndDevice({64, 48}, {64, 48}, FGraph::k_modeFullScreen);
    ASSERT_TRUE(graph.hasWindow()) << graph.lastError();
    WatchingBox box(graph, std::chrono::seconds(10));
    FUtilPlatform& util = *application.platformUtilities();

    std::thread failing([&] { util.showFatalMessage("failure"); });
    // The main thread waits, as its loop does; once the box is closed every
    // wait unwinds.
    FSemaphore never;
    EXPECT_THROW(util.waitAlertable(&never, 20000), FDebug::TreatedException);
    failing.join();
    EXPECT_EQ(box.shown.load(), 1);
    EXPECT_TRUE(box.hiddenAtShow.load());
}

} // namespace
