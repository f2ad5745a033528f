#pragma once

// What the played-through test and the soak share: running a piece of work
// on the UI thread of the running game, pushing input as SDL events through
// the platform layer, and standard error caught in a file.

#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FClockModule.h"
#include "core/FClockService.h"
#include "core/FProcessService.h"
#include "core/FServiceSlots.h"
#include "game/app/ZibboUserInterface.h"
#include "graphics/FGeometry.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace playthrough {

// A thread of the test that samples the running game until it is stopped.
// Its owner's loop waits on `changed` under `lock` and ends once `stopped`
// is set; the owner shares the lock for what the loop notes.
class SamplerThread
{
public:
    ~SamplerThread() { stop(); }
    template <class Loop> void start(Loop loop)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (m_thread.joinable()) return;
        stopped = false;
        m_thread = std::thread(std::move(loop));
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopped = true;
        }
        changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    mutable std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;

private:
    std::thread m_thread;
};

// Runs a piece of the scripted player on the UI thread, where every screen
// and widget lives.
class PlaythroughProbe
{
public:
    explicit PlaythroughProbe(std::function<void()> work) : m_work(std::move(work)) {}
    void run(FAction&)
    {
        m_work();
        m_done.set_value();
    }
    std::future<void> done() { return m_done.get_future(); }

private:
    std::function<void()> m_work;
    std::promise<void> m_done;
};

// Keeps a probe that did not answer in time until the process ends.
inline void leaveBehind(PlaythroughProbe* probe)
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<PlaythroughProbe>> leftBehind;
    std::lock_guard<std::mutex> guard(lock);
    leftBehind.emplace_back(probe);
}

// Probes that got no answer in time, for the report: a default answer
// stands in for each, which may send the route the wrong way.
inline std::atomic<int>& unansweredProbes()
{
    static std::atomic<int> count{0};
    return count;
}

// `work`'s answer, computed by the thread behind `post` (which takes the
// action); a default answer when it does not answer within a minute (a
// thread of the game that busy is a failure of its own; a loaded machine
// answers within seconds), or as soon as `stopping` says that the thread
// will not answer any more (its module asked to stop: the game ends).
template <class Post, class F>
auto answerFrom(Post post, F work, const std::function<bool()>& stopping = {}) -> decltype(work())
{
    using Result = decltype(work());
    auto result = std::make_shared<Result>();
    auto* probe = new PlaythroughProbe([result, work] { *result = work(); });
    std::future<void> done = probe->done();
    post(makeAction<FAction0<PlaythroughProbe>>(probe, &PlaythroughProbe::run));
    // A probe that does not answer is left behind, so that a late run
    // still finds it; it is kept until the process ends (a run that ends
    // before the thread runs it would otherwise leak it).
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const bool ending = stopping && stopping();
        if (!ending && std::chrono::steady_clock::now() < give) continue;
        leaveBehind(probe);
        if (!ending) {
            ++unansweredProbes();
            std::printf("a probe of a game thread got no answer within 60 s\n");
        }
        return Result{};
    }
    delete probe;
    return *result;
}

// `work`'s answer, computed on the UI thread, where every screen and widget
// lives; a default answer when the game module is gone or stopping.
template <class F> auto onUi(F work) -> decltype(work())
{
    ZibboUserInterface* ui = ZibboUserInterface::getInstance();
    if (ui == nullptr || ui->hasState(FModule::k_stopRequested)) return decltype(work()){};
    return answerFrom([ui](FAction* action) { ui->postAction(action); }, work,
                      [] {
                          ZibboUserInterface* module = ZibboUserInterface::getInstance();
                          return module == nullptr || module->hasState(FModule::k_stopRequested);
                      });
}

// `work`'s answer, computed on the main thread, which owns the window and
// the OpenGL device; a default answer when the main loop is gone.
template <class F> auto onMainThread(F work) -> decltype(work())
{
    auto* process = findService<FProcessService>(k_slotProcess);
    if (process == nullptr) return decltype(work()){};
    return answerFrom([process](FAction* action) { process->post(action); }, work);
}

