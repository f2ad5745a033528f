#pragma once

// The scripted player of the played-through runs: it finds its targets in
// the live widget tree of the running game, on the UI thread, and presses
// them with SDL events; and the probes that watch the run (the stop order
// of the modules, the waits of a thread).

#include "app/PlatformBackends.h"
#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FModule.h"
#include "core/FProcessService.h"
#include "engine/core/KernelTestSupport.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchableObject.h"
#include "game/frontend/AvatarSelectScreen.h"
#include "game/frontend/GameModeScreen.h"
#include "game/frontend/MainMenuScreen.h"
#include "game/frontend/NameEntryScreen.h"
#include "game/frontend/ProfileMenuScreen.h"
#include "game/frontend/ProfileScreen.h"
#include "game/frontend/ZibboSplashScreen.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTeller.h"
#include "game/playthrough/PlaythroughSupport.h"
#include "game/playthrough/ScreenWatch.h"
#include "game/screenbase/PromptScreen.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScreen.h"
#include "platform/FGraphSdl.h"
#include "platform/FRenderDeviceGl.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/GameRunFolders.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FContainer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace playthrough {

using Clock = std::chrono::steady_clock;

// The window the game opens.
constexpr int32_t k_windowWidth = 800;
constexpr int32_t k_windowHeight = 600;
// The least time between two presses on a line the world map's guide speaks:
// a line just begun is heard a moment first.
constexpr int k_linePressGapMs = 600;
// Presses on what lies over an item, finding nothing, before the player
// turns to the strip instead.
constexpr int k_storyPressesBeforeTheStrip = 8;
// The longest a step may stand still with nothing on the screen saying
// that a press goes on; the game's frames carry the real time that passed,
// so it is measured on the steady clock.
constexpr auto k_unpromptedWaitLimit = std::chrono::seconds(10);
// Once a level has stood still that long, the player presses the play field
// after this much stillness, so that the run goes on and its other checks
// still see the rest of the route.
constexpr auto k_pressOnAfter = std::chrono::milliseconds(500);
// The longest the program may take to end after the player's last act.
constexpr double k_stopBoundSeconds = 5.0;

// Notes the order in which the modules are asked to stop. It runs on the
// main thread, which also runs posted actions between its waits for each
// group of modules to stop, and posts itself again until the run ends.
class StopOrderProbe
{
public:
    struct Stop
    {
        std::string module;
        int priority;
    };

    void start()
    {
        if (auto* process = findService<FProcessService>(k_slotProcess))
            process->post(makeAction<FAction0<StopOrderProbe>>(this, &StopOrderProbe::look));
    }
    std::vector<Stop> stops() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_stops;
    }
    std::size_t moduleCount() const { return m_moduleCount; }

private:
    void look(FAction&)
    {
        FApplication* application = FApplication::instance();
        if (application == nullptr) return;
        bool anyStopping = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_moduleCount = application->modules().size();
            std::vector<Stop> fresh;
            for (FModule* module : application->modules()) {
                if (!module->hasState(FModule::k_stopRequested)) continue;
                anyStopping = true;
                if (std::find(m_seen.begin(), m_seen.end(), module) != m_seen.end()) continue;
                m_seen.push_back(module);
                fresh.push_back({typeid(*module).name(), module->priority()});
            }
            // Groups that stop quickly may all be first seen in one look:
            // the stop asks them group by group from the highest, so the
            // higher ones among them were asked first.
            std::stable_sort(fresh.begin(), fresh.end(),
                             [](const Stop& a, const Stop& b) { return a.priority > b.priority; });
            m_stops.insert(m_stops.end(), fresh.begin(), fresh.end());
        }
        // Until the stop begins, a look now and then is enough.
        if (!anyStopping) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        start();
    }

    mutable std::mutex m_lock;
    std::vector<const FModule*> m_seen;
    std::vector<Stop> m_stops;
    std::size_t m_moduleCount = 0;
};

// How long a thread of the running game keeps a posted action waiting: a
// sampler posts a stamped probe and, when the thread runs it, notes the wait.
// A thread busy with a frame answers only after it, so the waits stand for
// the frames the probes fell into (the longest wait is at least the longest
// frame's remainder). The sampler paces itself: the next probe goes 20 ms
// after the last was posted, and never before the last one ran, so a busy
// thread finds at most one probe in its queue.
class ThreadWaitProbe
{
public:
    using Post = std::function<bool(FAction*)>;
    // Runs on the probed thread when a probe runs: what the thread is busy
    // with (the current screen kind), noted beside the wait.
    using Note = std::function<int32_t()>;
    static constexpr auto k_period = std::chrono::milliseconds(20);
    // A probe that ran late is followed after this much, not at once.
    static constexpr auto k_pauseAfterLate = std::chrono::milliseconds(5);

    struct Wait
    {
        Clock::time_point posted;
        double ms;
        int32_t note;
    };

    ~ThreadWaitProbe() { stop(); }

    void start(Post post, Note note = {})
    {
        m_post = std::move(post);
        m_note = std::move(note);
        m_sampling.start([this] { sample(); });
    }
    // Ends the sampling; a probe still waiting in the thread's queue is
    // kept, so that the thread may still run it, and not counted.
    void stop() { m_sampling.stop(); }
    std::vector<Wait> waits() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return m_waits;
    }
    std::vector<double> waitsMs() const
    {
        std::vector<double> ms;
        for (const Wait& wait : waits())
            ms.push_back(wait.ms);
        return ms;
    }

private:
    struct Stamp
    {
        ThreadWaitProbe* owner;
        Clock::time_point posted;
        bool ran = false;
        void run(FAction&)
        {
            const Clock::time_point now = Clock::now();
            const int32_t note = owner->m_note ? owner->m_note() : -1;
            {
                std::lock_guard<std::mutex> lock(owner->m_sampling.lock);
                ran = true;
                if (!owner->m_sampling.stopped)
                    owner->m_waits.push_back(
                        {posted, std::chrono::duration<double, std::milli>(now - posted).count(), note});
            }
            owner->m_sampling.changed.notify_all();
        }
    };

    void sample()
    {
        std::unique_lock<std::mutex> lock(m_sampling.lock);
        while (!m_sampling.stopped) {
            auto* stamp = new Stamp{this, Clock::now()};
            // Kept until the process ends: a probe the ending thread never
            // runs still holds its action's target.
            keep(stamp);
            lock.unlock();
            const bool posted = m_post(makeAction<FAction0<Stamp>>(stamp, &Stamp::run));
            lock.lock();
            if (!posted) {
                m_sampling.changed.wait_for(lock, std::chrono::milliseconds(50),
                                            [this] { return m_sampling.stopped; });
                continue;
            }
            m_sampling.changed.wait(lock, [this, stamp] { return m_sampling.stopped || stamp->ran; });
            const Clock::time_point next =
                std::max(stamp->posted + k_period, Clock::now() + k_pauseAfterLate);
            m_sampling.changed.wait_until(lock, next, [this] { return m_sampling.stopped; });
        }
    }
    static void keep(Stamp* stamp)
    {
        static std::mutex lock;
        static std::vector<std::unique_ptr<Stamp>> kept;
        std::lock_guard<std::mutex> guard(lock);
        kept.emplace_back(stamp);
    }

    Post m_post;
    Note m_note;
    SamplerThread m_sampling;
    std::vector<Wait> m_waits;
};

