/*
 * Runs the user interface on its own threaded module loop. The nested listener objects take
 * application, pointer, key, network, save and device events on whatever thread raises them and
 * post actions; the do handlers run those actions on the loop and forward each event to the
 * current screen. Screens are built by the factory, either at once on the loop or through a load
 * request, kept in a cache under m_requestLock and switched in by activateScreen. Drawing is
 * driven by two counters, invalidations and consumed frames, and a draw is queued only when both
 * are raised. Each presented frame then reaches onScreenReady, which enters a freshly switched
 * screen and lifts its input block. Every use of the current screen copies it into a local
 * reference first, which keeps it alive through the call.
 */
#include "ui/FAppUserInterfaceModule.h"

#include "audio/FAudioNode.h"
#include "audio/FAudioService.h"
#include "audio/FSound.h"
#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FErrorHandler.h"
#include "core/FErrorMessage.h"
#include "core/FLogChannel.h"
#include "core/FLogStream.h"
#include "core/FProcessService.h"
#include "core/FThread.h"
#include "graphics/FGraph.h"
#include "net/FDebugChannelService.h"
#include "ui/FScreen.h"
#include "ui/FScreenFactory.h"
#include "ui/FScreenLoadRequest.h"

#include <utility>
#include <vector>

namespace {

// May return null; each caller here checks before use.
FGraph* graphics()
{
    return findService<FGraph>(k_slotGraphics);
}

// Binds a member action to the module and queues it; the do handlers receive their arguments as
// pointers when the loop runs the action.
template <class Action, class... Args> void post(FAppUserInterfaceModule& module, Args&&... args)
{
    module.postAction(makeAction<Action>(&module, std::forward<Args>(args)...));
}

} // namespace

// Each listener member is given this module and bound to its own service slot; k_periodMs is the
// loop period passed to FThreadedModule.
FAppUserInterfaceModule::FAppUserInterfaceModule(FScreenFactory* factory)
    : FThreadedModule(k_periodMs), m_appEvents(*this), m_pointers(*this), m_display(*this), m_keys(*this),
      m_network(*this), m_saveEvents(*this), m_spareDevice(*this), m_factory(factory)
{
}

FAppUserInterfaceModule::~FAppUserInterfaceModule()
{
    // The loop uses this module's members: it ends before they go.
    endLoop();
    // Any pending load request is deleted before the cache is cleared.
    deleteLoadRequest(takeLoadRequest());
    m_quitting = false;
    // Frees a ready callback that never fired.
    setReadyCallback(0, nullptr);
    // Also clears the filter FButton holds globally before the module's own one is freed.
    setClickFilter(nullptr);
    clearScreenCache();
    m_drawContext = nullptr;
    for (FRefT<FSound>& channel : m_uiSoundChannels)
        channel.release();
    m_currentScreen.release();
}

// Found through the AppEvents listener in the application events slot; null when findService
// returns null or the slot holds another kind of listener, since dynamic_cast yields null for
// both.
FAppUserInterfaceModule* FAppUserInterfaceModule::instance()
{
    auto* events = dynamic_cast<AppEvents*>(findService<FAppListener>(k_slotAppEvents));
    return events != nullptr ? &events->module() : nullptr;
}

// True whenever work may run directly: the module runs inline, its task is not running, it has no
// worker, or the caller is the worker. Otherwise setScreen and loadScreen post instead.
bool FAppUserInterfaceModule::onUiThread()
{
    if (isInline() || task().state() != FThreadTask::k_running) return true;
    FThread* worker = task().worker();
    return worker == nullptr || worker->isCurrent();
}

// ---- life cycle ----

void FAppUserInterfaceModule::start()
{
    if (FGraph* graph = graphics()) graph->showWindow();
    // Set before the loop starts, so a tick of the new loop does not return early on it.
    m_running = true;
    wakeUp();
    FThreadedModule::start();
    // Requests the first frame; invalidate only raises a counter, and the draw waits for a
    // consumed frame as well.
    invalidate();
}

void FAppUserInterfaceModule::stop()
{
    // The loop is stopped before the window is destroyed and the current screen dropped.
    FThreadedModule::stop();
    m_running = false;
    if (FGraph* graph = graphics()) graph->destroyWindow();
    // With m_running now false, activateScreen drops the current screen without asking for a
    // frame.
    activateScreen(k_noScreen, FRefT<FScreen>());
}

