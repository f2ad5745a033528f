#pragma once

// The scripted player of the played-through runs: it finds its targets in
// the live widget tree of the running game, on the UI thread, and presses
// them with SDL events; and the probes that watch the run (the stop order
// of the modules, the waits of a thread).

#include "app/PlatformBackends.h"
#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FLocalizedMessages.h"
#include "core/FModule.h"
#include "core/FProcessService.h"
#include "engine/core/KernelTestSupport.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/Quest.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchableObject.h"
#include "game/core/SoundChannel.h"
#include "game/core/World.h"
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
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScreen.h"
#include "game/worldmap/WorldMapScroll.h"
#include "platform/FGraphSdl.h"
#include "platform/FRenderDeviceGl.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/GameRunFolders.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FButton.h"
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
// The least game time between two presses on a line the world map's guide
// speaks: a line just begun is heard a moment first.
constexpr uint32_t k_linePressGapMs = 600;
// The game time between two presses on a screen of the game's ending (its
// texts, its clip, the legal screen): each page is read a moment first.
constexpr uint32_t k_endingPressGapMs = 3000;
// Presses on what lies over an item, finding nothing, before the player
// turns to the strip instead.
constexpr int k_storyPressesBeforeTheStrip = 8;
// The longest a step may stand still with nothing on the screen saying
// that a press goes on, in the game's own time (livedGameMs), which is what
// the game's steps wait on.
constexpr uint32_t k_unpromptedWaitLimitMs = 10000;
// Once a level has stood still that long, the player presses the play field
// after this much stillness (game time), so that the run goes on and its
// other checks still see the rest of the route.
constexpr uint32_t k_pressOnAfterMs = 500;
// A level with a fault (a task with nothing after it, a step that stood
// still with no prompt) that the player's presses did not move on for this
// much game time after is given up.
constexpr uint32_t k_giveUpAfterMs = 10000;
// The most processor time the program may spend ending after the player's
// last act (no frames left to draw when the window goes); processor time,
// which a loaded machine does not stretch as it stretches the wall clock.
constexpr double k_stopBoundCpuSeconds = 5.0;
// How long a wait of the route holds out in real time at the least, for
// what takes the machine's time rather than the game's (a screen built,
// pictures read): a loaded machine is many times slower. Only a step that
// never comes waits this long; the game's own steps are judged in game time.
constexpr auto k_patience = std::chrono::seconds(120);

// The processor time this process has spent, all its threads together.
inline double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
        // The module's address, as the application's log lines name it.
        std::string address;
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
                char address[32];
                std::snprintf(address, sizeof address, "%p", static_cast<const void*>(module));
                fresh.push_back({typeid(*module).name(), module->priority(), address});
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

// Where a level's quest and task stand, as the task watch sees them.
struct TaskState
{
    int32_t questId = -1;
    int32_t questType = -1;
    bool questFinished = false;
    // The task's index (-1 for a task without one: the special quest's
    // first and last), and its place in the quest's task list.
    int32_t index = -1;
    int32_t position = -1;
    int32_t type = -1;
    bool done = false;
    // The task's item sprites, and those found.
    int sprites = 0;
    int found = 0;
    // The awards ceremony shows.
    bool awards = false;
};

// Watches that each task of a level gives way: once a task is over for the
// player (its done flag set, or every item it listed found), the next task
// (or the awards, after the last) must come within a bound of game time.
// Fed one look at a time; keeps what it saw for the report.
class TaskWatch
{
public:
    // From the moment a task is over to the next one (or the awards): the
    // end delay of a search (2 s), the found effects, a story step's fades
    // (its lines and the presses it waits for are not counted).
    static constexpr uint32_t k_nextTaskLimitMs = 15000;

    explicit TaskWatch(std::string stage) : m_stage(std::move(stage)) {}