// Waits (a minute at most) until the game's modules are all built: each
// module publishes itself in the application's service slots while it is
// being built, so a thread of the test that reached one sooner (the UI
// module through its event slot) would meet a half-made object. The
// application begins starting its modules only once the last is built.
inline bool waitForTheGameBuilt(const std::atomic<bool>& stop)
{
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stop && std::chrono::steady_clock::now() < give) {
        const FApplication* application = FApplication::instance();
        if (application != nullptr && application->startState() != FApplication::k_notStarted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Milliseconds of the running game's own clock, which every screen, timer,
// tween and wait of the game counts in (0 while no clock runs). Whatever the
// run judges by how long the game took is measured on it, not on the
// machine's: a busy machine gives the game fewer, longer frames, and a clock
// set faster than real time gives it more game time per real second.
inline uint32_t gameNowMs()
{
    return FClockService::nowOrZero();
}

// Game milliseconds from `since` to now.
inline uint32_t gameMsSince(uint32_t since)
{
    return gameNowMs() - since;
}

// Sets the running game's clock to count `rate` milliseconds for each real
// one, from now on; false when the game has no clock module (yet).
inline bool setGameClockRate(uint32_t rate)
{
    return onMainThread([rate] {
        FApplication* application = FApplication::instance();
        if (application == nullptr) return false;
        for (FModule* module : application->modules())
            if (auto* clock = dynamic_cast<FClockModule*>(module)) {
                clock->setRate(rate);
                return true;
            }
        return false;
    });
}

// The game's clock as the UI thread reads it when it runs a probe: the game
// time the screens have lived up to, since the thread runs its frame's
// update before the probes posted to it. A thread a loaded machine keeps
// waiting has not lived what the clock already counts; a wait judged on
// this reading gives it that time. Nothing once the game module is gone or
// does not answer.
inline std::optional<uint32_t> livedGameMs()
{
    return onUi([]() -> std::optional<uint32_t> { return gameNowMs(); });
}

// Keeps the game's clock from running further ahead of the game than the
// machine lets it live. While the UI thread runs a posted probe soon, the
// clock runs `fastest` times faster than real time; while it answers late
// (other work holds the processors), the clock runs slower, down to real
// time, so that one of the thread's late frames covers no more game time
// than a few frames on an idle machine. The game's own steps then take as
// many frames as they always do, and every wait of the run, judged in game
// time, is slowed by a loaded machine rather than cut short by it.
class GameClockGovernor
{
public:
    // The game time one late frame may cover: a dozen of the UI thread's
    // 20 ms frames.
    static constexpr double k_frameBudgetGameMs = 250;
    static constexpr auto k_period = std::chrono::milliseconds(100);
    // The latest answers over this many probes decide the rate.
    static constexpr std::size_t k_window = 10;

    ~GameClockGovernor() { stop(); }

    // The rate the clock runs at for a UI thread that answers within
    // `waitMs` of real time.
    static uint32_t rateFor(double waitMs, uint32_t fastest)
    {
        const double rate = k_frameBudgetGameMs / std::max(waitMs, 1.0);
        return static_cast<uint32_t>(std::clamp(rate, 1.0, double(std::max<uint32_t>(fastest, 1))));
    }

    void start(uint32_t fastest)
    {
        m_fastest = fastest;
        m_sampling.start([this] { sample(); });
    }
    void stop() { m_sampling.stop(); }
    // For the report: the slowest rate the clock was set to, and how often
    // the rate changed.
    uint32_t slowestRate() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return m_slowest;
    }
    int changes() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return m_changes;
    }

private:
    void sample()
    {
        std::unique_lock<std::mutex> lock(m_sampling.lock);
        std::vector<double> waits;
        uint32_t rate = m_fastest;
        m_slowest = m_fastest;
        while (!m_sampling.stopped) {
            lock.unlock();
            const auto posted = std::chrono::steady_clock::now();
            const bool answered = onUi([] { return true; });
            const double waitMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count();
            if (answered) {
                waits.push_back(waitMs);
                if (waits.size() > k_window) waits.erase(waits.begin());
                const uint32_t wanted = rateFor(*std::max_element(waits.begin(), waits.end()), m_fastest);
                if (wanted != rate && setGameClockRate(wanted)) {
                    rate = wanted;
                    lock.lock();
                    ++m_changes;
                    m_slowest = std::min(m_slowest, rate);
                    lock.unlock();
                }
            }
            lock.lock();
            m_sampling.changed.wait_for(lock, k_period, [this] { return m_sampling.stopped; });
        }
    }

    SamplerThread m_sampling;
    uint32_t m_fastest = 1;
    uint32_t m_slowest = 1;
    int m_changes = 0;
};

// A pointer event of the left button (or a move) at a point of the window.
inline void pushPointer(Uint32 type, const FPointI& point)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = point.x;
        event.motion.y = point.y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = point.x;
        event.button.y = point.y;
    }
    SDL_PushEvent(&event);
}

inline void pushKey(Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// Standard error of this process goes to a file while it lives.
class CapturedErrors
{
public:
    explicit CapturedErrors(const std::string& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedErrors() { restore(); }
    std::string restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
        std::ifstream in(m_path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
    int m_saved = -1;
};

} // namespace playthrough