void FAppUserInterfaceModule::tick(uint32_t elapsedMs)
{
    wakeUp();
    // A local reference keeps the screen alive through update even if the screen is switched
    // meanwhile.
    FRefT<FScreen> screen = m_currentScreen;
    // Nothing updates until the first frame after a switch has been presented, which sets
    // m_screenReady.
    if (!m_running || screen.isNull() || !m_screenReady) return;
    // activateScreen sets two zero-time updates, so a fresh screen's first two updates see 0 ms
    // whatever elapsedMs is; the third gets the real time.
    if (m_zeroTimeUpdates > 0) {
        --m_zeroTimeUpdates;
        screen->update(0);
    } else {
        screen->update(static_cast<int32_t>(elapsedMs));
    }
}

void FAppUserInterfaceModule::quit(int32_t)
{
    // Set first, so a build that completes from here on is dropped by onScreenLoaded rather than
    // shown.
    m_quitting = true;
    deleteLoadRequest(takeLoadRequest());
    if (auto* process = findService<FProcessService>(k_slotProcess)) process->requestQuitAndCloseWindow();
}

void FAppUserInterfaceModule::doQuit(FAction&, int32_t* code)
{
    // quit does not use the code.
    quit(*code);
}

bool FAppUserInterfaceModule::minimizeWindow(const FString& reason)
{
    return changeMinimized(true, "minimizeWindow", reason, &FAppUserInterfaceModule::doWindowMinimized);
}

bool FAppUserInterfaceModule::restoreWindow(const FString& reason)
{
    return changeMinimized(false, "restoreWindow", reason, &FAppUserInterfaceModule::doWindowRestored);
}

bool FAppUserInterfaceModule::changeMinimized(bool minimized, const char* name, const FString& reason,
                                              void (FAppUserInterfaceModule::*handler)(FAction&))
{
    // The swap succeeds only from the opposite state: minimizing while already minimized logs the
    // call in parentheses, returns false and posts nothing.
    bool expected = !minimized;
    if (!m_minimized.compare_exchange_strong(expected, minimized)) {
        ZIBBO_LOG(k_logDefault, false) << "(" << name << ": " << reason << ")";
        return false;
    }
    ZIBBO_LOG(k_logDefault, false) << name << ": " << reason;
    // The handler is posted to run on the loop.
    post<FAction0<FAppUserInterfaceModule>>(*this, handler);
    return true;
}

void FAppUserInterfaceModule::postDeferred()
{
    post<FAction0<FAppUserInterfaceModule>>(*this, &FAppUserInterfaceModule::doDeferred);
}

void FAppUserInterfaceModule::onActivated()
{
    m_active = true;
    // The app state is set on FScreen itself, so it is recorded even when no screen is current.
    FScreen::setAppActive(true);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onAppActivated();
}

void FAppUserInterfaceModule::onDeactivated()
{
    m_active = false;
    FScreen::setAppActive(false);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onAppDeactivated();
}

void FAppUserInterfaceModule::onWindowMinimized()
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onWindowMinimized();
}

void FAppUserInterfaceModule::onWindowRestored()
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onWindowRestored();
}

// Args is deduced from both the hook and the values, so each value must have exactly the hook's
// parameter type; with no current screen the event is dropped.
template <class... Args>
void FAppUserInterfaceModule::toScreen(void (FContainer::*hook)(Args...), Args... values)
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) (screen.get()->*hook)(values...);
}

void FAppUserInterfaceModule::onControllerConnected(int32_t pointer)
{
    toScreen(&FContainer::onControllerConnected, pointer);
}

void FAppUserInterfaceModule::onControllerLost(int32_t pointer)
{
    toScreen(&FContainer::onControllerLost, pointer);
}

void FAppUserInterfaceModule::onDeviceEvent3(int32_t value)
{
    toScreen(&FContainer::onDeviceEvent3, value);
}

void FAppUserInterfaceModule::onDeviceEvent4(int32_t value)
{
    toScreen(&FContainer::onDeviceEvent4, value);
}

void FAppUserInterfaceModule::onDeviceEvent5(int32_t value)
{
    toScreen(&FContainer::onDeviceEvent5, value);
}

void FAppUserInterfaceModule::onDeviceEvent6(int32_t value)
{
    toScreen(&FContainer::onDeviceEvent6, value);
}

void FAppUserInterfaceModule::onDeviceEvent7(int32_t value)
{
    toScreen(&FContainer::onDeviceEvent7, value);
}

void FAppUserInterfaceModule::onDeviceHook()
{
    toScreen(&FContainer::onDeviceHook);
}

// ---- network, save and device relays ----

namespace {

// A second listener for network events, checked for null by each relay.
FNetworkNotificationListener* networkHook()
{
    return findService<FNetworkNotificationListener>(k_slotNetworkHook);
}

} // namespace

void FAppUserInterfaceModule::doNetworkError(FAction&, FHttpClient** client, int32_t* code)
{
    // The hook is told before the screen; a missing hook or screen skips only its own call.
    if (auto* hook = networkHook()) hook->requestFailed(*client, *code);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onNetworkError(*client, *code);
}