    // A fault, once, when a task was over and nothing came after it in time.
    // While the level waits on the player (a prompt says that a press goes
    // on, a line is spoken), the time is not counted: the player's pace is
    // the machine's. `now` is the game time of the look, as the UI thread
    // read it (livedGameMs).
    std::optional<std::string> note(const TaskState& state, bool waitingOnPlayer, uint32_t now)
    {
        if (!m_begin) {
            m_begin = now;
            m_lastNote = now;
        }
        if (m_overAt && waitingOnPlayer) m_waitedOnPlayerMs += now - m_lastNote;
        m_lastNote = now;
        const bool searchOver =
            state.type >= 0 && state.type < 15 && state.sprites > 0 && state.found == state.sprites;
        if (state.awards) {
            if (!m_awardsAt) {
                m_awardsAt = now;
                m_log.push_back(name(state) + ": the awards came at " + seconds(now - *m_begin) + " s");
            }
            m_overAt.reset();
            return std::nullopt;
        }
        if (state.questId != m_questId || state.position != m_position) {
            if (m_position >= 0)
                m_log.push_back(m_name + " gave way at " + seconds(now - *m_begin) + " s" +
                                (m_overAt ? " (" + seconds(now - *m_overAt) + " s after it was over)" : ""));
            m_questId = state.questId;
            m_position = state.position;
            m_name = name(state);
            m_overAt.reset();
            m_waitedOnPlayerMs = 0;
            m_faulted = false;
        }
        if (!m_overAt && (state.done || searchOver)) m_overAt = now;
        if (!m_overAt || m_faulted || now - *m_overAt - m_waitedOnPlayerMs <= k_nextTaskLimitMs)
            return std::nullopt;
        m_faulted = true;
        return m_stage + ": " + m_name + " was over (" +
               (state.done ? std::string("done") : "all " + std::to_string(state.sprites) + " items found") +
               (state.questFinished ? ", the quest finished" : "") + ") at " + seconds(*m_overAt - *m_begin) +
               " s of the level's game time, and neither a next task nor the awards came within " +
               seconds(k_nextTaskLimitMs) + " s" +
               (m_waitedOnPlayerMs > 0
                    ? " (besides " + seconds(m_waitedOnPlayerMs) + " s in which it waited on the player)"
                    : "");
    }
    bool awardsCame() const { return m_awardsAt.has_value(); }
    // The task was over and the bound has passed: the fault is out.
    bool faulted() const { return m_faulted; }
    const std::vector<std::string>& log() const { return m_log; }

private:
    static std::string seconds(uint32_t ms)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
        return text;
    }
    static std::string name(const TaskState& state)
    {
        return "quest " + std::to_string(state.questId) + " (quest type " + std::to_string(state.questType) +
               ") task " + std::to_string(state.position) + " (type " + std::to_string(state.type) + ")";
    }

    std::string m_stage;
    // The game time of the first look.
    std::optional<uint32_t> m_begin;
    uint32_t m_lastNote = 0;
    // Game time since the task was over during which the level waited on
    // the player.
    uint32_t m_waitedOnPlayerMs = 0;
    int32_t m_questId = -1;
    int32_t m_position = -1;
    std::string m_name;
    std::optional<uint32_t> m_overAt;
    std::optional<uint32_t> m_awardsAt;
    bool m_faulted = false;
    std::vector<std::string> m_log;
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
        waitForTheGameBuilt(m_stopWatching);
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
        return aNewProfileThroughThePrologue() && playLevel("level-1", 300000) &&
               throughTheWorldMapsPhases() && fromTheMapThroughTheNextQuestToTheMainMenu() &&
               clickUntil<MainMenuScreen>(
                   k_mainMenuScreen, k_noScreen, [](MainMenuScreen& s) { return s.m_quitClickArea.get(); },
                   [] { return isQuestionAsked(); }) &&
               confirmTheQuit("main-menu-quit");
    }

    // The route of a new player: a new profile in the first slot, made on
    // the game's screens (a name, a face, a difficulty), the prologue and
    // the tutorial played to its awards; then, from the world map, the
    // quests that `choose` picks from the game data the game read, as the
    // map offers them (a world pressed; the scroll its tag opens, or its
    // chooser's entries), each played from its loading screen to its awards
    // and back to the world map, whose phases present what it opened, until
    // every one was played; then the main menu, where the window is closed
    // and the quit question confirmed. The quests chosen are kept in
    // m_wanted, those played, in order, in m_questsPlayed.
    bool playAsANewPlayer(std::function<std::vector<int32_t>(GameStructure&)> choose)
    {
        if (!aNewProfileThroughThePrologue() || !playLevel("tutorial", k_levelLimitMs)) return false;
        if (std::find(m_awardsSeen.begin(), m_awardsSeen.end(), "tutorial") == m_awardsSeen.end())
            return fail("the tutorial left its level without its awards");
        if (!throughTheWorldMapsPhases()) return false;
        m_wanted = playthrough::onUi([choose]() -> std::vector<int32_t> {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            GameSession* game = map != nullptr ? map->session() : nullptr;
            return game != nullptr ? choose(game->structure()) : std::vector<int32_t>{};
        });
        if (m_wanted.empty()) return fail("the game data holds no quest for a new player to play on");
        return playUntilAllPlayed(
                   m_wanted,
                   [this](const std::vector<int32_t>& left) { return startAnOfferedQuest(left); }) &&
               leaveTheMapForTheMainMenu() && settle(k_mainMenuScreen) && closeWindowAndConfirm();
    }

    // The route of the previous two up to the first level: a new profile in
    // the first slot (name, face, difficulty) and the prologue pressed
    // through.
    bool aNewProfileThroughThePrologue()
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
               settle(k_gameModeScreen) && pressThroughPrologue();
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

    // The route of a player who plays every quest of world `world` (index)
    // that `quests` names: the profile in `slot` chosen from the main menu;
    // on the world map the world pressed, the quest it offers started from
    // its scroll (the quest its tag reminds of, or one not yet played from
    // its chooser), played from the loading screen to its awards and back
    // to the world map, until every quest named was played; then the main
    // menu, where the window is closed and the quit question confirmed. The
    // quests played, in order, are kept in m_questsPlayed.
    bool playEveryQuestOf(int32_t slot, int32_t world, const std::vector<int32_t>& quests)
    {
        if (!toTheMainMenu() ||
            !clickUntil<MainMenuScreen>(k_mainMenuScreen, k_profileScreen,
                                        [](MainMenuScreen& s) { return s.m_playClickArea.get(); }) ||
            !clickUntilGone<ProfileScreen>(k_profileScreen,
                                           [slot](ProfileScreen& s) { return s.slotClickArea(slot); }) ||
            !throughTheWorldMapsPhases())
            return false;
        return playUntilAllPlayed(
                   quests,
                   [this, world](const std::vector<int32_t>& left) { return startAQuestOf(world, left); }) &&
               leaveTheMapForTheMainMenu() && settle(k_mainMenuScreen) && closeWindowAndConfirm();
    }

    // From the browsing world map: each quest of `quests`, started by
    // `start` (given those not played yet), played from its loading screen
    // to its awards and back to the world map, until all were played.
    bool playUntilAllPlayed(std::vector<int32_t> left,
                            const std::function<std::optional<int32_t>(const std::vector<int32_t>&)>& start)
    {
        while (!left.empty()) {
            const std::optional<int32_t> quest = start(left);
            if (!quest) return false;
            left.erase(std::find(left.begin(), left.end(), *quest));
            m_questsPlayed.push_back(*quest);
            const std::string name = "quest-" + std::to_string(*quest);
            m_levelGivenUp = false;
            if (!playLevel(name, k_levelLimitMs)) {
                // A level that stands still where a task left it is left
                // through the pause overlay (its faults are kept), and the
                // route goes on to the other quests.
                if (!m_levelGivenUp) return false;
                m_givenUp.push_back(failure);
                failure.clear();
                if (!pauseAndQuitToTheMap()) return false;
            } else if (std::find(m_awardsSeen.begin(), m_awardsSeen.end(), name) == m_awardsSeen.end()) {
                return fail(name + " left its level without its awards");
            }
            if (!throughTheWorldMapsPhases()) return false;
        }
        return true;
    }

    // From the world map to the main menu: whatever is open (a quest's
    // scroll, the chooser) is closed first, since the menu button answers
    // only while the map is browsed; then the menu button.
    bool leaveTheMapForTheMainMenu()
    {
        const int mode = worldMapMode();
        if ((mode == WorldMapScreen::k_modeQuestChooser || mode == WorldMapScreen::k_modeQuestScroll) &&
            !closeTheQuests())
            return false;
        return clickUntilGone<WorldMapScreen>(k_worldMapScreen,
                                              [](WorldMapScreen& s) { return s.m_menuButton.get(); });
    }

    // The quests the route set out to play, and those it played, in order.
    std::vector<int32_t> m_wanted;
    std::vector<int32_t> m_questsPlayed;
    // The levels given up (each with where it stood), and whether the last
    // level played was.
    std::vector<std::string> m_givenUp;
    bool m_levelGivenUp = false;