// "median / p99 / max" of the waits, in ms and as shares of `tickMs`.
inline std::string waitFigures(std::vector<double> waits, double tickMs)
{
    if (waits.empty()) return "no samples";
    std::sort(waits.begin(), waits.end());
    const auto at = [&waits](double share) {
        return waits[std::min(waits.size() - 1, static_cast<std::size_t>(share * double(waits.size())))];
    };
    char text[200];
    std::snprintf(text, sizeof text,
                  "%zu samples, median %.2f ms (%.3f), p99 %.2f ms (%.3f), max %.2f ms (%.3f)", waits.size(),
                  at(0.5), at(0.5) / tickMs, at(0.99), at(0.99) / tickMs, waits.back(),
                  waits.back() / tickMs);
    return text;
}

// One line per wait of at least `atLeastMs`: when the probe was posted, in
// seconds of the steady clock (the clock perf's "-k CLOCK_MONOTONIC" stamps
// its samples with, so a profile of the run shows what the thread did then),
// how long it waited and the screen kind current when it ran.
inline std::string longWaits(const std::vector<ThreadWaitProbe::Wait>& waits, double atLeastMs)
{
    std::string lines;
    for (const ThreadWaitProbe::Wait& wait : waits) {
        if (wait.ms < atLeastMs) continue;
        char line[160];
        std::snprintf(line, sizeof line, "  at %.3f s: %.1f ms, screen kind %d\n",
                      std::chrono::duration<double>(wait.posted.time_since_epoch()).count(), wait.ms,
                      static_cast<int>(wait.note));
        lines += line;
    }
    return lines.empty() ? "  none\n" : lines;
}

// The waits of the UI thread (the game module's, whose frames come every
// 20 ms) and of the main thread (the process module's, which runs the
// window and its message pump), sampled while the player plays.
class GameThreadWaits
{
public:
    // A wait this long is a stall the player sees: the game stands still
    // for five frames or more.
    static constexpr double k_stallMs = 100.0;

    void start()
    {
        m_ui.start(
            [](FAction* action) {
                ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                // Until the first screen is current the module is still
                // starting (its thread builds that screen before its first
                // tick): the start-up is timed elsewhere, not as a wait.
                if (ui == nullptr || ui->currentKind() == k_noScreen) {
                    engineDelete(action);
                    return false;
                }
                ui->postAction(action);
                return true;
            },
            [] {
                ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                return ui != nullptr ? ui->currentKind() : k_noScreen;
            });
        m_main.start([](FAction* action) {
            auto* process = findService<FProcessService>(k_slotProcess);
            if (process == nullptr) {
                engineDelete(action);
                return false;
            }
            process->post(action);
            return true;
        });
    }
    void stop()
    {
        m_ui.stop();
        m_main.stop();
    }
    // Figures for the notes, not checked.
    void print() const
    {
        std::printf("UI thread waits: %s\n", waitFigures(m_ui.waitsMs(), 20.0).c_str());
        std::printf("UI thread waits of %.0f ms or more:\n%s", k_stallMs,
                    longWaits(m_ui.waits(), k_stallMs).c_str());
        std::printf("main thread waits: %s\n", waitFigures(m_main.waitsMs(), 20.0).c_str());
    }

private:
    ThreadWaitProbe m_ui;
    ThreadWaitProbe m_main;
};

class ScriptedPlayer
{
public:
    // The kinds the UI module made current, in order (no repeats).
    std::vector<int32_t> kinds() const
    {
        std::lock_guard<std::mutex> lock(m_kindsLock);
        return m_kinds;
    }
    std::string failure;

    // When each kind of kinds() became current, in ms from the start of the
    // watch.
    std::vector<int64_t> kindTimesMs() const
    {
        std::lock_guard<std::mutex> lock(m_kindsLock);
        return m_kindTimesMs;
    }