void FAppUserInterfaceModule::doRequestSent(FAction&, FHttpClient** client)
{
    if (auto* hook = networkHook()) hook->getSent(*client);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onRequestSent(*client);
}

void FAppUserInterfaceModule::doReplyReceived(FAction&, FHttpClient** client, FRefT<FInStream>* body)
{
    if (auto* hook = networkHook()) hook->replyReceived(*client, *body);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onReplyReceived(*client, *body);
}

void FAppUserInterfaceModule::doNetworkText(FAction&, FHttpClient** client, FRefT<FString>* text)
{
    if (auto* hook = networkHook()) hook->textReceived(*client, *text);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onNetworkHook(*client, *text);
}

void FAppUserInterfaceModule::doPostSent(FAction&, FHttpClient** client)
{
    if (auto* hook = networkHook()) hook->postSent(*client);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onPostSent(*client);
}

void FAppUserInterfaceModule::doRequestCompleted(FAction&, FHttpClient** client)
{
    if (auto* hook = networkHook()) hook->getDisconnected(*client);
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onRequestCompleted(*client);
}

void FAppUserInterfaceModule::doSaveGameError(FAction&, int32_t* id)
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onSaveGameError(*id);
}

void FAppUserInterfaceModule::doSaveGameWarning(FAction&, int32_t* id, int32_t* data)
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onSaveGameWarning(*id, *data);
}

void FAppUserInterfaceModule::doSaveCompleted(FAction&)
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onSaveCompleted();
}

void FAppUserInterfaceModule::doDeviceEvent(FAction&, int32_t* a, int32_t* b, int32_t* c)
{
    if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->onDeviceHook3(*a, *b, *c);
}

// ---- screen requests ----

void FAppUserInterfaceModule::setScreen(int32_t kind, bool async)
{
    // From another thread the request is posted and handled by doSetScreen, so the switch itself
    // runs on the loop.
    if (!onUiThread()) {
        post<FAction2<FAppUserInterfaceModule, int32_t, bool>>(*this, &FAppUserInterfaceModule::doSetScreen,
                                                               kind, async);
        return;
    }
    requestScreen(kind, async);
}

void FAppUserInterfaceModule::doSetScreen(FAction&, int32_t* kind, bool* async)
{
    requestScreen(*kind, *async);
}

void FAppUserInterfaceModule::requestScreen(int32_t kind, bool async)
{
    FRefT<FScreen> cached;
    {
        // The failure text is raised when a load of another kind is still pending; a pending load
        // of the same kind is joined below.
        FMutexLock lock(m_requestLock);
        if (m_loadRequest != nullptr && m_loadRequest->kind() != kind) {
            ZIBBO_FAIL_TEXT("setScreen() called before previous setScreen() request was fulfilled");
        }
        m_requestedKind = kind;
        // Setting the current kind again is only warned about; the request still goes on and
        // reactivates the screen if it is cached.
        if (kind == m_currentKind.load()) {
            ZIBBO_LOG(k_logWarn, false) << "Setting a screen that is already set";
        }
        if (auto found = m_screenCache.find(kind); found != m_screenCache.end()) {
            // The reference is taken under the lock, but activation waits until the lock is
            // released.
            cached = found->second;
        } else {
            // Marks that the next loaded screen is activated, not only cached; this also turns a
            // pending loadScreen of this kind into a switch.
            m_switchWhenLoaded = true;
            // A build of this kind is under way: its screen is switched to.
            if (m_loadRequest != nullptr) return;
            if (async) {
                // An async request creates the load request and returns; the switch happens when
                // the built screen reaches onScreenLoaded.
                m_loadRequest = engineNew<FScreenLoadRequest>(k_memObject, *this, kind);
                return;
            }
        }
    }
    if (!cached.isNull()) {
        activateScreen(kind, cached);
        return;
    }
    // Synchronous: built here on the loop, outside the lock; a null result goes to the error path
    // of onScreenLoaded.
    onScreenLoaded(kind, buildScreen(kind));
}

void FAppUserInterfaceModule::loadScreen(int32_t kind)
{
    if (!onUiThread()) {
        post<FAction1<FAppUserInterfaceModule, int32_t>>(*this, &FAppUserInterfaceModule::doLoadScreen, kind);
        return;
    }
    requestLoad(kind);
}

void FAppUserInterfaceModule::doLoadScreen(FAction&, int32_t* kind)
{
    requestLoad(*kind);
}