private:
    // The longest a level may take, in game time: a level timer's length
    // and more.
    static constexpr uint32_t k_levelLimitMs = 600000;

    // What the world map shows of the quest chooser or the quest scroll.
    struct Offer
    {
        int mode = -1;
        // The world whose quests the chooser or the scroll offers.
        int32_t world = -1;
        bool scroll = false;
        // The quest the scroll is for.
        int32_t questId = -1;
        // The chooser's buttons (0, the middle one, 2): the quest each
        // starts, -1 for a button not shown.
        std::array<int32_t, 3> buttons{-1, -1, -1};
    };
    static Offer worldMapOffer()
    {
        return playthrough::onUi([]() -> Offer {
            Offer offer;
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr) return offer;
            offer.mode = int(map->mode());
            offer.scroll = map->questScrollShown();
            GameSession* game = map->session();
            if (game == nullptr) return offer;
            offer.world = game->currentWorldIndex();
            if (const Quest* quest = game->currentQuest(); quest != nullptr) offer.questId = quest->questId();
            World* world = game->currentWorld();
            const std::array<int32_t, 3> types{0, map->middleQuest(), 2};
            for (std::size_t b = 0; b < 3 && world != nullptr; ++b) {
                const FWidget* button = map->questButtons()[b];
                const Quest* quest = types[b] >= 0 ? world->findQuestByType(types[b]) : nullptr;
                if (button != nullptr && button->isVisible() && quest != nullptr)
                    offer.buttons[b] = quest->questId();
            }
            return offer;
        });
    }
    // The window point of the chooser's button `which` (0, 1 the middle, 2).
    static std::optional<FPointI> questButtonPoint(int32_t which)
    {
        return playthrough::onUi([which]() -> std::optional<FPointI> {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr) return std::nullopt;
            for (int32_t y = 2; y < k_windowHeight; y += 4)
                for (int32_t x = 2; x < k_windowWidth; x += 4)
                    if (map->hitsQuestButton(which, {x, y})) return FPointI{x, y};
            return std::nullopt;
        });
    }
    // On the browsing world map: the world pressed; the scroll it opens (of
    // the quest its tag reminds of), or else a button of its chooser for a
    // quest of `left` (with `left` empty, any quest: the middle button's
    // first); the quest's play button pressed. The quest started, or nothing
    // (with `failure` said) when the map offers none of `left`.
    // With `refused` given, a world that offers none of `left` is no
    // failure: what it offers is said there, and its chooser or scroll is
    // left open for the caller to close.
    std::optional<int32_t> startAQuestOf(int32_t world, const std::vector<int32_t>& left,
                                         std::string* refused = nullptr)
    {
        const auto wanted = [&left](int32_t quest) {
            return quest >= 0 && (left.empty() || std::find(left.begin(), left.end(), quest) != left.end());
        };
        const auto leftText = [&left] {
            std::string text;
            for (int32_t quest : left)
                text += (text.empty() ? "" : ", ") + std::to_string(quest);
            return text;
        };
        const auto opened = [] {
            const int mode = worldMapMode();
            return mode == WorldMapScreen::k_modeQuestChooser || mode == WorldMapScreen::k_modeQuestScroll;
        };
        // A press that ended a line of the guide just as the line ended may
        // have opened another world's quests: closed again first.
        if (opened() && worldMapOffer().world != world && !closeTheQuests()) return std::nullopt;
        // Pressed again after 3 s of game time without an answer (a press
        // during a glide goes to nothing), five times at least and for as
        // long as the patience lasts.
        const auto patience = Clock::now() + k_patience;
        for (int attempt = 0; !opened() && (attempt < 5 || Clock::now() < patience); ++attempt) {
            if (!bringWorldIntoView(world) || !pressAt(worldNodePoint(std::size_t(world))))
                return std::nullopt;
            waitForGameMs(3000, opened);
        }
        if (!opened()) {
            fail("world " + std::to_string(world + 1) + "'s chooser or quest scroll never opened");
            return std::nullopt;
        }
        settleForGameMs(1000);
        Offer offer = worldMapOffer();
        if (offer.mode == WorldMapScreen::k_modeQuestChooser) {
            snapshot("world-" + std::to_string(world + 1) + "-chooser");
            int32_t which = -1;
            for (int32_t b : {1, 0, 2})
                if (which < 0 && wanted(offer.buttons[std::size_t(b)])) which = b;
            if (which < 0) {
                const std::string offers = "world " + std::to_string(world + 1) +
                                           "'s chooser offers quests " + std::to_string(offer.buttons[0]) +
                                           ", " + std::to_string(offer.buttons[1]) + ", " +
                                           std::to_string(offer.buttons[2]);
                if (refused != nullptr)
                    *refused = offers;
                else
                    fail(offers + " and none of those left (" + leftText() + ")");
                return std::nullopt;
            }
            if (!pressAt(questButtonPoint(which)) ||
                !waitFor("the quest's scroll", 5000, [] { return worldMapOffer().scroll; }))
                return std::nullopt;
            offer = worldMapOffer();
        } else if (!waitFor("the quest's scroll", 5000, [] { return worldMapOffer().scroll; })) {
            return std::nullopt;
        }
        if (!wanted(offer.questId)) {
            const std::string offers = "world " + std::to_string(world + 1) + " opens the scroll of quest " +
                                       std::to_string(offer.questId);
            if (refused != nullptr)
                *refused = offers;
            else
                fail(offers + ", none of those left (" + leftText() + ")");
            return std::nullopt;
        }
        settleForGameMs(800);
        snapshot("quest-" + std::to_string(offer.questId) + "-scroll");
        // The first world's story quest (and the second's, once its lesson
        // was seen) asks whether to play it with its lesson: the player
        // plays the quest itself.
        if (!clickUntil<WorldMapScreen>(
                k_worldMapScreen, k_noScreen, [](WorldMapScreen& s) { return s.m_playButton.get(); },
                [] { return currentKind() != k_worldMapScreen || isQuestionAsked(); }))
            return std::nullopt;
        if (currentKind() == k_worldMapScreen && isQuestionAsked()) {
            settleForGameMs(500);
            snapshot("quest-" + std::to_string(offer.questId) + "-question");
            if (!clickUntil<WorldMapScreen>(
                    k_worldMapScreen, k_noScreen,
                    [](WorldMapScreen& s) { return s.ScreenLayout27::m_cancelButton.get(); },
                    [] { return currentKind() != k_worldMapScreen; }))
                return std::nullopt;
        }
        return offer.questId;
    }
    // On the browsing world map: a quest of `left` that the map offers,
    // started as startAQuestOf starts it. The open worlds that hold a quest
    // of `left` are pressed in world order, those whose chooser or scroll
    // offers none of them closed again; while the long trip holds the map
    // to its own world, only that world is pressed. Nothing (with `failure`
    // saying what each world offered) when the map offers none.
    std::optional<int32_t> startAnOfferedQuest(const std::vector<int32_t>& left)
    {
        struct Holding
        {
            std::vector<int32_t> open;
            std::string locked;
        };
        const Holding holding = playthrough::onUi([left]() -> Holding {
            Holding seen;
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            GameSession* game = map != nullptr ? map->session() : nullptr;
            if (game == nullptr) return seen;
            const WorldMapNode* active = map->activeNode();
            for (const World& world : game->structure().worlds()) {
                std::string held;
                for (const Quest& quest : world.quests())
                    if (std::find(left.begin(), left.end(), quest.questId()) != left.end())
                        held += (held.empty() ? "" : ", ") + std::to_string(quest.questId());
                if (held.empty()) continue;
                const std::string name = "world " + std::to_string(world.index() + 1);
                if (!map->worldOpen(world.index()))
                    seen.locked += "; " + name + " (quests " + held + ") is locked";
                else if (map->isLongTrip() && (active == nullptr || active->m_index != world.index()))
                    seen.locked += "; " + name + " (quests " + held + ") takes no press during the long trip";
                else
                    seen.open.push_back(world.index());
            }
            return seen;
        });
        std::string offers;
        for (int32_t world : holding.open) {
            std::string refused;
            if (const std::optional<int32_t> quest = startAQuestOf(world, left, &refused)) return quest;
            if (refused.empty() || !closeTheQuests()) return std::nullopt;
            offers += "; " + refused;
        }
        std::string text;
        for (int32_t quest : left)
            text += (text.empty() ? "" : ", ") + std::to_string(quest);
        fail("the world map offers none of the quests left (" + text + ")" + offers + holding.locked);
        return std::nullopt;
    }
    // Closes the quest scroll (its close button) and the chooser (a press
    // beside it) until the map is browsed again.
    bool closeTheQuests()
    {
        if (worldMapMode() == WorldMapScreen::k_modeQuestScroll &&
            !clickUntil<WorldMapScreen>(
                k_worldMapScreen, k_noScreen, [](WorldMapScreen& s) { return s.m_closeScrollButton.get(); },
                [] { return worldMapMode() != WorldMapScreen::k_modeQuestScroll; }))
            return false;
        for (int attempt = 0; attempt < 5 && worldMapMode() == WorldMapScreen::k_modeQuestChooser;
             ++attempt) {
            if (!pressAt(besideTheChooserPoint())) return false;
            waitForGameMs(2000, [] { return worldMapMode() == WorldMapScreen::k_modeBrowse; });
        }
        if (worldMapMode() == WorldMapScreen::k_modeBrowse) return true;
        return fail("the world map's quests did not close");
    }
    // A window point where a release closes the open quest chooser: on none
    // of its buttons and outside the current world's box.
    static std::optional<FPointI> besideTheChooserPoint()
    {
        return playthrough::onUi([]() -> std::optional<FPointI> {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr || map->mode() != WorldMapScreen::k_modeQuestChooser) return std::nullopt;
            const GameSession* game = map->session();
            const int32_t index = game != nullptr ? game->currentWorldIndex() : -1;
            const WorldMapNode* world = index >= 0 && std::size_t(index) < map->worldNodes().size()
                                            ? map->worldNodes()[index].get()
                                            : nullptr;
            for (int32_t y = k_windowHeight - 40; y >= 40; y -= 16)
                for (int32_t x = 40; x < k_windowWidth - 40; x += 16) {
                    const FPointI local = map->mapContainerWidget()->toChildSpace({x, y}, map);
                    bool onButton = false;
                    for (int32_t b = 0; b < 3; ++b)
                        onButton = onButton || map->hitsQuestButton(b, {x, y});
                    if (!onButton && (world == nullptr || !world->containsPoint(local.x, local.y)))
                        return FPointI{x, y};
                }
            return std::nullopt;
        });
    }
    // Drags the browsing world map until world `index`'s box shows in the
    // window, as a player does: press, move, release, and the map coasts.
    bool bringWorldIntoView(int32_t index)
    {
        for (int drag = 0; drag < 12; ++drag) {
            if (worldNodePoint(std::size_t(index))) return true;
            // How far the box's middle lies from the window's, in the map's
            // units and so in pointer units (the map moves with the pointer).
            const std::optional<FPointI> away = playthrough::onUi([index]() -> std::optional<FPointI> {
                auto* map = dynamic_cast<WorldMapScreen*>(current());
                if (map == nullptr || map->worldNodes().size() <= std::size_t(index)) return std::nullopt;
                const FPointI centre = map->worldNodes()[std::size_t(index)]->boxCentre();
                const FPointI middle =
                    map->mapContainerWidget()->toChildSpace({k_windowWidth / 2, k_windowHeight / 2}, map);
                return FPointI{centre.x - middle.x, centre.y - middle.y};
            });
            if (!away) return fail("no world map to drag");
            const FPointI from{k_windowWidth / 2, k_windowHeight / 2};
            const FPointI to{from.x - std::clamp(away->x / 2, -300, 300),
                             from.y - std::clamp(away->y / 2, -250, 250)};
            dragFrom(from, to);
            waitForGameMs(5000, [] {
                return playthrough::onUi([] {
                    auto* map = dynamic_cast<WorldMapScreen*>(current());
                    return map != nullptr && map->dragState() == WorldMapScreen::k_dragIdle &&
                           !map->isGliding();
                });
            });
        }
        if (worldNodePoint(std::size_t(index))) return true;
        return fail("world " + std::to_string(index + 1) + "'s box never came into the window");
    }
    // A press at `from` moved in steps to `to` and released there.
    void dragFrom(const FPointI& from, const FPointI& to)
    {
        playthrough::pushPointer(SDL_MOUSEMOTION, from);
        playthrough::pushPointer(SDL_MOUSEBUTTONDOWN, from);
        constexpr int k_steps = 10;
        for (int step = 1; step <= k_steps; ++step) {
            settleForGameMs(60);
            playthrough::pushPointer(SDL_MOUSEMOTION, {from.x + (to.x - from.x) * step / k_steps,
                                                       from.y + (to.y - from.y) * step / k_steps});
        }
        settleForGameMs(60);
        playthrough::pushPointer(SDL_MOUSEBUTTONUP, to);
        settleForGameMs(60);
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

    static int32_t currentKind()
    {
        ZibboUserInterface* ui = ZibboUserInterface::getInstance();
        return ui != nullptr ? ui->currentKind() : k_noScreen;
    }
    // Where the world map stands, in words, for a failure's text: its mode
    // and phase, and every flag that holds a step of it back or sends a
    // press elsewhere. Empty off the world map.
    static std::string worldMapStateText()
    {
        return playthrough::onUi([]() -> std::string {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr) return {};
            const WorldMapNode* active = map->activeNode();
            std::string text = "the world map in mode " + std::to_string(int(map->mode())) + ", phase " +
                               std::to_string(map->phase()) + ", drag state " +
                               std::to_string(int(map->dragState())) + ", active world " +
                               (active != nullptr ? std::to_string(active->m_index + 1) : "none");
            const std::pair<bool, const char*> flags[] = {
                {map->isChooserPending(), "chooser pending"},           {map->isGliding(), "gliding"},
                {map->isVoicePlaying(), "a guide's line playing"},      {map->isLongTrip(), "long trip"},
                {map->questScrollShown(), "a scroll shown this visit"}, {map->isLeaving(), "leaving"}};
            for (const auto& [set, name] : flags)
                if (set) text += std::string(", ") + name;
            return text;
        });
    }
    // The route cannot go on: `failure` says where and why.
    bool fail(const std::string& why)
    {
        const std::string map = worldMapStateText();
        failure = why + " (current screen kind " + std::to_string(currentKind()) +
                  (map.empty() ? "" : "; " + map) + ")";
        return false;
    }
    // Waits until `condition` holds. A step of the game takes its own time
    // (`limitMs` of game time, livedGameMs); what it waits on besides (a
    // screen built, pictures read) takes the machine's, which a loaded
    // machine stretches many times over. So the wait fails only once both
    // the step's game time and a patience of real time have gone by: a
    // slow machine is waited for, a game that stands still is not passed.
    template <class Condition> bool waitFor(const std::string& what, uint32_t limitMs, Condition condition)
    {
        if (waitForGameMs(limitMs, condition, k_patience)) return true;
        return fail("waited in vain for " + what + " over " + std::to_string(limitMs / 1000) +
                    " s of game time and " + std::to_string(k_patience.count()) + " s of real time");
    }
    // Whether `condition` came to hold within `limitMs` of the game time the
    // game lived (livedGameMs), or later while `patience` of real time
    // lasts. The condition is looked at after each reading of the game's
    // time, so a wait that fails saw the condition false once the game had
    // lived the whole limit. A step the player tries again (a press that may
    // come too early) waits with no patience: the attempts are what holds
    // out. A game that is gone (or whose UI thread no longer answers) is
    // not waited for.
    template <class Condition>
    static bool waitForGameMs(uint32_t limitMs, Condition condition,
                              std::chrono::seconds patience = std::chrono::seconds(0))
    {
        const std::optional<uint32_t> start = livedGameMs();
        const auto end = Clock::now() + patience;
        for (;;) {
            const std::optional<uint32_t> now = livedGameMs();
            if (condition()) return true;
            if (!start || !now) return false;
            if (*now - *start >= limitMs && Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool waitForKind(int32_t kind, uint32_t limitMs)
    {
        return waitFor("screen kind " + std::to_string(kind), limitMs, [kind] {
            ZibboUserInterface* ui = ZibboUserInterface::getInstance();
            return ui != nullptr && ui->currentKind() == kind;
        });
    }
    // Lets the screen's entry animations end before the player acts.
    bool settle(int32_t kind)
    {
        return waitForKind(kind, 60000) && settleForGameMs(1500) && snapshot(screenClassName(kind));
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
    // Lets `ms` of the game's own time go by, as the game lived it: what an
    // animation or a timer of the game takes, however fast its clock runs
    // and however long a loaded machine keeps the game waiting. Ends at
    // once when the game is gone.
    static bool settleForGameMs(uint32_t ms)
    {
        const std::optional<uint32_t> start = livedGameMs();
        for (std::optional<uint32_t> now = start; now && *now - *start < ms; now = livedGameMs())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
        if (!point) return fail("nothing to press");
        // A press lasts about 40 ms of game time (a find needs its release
        // within 300 ms), a frame or two when the clock runs fast.
        playthrough::pushPointer(SDL_MOUSEMOTION, *point);
        playthrough::pushPointer(SDL_MOUSEBUTTONDOWN, *point);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(1, 40 / m_clockRate)));
        playthrough::pushPointer(SDL_MOUSEBUTTONUP, *point);
        settleForGameMs(60);
        return true;
    }

    // Presses the widget once, as soon as it shows (a question's button
    // slides in after the question is asked).
    template <class Screen, class Find> bool pressWhenShown(Find find)
    {
        std::optional<FPointI> point;
        return waitFor("a widget to press on screen kind " + std::to_string(currentKind()), 5000,
                       [&point, &find] { return (point = centreOf<Screen>(find)).has_value(); }) &&
               pressAt(point);
    }
    // The same, and lets the press's effect begin.
    template <class Screen, class Find> bool clickOnce(Find find)
    {
        return pressWhenShown<Screen>(find) && settleForGameMs(300);
    }
    // Clicks the widget until the screen `from` gives way to `to`.
    // (or until `done` holds, when given): again after each 4 s of game time
    // without the effect, five times at least and for as long as the
    // patience lasts.
    template <class Screen, class Find>
    bool clickUntil(int32_t from, int32_t to, Find find, const std::function<bool()>& done = {})
    {
        if (!settle(from)) return false;
        const auto arrived = [to, &done] { return done ? done() : currentKind() == to; };
        const auto patience = Clock::now() + k_patience;
        for (int attempt = 0; attempt < 5 || Clock::now() < patience; ++attempt) {
            if (const auto point = centreOf<Screen>(find)) pressAt(point);
            if (waitForGameMs(4000, arrived)) return true;
        }
        if (arrived()) return true;
        return fail("pressed in vain on screen kind " + std::to_string(from) + " for it to give way to " +
                    (done ? std::string("the next step") : "screen kind " + std::to_string(to)));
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
    // The current screen asks a question (its confirm button shows).
    static bool isQuestionAsked()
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
               pauseAndQuitToTheMap() && throughTheWorldMapsPhases() && leaveTheMapForTheMainMenu();
    }
    // Confirms the quit question the current screen shows, which ends the
    // program.
    bool confirmTheQuit(const std::string& name)
    {
        m_watch.stop();
        if (m_beforeTheEnd) m_beforeTheEnd();
        watchTheStop();
        const bool confirmed = confirmTheQuestion(name);
        noteTheLastAct();
        return confirmed;
    }
    // Presses the confirm button of the question the current screen shows.
    bool confirmTheQuestion(const std::string& name)
    {
        settleForGameMs(1000);
        snapshot(name);
        return pressWhenShown<PromptScreen>([](PromptScreen& s) { return confirmOf(s); });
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
    bool startAQuestOfTheFirstWorld() { return startAQuestOf(0, {}).has_value(); }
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
        settleForGameMs(1500);
        return snapshot(name + "-start");
    }
    // Gives the screen watch time to judge the strip of a level the route
    // leaves at once: until an entry shows with its picture read (or a
    // while), then long enough in game time for an entry that shows nothing
    // to count as a fault.
    bool lookAtTheStrip()
    {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && !playthrough::onUi([] {
                   auto* screen = dynamic_cast<StoryModeScreen*>(current());
                   HudPanel* panel = screen != nullptr ? screen->hudPanel() : nullptr;
                   if (panel == nullptr || !isShown(*panel)) return false;
                   bool any = false;
                   for (int32_t i = 0; i < panel->entryCount(); ++i)
                       if (const FRefT<HudPanelEntry> entry = panel->entryAt(i);
                           !entry.isNull() && isShown(*entry)) {
                           any = true;
                           std::string why;
                           bool loading = false;
                           entryShows(*entry, why, loading);
                           if (loading) return false;
                       }
                   return any;
               }))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return settleForGameMs(ScreenWatch::k_emptyEntryLimitMs + 600);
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
        settleForGameMs(500);
        snapshot("pause");
        return clickOnce<StoryModeScreen>(quitButton) &&
               waitFor("the quit-to-map question", 10000, [] { return isQuestionAsked(); }) &&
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
        noteTheLastAct();
        if (!asks) return true;
        if (!waitFor("the quit question", 10000, [] {
                return playthrough::onUi([] {
                    ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                    return ui != nullptr && ui->isQuitPending();
                });
            }))
            return false;
        settleForGameMs(1000);
        snapshot("quit-question");
        const bool confirmed = pressWhenShown<PromptScreen>([](PromptScreen& s) { return confirmOf(s); });
        noteTheLastAct();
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
    // a press goes on. Fed one look at a time, with whether the screen gives
    // the player something to do or to watch (then the game waits on the
    // player, whose pace is the machine's); answers whether the player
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
                                               std::to_string(k_pressOnAfterMs / 1000.0).substr(0, 3) +
                                               " s standing still with no prompt");
        }
        // `now` is the game time of the look, as the UI thread read it.
        bool note(const Standing& standing, bool busy, uint32_t now)
        {
            if (!m_stillSince) m_stillSince = now;
            if (standing.key != m_key || busy) {
                m_key = standing.key;
                m_stillSince = now;
                return false;
            }
            const uint32_t still = now - *m_stillSince;
            if (!m_overrun) {
                if (still <= k_unpromptedWaitLimitMs) return false;
                m_overrun = true;
                m_stillSince = now;
                char seconds[16];
                std::snprintf(seconds, sizeof seconds, "%.1f", still / 1000.0);
                m_player.m_stalls.push_back(m_stage + ": stood still for " + seconds +
                                            " s of game time with nothing to press, no prompt on the "
                                            "screen (no continue caption, no button), no voice line and "
                                            "nothing presented, and nothing the player pressed moving it "
                                            "on: " +
                                            standing.text);
                return true;
            }
            if (still <= k_pressOnAfterMs) return false;
            ++m_pressedOn;
            m_player.m_pressedOnAt.push_back(m_stage + ": " + standing.text);
            m_stillSince = now;
            return true;
        }
        // The level stood still past the limit at least once.
        bool overrun() const { return m_overrun; }
        int pressedOn() const { return m_pressedOn; }

    private:
        ScriptedPlayer& m_player;
        std::string m_stage;
        std::string m_key;
        std::optional<uint32_t> m_stillSince;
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
            // A message the game shows over the level (a save that failed)
            // waits for its confirm button.
            if (FWidget* confirm = confirmOf(*story); confirm != nullptr && isShown(*confirm))
                if (const auto point = shownCentre(*confirm)) return Prompt{*point, "the message's button"};
            // An overlay animation over the whole map plays until a press
            // ends it: the press goes on it.
            if (FContainer* overlay = story->m_overlayContainer.get();
                overlay != nullptr && isShown(*overlay))
                if (auto* clip = dynamic_cast<VideoSprite*>(story->m_overlayVideo.get());
                    clip != nullptr && isShown(*clip) && clip->isPlaying())
                    return Prompt{middleOf(*overlay), "the overlay animation"};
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
            // The game time of the look, as the UI thread read it.
            uint32_t gameMs = 0;
        };
        std::optional<uint32_t> start;
        const auto patience = Clock::now() + k_patience;
        for (uint32_t lived = 0; lived < 60000 || Clock::now() < patience;) {
            const Look look = playthrough::onUi([]() -> Look {
                ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                Look seen;
                seen.gameMs = gameNowMs();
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
            if (look.gameMs != 0) {
                if (!start) start = look.gameMs;
                lived = look.gameMs - *start;
            }
            if (look.kind == k_gameModeScreen) {
                const bool pressOn = stillness.note(look.standing, look.prompt.has_value(), look.gameMs);
                if (look.prompt) {
                    pressAt(look.prompt->point);
                    ++m_promptPresses;
                } else if (pressOn) {
                    pressAt(screenCentre());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return fail("the prologue did not end");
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
    // The widget, or one it lies in, is a button.
    static bool isOnAButton(FWidget* widget)
    {
        for (; widget != nullptr; widget = widget->parent())
            if (dynamic_cast<FButton*>(widget) != nullptr) return true;
        return false;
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
        TaskState task;
        // A voice line plays: the game speaks to the player, who listens.
        bool speaking = false;
        // A presentation the player watches plays: the pictures' swap, the
        // awards ceremony before it waits for a press. Some of it runs by
        // frames, not by time, and so lasts longer in game time when the
        // clock runs fast.
        bool presenting = false;
        // The game time of the look, as the UI thread read it.
        uint32_t gameMs = 0;
    };

    // What the task watch reads of the level.
    static TaskState taskState(StoryModeScreen& screen)
    {
        TaskState state;
        GameSession* session = screen.getGameSession();
        Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
        TaskData* task = quest != nullptr ? quest->getCurrentTask() : nullptr;
        if (quest != nullptr) {
            state.questId = quest->questId();
            state.questType = quest->questType();
            state.questFinished = quest->isFinished();
        }
        if (task != nullptr) {
            const auto& tasks = quest->tasks();
            for (std::size_t i = 0; i < tasks.size(); ++i)
                if (tasks[i].get() == task) state.position = static_cast<int32_t>(i);
            state.index = task->index();
            state.type = task->taskType();
            state.done = task->isDone();
        }
        for (const FRefT<SearchableSprite>& sprite : *screen.getTaskSprites()) {
            if (sprite.get() == nullptr) continue;
            ++state.sprites;
            if (sprite->isFound()) ++state.found;
        }
        auto* awards = dynamic_cast<AwardsViewport*>(screen.m_awardsViewport.get());
        state.awards = awards != nullptr && awards->isActive() && isShown(*awards);
        return state;
    }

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
            LevelMove move;
            move.gameMs = gameNowMs();
            if (screen == nullptr || !screen->isLevelSetUp()) return move;
            move.standing = levelStanding(*screen);
            move.task = taskState(*screen);
            if (auto* swap = dynamic_cast<FadeSwapWidget*>(screen->m_fadeSwap.get()))
                move.presenting = swap->isRunning() && isShown(*swap);
            if (auto* awards = dynamic_cast<AwardsViewport*>(screen->m_awardsViewport.get());
                awards != nullptr && awards->isActive() && isShown(*awards))
                move.presenting = move.presenting || awards->step() < AwardsViewport::k_waiting;
            if (ZibboUserInterface* ui = ZibboUserInterface::getInstance();
                ui != nullptr && ui->sounds() != nullptr) {
                const SoundChannel& voice = ui->sounds()->voiceChannel();
                move.speaking = voice.hasSound() && !voice.isEnded();
            }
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
    // `limitMs` of game time: each move of nextLevelMove. With no move the
    // player waits; a level that stands still longer than the limit with no
    // prompt on the screen is a fault (kept in m_stalls), after which the
    // player presses the play field whenever the level stands still a
    // moment, so that the run still sees the rest of the route. A task that
    // is over and has no next task (nor the awards) after it within the task
    // watch's bound is a fault too (kept in m_taskFaults); when pressing on
    // does not move such a level on either, the player gives it up. True
    // once the level gave way to another screen.
    bool playLevel(const std::string& name, uint32_t limitMs)
    {
        if (!waitForLevel(name)) return false;
        StillnessWatch stillness(*this, name);
        TaskWatch tasks(name);
        // Every time of the level is the game time of a look, as the UI
        // thread read it: what the level lived through.
        std::optional<uint32_t> start;
        uint32_t lived = 0;
        const auto patience = Clock::now() + k_patience;
        // Once the level has a fault (a task with nothing after it, or a
        // step that stood still with no prompt): where it stood since when.
        bool faulted = false;
        uint32_t stuckSince = 0;
        std::string stuckAt;
        int found = 0;
        int sceneStreak = 0;
        while ((lived < limitMs || Clock::now() < patience) && currentKind() == k_storyModeScreen) {
            const LevelMove move = nextLevelMove();
            // (No answer: the game is gone, and the loop ends with it.)
            if (!start) start = move.gameMs;
            lived = move.gameMs - *start;
            // The level waits on the player, not the player on the level,
            // while it shows something to press (an item, a picture over
            // one, a strip entry), while its view moves on its own, while it
            // speaks or presents, and while it says that a press goes on.
            const bool busy =
                move.kind != LevelMove::k_none || !move.prompt.empty() || move.speaking || move.presenting;
            const bool pressOn = stillness.note(move.standing, busy, move.gameMs);
            // Every task of the quest is watched, those without an index
            // too (the special quest's first and last, its awards).
            if (move.task.questId >= 0)
                if (std::optional<std::string> fault =
                        tasks.note(move.task, !move.prompt.empty() || move.speaking, move.gameMs)) {
                    m_taskFaults.push_back(*fault + ": " + move.standing.text);
                    snapshot(name + "-task-fault");
                }
            // Given up: after a fault, the level stayed where it stood while
            // the player pressed on.
            if (!faulted && (tasks.faulted() || stillness.overrun())) {
                if (stillness.overrun()) snapshot(name + "-stood-still");
                faulted = true;
                stuckSince = move.gameMs;
                stuckAt = move.standing.key;
            }
            if (faulted && move.standing.key != stuckAt) {
                stuckSince = move.gameMs;
                stuckAt = move.standing.key;
            }
            if (faulted && move.gameMs - stuckSince > k_giveUpAfterMs) break;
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
        m_levelLogs.push_back(tasks.log());
        if (tasks.awardsCame()) m_awardsSeen.push_back(name);
        snapshot(name + "-end");
        if (currentKind() != k_storyModeScreen) return true;
        m_levelGivenUp = faulted;
        // Where a stalled level stood, for the report.
        const LevelMove last = nextLevelMove();
        return fail(name +
                    (faulted ? " was given up"
                             : " did not end within " + std::to_string(limitMs / 1000) + " s of game time") +
                    ": " + std::to_string(found) + " items found; the next move would be of kind " +
                    std::to_string(int(last.kind)) + " at (" + std::to_string(last.point.x) + ", " +
                    std::to_string(last.point.y) + "); " + last.standing.text);
    }

    // The scroll offsets the world map may stand at when a press made now
    // lands: where it stands, along the glide under way, and along the
    // glides the end of the phases starts toward the active world (a press
    // made during the phases may land after them, in browsing, where a
    // press on a world opens it). Each glide is followed in steps and kept
    // inside the map's limits, as the map keeps it. On the UI thread.
    static std::vector<FPointI> offsetsAhead(WorldMapScreen& map)
    {
        FContainer* container = map.mapContainerWidget();
        const FPointI now = container->scrollOffset();
        std::vector<FPointI> from{now};
        std::vector<FPointI> to;
        if (map.isGliding()) {
            from.push_back(map.glideTarget());
            to.push_back(map.glideTarget());
        }
        for (const WorldMapNode* node : {map.activeNode(), map.shownNode()}) {
            if (node == nullptr) continue;
            const FPointI centre = node->boxCentre();
            for (const int32_t left : {0, WorldMapScreen::k_leftOfLevel})
                to.push_back(WorldMapScroll::glideTarget({centre.x - left, centre.y}, container->scale(),
                                                         container->rect()));
        }
        const FRectI picture = map.m_mapPicture.get() != nullptr ? map.m_mapPicture->rect() : FRectI{};
        std::vector<FPointI> offsets{now};
        constexpr int32_t k_steps = 8;
        for (const FPointI& a : from)
            for (const FPointI& b : to)
                for (int32_t step = 1; step <= k_steps; ++step) {
                    const FPointI at{a.x + (b.x - a.x) * step / k_steps, a.y + (b.y - a.y) * step / k_steps};
                    offsets.push_back(map.m_mapPicture.get() != nullptr
                                          ? WorldMapScroll::clampOffset(at, {k_windowWidth, k_windowHeight},
                                                                        picture, container->scale())
                                          : at);
                }
        return offsets;
    }
    // A window point of the world map where a press reaches no button and
    // meets no world, by a clear margin, at any offset of offsetsAhead, nor
    // the menu button, which shows once the phases are over. None when the
    // window has no such point: the route then waits instead of pressing.
    // On the UI thread.
    static std::optional<FPointI> quietMapPoint(WorldMapScreen& map)
    {
        constexpr int32_t k_margin = 24;
        FContainer* container = map.mapContainerWidget();
        if (container == nullptr) return std::nullopt;
        const FPointI now = container->scrollOffset();
        const FPointF scale = container->scale();
        const std::vector<FPointI> offsets = offsetsAhead(map);
        const FRectI menu = map.m_menuButton.get() != nullptr ? map.m_menuButton->rect() : FRectI{};
        for (int32_t y = k_windowHeight - 40; y >= 40; y -= 16)
            for (int32_t x = 40; x < k_windowWidth - 40; x += 16) {
                if (x >= menu.left - k_margin && x < menu.right + k_margin && y >= menu.top - k_margin &&
                    y < menu.bottom + k_margin)
                    continue;
                const FPointI local = container->toChildSpace({x, y}, &map);
                bool onWorld = false;
                for (const FPointI& offset : offsets) {
                    const FPointI at{local.x + int32_t((offset.x - now.x) / scale.x),
                                     local.y + int32_t((offset.y - now.y) / scale.y)};
                    for (const FRefT<WorldMapNode>& node : map.worldNodes())
                        onWorld =
                            onWorld ||
                            (node->m_box.left - k_margin <= at.x && at.x < node->m_box.right + k_margin &&
                             node->m_box.top - k_margin <= at.y && at.y < node->m_box.bottom + k_margin);
                    if (onWorld) break;
                }
                if (!onWorld && !isOnAButton(pressedWidget({x, y}, nullptr))) return FPointI{x, y};
            }
        return std::nullopt;
    }
    // Where to press to end the guide's line, read right before the press:
    // only while the phases run and a line is spoken, and only at a quiet
    // point of the map.
    static std::optional<FPointI> lineSkipPoint()
    {
        return playthrough::onUi([]() -> std::optional<FPointI> {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            if (map == nullptr || map->mode() != WorldMapScreen::k_modePhases || !map->isVoicePlaying())
                return std::nullopt;
            return quietMapPoint(*map);
        });
    }

    // Waits on the world map until its phases (the award, a new map piece,
    // the story break, a new world, the reminders) have run and the player
    // may browse; a picture of each phase as it begins. The guide's lines
    // are pressed through as a person does, each press at a point that
    // meets no world. The phases begun, the new quests the reminders
    // present and the worlds the map opens are kept for the checks.
    // The game's ending, which the world map plays after the last story
    // quest, leaves the map for its texts, its clip and the legal screen,
    // and comes back to the map: each is pressed on as a player does.
    bool throughTheWorldMapsPhases()
    {
        if (!waitForKind(k_worldMapScreen, 60000)) return false;
        std::size_t pictured = 0;
        std::optional<uint32_t> lastPress;
        int32_t lastKind = k_worldMapScreen;
        MapVisit visit;
        const bool browsing =
            waitFor("the world map's phases to end", 90000, [this, &pictured, &lastPress, &lastKind, &visit] {
                const int32_t kind = currentKind();
                if (kind != lastKind) {
                    lastKind = kind;
                    pictured = 0;
                    if (kind != k_loadingScreen && kind != k_noScreen) snapshot(screenClassName(kind));
                }
                if (kind == k_textSequenceScreen || kind == k_animationScreen || kind == k_legalScreen) {
                    if (!lastPress || gameMsSince(*lastPress) > k_endingPressGapMs) {
                        pressAt(FPointI{k_windowWidth / 2, k_windowHeight / 2});
                        lastPress = gameNowMs();
                    }
                    return false;
                }
                struct MapState
                {
                    int mode = -1;
                    int32_t phase = -1;
                    std::vector<int32_t> phases;
                    bool speaking = false;
                    std::vector<int32_t> newQuests;
                    std::vector<int32_t> opening;
                };
                const MapState state = playthrough::onUi([]() -> MapState {
                    auto* map = dynamic_cast<WorldMapScreen*>(current());
                    if (map == nullptr) return {};
                    MapState seen{map->mode(), map->phase(), map->phaseLog(), map->isVoicePlaying(), {}, {}};
                    for (const QuestProgress& quest : map->newOpenQuests())
                        seen.newQuests.push_back(quest.questId);
                    for (const FRefT<WorldMapNode>& node : map->worldNodes())
                        if (node->m_opening || node->m_openReveal) seen.opening.push_back(node->m_index);
                    return seen;
                });
                for (; pictured < state.phases.size(); ++pictured)
                    snapshot("world-map-phase-" + std::to_string(state.phases[pictured]));
                // The reminders present the new open quests in phase 6; the
                // new world's own quest leaves the list as it is presented.
                if (state.mode == WorldMapScreen::k_modePhases && state.phase >= 0 &&
                    state.phase != WorldMapScreen::k_phaseQuestReminders &&
                    state.phase != WorldMapScreen::k_phaseDone)
                    visit.newQuests = state.newQuests;
                if (state.phase == WorldMapScreen::k_phaseNewWorld)
                    for (int32_t world : state.opening)
                        if (std::find(visit.openedWorlds.begin(), visit.openedWorlds.end(), world) ==
                            visit.openedWorlds.end())
                            visit.openedWorlds.push_back(world);
                if (state.mode != WorldMapScreen::k_modePhases && state.mode != -1) {
                    visit.phases = state.phases;
                    return true;
                }
                // The guide's lines are pressed through as a person does: a
                // press ends the line that plays. Where the press goes is
                // read right before it is made.
                if (state.mode == WorldMapScreen::k_modePhases && state.speaking &&
                    (!lastPress || gameMsSince(*lastPress) > k_linePressGapMs))
                    if (const std::optional<FPointI> point = lineSkipPoint()) {
                        pressAt(point);
                        ++m_linePresses;
                        lastPress = gameNowMs();
                    }
                return false;
            });
        if (!browsing) return false;
        m_mapPhases.push_back(visit.phases);
        m_mapVisits.push_back(visit);
        // A press of the route that still landed on a world opened its
        // quests (or asked for them, at the end of the glide under way):
        // closed again, so that the map is browsed as the route expects.
        waitForGameMs(5000, [] { return !worldMapFlag(&WorldMapScreen::isChooserPending); });
        if (worldMapMode() == WorldMapScreen::k_modeQuestChooser ||
            worldMapMode() == WorldMapScreen::k_modeQuestScroll) {
            ++m_strayOpenings;
            if (!closeTheQuests()) return false;
        }
        return settleForGameMs(500) && snapshot("world-map");
    }
    static bool worldMapFlag(bool (WorldMapScreen::*flag)() const)
    {
        return playthrough::onUi([flag] {
            auto* map = dynamic_cast<WorldMapScreen*>(current());
            return map != nullptr && (map->*flag)();
        });
    }

public:
    StopOrderProbe m_stopOrder;
    // Runs just before the player's last act ends the program (the window
    // closed, the quit question confirmed).
    std::function<void()> m_beforeTheEnd;
    // When the player's last act (the window closed, the quit confirmed)
    // was done.
    Clock::time_point m_lastAct{};
    double m_lastActCpuSeconds = 0;
    void noteTheLastAct()
    {
        m_lastAct = Clock::now();
        m_lastActCpuSeconds = processCpuSeconds();
    }
    // How many times faster than real time the game's clock runs while the
    // player plays (set as the game starts): the fastest, which the
    // governor lowers while the machine keeps the game waiting.
    uint32_t m_clockRate = 1;
    GameClockGovernor m_governor;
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
    // The tasks that were over with nothing after them in time.
    std::vector<std::string> m_taskFaults;
    // Each level's tasks as the task watch saw them give way, and the
    // levels whose awards came.
    std::vector<std::vector<std::string>> m_levelLogs;
    std::vector<std::string> m_awardsSeen;
    std::vector<std::string> m_pressedOn;
    std::vector<std::string> m_pressedOnAt;
    // The world map's phases of each visit, in order.
    std::vector<std::vector<int32_t>> m_mapPhases;
    // What each visit of the world map presented before the hand-over: the
    // phases begun, the new open quests its reminders present (the new
    // world's own quest among them) and the worlds it opened.
    struct MapVisit
    {
        std::vector<int32_t> phases;
        std::vector<int32_t> newQuests;
        std::vector<int32_t> openedWorlds;
    };
    std::vector<MapVisit> m_mapVisits;
    // The times a press of the route still landed on a world and opened its
    // quests as the phases ended (closed again by the route).
    int m_strayOpenings = 0;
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

// A profile named "BOB" in slot 0, made and written by the game's own
// profile and save code, shaped by `shape` (its progress) before it is
// saved: what a player who played before leaves on the disk.
inline void saveAProfileInSlot0(const std::function<void(PlayerProfile&)>& shape)
{
    SaveManager saves;
    saves.attachDefaultFileSystem();
    ProfileManager profiles(saves);
    ASSERT_TRUE(profiles.createInitialFiles());
    ASSERT_TRUE(
        profiles.addProfile(FString("BOB"), static_cast<uint16_t>(FLocalizedMessages::language()), 0));
    PlayerProfile* profile = profiles.getProfile(0);
    ASSERT_NE(profile, nullptr);
    ASSERT_NO_FATAL_FAILURE(shape(*profile));
    profile->setChanged();
    ASSERT_TRUE(profiles.saveProfile(0));
}

// How one run of the game went.
struct GameRun
{
    bool finished = false; // the player's route went to its end
    int status = -1;       // the program's exit status (-2: it threw)
    std::string errors;    // what was written on standard error
    long long seconds = 0;
    // The processor time of the whole run (all threads of the process).
    double cpuSeconds = 0;
    // From the player's last act to the end of the program (its stop), in
    // real time and in processor time.
    double stopSeconds = 0;
    double stopCpuSeconds = 0;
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
        const std::atomic<bool> never{false};
        waitForTheGameBuilt(never);
        if (player.m_clockRate != 1) {
            // As soon as the game's main loop runs.
            const auto give = Clock::now() + std::chrono::seconds(60);
            while (!setGameClockRate(player.m_clockRate) && Clock::now() < give)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (player.m_clockRate != 1) player.m_governor.start(player.m_clockRate);
        player.m_watch.start();
        run.finished = play();
        player.m_watch.stop();
        player.m_governor.stop();
        if (!run.finished) {
            for (int wait = 0; wait < 500 && findService<FProcessService>(k_slotProcess) == nullptr; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuit();
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = processCpuSeconds();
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
    const double cpuEnd = processCpuSeconds();
    run.seconds = std::chrono::duration_cast<std::chrono::seconds>(end - begin).count();
    run.cpuSeconds = cpuEnd - cpuBegin;
    script.join();
    if (player.m_lastAct != Clock::time_point{}) {
        run.stopSeconds = std::chrono::duration<double>(end - player.m_lastAct).count();
        run.stopCpuSeconds = cpuEnd - player.m_lastActCpuSeconds;
    }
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
    if (player.m_clockRate != 1)
        std::printf("the game's clock: %u times real time at most, %u at the slowest, %d changes of rate\n",
                    player.m_clockRate, player.m_governor.slowestRate(), player.m_governor.changes());
    if (player.m_strayOpenings > 0)
        std::printf("presses that opened a world's quests as the map's phases ended: %d\n",
                    player.m_strayOpenings);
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
// the process log go), and it spent little processor time ending after the
// player's last act (no frames left for the rasterizer to draw when the
// window goes). Processor time, not the wall clock: a loaded machine
// stretches the one and not the other.
inline void expectTheRunEndedCleanly(const GameRun& run, const ScriptedPlayer& player)
{
    EXPECT_TRUE(run.finished) << "the route stopped: " << player.failure
                              << "\nvisited: " << kindList(player.kinds()) << "\n"
                              << run.errors;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(FApplication::instance(), nullptr);
    // The application names a module that outlasts its group's stop wait
    // (5 s of real time) by its address. The asset release module's thread
    // runs at the system's idle priority: on a machine busy with other work
    // it gets the processor only now and then, and so may outlast that wait
    // with nothing wrong; its notice is printed, not failed. Any other
    // line, and any other module's, fails.
    std::string errors = run.errors;
    std::string named;
    for (const StopOrderProbe::Stop& stop : player.m_stopOrder.stops()) {
        if (errors.find(stop.address) == std::string::npos) continue;
        named += "\n(" + stop.address + " is " + stop.module + ")";
        if (stop.module.find("FAssetReleaseModule") == std::string::npos) continue;
        const std::string notice = "Module " + stop.address + " still runs after the stop; waiting for it";
        for (std::size_t at = errors.find(notice); at != std::string::npos; at = errors.find(notice)) {
            const std::size_t begin = errors.rfind('\n', at);
            const std::size_t end = errors.find('\n', at);
            const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
            std::printf("the idle asset release thread outlasted its stop wait: %s\n",
                        errors.substr(from, end - from).c_str());
            errors.erase(from, end == std::string::npos ? std::string::npos : end + 1 - from);
        }
    }
    EXPECT_EQ(errors, "") << named;
    std::printf("the run: %lld s, %.1f s of processor time; its end after the player's last act: %.1f s, "
                "%.2f s of processor time\n",
                run.seconds, run.cpuSeconds, run.stopSeconds, run.stopCpuSeconds);
    EXPECT_LT(run.stopCpuSeconds, k_stopBoundCpuSeconds);
}

// What the player met on its way reads and leads on: every caption it saw
// fits its frame, at each task of a level the strip shows what the task asks
// for, and no step stood still past the limit with nothing on the screen
// saying that a press goes on. Each fault names its screen, task or label.
inline void expectWhatThePlayerMetReads(const ScriptedPlayer& player)
{
    // Each level's tasks as the task watch saw them give way, for the notes.
    for (const std::vector<std::string>& level : player.m_levelLogs)
        for (const std::string& line : level)
            std::printf("  %s\n", line.c_str());
    for (const std::string& level : player.m_givenUp)
        std::printf("given up: %s\n", level.c_str());
    EXPECT_TRUE(player.m_givenUp.empty()) << player.m_givenUp.size() << " levels were given up";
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
    EXPECT_TRUE(player.m_taskFaults.empty())
        << player.m_taskFaults.size() << " tasks had nothing after them:" << lines(player.m_taskFaults);
}

// The profile in `slot` as the game's own loader reads it from the disk at
// the next start, when none of the saved files failed its check (a copy;
// nothing when the slot holds no profile).
inline std::optional<PlayerProfile> theSavedProfile(int32_t slot)
{
    SaveManager saves;
    saves.attachDefaultFileSystem();
    ProfileManager profiles(saves);
    EXPECT_TRUE(profiles.createInitialFiles());
    EXPECT_EQ(profiles.replacedFiles(), 0);
    const PlayerProfile* profile = profiles.getProfile(slot);
    if (profile == nullptr) return std::nullopt;
    return *profile;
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