    void watchKinds()
    {
        int32_t last = k_noScreen;
        const Clock::time_point begin = Clock::now();
        while (!m_stopWatching) {
            if (ZibboUserInterface* ui = ZibboUserInterface::getInstance()) {
                const int32_t kind = ui->currentKind();
                if (kind != last && kind != k_noScreen) {
                    std::lock_guard<std::mutex> lock(m_kindsLock);
                    m_kinds.push_back(kind);
                    m_kindTimesMs.push_back(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count());
                    last = kind;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void stopWatching() { m_stopWatching = true; }

    // The whole route; false (with `failure` said) where it could not go on:
    // a new profile, the first level played to its end, the world map, the
    // next quest left from the pause overlay, and the main menu's quit.
    bool play()
    {
        return toTheMainMenu() &&
               clickUntil<MainMenuScreen>(k_mainMenuScreen, k_profileScreen,
                                          [](MainMenuScreen& s) { return s.m_playClickArea.get(); }) &&
               clickUntil<ProfileScreen>(k_profileScreen, k_nameEntryScreen,
                                         [](ProfileScreen& s) { return s.slotClickArea(0); }) &&
               settle(k_nameEntryScreen) &&
               clickOnce<NameEntryScreen>([](NameEntryScreen& s) { return s.m_keyB.get(); }) &&
               clickOnce<NameEntryScreen>([](NameEntryScreen& s) { return s.m_keyO.get(); }) &&
               clickOnce<NameEntryScreen>([](NameEntryScreen& s) { return s.m_keyB.get(); }) &&
               snapshot("name-entry-bob") &&
               clickUntil<NameEntryScreen>(k_nameEntryScreen, k_avatarSelectScreen,
                                           [](NameEntryScreen& s) { return s.m_okButton.get(); }) &&
               clickUntil<AvatarSelectScreen>(
                   k_avatarSelectScreen, k_profileMenuScreen,
                   [](AvatarSelectScreen& s) { return s.m_avatar3Button.get(); }) &&
               clickUntil<ProfileMenuScreen>(
                   k_profileMenuScreen, k_gameModeScreen,
                   [](ProfileMenuScreen& s) { return s.m_regularClickArea.get(); }) &&
               settle(k_gameModeScreen) && pressThroughPrologue() && playLevel("level-1", 120) &&
               throughTheWorldMapsPhases() && fromTheMapThroughTheNextQuestToTheMainMenu() &&
               clickUntil<MainMenuScreen>(
                   k_mainMenuScreen, k_noScreen, [](MainMenuScreen& s) { return s.m_quitClickArea.get(); },
                   [] { return isQuitAsked(); }) &&
               confirmTheQuit("main-menu-quit");
    }

    // The route of a player whose first quest is done: the profile in
    // `slot` chosen from the main menu, the world map, the first world's
    // next quest started, the level paused and left for the world map, the
    // main menu, and there the window closed and the quit question it asks
    // confirmed.
    bool playTheNextQuest(int32_t slot)
    {
        return toTheMainMenu() &&
               clickUntil<MainMenuScreen>(k_mainMenuScreen, k_profileScreen,
                                          [](MainMenuScreen& s) { return s.m_playClickArea.get(); }) &&
               clickUntilGone<ProfileScreen>(k_profileScreen,
                                             [slot](ProfileScreen& s) { return s.slotClickArea(slot); }) &&
               throughTheWorldMapsPhases() && fromTheMapThroughTheNextQuestToTheMainMenu() &&
               settle(k_mainMenuScreen) && closeWindowAndConfirm();
    }

private:
    // From the splash screen's ready label, a press to the main menu.
    bool toTheMainMenu()
    {
        return waitForKind(k_splashScreen, 60000) &&
               waitFor("the splash screen's ready label", 30000,
                       [] {
                           return playthrough::onUi([] {
                               auto* splash = dynamic_cast<ZibboSplashScreen*>(current());
                               return splash != nullptr && splash->isReady();
                           });
                       }) &&
               snapshot("splash") && pressAt(screenCentre());
    }

    static FScreen* current()
    {
        ZibboUserInterface* ui = ZibboUserInterface::getInstance();
        return ui != nullptr ? ui->currentScreen().get() : nullptr;
    }

    template <class Condition> bool waitFor(const std::string& what, int limitMs, Condition condition)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        failure = "waited in vain for " + what + " (current kind " +
                  std::to_string(ZibboUserInterface::getInstance() != nullptr
                                     ? ZibboUserInterface::getInstance()->currentKind()
                                     : -1) +
                  ")";
        return false;
    }
    bool waitForKind(int32_t kind, int limitMs)
    {
        return waitFor("screen kind " + std::to_string(kind), limitMs, [kind] {
            ZibboUserInterface* ui = ZibboUserInterface::getInstance();
            return ui != nullptr && ui->currentKind() == kind;
        });
    }
    // Lets the screen's entry animations end before the player acts.
    bool settle(int32_t kind)
    {
        return waitForKind(kind, 60000) && settleFor(1500) && snapshot(screenClassName(kind));
    }
    // The confirm button of the question a screen shows.
    static FWidget* confirmOf(PromptScreen& screen) { return screen.ScreenLayout27::m_confirmButton.get(); }

    // With ZIBBO_PLAYTHROUGH_PNG set, the frame on the window as a PNG named
    // after the step, into that folder (or the build tree's when it is "1").
    bool snapshot(const std::string& name)
    {
        const char* wanted = std::getenv("ZIBBO_PLAYTHROUGH_PNG");
        if (wanted == nullptr || *wanted == 0) return true;
        const std::filesystem::path folder = std::string(wanted) == "1" ? PLAYTHROUGH_PNG_DIR : wanted;
        std::filesystem::create_directories(folder);
        // Two frames go by, so that the picture shows the settled screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> pixels = playthrough::onMainThread([]() -> std::vector<uint8_t> {
            auto* graph = dynamic_cast<FGraphSdl*>(findService<FGraph>(k_slotGraphics));
            if (graph == nullptr || graph->glDevice() == nullptr) return {};
            const FPointI size = graph->getWindowSize();
            return graph->glDevice()->readPixels({0, 0, size.x, size.y});
        });
        if (pixels.size() != 800u * 600u * 4u) return true;
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++m_snapshots);
        framepng::write(pixels, folder / (prefix + name + ".png"));
        return true;
    }
    static bool settleFor(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }

    static std::optional<FPointI> screenCentre()
    {
        return playthrough::onUi([]() -> std::optional<FPointI> {
            FScreen* screen = current();
            if (screen == nullptr) return std::nullopt;
            const FRectI r = screen->rect();
            return FPointI{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    }

    // The centre of the widget `find` picks on the current screen, when the
    // screen is a `Screen` and the widget and all its parents show.
    template <class Screen, class Find> static std::optional<FPointI> centreOf(Find find)
    {
        return playthrough::onUi([find]() -> std::optional<FPointI> {
            auto* screen = dynamic_cast<Screen*>(current());
            if (screen == nullptr) return std::nullopt;
            FWidget* widget = find(*screen);
            if (widget == nullptr) return std::nullopt;
            return shownCentre(*widget);
        });
    }

    // The window point nearest the middle of where the widget shows, when it
    // and all its parents show. A window point is carried into the widget's
    // space the way a press is routed (each container's scroll, zoom and
    // turn), so a sprite inside the scrolled, scaled map view is found where
    // it is drawn; the widget's own hit test (its alpha for a picture) says
    // whether the point is on it.
    static std::optional<FPointI> shownCentre(FWidget& widget,
                                              const std::function<bool(const FPointI&)>& accept = {})
    {
        for (FWidget* shown = &widget; shown != nullptr; shown = shown->parent())
            if (!shown->isVisible()) return std::nullopt;
        FContainer* parent = widget.parent();
        const auto local = [parent](const FPointI& point) {
            return parent != nullptr ? parent->toChildSpace(point, nullptr) : point;
        };
        // The part of the window to look at: the widget's rectangle carried
        // back to the window when the way there only moves and scales, else
        // the whole window.
        FRectI area{0, 0, k_windowWidth, k_windowHeight};
        const FPointI origin = local({0, 0});
        const FPointI far = local({k_windowWidth, k_windowHeight});
        if (far.x > origin.x && far.y > origin.y) {
            const double scaleX = double(far.x - origin.x) / k_windowWidth;
            const double scaleY = double(far.y - origin.y) / k_windowHeight;
            const FRectI r = widget.rect();
            area = {std::max(0, int32_t((r.left - origin.x) / scaleX) - 4),
                    std::max(0, int32_t((r.top - origin.y) / scaleY) - 4),
                    std::min(k_windowWidth, int32_t((r.right - origin.x) / scaleX) + 4),
                    std::min(k_windowHeight, int32_t((r.bottom - origin.y) / scaleY) + 4)};
        }
        const int32_t step = (area.right - area.left) * (area.bottom - area.top) > 40000 ? 4 : 2;
        std::vector<FPointI> hits;
        for (int32_t y = area.top + step / 2; y < area.bottom; y += step)
            for (int32_t x = area.left + step / 2; x < area.right; x += step)
                if (widget.containsPoint(local({x, y})) && (!accept || accept({x, y})))
                    hits.push_back({x, y});
        if (hits.empty()) return std::nullopt;
        int64_t sumX = 0, sumY = 0;
        for (const FPointI& hit : hits) {
            sumX += hit.x;
            sumY += hit.y;
        }
        const int64_t midX = sumX / int64_t(hits.size()), midY = sumY / int64_t(hits.size());
        return *std::min_element(hits.begin(), hits.end(), [midX, midY](const FPointI& a, const FPointI& b) {
            return (a.x - midX) * (a.x - midX) + (a.y - midY) * (a.y - midY) <
                   (b.x - midX) * (b.x - midX) + (b.y - midY) * (b.y - midY);
        });
    }

    bool pressAt(const std::optional<FPointI>& point)
    {
        if (!point) {
            failure = "nothing to press on screen kind " +
                      std::to_string(ZibboUserInterface::getInstance()->currentKind());
            return false;
        }
        playthrough::pushPointer(SDL_MOUSEMOTION, *point);
        playthrough::pushPointer(SDL_MOUSEBUTTONDOWN, *point);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        playthrough::pushPointer(SDL_MOUSEBUTTONUP, *point);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return true;
    }

    template <class Screen, class Find> bool clickOnce(Find find)
    {
        if (!pressAt(centreOf<Screen>(find))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }
    // Clicks the widget until the screen `from` gives way to `to`.
    // (or until `done` holds, when given).
    template <class Screen, class Find>
    bool clickUntil(int32_t from, int32_t to, Find find, const std::function<bool()>& done = {})
    {
        if (!settle(from)) return false;
        const auto arrived = [to, &done] {
            return done ? done() : ZibboUserInterface::getInstance()->currentKind() == to;
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (const auto point = centreOf<Screen>(find)) pressAt(point);
            const auto end = Clock::now() + std::chrono::seconds(4);
            while (Clock::now() < end) {
                if (arrived()) return settleFor(0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return waitFor("the press's effect on screen kind " + std::to_string(from), 1, arrived);
    }
    // Clicks the widget until the screen `from` gives way to any other.
    template <class Screen, class Find> bool clickUntilGone(int32_t from, Find find)
    {
        return clickUntil<Screen>(from, k_noScreen, find, [from] {
            return ZibboUserInterface::getInstance()->currentKind() != from;
        });
    }
    // The stop order probe starts looking, on the main thread.
    void watchTheStop()
    {
        playthrough::onMainThread([this] {
            m_stopOrder.start();
            return true;
        });
    }
    static bool isQuitAsked()
    {
        return playthrough::onUi([] {
            auto* prompt = dynamic_cast<PromptScreen*>(current());
            return prompt != nullptr && prompt->ScreenLayout27::m_confirmButton.get() != nullptr &&
                   shownCentre(*prompt->ScreenLayout27::m_confirmButton).has_value();
        });
    }
    // From the browsing world map after the first quest: the first world's
    // next quest started from its chooser (or the scroll it reminds of),
    // its level paused with Escape and left for the world map, whose menu
    // button leads to the main menu.
    bool fromTheMapThroughTheNextQuestToTheMainMenu()
    {
        return startAQuestOfTheFirstWorld() && waitForLevel("level-2") && lookAtTheStrip() &&
               pauseAndQuitToTheMap() && throughTheWorldMapsPhases() &&
               clickUntilGone<WorldMapScreen>(k_worldMapScreen,
                                              [](WorldMapScreen& s) { return s.m_menuButton.get(); });
    }
    // Confirms the quit question the current screen shows, which ends the
    // program.
    bool confirmTheQuit(const std::string& name)
    {
        m_watch.stop();
        if (m_beforeTheEnd) m_beforeTheEnd();
        watchTheStop();
        const bool confirmed = confirmTheQuestion(name);
        m_lastAct = Clock::now();
        return confirmed;
    }
    // Presses the confirm button of the question the current screen shows.
    bool confirmTheQuestion(const std::string& name)
    {
        settleFor(1000);
        snapshot(name);
        return clickOnce<PromptScreen>([](PromptScreen& s) { return confirmOf(s); });
    }

    // The window point whose press lands nearest the middle of world
    // `index`'s box on the world map, carried through the map's scroll and
    // scale as a press is.
    static std::optional<FPointI> worldNodePoint(std::size_t index)
    {
        return playthrough::onUi([index]() -> std::optional<FPointI> {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr || map->worldNodes().size() <= index) return std::nullopt;
            const WorldMapNode& node = *map->worldNodes()[index];
            const FPointI centre = node.boxCentre();
            std::optional<FPointI> best;
            int64_t bestDistance = 0;
            for (int32_t y = 2; y < k_windowHeight; y += 4)
                for (int32_t x = 2; x < k_windowWidth; x += 4) {
                    const FPointI local = map->mapContainerWidget()->toChildSpace({x, y}, map);
                    if (!node.containsPoint(local.x, local.y)) continue;
                    const int64_t d = int64_t(local.x - centre.x) * (local.x - centre.x) +
                                      int64_t(local.y - centre.y) * (local.y - centre.y);
                    if (!best || d < bestDistance) {
                        best = FPointI{x, y};
                        bestDistance = d;
                    }
                }
            return best;
        });
    }
    static int worldMapMode()
    {
        return playthrough::onUi([] {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            return map != nullptr ? int(map->mode()) : -1;
        });
    }
    // On the browsing world map: a press on the first world opens its
    // chooser (or the scroll of the quest it reminds of); the chooser's
    // middle button opens the next quest's scroll, whose play button starts
    // the quest.
    bool startAQuestOfTheFirstWorld()
    {
        bool opened = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
            if (!pressAt(worldNodePoint(0))) return false;
            opened = waitFor("the first world's chooser", 3000, [] {
                const int mode = worldMapMode();
                return mode == WorldMapScreen::k_modeQuestChooser ||
                       mode == WorldMapScreen::k_modeQuestScroll;
            });
        }
        if (!opened) return false;
        settleFor(1000);
        snapshot("world-map-chooser");
        if (worldMapMode() == WorldMapScreen::k_modeQuestChooser) {
            const auto button = playthrough::onUi([]() -> std::optional<FPointI> {
                auto* map = dynamic_cast<WorldMapScreen*>(current());
                if (map == nullptr) return std::nullopt;
                for (int32_t y = 2; y < k_windowHeight; y += 4)
                    for (int32_t x = 2; x < k_windowWidth; x += 4)
                        if (map->hitsQuestButton(1, {x, y})) return FPointI{x, y};
                return std::nullopt;
            });
            if (!pressAt(button) || !waitFor("the quest's scroll", 5000, [] {
                    return playthrough::onUi([] {
                        auto* map = dynamic_cast<WorldMapScreen*>(current());
                        return map != nullptr && map->questScrollShown();
                    });
                }))
                return false;
        }
        settleFor(800);
        snapshot("world-map-scroll");
        return clickUntilGone<WorldMapScreen>(k_worldMapScreen,
                                              [](WorldMapScreen& s) { return s.m_playButton.get(); });
    }
    // Waits until the level is set up and has settled.
    bool waitForLevel(const std::string& name)
    {
        m_watch.setStage(name);
        if (!waitForKind(k_storyModeScreen, 60000) || !waitFor("the level's set-up", 30000, [] {
                return playthrough::onUi([] {
                    auto* screen = dynamic_cast<StoryModeScreen*>(current());
                    return screen != nullptr && screen->isLevelSetUp();
                });
            }))
            return false;
        settleFor(1500);
        return snapshot(name + "-start");
    }
    // Gives the screen watch time to judge the strip of a level the route
    // leaves at once: until an entry shows (or a while), then long enough
    // for an entry that shows nothing to count as a fault.
    bool lookAtTheStrip()
    {
        const auto end = Clock::now() + std::chrono::seconds(8);
        while (Clock::now() < end && !playthrough::onUi([] {
                   auto* screen = dynamic_cast<StoryModeScreen*>(current());
                   HudPanel* panel = screen != nullptr ? screen->hudPanel() : nullptr;
                   if (panel == nullptr || !isShown(*panel)) return false;
                   for (int32_t i = 0; i < panel->entryCount(); ++i)
                       if (const FRefT<HudPanelEntry> entry = panel->entryAt(i);
                           !entry.isNull() && isShown(*entry))
                           return true;
                   return false;
               }))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return settleFor(
            int(std::chrono::duration_cast<std::chrono::milliseconds>(ScreenWatch::k_emptyEntryLimit)
                    .count()) +
            600);
    }
    // Escape opens the pause overlay; its quit-to-map button asks, and the
    // confirmed question leaves the level.
    bool pauseAndQuitToTheMap()
    {
        playthrough::pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        playthrough::pushKey(SDL_KEYUP, SDLK_ESCAPE);
        const auto quitButton = [](StoryModeScreen& s) -> FWidget* { return s.m_quitMapButton.get(); };
        if (!waitFor("the pause overlay", 10000, [quitButton] {
                return playthrough::onUi([quitButton] {
                    auto* screen = dynamic_cast<StoryModeScreen*>(current());
                    return screen != nullptr && screen->m_pauseOpen && !screen->isPauseOpeningSlide() &&
                           quitButton(*screen) != nullptr && shownCentre(*quitButton(*screen)).has_value();
                });
            }))
            return false;
        settleFor(500);
        snapshot("pause");
        return clickOnce<StoryModeScreen>(quitButton) &&
               waitFor("the quit-to-map question", 10000, [] { return isQuitAsked(); }) &&
               confirmTheQuestion("pause-quit-to-map") && waitForKind(k_worldMapScreen, 60000);
    }
    // Closes the window as a player would and answers the quit question
    // with its confirm button; where the screen asks none (the world map is
    // no prompt screen) the program ends at once.
    bool closeWindowAndConfirm()
    {
        m_watch.stop();
        if (m_beforeTheEnd) m_beforeTheEnd();
        const Uint32 window = playthrough::onMainThread([] {
            SDL_Window* shown = SDL_GL_GetCurrentWindow();
            return shown != nullptr ? SDL_GetWindowID(shown) : Uint32{0};
        });
        const bool asks = playthrough::onUi([] { return dynamic_cast<PromptScreen*>(current()) != nullptr; });
        watchTheStop();
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = window;
        SDL_PushEvent(&close);
        m_lastAct = Clock::now();
        if (!asks) return true;
        if (!waitFor("the quit question", 10000, [] {
                return playthrough::onUi([] {
                    ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                    return ui != nullptr && ui->isQuitPending();
                });
            }))
            return false;
        settleFor(1000);
        snapshot("quit-question");
        const bool confirmed = clickOnce<PromptScreen>([](PromptScreen& s) { return confirmOf(s); });
        m_lastAct = Clock::now();
        return confirmed;
    }

    // Where the game stands, as the player judges whether it moved on: a
    // change of `key` is progress; `text` says it in words.
    struct Standing
    {
        std::string key;
        std::string text;
    };

    // Tells a step that stands still with nothing on the screen saying that
    // a press goes on. Fed one look at a time; answers whether the player
    // should press the play field to go on. The first stillness of a part
    // of the route longer than the limit is a fault; after it the player
    // presses on after a short stillness, noting each such press.
    class StillnessWatch
    {
    public:
        StillnessWatch(ScriptedPlayer& player, std::string stage)
            : m_player(player), m_stage(std::move(stage))
        {
        }
        ~StillnessWatch()
        {
            if (m_pressedOn > 0)
                m_player.m_pressedOn.push_back(m_stage + ": pressed on " + std::to_string(m_pressedOn) +
                                               " more times after " +
                                               std::to_string(k_pressOnAfter.count() / 1000.0).substr(0, 3) +
                                               " s standing still with no prompt");
        }
        bool note(const Standing& standing, bool prompted)
        {
            const Clock::time_point now = Clock::now();
            if (standing.key != m_key || prompted) {
                m_key = standing.key;
                m_stillSince = now;
                return false;
            }
            const auto still = now - m_stillSince;
            if (!m_overrun) {
                if (still <= k_unpromptedWaitLimit) return false;
                m_overrun = true;
                m_stillSince = now;
                char seconds[16];
                std::snprintf(seconds, sizeof seconds, "%.1f", std::chrono::duration<double>(still).count());
                m_player.m_stalls.push_back(m_stage + ": stood still for " + seconds +
                                            " s with no prompt on the screen (no continue caption, no "
                                            "button) and nothing the player pressed moving it on: " +
                                            standing.text);
                return true;
            }
            if (still <= k_pressOnAfter) return false;
            ++m_pressedOn;
            m_player.m_pressedOnAt.push_back(m_stage + ": " + standing.text);
            m_stillSince = now;
            return true;
        }

    private:
        ScriptedPlayer& m_player;
        std::string m_stage;
        std::string m_key;
        Clock::time_point m_stillSince = Clock::now();
        bool m_overrun = false;
        int m_pressedOn = 0;
    };

    // A prompt the current screen shows and where a press on it goes.
    struct Prompt
    {
        FPointI point;
        std::string what;
    };

    // The label is shown with words a player can see.
    static bool showsWords(FLabel& label)
    {
        return isShown(label) && !label.text().empty() && (label.colourTable()[0] >> 24) != 0;
    }
    // The window point in the middle of a widget, kept inside the window.
    static FPointI middleOf(FWidget& widget)
    {
        const FPointI at = widget.getAbsolutePosition();
        return {std::clamp(at.x + widget.width() / 2, 0, k_windowWidth - 1),
                std::clamp(at.y + widget.height() / 2, 0, k_windowHeight - 1)};
    }
    // The first shown label under `widget` whose words are `words`.
    static FLabel* labelSaying(FWidget& widget, const FString& words)
    {
        if (!widget.isVisible()) return nullptr;
        if (auto* label = dynamic_cast<FLabel*>(&widget);
            label != nullptr && label->text() == words && showsWords(*label))
            return label;
        if (auto* container = dynamic_cast<FContainer*>(&widget))
            for (FWidget* child : container->children())
                if (child != nullptr)
                    if (FLabel* found = labelSaying(*child, words)) return found;
        return nullptr;
    }

    // What on the current screen says that a press goes on: in a level, the
    // story's continue caption (or a shown label with its words) and the
    // button that closes the awards' failure presentation; in the prologue,
    // its press hint. On the UI thread.
    static std::optional<Prompt> shownPrompt()
    {
        FScreen* screen = current();
        if (auto* story = dynamic_cast<StoryModeScreen*>(screen)) {
            if (FLabel* label = story->m_continueLabel.get()) {
                if (showsWords(*label)) return Prompt{middleOf(*label), "\"" + label->text().toUtf8() + "\""};
                const FString* words = story->m_text526.as<FString>();
                if (words != nullptr && !words->empty())
                    if (FLabel* saying = labelSaying(*story, *words))
                        return Prompt{middleOf(*saying), "\"" + saying->text().toUtf8() + "\""};
            }
            if (FWidget* button = story->m_awardsFailureButton.get(); button != nullptr && isShown(*button))
                if (const auto point = shownCentre(*button)) return Prompt{*point, "the awards' button"};
            return std::nullopt;
        }
        if (auto* prologue = dynamic_cast<GameModeScreen*>(screen))
            if (FLabel* hint = prologue->m_pressHintLabel.get(); hint != nullptr && showsWords(*hint))
                return Prompt{middleOf(*hint), "\"" + hint->text().toUtf8() + "\""};
        return std::nullopt;
    }

    // Presses the prologue's captions through until the loading screen
    // takes over: each press where the screen says that a press goes on.
    bool pressThroughPrologue()
    {
        m_watch.setStage("prologue");
        StillnessWatch stillness(*this, "prologue");
        struct Look
        {
            int32_t kind = k_noScreen;
            Standing standing;
            std::optional<Prompt> prompt;
        };
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end) {
            const Look look = playthrough::onUi([]() -> Look {
                ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                Look seen;
                seen.kind = ui != nullptr ? ui->currentKind() : k_noScreen;
                auto* prologue = dynamic_cast<GameModeScreen*>(current());
                if (prologue == nullptr) return seen;
                seen.standing.key =
                    std::to_string(prologue->step()) + "/" + std::to_string(prologue->isTyping()) + "/" +
                    std::to_string(prologue->isCaptionComplete()) + "/" + std::to_string(prologue->isDone());
                seen.standing.text = "caption " + std::to_string(prologue->step()) +
                                     (prologue->isTyping() ? " typing" : "") +
                                     (prologue->isCaptionComplete() ? " complete" : "") +
                                     (prologue->isDone() ? ", done" : "") + ", press hint " +
                                     (prologue->m_pressHintLabel.get() == nullptr ? "missing" : "not shown");
                seen.prompt = shownPrompt();
                return seen;
            });
            if (look.kind != k_gameModeScreen && look.kind != k_noScreen) return true;
            if (look.kind == k_gameModeScreen) {
                const bool pressOn = stillness.note(look.standing, look.prompt.has_value());
                if (look.prompt) {
                    pressAt(look.prompt->point);
                    ++m_promptPresses;
                } else if (pressOn) {
                    pressAt(screenCentre());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return waitFor("the end of the prologue", 1, [] { return false; });
    }

    // The widget a press at the window point goes to: the topmost shown
    // widget under it, container by container, down to a leaf; `target`
    // when the way passes it.
    static FWidget* pressedWidget(const FPointI& point, const FWidget* target)
    {
        FWidget* widget = current();
        while (auto* container = dynamic_cast<FContainer*>(widget)) {
            FWidget* child = container->topmostChildAt(container->toChildSpace(point, nullptr));
            if (child == nullptr || child == target) return child;
            widget = child;
        }
        return widget;
    }
    static bool isInside(const FWidget* widget, const FWidget* ancestor)
    {
        for (; widget != nullptr; widget = widget->parent())
            if (widget == ancestor) return true;
        return false;
    }

    // What the player does next in the level.
    struct LevelMove
    {
        enum Kind { k_none, k_item, k_prompt, k_scene, k_entry, k_wait } kind = k_none;
        FPointI point{};
        // Beside a press on a picture of the scene that lies over an item:
        // the strip entry of an out-of-sight item, when there is one.
        std::optional<FPointI> entry;
        // Where the level stands, and what says that a press goes on.
        Standing standing;
        std::string prompt;
    };

    // Where the level stands: its task, the items found, the strip, the
    // story step, the awards and the interrupt. On the UI thread.
    static Standing levelStanding(StoryModeScreen& screen)
    {
        GameSession* session = screen.getGameSession();
        Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
        TaskData* task = quest != nullptr ? quest->getCurrentTask() : nullptr;
        int found = 0;
        for (const FRefT<SearchableSprite>& sprite : *screen.getTaskSprites())
            if (sprite.get() != nullptr && sprite->isFound()) ++found;
        HudPanel* panel = screen.hudPanel();
        const int32_t entries = panel != nullptr ? panel->entryCount() : 0;
        StoryTeller* teller = screen.storyTeller();
        const StoryTaskRecord* running = teller != nullptr ? teller->script().runningRecord() : nullptr;
        const StoryTaskRecord* done = teller != nullptr ? teller->script().lastCompleted() : nullptr;
        auto* awards = dynamic_cast<AwardsViewport*>(screen.m_awardsViewport.get());
        const int32_t awardsStep = awards != nullptr && awards->isActive() ? awards->step() : -1;
        const int32_t interrupt = screen.m_listener != nullptr ? screen.m_listener->step : -1;
        Standing standing;
        standing.key = std::to_string(quest != nullptr ? quest->questId() : -1) + "/" +
                       std::to_string(task != nullptr ? task->index() : -1) + "/" +
                       std::to_string(task != nullptr && task->isDone()) + "/" + std::to_string(found) + "/" +
                       std::to_string(entries) + "/" +
                       std::to_string(running != nullptr ? running->m_orderKey : -1) + "/" +
                       std::to_string(done != nullptr ? done->m_orderKey : -1) + "/" +
                       std::to_string(awardsStep) + "/" + std::to_string(interrupt);
        std::string& text = standing.text;
        if (task != nullptr)
            text =
                "task " + std::to_string(task->index()) + " (type " + std::to_string(task->taskType()) + ")";
        else
            text = "no task";
        text += ", " + std::to_string(found) + " items found, " + std::to_string(entries) + " strip entries";
        if (running != nullptr)
            text += std::string(", story step ") + std::to_string(running->m_orderKey) + " (" +
                    (running->m_speaker ? "a speaker's line" : "a line of the small character") +
                    ") running" + (screen.m_closeAllowed ? " and waiting for a press to close" : "");
        else if (done != nullptr)
            text += ", story step " + std::to_string(done->m_orderKey) + " done last";
        if (awardsStep >= 0)
            text += ", the awards at step " + std::to_string(awardsStep) +
                    (awardsStep == AwardsViewport::k_waiting ? " (waiting for a press)" : "");
        if (interrupt > 0) text += ", the interrupt at step " + std::to_string(interrupt);
        FLabel* label = screen.m_continueLabel.get();
        text += std::string(", the continue caption ") + (label == nullptr     ? "missing"
                                                          : showsWords(*label) ? "shown"
                                                                               : "not shown");
        return standing;
    }

    // The next move: a press on a listed item's sprite where a press reaches
    // it; a press on what the screen shows to say that a press goes on; a
    // press on a picture of the scene that lies over an item (a hint's);
    // otherwise a press on the strip entry of a listed item out of sight,
    // which brings the map view to it (the view keeps to the active entry's
    // part of the scene). Nothing else is pressed: an item under a story
    // step's panel or cover is no target until the screen asks for a press.
    static LevelMove nextLevelMove()
    {
        return playthrough::onUi([]() -> LevelMove {
            auto* screen = dynamic_cast<StoryModeScreen*>(current());
            if (screen == nullptr || !screen->isLevelSetUp()) return {};
            LevelMove move;
            move.standing = levelStanding(*screen);
            const std::optional<Prompt> prompt = shownPrompt();
            if (prompt) move.prompt = prompt->what;
            MapView* map = screen->mapView();
            if (map == nullptr) return move;
            if (map->isAutoScrolling()) {
                move.kind = LevelMove::k_wait;
                return move;
            }
            std::optional<FPointI> covered, entry, item;
            for (const FRefT<SearchableSprite>& handle : *screen->getTaskSprites()) {
                SearchableSprite* sprite = handle.get();
                if (sprite == nullptr || sprite->isFound() || sprite->item() == nullptr ||
                    sprite->item()->state() != SearchableObject::k_stateListed)
                    continue;
                if (const auto point = shownCentre(*sprite)) {
                    // Another picture may lie over part of it.
                    if (const auto reached = shownCentre(*sprite, [sprite](const FPointI& at) {
                            return pressedWidget(at, sprite) == sprite;
                        })) {
                        if (!item) item = reached;
                        continue;
                    }
                    // Another picture of the scene over it (a hint's) is a
                    // target of its own; the strip, the pause button and
                    // what the story lays over the scene are not.
                    FWidget* pressed = pressedWidget(*point, sprite);
                    if (!covered && pressed != map && pressed != map->content() && isInside(pressed, map))
                        covered = point;
                }
                if (HudPanelEntry* strip = sprite->panelEntry(); strip != nullptr && !entry)
                    if (const auto point = shownCentre(*strip);
                        point && isInside(pressedWidget(*point, strip), strip))
                        entry = point;
            }
            if (item) {
                move.kind = LevelMove::k_item;
                move.point = *item;
            } else if (prompt) {
                move.kind = LevelMove::k_prompt;
                move.point = prompt->point;
            } else if (covered) {
                move.kind = LevelMove::k_scene;
                move.point = *covered;
                move.entry = entry;
            } else if (entry) {
                move.kind = LevelMove::k_entry;
                move.point = *entry;
            }
            return move;
        });
    }

    // The number of the level's item sprites found so far.
    static int foundCount()
    {
        return playthrough::onUi([] {
            auto* screen = dynamic_cast<StoryModeScreen*>(current());
            int found = 0;
            if (screen != nullptr)
                for (const FRefT<SearchableSprite>& sprite : *screen->getTaskSprites())
                    if (sprite.get() != nullptr && sprite->isFound()) ++found;
            return found;
        });
    }

    // Plays the level until it gives way to another screen, or for at most
    // `limitSeconds`: each move of nextLevelMove. With no move the player
    // waits; a level that stands still longer than the limit with no prompt
    // on the screen is a fault (kept in m_stalls), after which the player
    // presses the play field whenever the level stands still a moment, so
    // that the run still sees the rest of the route. True once the level
    // gave way to another screen.
    bool playLevel(const std::string& name, int limitSeconds)
    {
        if (!waitForLevel(name)) return false;
        StillnessWatch stillness(*this, name);
        const auto end = Clock::now() + std::chrono::seconds(limitSeconds);
        int found = 0;
        int sceneStreak = 0;
        while (Clock::now() < end && ZibboUserInterface::getInstance()->currentKind() == k_storyModeScreen) {
            const LevelMove move = nextLevelMove();
            const bool pressOn = stillness.note(move.standing, !move.prompt.empty());
            switch (move.kind) {
            case LevelMove::k_item:
                pressAt(move.point);
                if (++m_itemPresses == 1) snapshot(name + "-first-item");
                break;
            case LevelMove::k_prompt:
                pressAt(move.point);
                ++m_promptPresses;
                break;
            case LevelMove::k_scene:
                // A picture that stays over an item (the strip's picture in
                // a corner) is pressed in vain: after a few presses that
                // found nothing, the strip brings the view to another item.
                if (sceneStreak >= k_storyPressesBeforeTheStrip && move.entry) {
                    pressAt(*move.entry);
                    ++m_entryPresses;
                    sceneStreak = 0;
                    break;
                }
                pressAt(move.point);
                ++m_storyPresses;
                ++sceneStreak;
                break;
            case LevelMove::k_entry:
                pressAt(move.point);
                ++m_entryPresses;
                break;
            case LevelMove::k_wait:
            case LevelMove::k_none:
                break;
            }
            // The level has stood still past the limit with nothing to
            // press: the fault is kept, and a press on the play field
            // moves it on.
            if (pressOn && move.kind != LevelMove::k_item && move.kind != LevelMove::k_prompt) {
                pressAt(FPointI{400, 200});
                ++m_blindPresses;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const int nowFound = foundCount();
            if (nowFound > found) {
                found = nowFound;
                sceneStreak = 0;
            }
        }
        m_itemsFound += found;
        snapshot(name + "-end");
        if (ZibboUserInterface::getInstance()->currentKind() != k_storyModeScreen) return true;
        // Where a stalled level stood, for the report.
        const LevelMove last = nextLevelMove();
        failure = name + " did not end within " + std::to_string(limitSeconds) +
                  " s: " + std::to_string(found) + " items found; the next move would be of kind " +
                  std::to_string(int(last.kind)) + " at (" + std::to_string(last.point.x) + ", " +
                  std::to_string(last.point.y) + "); " + last.standing.text;
        return false;
    }

    // Waits on the world map until its phases (the award, a new map piece,
    // the reminders) have run and the player may browse; a picture of each
    // phase as it begins. The phases begun are kept for the checks.
    bool throughTheWorldMapsPhases()
    {
        if (!waitForKind(k_worldMapScreen, 60000)) return false;
        std::size_t pictured = 0;
        Clock::time_point lastPress{};
        const bool browsing = waitFor("the world map's phases to end", 90000, [this, &pictured, &lastPress] {
            struct MapState
            {
                int mode = -1;
                std::vector<int32_t> phases;
                bool speaking = false;
            };
            const MapState state = playthrough::onUi([]() -> MapState {
                auto* map = dynamic_cast<WorldMapScreen*>(current());
                if (map == nullptr) return {};
                return {map->mode(), map->phaseLog(), map->isVoicePlaying()};
            });
            for (; pictured < state.phases.size(); ++pictured)
                snapshot("world-map-phase-" + std::to_string(state.phases[pictured]));
            if (state.mode == WorldMapScreen::k_modeBrowse) {
                m_mapPhases.push_back(state.phases);
                return true;
            }
            // The guide's lines are pressed through as a person does: a
            // press ends the line that plays.
            if (state.mode == WorldMapScreen::k_modePhases && state.speaking &&
                Clock::now() - lastPress > std::chrono::milliseconds(k_linePressGapMs)) {
                pressAt(FPointI{k_windowWidth / 2, k_windowHeight / 2});
                ++m_linePresses;
                lastPress = Clock::now();
            }
            return false;
        });
        return browsing && settleFor(500) && snapshot("world-map");
    }

public:
    StopOrderProbe m_stopOrder;
    // Runs just before the player's last act ends the program (the window
    // closed, the quit question confirmed).
    std::function<void()> m_beforeTheEnd;
    // When the player's last act (the window closed, the quit confirmed)
    // was done.
    Clock::time_point m_lastAct{};
    // Presses that ended a line of the world map's guide.
    int m_linePresses = 0;
    int m_itemPresses = 0;
    // Presses on a picture of the scene over an item.
    int m_storyPresses = 0;
    int m_entryPresses = 0;
    // Presses on what the screen showed to say that a press goes on.
    int m_promptPresses = 0;
    // Presses on the play field after a level stood still too long.
    int m_blindPresses = 0;
    // The captions and the strips the player met, watched while it plays.
    ScreenWatch m_watch;
    // The steps that stood still past the limit with no prompt, and the
    // presses that moved the route on after that.
    std::vector<std::string> m_stalls;
    std::vector<std::string> m_pressedOn;
    std::vector<std::string> m_pressedOnAt;
    // The world map's phases of each visit, in order.
    std::vector<std::vector<int32_t>> m_mapPhases;
    int m_itemsFound = 0;

private:
    int m_snapshots = 0;
    mutable std::mutex m_kindsLock;
    std::vector<int32_t> m_kinds;
    std::vector<int64_t> m_kindTimesMs;
    std::atomic<bool> m_stopWatching{false};
};

// Every module was asked to stop, group by group from the highest priority
// down: the reverse of the start.
inline void expectStopOrder(const StopOrderProbe& probe)
{
    const std::vector<StopOrderProbe::Stop> stops = probe.stops();
    std::string stopOrder;
    for (const StopOrderProbe::Stop& stop : stops)
        stopOrder += stop.module + "(" + std::to_string(stop.priority) + ") ";
    std::printf("stop order: %s\n", stopOrder.c_str());
    EXPECT_EQ(stops.size(), probe.moduleCount()) << stopOrder;
    EXPECT_GT(stops.size(), 1u) << stopOrder;
    for (std::size_t i = 1; i < stops.size(); ++i)
        EXPECT_GE(stops[i - 1].priority, stops[i].priority) << stopOrder;
}

// How one run of the game went.
struct GameRun
{
    bool finished = false; // the player's route went to its end
    int status = -1;       // the program's exit status (-2: it threw)
    std::string errors;    // what was written on standard error
    long long seconds = 0;
    // From the player's last act to the end of the program (its stop).
    double stopSeconds = 0;
};

// Runs the game on this thread as the program does, while `play` drives it
// from a thread of its own and the player notes the screen kinds. A route
// that cannot go on asks the process to quit, so the run always ends and
// the test can say where it stopped.
inline GameRun runGameWhilePlaying(ScriptedPlayer& player, const std::filesystem::path& errorsFile,
                                   const std::function<bool()>& play)
{
    GameRun run;
    std::thread watcher([&player] { player.watchKinds(); });
    std::thread script([&run, &play, &player] {
        player.m_watch.start();
        run.finished = play();
        player.m_watch.stop();
        if (!run.finished) {
            for (int wait = 0; wait < 500 && findService<FProcessService>(k_slotProcess) == nullptr; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuit();
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    {
        CapturedErrors captured(errorsFile.string());
        try {
            run.status = runGameApplication(platformBackends(), makeSharedStringCopy(FString("")),
                                            &createZibboUserInterface);
        } catch (...) {
            run.status = -2;
        }
        run.errors = captured.restore();
    }
    const Clock::time_point end = Clock::now();
    run.seconds = std::chrono::duration_cast<std::chrono::seconds>(end - begin).count();
    script.join();
    if (player.m_lastAct != Clock::time_point{})
        run.stopSeconds = std::chrono::duration<double>(end - player.m_lastAct).count();
    player.stopWatching();
    watcher.join();
    return run;
}

// How long each screen kind of the run stayed current, in order, for the
// notes: "kind:seconds" from the moment it came to the next kind's.
inline void printScreenTimes(const ScriptedPlayer& player, long long runSeconds)
{
    const std::vector<int32_t> kinds = player.kinds();
    const std::vector<int64_t> times = player.kindTimesMs();
    std::string text;
    for (std::size_t i = 0; i < kinds.size() && i < times.size(); ++i) {
        const int64_t until = i + 1 < times.size() ? times[i + 1] : runSeconds * 1000;
        char part[48];
        std::snprintf(part, sizeof part, "%d:%.1f ", kinds[i], double(until - times[i]) / 1000.0);
        text += part;
    }
    std::printf("screen times (kind:s): %s(run %lld s)\n", text.c_str(), runSeconds);
}

// "1 5 10 ...": the screen kinds in the order they came.
inline std::string kindList(const std::vector<int32_t>& kinds)
{
    std::string visited;
    for (int32_t kind : kinds)
        visited += std::to_string(kind) + " ";
    return visited;
}

// What every played-through run must end with: the route went to its end,
// the program ended with status 0 and took its application object with it,
// nothing was reported on standard error (where every channel's failures and
// the process log go), within the run's bound, and soon after the player's
// last act (no frames left for the rasterizer to draw when the window goes).
inline void expectTheRunEndedCleanly(const GameRun& run, const ScriptedPlayer& player)
{
    EXPECT_TRUE(run.finished) << player.failure << "\nvisited: " << kindList(player.kinds()) << "\n"
                              << run.errors;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(FApplication::instance(), nullptr);
    EXPECT_EQ(run.errors, "");
    EXPECT_LT(run.seconds, 180);
    EXPECT_LT(run.stopSeconds, k_stopBoundSeconds);
}

// What the player met on its way reads and leads on: every caption it saw
// fits its frame, at each task of a level the strip shows what the task asks
// for, and no step stood still past the limit with nothing on the screen
// saying that a press goes on. Each fault names its screen, task or label.
inline void expectWhatThePlayerMetReads(const ScriptedPlayer& player)
{
    std::printf("screen watch: %s\n", player.m_watch.summary().c_str());
    std::printf("presses on prompts: %d; on the play field after standing still: %d\n",
                player.m_promptPresses, player.m_blindPresses);
    for (const std::string& line : player.m_pressedOn)
        std::printf("%s\n", line.c_str());
    for (const std::string& line : player.m_pressedOnAt)
        std::printf("  pressed on at: %s\n", line.c_str());
    const auto lines = [](const std::vector<std::string>& faults) {
        std::string text;
        for (const std::string& fault : faults)
            text += "\n  " + fault;
        return text;
    };
    const std::vector<std::string> labels = player.m_watch.labelFaults();
    EXPECT_TRUE(labels.empty()) << labels.size() << " captions do not fit their frames:" << lines(labels);
    const std::vector<std::string> strip = player.m_watch.stripFaults();
    EXPECT_TRUE(strip.empty()) << strip.size() << " strip faults:" << lines(strip);
    EXPECT_TRUE(player.m_stalls.empty())
        << player.m_stalls.size() << " steps stood still with no prompt:" << lines(player.m_stalls);
}

// The screen kinds of `route` came in this order (others may come between,
// such as the loading screen's neighbours).
inline void expectKindsInOrder(const std::vector<int32_t>& kinds, const std::vector<int32_t>& route)
{
    const std::string visited = kindList(kinds);
    auto at = kinds.begin();
    for (int32_t kind : route) {
        at = std::find(at, kinds.end(), kind);
        ASSERT_NE(at, kinds.end()) << "screen kind " << kind << " missing in order from " << visited;
        ++at;
    }
}

} // namespace playthrough