void FAppUserInterfaceModule::requestLoad(int32_t kind)
{
    FMutexLock lock(m_requestLock);
    // Any pending request fails this, whatever its kind, unlike setScreen, which joins one of the
    // same kind.
    if (m_loadRequest != nullptr) {
        ZIBBO_FAIL_TEXT("loadScreen() called before previous loadScreen()/setScreen() request was fulfilled");
    }
    // Already cached: nothing to load and no request is made.
    if (m_screenCache.count(kind) != 0) return;
    // The result is only cached. Example: loadScreen(3) and then setScreen(3, true) while the
    // build runs: setScreen finds no cache entry, sets the flag and returns, and the built screen
    // is activated when it lands.
    m_switchWhenLoaded = false;
    m_loadRequest = engineNew<FScreenLoadRequest>(k_memObject, *this, kind);
}

FRefT<FScreen> FAppUserInterfaceModule::buildScreen(int32_t kind)
{
    // Without a factory every build yields null, which onScreenLoaded reports as an error.
    return m_factory != nullptr ? m_factory->createScreen(kind) : FRefT<FScreen>();
}

void FAppUserInterfaceModule::postScreenLoaded(int32_t kind, FRefT<FScreen> screen)
{
    // Hands a screen built off the loop back to it; onScreenLoaded then runs on the loop.
    post<FAction2<FAppUserInterfaceModule, int32_t, FRefT<FScreen>>>(
        *this, &FAppUserInterfaceModule::doScreenLoaded, kind, std::move(screen));
}

void FAppUserInterfaceModule::doScreenLoaded(FAction&, int32_t* kind, FRefT<FScreen>* screen)
{
    onScreenLoaded(*kind, std::move(*screen));
}

void FAppUserInterfaceModule::onScreenLoaded(int32_t kind, FRefT<FScreen> screen)
{
    // A build that finished while the module was quitting is dropped.
    if (m_quitting || screen.isNull()) {
        // The request is taken and deleted in both cases, so hasPendingLoad turns false and a new
        // request may be made.
        deleteLoadRequest(takeLoadRequest());
        if (!m_quitting) {
            // The switch is refused and the current screen stays; the run
            // goes on, so the report does not unwind.
            FErrorMessage report(ZIBBO_HERE);
            report << "createScreen (" << kind << ") built no screen";
            FErrorHandler::current().handleError(report.finishedText());
        }
        return;
    }
    // onLoaded runs once per build, before the screen is cached or shown.
    screen->onLoaded();
    bool activate = false;
    {
        FMutexLock lock(m_requestLock);
        // Replaces any screen already cached for this kind.
        m_screenCache[kind] = screen;
        activate = m_switchWhenLoaded;
    }
    // Activated outside the lock, as in requestScreen.
    if (activate) activateScreen(kind, screen);
    // Deleted only after caching, so a caller that sees hasPendingLoad false finds the screen in
    // the cache unless it has been released since.
    deleteLoadRequest(takeLoadRequest());
}

FScreenLoadRequest* FAppUserInterfaceModule::takeLoadRequest()
{
    FMutexLock lock(m_requestLock);
    // The pointer is taken and cleared in one locked step, so when several paths race only one
    // gets it and the request is deleted once.
    return std::exchange(m_loadRequest, nullptr);
}

void FAppUserInterfaceModule::finishPendingLoad()
{
    deleteLoadRequest(takeLoadRequest());
}

void FAppUserInterfaceModule::deleteLoadRequest(FScreenLoadRequest* request)
{
    // Outside the lock: it waits for a worker still in its build.
    if (request != nullptr) engineDelete(request);
}

bool FAppUserInterfaceModule::hasPendingLoad()
{
    FMutexLock lock(m_requestLock);
    return m_loadRequest != nullptr;
}

FRefT<FScreen> FAppUserInterfaceModule::getCachedScreen(int32_t kind)
{
    FMutexLock lock(m_requestLock);
    auto found = m_screenCache.find(kind);
    // Returns a new reference to the cached screen, or null for an uncached kind; the screen stays
    // cached.
    return found != m_screenCache.end() ? found->second : FRefT<FScreen>();
}

void FAppUserInterfaceModule::releaseCachedScreen(int32_t kind)
{
    FRefT<FScreen> released;
    {
        FMutexLock lock(m_requestLock);
        auto found = m_screenCache.find(kind);
        if (found == m_screenCache.end()) return;
        // Moved out while locked; if this is the last reference, the screen dies only when
        // released goes out of scope, after the lock block has ended.
        released = std::move(found->second);
        m_screenCache.erase(found);
    }
}

void FAppUserInterfaceModule::clearScreenCache()
{
    // The screens die outside the lock.
    std::map<int32_t, FRefT<FScreen>> released;
    // released is declared before the lock, so it is destroyed after the lock is released and the
    // screens die unlocked.
    FMutexLock lock(m_requestLock);
    released.swap(m_screenCache);
}

void FAppUserInterfaceModule::activateScreen(int32_t kind, FRefT<FScreen> screen)
{
    m_requestedKind = kind;
    // Input is blocked until the next frame drawn is presented. Example: with 10 frames drawn the
    // block is 11, and onScreenReady lifts it once a present numbered 11 or more arrives and frame
    // 11 has been drawn.
    m_inputBlockFrame = m_framesDrawn.load() + 1;
    // Moved out so the old screen stays alive to the end of this call, past the new screen's
    // onActivate.
    FRefT<FScreen> old = std::move(m_currentScreen);
    // Only an entered screen is left; one activated but never presented has no onEnter to undo.
    if (!old.isNull() && old->isEntered()) {
        old->resetPointerState();
        old->setEntered(false);
    }
    m_currentKind = kind;
    m_currentScreen = screen;
    // Pauses tick and makes the next present call onEnter on the new screen.
    m_screenReady = false;
    if (auto* debug = findService<FDebugChannelService>(k_slotDebugChannel)) debug->clearWidgets();
    if (!screen.isNull()) {
        screen->onActivate();
        screen->reportToDebug();
        m_zeroTimeUpdates = 2;
    }
    // When not running, the next start invalidates instead.
    if (m_running) invalidate();
}

void FAppUserInterfaceModule::onScreenReady(int32_t frame)
{
    FRefT<FScreen> screen = m_currentScreen;
    // Only the first present after a switch enters the screen; later presents skip this.
    if (!m_screenReady) {
        if (!screen.isNull()) {
            screen->onEnter();
            screen->setEntered(true);
        }
        m_screenReady = true;
    }
    // Presents of older frames (a repaint) can run the presented count ahead
    // of the drawn one: the count is reached or passed, never met exactly,
    // so input is accepted from the first present once the frame drawn
    // after the switch exists.
    const int32_t blockFrame = m_inputBlockFrame.load();
    if (blockFrame != 0 && frame >= blockFrame && m_framesDrawn.load() >= blockFrame) m_inputBlockFrame = 0;
    // Fires only on the present whose number equals the callback's frame; a frame already passed
    // never matches.
    if (m_readyCallback != nullptr && m_readyCallbackFrame == frame) {
        // Taken out before it runs, so a callback that sets a new one neither has the new one
        // freed nor is freed twice itself.
        FDelegate<void()>* callback = std::exchange(m_readyCallback, nullptr);
        callback->invoke();
        engineFree(callback);
    }
}

void FAppUserInterfaceModule::setReadyCallback(int32_t frame, FDelegate<void()>* callback)
{
    // The module owns the callback and frees a replaced one with engineFree; frame 0 with null, as
    // in the destructor, only frees.
    if (m_readyCallback != nullptr) engineFree(m_readyCallback);
    m_readyCallback = callback;
    m_readyCallbackFrame = frame;
}

void FAppUserInterfaceModule::setClickFilter(FButton::ClickFilter* filter)
{
    // FButton gets the new filter before the old one is freed, so it does not keep a pointer to a
    // freed filter.
    FButton::setClickFilter(filter);
    if (m_clickFilter != nullptr) engineFree(m_clickFilter);
    m_clickFilter = filter;
}

// ---- drawing ----

void FAppUserInterfaceModule::invalidate()
{
    // A draw needs both an invalidation and a consumed frame, and each counter calls counterRaised
    // only on its step from 0 to 1. Example: invalidate raises invalidations to 1 while
    // framesConsumed is 0, so nothing happens; frameConsumed then raises it to 1, sees
    // invalidations at 1, and queues the draw.
    if (++m_invalidations == 1) counterRaised(m_framesConsumed);
}

void FAppUserInterfaceModule::frameConsumed()
{
    if (++m_framesConsumed == 1) counterRaised(m_invalidations);
}

void FAppUserInterfaceModule::counterRaised(const std::atomic<int32_t>& other)
{
    // m_drawScheduled lets only the first of two racing raises queue the draw; drawFrame resets
    // all three counters.
    if (other.load() > 0 && ++m_drawScheduled == 1) scheduleDraw();
}

void FAppUserInterfaceModule::scheduleDraw()
{
    // Keyed 0, so a waiting draw action is replaced rather than queued twice.
    postOrReplaceAction(
        makeAction<FAction0<FAppUserInterfaceModule>>(this, &FAppUserInterfaceModule::doDrawFrame), 0);
}

void FAppUserInterfaceModule::setDrawContext(FDrawContext* context)
{
    m_drawContext = context;
}

void FAppUserInterfaceModule::drawFrame()
{
    ++m_framesDrawn;
    // Without a draw context nothing is recorded, but the frame is still counted and the counters
    // are reset.
    FGraph* graph = m_drawContext.load() != nullptr ? graphics() : nullptr;
    if (graph != nullptr) {
        FDrawContext& context = graph->beginFrameRecording();
        if (FRefT<FScreen> screen = m_currentScreen; !screen.isNull()) screen->draw(context);
    }
    // Reset after the screen has drawn, so the next frame waits for a fresh invalidation and a
    // fresh consumed frame.
    m_drawScheduled = 0;
    m_invalidations = 0;
    m_framesConsumed = 0;
    if (graph != nullptr) graph->endFrameRecording();
}

void FAppUserInterfaceModule::framePresented()
{
    // The present is handled on the loop, where doFramePresented numbers it.
    post<FAction0<FAppUserInterfaceModule>>(*this, &FAppUserInterfaceModule::doFramePresented);
}

void FAppUserInterfaceModule::doFramePresented(FAction&)
{
    // Each present gets the next number, which onScreenReady compares with the input block and the
    // callback frame.
    onScreenReady(++m_framesPresented);
}

// ---- input ----

FPointI FAppUserInterfaceModule::mapPointer(const FPointerPoint& point, const FScreenTransform& mapping)
{
    // Truncated toward zero, as the conversion does.
    return {static_cast<int32_t>((static_cast<float>(point.x) - mapping.offsetX) * mapping.inverseScaleX),
            static_cast<int32_t>((static_cast<float>(point.y) - mapping.offsetY) * mapping.inverseScaleY)};
}

FPointI FAppUserInterfaceModule::mapped(const FPointerPoint& point)
{
    FGraph* graph = graphics();
    // Without graphics the point is mapped through a default-built transform.
    return mapPointer(point, graph != nullptr ? graph->getScreenTransform() : FScreenTransform{});
}

void FAppUserInterfaceModule::onKeyDown(uint32_t key)
{
    FRefT<FScreen> screen = m_currentScreen;
    // Key-downs go through the screen's own routing; key-ups and characters go straight to
    // keyTarget.
    if (acceptsInput() && !screen.isNull()) screen->routeKeyDown(key);
}

namespace {

// Where key-ups and characters go: the focus while it shows, else the screen.
FWidget& keyTarget(FScreen& screen)
{
    FWidget* focus = screen.focus();
    return focus != nullptr && focus->isVisible() ? *focus : screen;
}

} // namespace

void FAppUserInterfaceModule::onChar(uint32_t key)
{
    FRefT<FScreen> screen = m_currentScreen;
    if (acceptsInput() && !screen.isNull()) keyTarget(*screen).onChar(key);
}

void FAppUserInterfaceModule::onKeyUp(uint32_t key)
{
    FRefT<FScreen> screen = m_currentScreen;
    if (acceptsInput() && !screen.isNull()) keyTarget(*screen).onKeyUp(key);
}

void FAppUserInterfaceModule::onPointerMove(int32_t pointer, const FPointI& point)
{
    FRefT<FScreen> screen = m_currentScreen;
    if (acceptsInput() && !screen.isNull()) screen->onPointerMove(pointer, point);
}

void FAppUserInterfaceModule::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    FRefT<FScreen> screen = m_currentScreen;
    if (acceptsInput() && !screen.isNull()) screen->onPointerDown(pointer, button, point);
}

void FAppUserInterfaceModule::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    FRefT<FScreen> screen = m_currentScreen;
    if (acceptsInput() && !screen.isNull()) screen->onPointerUp(pointer, button, point);
}

// ---- UI sounds ----

FSound* FAppUserInterfaceModule::uiChannel(int index)
{
    // Created on first use; it stays null when no audio service exists. index must lie in 0 to
    // k_uiSoundChannels - 1.
    FRefT<FSound>& channel = m_uiSoundChannels[index];
    if (channel.isNull()) {
        if (auto* audio = findService<FAudioService>(k_slotAudio)) audio->createSound(channel);
    }
    return channel.get();
}

void FAppUserInterfaceModule::playUiSound(const FRef& sample)
{
    FSound* channel = uiChannel(m_nextUiSoundChannel);
    if (channel != nullptr) channel->playSample(FRefT<FAudioNode>(sample));
    // Round robin: the index advances even when no channel could be made, and after
    // k_uiSoundChannels - 1 it wraps to 0.
    m_nextUiSoundChannel = (m_nextUiSoundChannel + 1) % k_uiSoundChannels;
}

void FAppUserInterfaceModule::stopUiSounds()
{
    for (FRefT<FSound>& channel : m_uiSoundChannels) {
        // Only channels already made are paused; none are created here.
        if (!channel.isNull()) channel->pause();
    }
}

void FAppUserInterfaceModule::setUiSoundVolume(uint8_t volume)
{
    for (int index = 0; index < k_uiSoundChannels; ++index) {
        // Unlike stopUiSounds, this creates missing channels so that each one gets the volume.
        if (FSound* channel = uiChannel(index)) channel->setVolume(volume);
    }
}

// ---- listeners ----

FAppUserInterfaceModule::AppEvents::AppEvents(FAppUserInterfaceModule& module)
    : FAppEventListener(findServiceSlot(k_slotAppEvents)), m_module(module)
{
}

// Each relay only posts; the handler runs later on the loop.
void FAppUserInterfaceModule::AppEvents::appActivated()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doActivated);
}

void FAppUserInterfaceModule::AppEvents::closeRequested()
{
    // A close request quits with code 0 through doQuit.
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doQuit, 0);
}

void FAppUserInterfaceModule::AppEvents::appDeactivated()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doDeactivated);
}

void FAppUserInterfaceModule::AppEvents::commandLineReceived(const FRefT<FString>& commandLine)
{
    post<FAction1<FAppUserInterfaceModule, FRefT<FString>>>(m_module, &FAppUserInterfaceModule::doCommandLine,
                                                            commandLine);
}

void FAppUserInterfaceModule::AppEvents::systemSuspending()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doPowerSuspend);
}

void FAppUserInterfaceModule::AppEvents::platformEvent()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doPlatformEvent);
}

void FAppUserInterfaceModule::AppEvents::spareAppEvent()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doSpareAppEvent);
}

void FAppUserInterfaceModule::AppEvents::deviceEvent7(int value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doDeviceEvent7,
                                                     value);
}

void FAppUserInterfaceModule::AppEvents::deviceHook()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doDeviceHook);
}

FAppUserInterfaceModule::Pointers::Pointers(FAppUserInterfaceModule& module)
    : FPointerListener(findServiceSlot(k_slotPointerEvents)), m_module(module)
{
}

void FAppUserInterfaceModule::Pointers::pointerEntered(int pointer)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doPointerEnter,
                                                     pointer);
}

// The point is mapped to screen coordinates here, at event time, with the transform current then.
void FAppUserInterfaceModule::Pointers::pointerMoved(int pointer, const FPointerPoint& point)
{
    // Only the latest position of a pointer waits in the queue.
    m_module.postOrReplaceAction(
        makeAction<FAction2<FAppUserInterfaceModule, int32_t, FPointI>>(
            &m_module, &FAppUserInterfaceModule::doPointerMove, pointer, m_module.mapped(point)),
        pointer);
}

void FAppUserInterfaceModule::Pointers::pointerLeft(int pointer)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doPointerLeave,
                                                     pointer);
}

// Presses and releases are posted, not replaced, so a later event does not drop one.
void FAppUserInterfaceModule::Pointers::pointerPressed(int pointer, int button, const FPointerPoint& point)
{
    post<FAction3<FAppUserInterfaceModule, int32_t, int32_t, FPointI>>(
        m_module, &FAppUserInterfaceModule::doPointerDown, pointer, button, m_module.mapped(point));
}

void FAppUserInterfaceModule::Pointers::pointerReleased(int pointer, int button, const FPointerPoint& point)
{
    post<FAction3<FAppUserInterfaceModule, int32_t, int32_t, FPointI>>(
        m_module, &FAppUserInterfaceModule::doPointerUp, pointer, button, m_module.mapped(point));
}

void FAppUserInterfaceModule::Pointers::controllerConnected(int pointer)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(
        m_module, &FAppUserInterfaceModule::doControllerConnected, pointer);
}

void FAppUserInterfaceModule::Pointers::controllerLost(int pointer)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doControllerLost,
                                                     pointer);
}

void FAppUserInterfaceModule::Pointers::deviceEvent3(int value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doDeviceEvent3,
                                                     value);
}

void FAppUserInterfaceModule::Pointers::deviceEvent4(int value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doDeviceEvent4,
                                                     value);
}

void FAppUserInterfaceModule::Pointers::deviceEvent6(int value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doDeviceEvent6,
                                                     value);
}

void FAppUserInterfaceModule::Pointers::deviceEvent5(int value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doDeviceEvent5,
                                                     value);
}

FAppUserInterfaceModule::Display::Display(FAppUserInterfaceModule& module)
    : FDisplayListener(findServiceSlot(k_slotInvalidation)), m_module(module)
{
}

FAppUserInterfaceModule::Keys::Keys(FAppUserInterfaceModule& module)
    : FKeyListener(findServiceSlot(k_slotKeyEvents)), m_module(module)
{
}

void FAppUserInterfaceModule::Keys::keyPressed(std::uint32_t code)
{
    post<FAction1<FAppUserInterfaceModule, uint32_t>>(m_module, &FAppUserInterfaceModule::doKeyDown, code);
}

void FAppUserInterfaceModule::Keys::keyReleased(std::uint32_t code)
{
    post<FAction1<FAppUserInterfaceModule, uint32_t>>(m_module, &FAppUserInterfaceModule::doKeyUp, code);
}

// A repeated key reaches the screen as a character through doChar, not as another key-down.
void FAppUserInterfaceModule::Keys::keyRepeated(std::uint32_t code)
{
    post<FAction1<FAppUserInterfaceModule, uint32_t>>(m_module, &FAppUserInterfaceModule::doChar, code);
}

FAppUserInterfaceModule::Network::Network(FAppUserInterfaceModule& module)
    : FNetworkNotificationListener(findServiceSlot(k_slotNetworkNotifications)), m_module(module)
{
}

void FAppUserInterfaceModule::Network::requestFailed(FHttpClient* client, int32_t code)
{
    post<FAction2<FAppUserInterfaceModule, FHttpClient*, int32_t>>(
        m_module, &FAppUserInterfaceModule::doNetworkError, client, code);
}

void FAppUserInterfaceModule::Network::getSent(FHttpClient* client)
{
    post<FAction1<FAppUserInterfaceModule, FHttpClient*>>(m_module, &FAppUserInterfaceModule::doRequestSent,
                                                          client);
}

void FAppUserInterfaceModule::Network::replyReceived(FHttpClient* client, FRefT<FInStream> body)
{
    // The body reference is moved into the action.
    post<FAction2<FAppUserInterfaceModule, FHttpClient*, FRefT<FInStream>>>(
        m_module, &FAppUserInterfaceModule::doReplyReceived, client, std::move(body));
}

void FAppUserInterfaceModule::Network::textReceived(FHttpClient* client, FRefT<FString> text)
{
    post<FAction2<FAppUserInterfaceModule, FHttpClient*, FRefT<FString>>>(
        m_module, &FAppUserInterfaceModule::doNetworkText, client, std::move(text));
}

void FAppUserInterfaceModule::Network::postSent(FHttpClient* client)
{
    post<FAction1<FAppUserInterfaceModule, FHttpClient*>>(m_module, &FAppUserInterfaceModule::doPostSent,
                                                          client);
}

void FAppUserInterfaceModule::Network::getDisconnected(FHttpClient* client)
{
    post<FAction1<FAppUserInterfaceModule, FHttpClient*>>(
        m_module, &FAppUserInterfaceModule::doRequestCompleted, client);
}

FAppUserInterfaceModule::SaveEvents::SaveEvents(FAppUserInterfaceModule& module)
    : FSaveEventListener(findServiceSlot(k_slotSaveEvents)), m_module(module)
{
}

void FAppUserInterfaceModule::SaveEvents::saveGameError(std::int32_t id)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doSaveGameError, id);
}

void FAppUserInterfaceModule::SaveEvents::saveGameWarning(std::int32_t id, std::int32_t data)
{
    post<FAction2<FAppUserInterfaceModule, int32_t, int32_t>>(
        m_module, &FAppUserInterfaceModule::doSaveGameWarning, id, data);
}

void FAppUserInterfaceModule::SaveEvents::saveCompleted()
{
    post<FAction0<FAppUserInterfaceModule>>(m_module, &FAppUserInterfaceModule::doSaveCompleted);
}

FAppUserInterfaceModule::SpareDevice::SpareDevice(FAppUserInterfaceModule& module)
    : FSpareDeviceListener(findServiceSlot(k_slotSpareDevice)), m_module(module)
{
}

void FAppUserInterfaceModule::SpareDevice::spareEvent(std::int32_t value)
{
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doSpareEvent, value);
}

void FAppUserInterfaceModule::SpareDevice::secondSpareEvent(std::int32_t value)
{
    // Both spare events reach the same handler, which gets only the value.
    post<FAction1<FAppUserInterfaceModule, int32_t>>(m_module, &FAppUserInterfaceModule::doSpareEvent, value);
}

void FAppUserInterfaceModule::SpareDevice::deviceEvent(std::int32_t a, std::int32_t b, std::int32_t c)
{
    post<FAction3<FAppUserInterfaceModule, int32_t, int32_t, int32_t>>(
        m_module, &FAppUserInterfaceModule::doDeviceEvent, a, b, c);
}

void FAppUserInterfaceModule::SpareDevice::deviceRecord(std::int32_t a, std::int32_t b,
                                                        const std::map<std::int32_t, std::int32_t>& record)
{
    post<FAction3<FAppUserInterfaceModule, int32_t, int32_t, std::map<int32_t, int32_t>>>(
        m_module, &FAppUserInterfaceModule::doDeviceRecord, a, b, record);
}
