/*
 * Runs the graphics module: window creation, size, mode, cursor and title requests are wrapped in
 * actions that runOnMainThread executes on the main thread, and the main thread paints from a pair
 * of draw buffers. The recorder fills one buffer between beginFrameRecording and
 * endFrameRecording, while takeFrame, under m_bufferLock, swaps the pair only once a frame is
 * finished. onPaint spends one pending redraw from m_pendingPaints and calls renderFrame, which
 * draws background bands beside the picture, replays the frame inside m_viewport and may add a
 * statistics line. Static helpers derive the full-screen aspect transform, back buffer and
 * letterboxed picture rectangle that onWindowResized stores.
 */
#include "graphics/FGraphCommon.h"

#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "core/FProcessModule.h"
#include "core/FProcessService.h"
#include "core/FSemaphore.h"
#include "core/FServiceSlots.h"
#include "core/FSystemLocale.h"
#include "core/FUtilPlatform.h"
#include "graphics/FCursorImage.h"
#include "graphics/FDisplayListener.h"
#include "graphics/FRenderDevice.h"
#include "graphics/FShapeEmitter.h"
#include "graphics/FTextureRegistry.h"
#include "image/FImage.h"
#include "image/FPictureBound.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The graphics service slot of the running application, or null when there is no application yet.
FAppListener** graphicsSlot()
{
    FApplication* application = FApplication::instance();
    return application == nullptr ? nullptr : application->serviceSlot(k_slotGraphics);
}

FDisplayListener* displayListener()
{
    return findService<FDisplayListener>(k_slotInvalidation);
}

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundToInt(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

// The parts of a window of client pixels that picture leaves uncovered (y
// down): the bands above and below it across the window, and those left and
// right of it; how many there are.
int32_t bandsAround(FPointI client, const FRectI& picture, FRectI (&bands)[4])
{
    // A window with no area has no bands.
    if (client.x <= 0 || client.y <= 0) return 0;
    // The picture is clamped to the window first, so no band reaches outside it. Example: client
    // 1000x600 and picture {100,0,900,600} give no top or bottom band, a left band {0,0,100,600}
    // and a right band {900,0,1000,600}, so count is 2.
    const FRectI inner{std::clamp(picture.left, 0, client.x), std::clamp(picture.top, 0, client.y),
                       std::clamp(picture.right, 0, client.x), std::clamp(picture.bottom, 0, client.y)};
    // A picture wholly outside the window leaves the whole window as one band.
    if (inner.right <= inner.left || inner.bottom <= inner.top) {
        bands[0] = {0, 0, client.x, client.y};
        return 1;
    }
    int32_t count = 0;
    // Top and bottom bands span the full width; the side bands cover only the picture's rows, so
    // no two bands overlap.
    if (inner.top > 0) bands[count++] = {0, 0, client.x, inner.top};
    if (inner.bottom < client.y) bands[count++] = {0, inner.bottom, client.x, client.y};
    if (inner.left > 0) bands[count++] = {0, inner.top, inner.left, inner.bottom};
    if (inner.right < client.x) bands[count++] = {inner.right, inner.top, client.x, inner.bottom};
    return count;
}

} // namespace

// The constructing thread is taken as the main thread that isMainThread compares against.
FGraphCommon::FGraphCommon()
    : FGraph(graphicsSlot()), m_mainThread(std::this_thread::get_id()),
      m_context(std::make_unique<FDrawContext>(m_applicationSize)),
      m_textures(std::make_shared<FTextureRegistry>(nullptr))
{
    m_context->setVertexOffset(m_vertexOffset);
    // 64 << 20 is 67108864 bytes, which videoMemoryTierOf puts in tier 2.
    setVideoMemory(64 << 20);
}

FGraphCommon::~FGraphCommon()
{
    // The texture registry is shared, so it is told the device is gone before this object goes.
    m_textures->detachDevice();
}

void FGraphCommon::requestStop()
{
    // The window goes with the graphics module when the run ends.
    if (hasWindow()) destroyWindow();
    // destroyWindow waits for the main thread, so the window is closed before the module stop is
    // requested.
    FModule::requestStop();
}

// Runs action here when on the main thread or when no process service exists; otherwise posts it,
// and with wait blocks until the main thread signals its waiter. This function deletes the action
// in the inline and waited cases, but not after a post without waiting.
void FGraphCommon::runOnMainThread(FAction* action, bool wait)
{
    // A null action is a fatal error, not a no-op.
    if (action == nullptr) ZIBBO_FAIL(msgSystemError, "FAction (NULL)");
    auto* process = findService<FProcessService>(k_slotProcess);
    if (isMainThread() || process == nullptr) {
        // Deleted also when the handler fails.
        struct Owner
        {
            FAction* action;
            ~Owner() { engineDelete(action); }
        } owner{action};
        // If execute throws, the Owner destructor still deletes the action while the exception
        // passes on.
        action->execute();
        return;
    }
    if (!wait) {
        process->post(action);
        return;
    }
    // The semaphore rides on the action so the main thread can signal it once the action has run.
    action->setWaiter(engineNew<FSemaphore>(k_memObject));
    process->post(action);
    try {
        FUtilPlatform::wait(action->waiter(), FUtilPlatform::k_infinite);
    } catch (...) {
        // A failed wait hands the action to abandonWaited instead of deleting it here, then
        // rethrows.
        FAction::abandonWaited(action);
        throw;
    }
    engineDelete(action);
}

void FGraphCommon::createWindowAndDevice(FPointI applicationSize, FPointI windowSize, int32_t mode)
{
    // Posted without waiting, so the window may not exist yet when this returns.
    runOnMainThread(
        engineNew<FAction1<FGraphCommon, WindowRequest>>(k_memObject, this, &FGraphCommon::doCreate,
                                                         WindowRequest{applicationSize, windowSize, mode}),
        false);
}

void FGraphCommon::doCreate(FAction&, WindowRequest* request)
{
    // A second create reuses the window and goes through the same paths as separate size and mode
    // requests.
    if (hasWindow()) {
        // The window exists already: the request only sets sizes and mode.
        setApplicationSize(request->applicationSize);
        setWindowMode(request->mode);
        setWindowSize(request->windowSize);
        return;
    }
    // Back buffer and saved window size start at the application size, with an identity transform,
    // unless full screen changes them below.
    m_applicationSize = request->applicationSize;
    m_context->setApplicationSize(m_applicationSize);
    m_savedWindowSize = request->applicationSize;
    m_backBuffer = request->applicationSize;
    m_transform = FScreenTransform{};
    m_mode = request->mode;
    m_activeMode = request->mode;
    FPointI size = request->windowSize;
    if (m_mode == k_modeFullScreen) {
        applyFullScreenTransform();
        size = displaySize();
    }
    // The viewport is computed for the target size before the window opens.
    onWindowResized(size);
    m_device = openWindow(size, m_mode);
    // A failed full-screen open is retried once as a fixed window at the application size, with
    // the windowed transform and back buffer restored.
    if (m_device == nullptr && m_mode == k_modeFullScreen) {
        m_mode = k_modeFixedWindow;
        m_activeMode = k_modeFixedWindow;
        m_transform = FScreenTransform{};
        m_backBuffer = m_applicationSize;
        onWindowResized(m_savedWindowSize);
        m_device = openWindow(m_savedWindowSize, m_mode);
    }
    if (m_device == nullptr) {
        ZIBBO_FAIL(msgGraphicsFrame, "Could not create DX" << 9 << " device!");
    }
    // Textures can be made only once the registry has the device.
    m_textures->attachDevice(m_device);
    // A picture past the device's largest texture could not be drawn.
    FPictureBound::setDeviceSide(getMaxTextureSize());
    m_windowOpen = true;
    ZIBBO_LOG(k_logGraph, false) << "Context properly initialized.";
    ZIBBO_LOG(k_logGraph, false) << "Device properly created.";
    // The listener gets the new draw context and a frameRendered notice before the first redraw is
    // queued.
    if (FDisplayListener* listener = displayListener()) {
        listener->drawContextChanged(m_context.get());
        listener->frameRendered();
    }
    requestRedraw();
}

void FGraphCommon::setWindowSize(FPointI size)
{
    runOnMainThread(
        engineNew<FAction1<FGraphCommon, FPointI>>(k_memObject, this, &FGraphCommon::doSetWindowSize, size),
        false);
}

void FGraphCommon::doSetWindowSize(FAction&, FPointI* size)
{
    // Full-screen and borderless sizes follow the display, so size requests are ignored there, as
    // are requests for the current size.
    if (*size == m_clientSize || m_activeMode == k_modeFullScreen || m_activeMode == k_modeDesktopBorderless)
        return;
    // Without a window only the stored client size and viewport change.
    if (hasWindow()) applyWindowSize(*size);
    onWindowResized(*size);
    ZIBBO_LOG(k_logDefault, false) << "appsize = " << m_applicationSize.x << ", " << m_applicationSize.y;
    requestRedraw();
}

void FGraphCommon::setWindowMode(int32_t mode)
{
    runOnMainThread(
        engineNew<FAction1<FGraphCommon, int32_t>>(k_memObject, this, &FGraphCommon::doSetWindowMode, mode),
        false);
}

void FGraphCommon::doSetWindowMode(FAction&, int32_t* requested)
{
    const int32_t mode = *requested;
    // m_mode keeps the request even when nothing else changes, so a borderless request only
    // updates m_mode.
    m_mode = mode;
    const int32_t current = m_activeMode;
    if (mode == current || mode == k_modeDesktopBorderless) return;
    // Leaving full screen keeps the saved size from before; otherwise the current client size is
    // saved so a later windowed mode restores it.
    if (current != k_modeFullScreen) m_savedWindowSize = m_clientSize;
    m_transform = FScreenTransform{};
    FPointI size;
    if (mode == k_modeFixedWindow || mode == k_modeResizableWindow) {
        m_backBuffer = m_applicationSize;
        size = m_savedWindowSize;
    } else if (mode == k_modeFullScreen) {
        applyFullScreenTransform();
        size = displaySize();
    } else {
        return;
    }
    m_activeMode = mode;
    // The viewport is recomputed even without a window, so a later create starts from the new
    // mode.
    if (hasWindow()) applyWindowMode(mode, size);
    onWindowResized(size);
    if (mode != k_modeFullScreen) {
        ZIBBO_LOG(k_logDefault, false) << "size = " << size.x << ", " << size.y;
    }
    if (FDisplayListener* listener = displayListener()) listener->redrawWanted();
    requestRedraw();
}

void FGraphCommon::applyFullScreenTransform()
{
    const AspectClass aspect = aspectClass(displaySize());
    static const char* const k_texts[] = {"aspect ratio: 4/3", "aspect ratio: 16/9", "aspect ratio: 16/10"};
    // k_texts is indexed by the AspectClass value.
    ZIBBO_LOG(k_logDefault, false) << k_texts[aspect];
    m_transform = aspectTransform(aspect, true);
    // 4:3 displays get an 800x600 back buffer, the others 1024x768.
    m_backBuffer = aspectBackBuffer(aspect);
}

void FGraphCommon::showWindow()
{
    runOnMainThread(engineNew<FAction0<FGraphCommon>>(k_memObject, this, &FGraphCommon::doShowWindow), false);
}

void FGraphCommon::doShowWindow(FAction&)
{
    if (hasWindow()) raiseWindow(false);
}

void FGraphCommon::destroyWindow()
{
    // Waits, so the caller sees the window gone when this returns.
    runOnMainThread(engineNew<FAction0<FGraphCommon>>(k_memObject, this, &FGraphCommon::doDestroyWindow),
                    true);
}

void FGraphCommon::doDestroyWindow(FAction&)
{
    // Releases the cursor clip, withdraws the draw context, detaches textures and zeroes the
    // picture bound before the window closes.
    if (!hasWindow()) return;
    applyCursorClip(nullptr);
    if (FDisplayListener* listener = displayListener()) listener->drawContextChanged(nullptr);
    m_textures->detachDevice();
    FPictureBound::setDeviceSide(0);
    m_windowOpen = false;
    m_device = nullptr;
    closeWindow();
}

void FGraphCommon::minimizeWindow()
{
    ZIBBO_LOG(k_logDefault, false) << "explicit minimize";
    // Runs only when called on the main thread; from any other thread only the log line is
    // written.
    if (hasWindow() && isMainThread()) raiseWindow(true);
}

void FGraphCommon::clipCursor(const FRectI& rect)
{
    runOnMainThread(
        engineNew<FAction1<FGraphCommon, FRectI>>(k_memObject, this, &FGraphCommon::doClipCursor, rect),
        false);
}

void FGraphCommon::doClipCursor(FAction&, FRectI* rect)
{
    // isFullScreen also needs an application size of at least 800x600, so a smaller full-screen
    // picture still accepts a clip.
    if (isFullScreen() || !hasWindow()) return;
    applyCursorClip(rect);
}

void FGraphCommon::releaseCursorClip()
{
    runOnMainThread(engineNew<FAction0<FGraphCommon>>(k_memObject, this, &FGraphCommon::doReleaseCursorClip),
                    false);
}

void FGraphCommon::doReleaseCursorClip(FAction&)
{
    if (hasWindow()) applyCursorClip(nullptr);
}

void FGraphCommon::setCursor(FRefT<FCursorImage> cursor)
{
    runOnMainThread(engineNew<FAction1<FGraphCommon, FRefT<FCursorImage>>>(
                        k_memObject, this, &FGraphCommon::doSetCursor, cursor),
                    false);
}

void FGraphCommon::doSetCursor(FAction&, FRefT<FCursorImage>* cursor)
{
    // Setting the same cursor again is skipped; without a window the cursor is only stored.
    if (cursor->get() == m_cursor.get()) return;
    m_cursor = *cursor;
    if (hasWindow()) applyCursor(m_cursor.get());
}

void FGraphCommon::showSystemCursor(bool show)
{
    runOnMainThread(
        engineNew<FAction1<FGraphCommon, bool>>(k_memObject, this, &FGraphCommon::doShowSystemCursor, show),
        false);
}

void FGraphCommon::doShowSystemCursor(FAction&, bool* show)
{
    // Repeating the current state does nothing, so applySystemCursor is called only on a change.
    if (*show == m_systemCursorShown) return;
    m_systemCursorShown = *show;
    applySystemCursor(*show);
}

void FGraphCommon::setWindowTitle(const std::string& title)
{
    runOnMainThread(engineNew<FAction1<FGraphCommon, std::string>>(k_memObject, this,
                                                                   &FGraphCommon::doSetWindowTitle, title),
                    false);
}

void FGraphCommon::doSetWindowTitle(FAction&, std::string* title)
{
    // Stored first, so m_windowTitle holds the latest title.
    m_windowTitle = *title;
    applyWindowTitle(m_windowTitle);
}

void FGraphCommon::setVertexOffset(FPointF offset)
{
    // Runs on the calling thread, not through runOnMainThread.
    m_vertexOffset = offset;
    m_context->setVertexOffset(offset);
}

void FGraphCommon::requestRedraw()
{
    // Each request is one paint that onPaint will spend; without a window requests are not
    // counted.
    if (hasWindow()) ++m_pendingPaints;
}

void FGraphCommon::onWindowResized(FPointI clientSize)
{
    m_clientSize = clientSize;
    // Uses m_mode, the last requested mode, so a borderless request keeps the previous viewport
    // rule.
    m_viewport =
        pictureRect(clientSize, m_applicationSize, m_mode == k_modeFullScreen, m_backBuffer, m_transform);
}

void FGraphCommon::setApplicationSize(FPointI size)
{
    m_applicationSize = size;
    m_context->setApplicationSize(size);
    m_transform = FScreenTransform{};
    // In full screen the transform keeps the display aspect but no offsets; in a window the saved
    // size follows the application size.
    if (m_activeMode == k_modeFullScreen) {
        m_transform = aspectTransform(aspectClass(displaySize()), false);
    } else {
        m_savedWindowSize = size;
    }
    m_backBuffer = size;
    onWindowResized(m_clientSize);
    ZIBBO_LOG(k_logDefault, false) << "appsize (2)= " << size.x << ", " << size.y;
}

FDrawContext* FGraphCommon::getDrawContext()
{
    return m_context.get();
}

FDrawContext& FGraphCommon::beginFrameRecording()
{
    // Clearing m_frameReady under the lock stops takeFrame from swapping the buffer while it is
    // being filled.
    FDrawCommandBuffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        // Until it is finished, no paint may take this buffer away.
        m_recordingBusy = true;
        m_frameReady = false;
        buffer = m_recording;
    }
    m_context->beginFrame(*buffer);
    return *m_context;
}

void FGraphCommon::endFrameRecording()
{
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        // Returns when no recording is in progress, so an extra call neither marks a frame nor
        // requests a redraw.
        if (!m_recordingBusy) return;
        m_recordingBusy = false;
        m_frameReady = true;
    }
    // The context drops the buffer so nothing can record into it after it is handed over.
    m_context->setBuffer(nullptr);
    requestRedraw();
}

FDrawCommandBuffer& FGraphCommon::takeFrame(bool& fresh)
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    // fresh tells the caller whether a new frame was swapped in; otherwise the previous frame
    // comes back to be drawn again.
    fresh = m_frameReady;
    if (m_frameReady) {
        std::swap(m_recording, m_replay);
        m_frameReady = false;
    }
    return *m_replay;
}

bool FGraphCommon::isWiderThan4by3()
{
    // 1.3333334f is the float nearest 4/3: 800x600 is not wider, 1024x600 (about 1.71) is.
    return static_cast<float>(m_applicationSize.x) / static_cast<float>(m_applicationSize.y) > 1.3333334f;
}

bool FGraphCommon::isFullScreen()
{
    // Full-screen mode alone is not enough; the application size must be at least 800x600 too.
    return m_applicationSize.x >= 800 && m_applicationSize.y >= 600 && m_mode == k_modeFullScreen;
}

void FGraphCommon::onPaint()
{
    if (!hasWindow()) return;
    FApplication* application = FApplication::instance();
    const bool statistics = application != nullptr && application->showStatistics() != 0;
    bool pendingTaken = false;
    // The compare-exchange loop takes one pending paint; on failure it reloads pending and tries
    // again, stopping once it reaches zero.
    int32_t pending = m_pendingPaints.load();
    while (pending > 0 && !pendingTaken)
        pendingTaken = m_pendingPaints.compare_exchange_weak(pending, pending - 1);
    // The statistics line shows on every paint: without a pending frame the
    // last one is drawn again under it.
    if (!pendingTaken && !statistics) return;
    renderFrame(statistics);
    // framePresented is sent only for a paint that spent a request, not for a statistics-only
    // repaint.
    if (pendingTaken) {
        if (FDisplayListener* listener = displayListener()) listener->framePresented();
    }
    presentFrame();
}

void FGraphCommon::renderFrame(bool withStatistics)
{
    bool fresh = false;
    FDrawCommandBuffer& frame = takeFrame(fresh);
    FRenderDevice& device = *m_device;
    // The whole window is cleared to opaque black with a viewport of the client size before the
    // background bands.
    device.beginFrame(m_clientSize);
    device.setViewport(FRectI{0, 0, m_clientSize.x, m_clientSize.y}, m_applicationSize);
    device.clear(0xFF000000u);
    // Deferred texture releases happen before this frame makes any new textures.
    m_textures->releaseDeferredTextures();
    // The background shows only beside the picture, whose first record
    // clears its viewport: the parts it would cover are not drawn.
    FRectI bands[4];
    const int32_t bandCount = m_background.isNull() ? 0 : bandsAround(m_clientSize, m_viewport, bands);
    // A texture of 0 means the background could not be made, and the loop draws no band.
    const uint32_t background = bandCount > 0 ? m_textures->textureFor(m_background) : 0;
    for (int32_t i = 0; i < bandCount && background != 0; ++i) {
        // In the application units that span the whole window, y up; the
        // picture stretches over the whole window.
        const auto w = static_cast<float>(m_applicationSize.x);
        const auto h = static_cast<float>(m_applicationSize.y);
        // Example: application 800x600 and client 1000x600 give sx 0.8, so the right band
        // {900,0,1000,600} spans x 720 to 800 and y 0 to 600; texture coordinates are position
        // over application size, so the image stretches over the window.
        const float sx = w / static_cast<float>(m_clientSize.x);
        const float sy = h / static_cast<float>(m_clientSize.y);
        const float left = static_cast<float>(bands[i].left) * sx;
        const float right = static_cast<float>(bands[i].right) * sx;
        const float lower = static_cast<float>(m_clientSize.y - bands[i].bottom) * sy;
        const float upper = static_cast<float>(m_clientSize.y - bands[i].top) * sy;
        const FTexturedVertex quad[4] = {{left, lower, 0.0f, 0xFFFFFFFFu, left / w, lower / h},
                                         {right, lower, 0.0f, 0xFFFFFFFFu, right / w, lower / h},
                                         {right, upper, 0.0f, 0xFFFFFFFFu, right / w, upper / h},
                                         {left, upper, 0.0f, 0xFFFFFFFFu, left / w, upper / h}};
        device.draw(k_primTriangleFan, k_vertexTextured, background, quad, 4);
    }
    // Replay draws in the picture rectangle, not the whole window.
    device.setViewport(m_viewport, m_applicationSize);
    frame.replay(device, *m_textures);
    if (withStatistics) drawStatistics(device, fresh);
    ++m_presentedFrames;
    device.endFrame();
    // Only a newly recorded frame frees its buffer for the next recording;
    // painting the last frame again tells the recorder nothing.
    if (!fresh) return;
    if (FDisplayListener* listener = displayListener()) listener->frameRendered();
}

void FGraphCommon::drawStatistics(FRenderDevice& device, bool freshFrame)
{
    FApplication* application = FApplication::instance();
    if (application == nullptr) return;
    // Only newly recorded frames count toward the rate, so repaints of an old frame do not raise
    // it.
    if (freshFrame) m_statistics.frameShown();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The memory counters are read once a second, with the rate.
    if (m_statistics.advance(now.count())) {
        if (FUtilPlatform* utilities = application->platformUtilities()) utilities->memoryUse();
    }
    const std::string line =
        FStatisticsLine::format(application->ramKB(), application->ramPeakKB(), application->vramInUse(),
                                application->vramPeak(), m_statistics.framesPerSecond());
    // Drawn last, over the replayed picture.
    FStatisticsLine::draw(device, m_clientSize, line);
}

// Waits like waitFrameSignal, then sets the signal again for the next waiter.
void FGraphCommon::peekFrameSignal()
{
    m_frameSignal.wait();
    m_frameSignal.set();
}

void FGraphCommon::waitFrameSignal()
{
    m_frameSignal.wait();
}

void FGraphCommon::setFrameSignal()
{
    m_frameSignal.set();
}

// Nothing is done per process tick.
void FGraphCommon::onProcessTick(int32_t) {}

void FGraphCommon::drawPointerLayers(FDrawContext& context)
{
    // Layers are drawn in array order, so a later layer covers an earlier one; hidden layers and
    // empty images are skipped.
    for (const PointerLayer& layer : m_layers) {
        if (!layer.visible || layer.image.isNull()) continue;
        // The hot spot lands on position: position (100,50) with hot spot (8,8) draws the image at
        // (92,42).
        FShapeEmitter::drawImage(
            context, layer.image,
            FPointI{layer.position.x - layer.hotSpot.x, layer.position.y - layer.hotSpot.y});
    }
}

void FGraphCommon::setPointerLayerPosition(int32_t index, FPointI position)
{
    // Indexes outside 0 to 3 are ignored.
    if (index >= 0 && index < 4) m_layers[index].position = position;
}

void FGraphCommon::setPointerLayerImage(int32_t index, FRefT<FImage> image, FPointI hotSpot)
{
    if (index < 0 || index >= 4) return;
    m_layers[index].image = std::move(image);
    m_layers[index].hotSpot = hotSpot;
}

void FGraphCommon::setBackgroundImage(FRefT<FImage> image)
{
    // Takes effect at the next renderFrame.
    m_background = std::move(image);
}

void FGraphCommon::resetDevice()
{
    // Only logs and asks for a redraw; nothing of the device is remade here.
    if (!hasWindow()) return;
    ZIBBO_LOG(k_logGraph, false) << "Device properly reset.";
    if (FDisplayListener* listener = displayListener()) listener->redrawWanted();
    requestRedraw();
}

void FGraphCommon::setVideoMemory(int32_t bytes)
{
    m_videoMemory = bytes;
    // The tier is recomputed with every change, so the two fields always agree.
    m_videoMemoryTier = videoMemoryTierOf(bytes);
}

std::string FGraphCommon::titleAtCreation()
{
    FSystemLocale locale;
    getSystemLocale(locale);
    // Chooses the French product title when the system locale language is French, otherwise the
    // other title.
    return FProcessModule::productTitleIn(locale.language == FSystemLocale::k_french);
}

FGraphCommon::AspectClass FGraphCommon::aspectClass(FPointI displaySize)
{
    // A height of zero or less is taken as 4:3 instead of dividing by it.
    if (displaySize.y <= 0) return k_aspect4by3;
    const float ratio = static_cast<float>(displaySize.x) / static_cast<float>(displaySize.y);
    ZIBBO_LOG(k_logDefault, false) << "width=" << displaySize.x << ", height=" << displaySize.y
                                   << ", ar = " << ratio;
    // 16:10 (1.6) and 16:9 (about 1.78) fall in their bands; anything else, such as 5:4 (1.25) or
    // a ratio of 1.8 or more, counts as 4:3.
    if (ratio > 1.55f && ratio < 1.7f) return k_aspect16by10;
    if (ratio >= 1.7f && ratio < 1.8f) return k_aspect16by9;
    return k_aspect4by3;
}

FScreenTransform FGraphCommon::aspectTransform(AspectClass aspect, bool withOffsets)
{
    // Offsets of 112 and 24 (16:9 only 112) apply only when withOffsets; the second and fourth
    // values are reciprocal, 1.2 × 0.8333333 ≈ 1 and 1.28 × 0.78125 = 1, and 4:3 gets the default
    // transform.
    switch (aspect) {
    case k_aspect16by10:
        return {1.0f, 1.2f, 1.0f, 0.8333333f, withOffsets ? 112.0f : 0.0f, withOffsets ? 24.0f : 0.0f};
    case k_aspect16by9:
        return {1.0f, 1.28f, 1.0f, 0.78125f, withOffsets ? 112.0f : 0.0f, 0.0f};
    default:
        return {};
    }
}

FPointI FGraphCommon::aspectBackBuffer(AspectClass aspect)
{
    return aspect == k_aspect4by3 ? FPointI{800, 600} : FPointI{1024, 768};
}

int32_t FGraphCommon::videoMemoryTierOf(int32_t bytes)
{
    // Thresholds are 12, 32, 68, 132 and 260 MiB; 64 MiB falls in tier 2, anything above 260 MiB
    // in tier 5.
    if (bytes <= 12582912) return 0;
    if (bytes <= 33554432) return 1;
    if (bytes <= 71303168) return 2;
    if (bytes <= 138412032) return 3;
    if (bytes <= 272629760) return 4;
    return 5;
}

void FGraphCommon::letterboxFit(FPointI clientSize, FPointI applicationSize, FRectI& rect)
{
    if (applicationSize.x <= 0 || applicationSize.y <= 0) return;
    // m is the smaller of the two scales, so the picture fits in rect with the application's
    // aspect kept.
    const float m =
        std::min(static_cast<float>(rect.right - rect.left) / static_cast<float>(applicationSize.x),
                 static_cast<float>(rect.bottom - rect.top) / static_cast<float>(applicationSize.y));
    rect.right = rect.left + static_cast<int32_t>(static_cast<float>(applicationSize.x) * m);
    rect.bottom = rect.top + static_cast<int32_t>(m * static_cast<float>(applicationSize.y));
    // A fitted side within 1% of the client side is widened to the full client, so no thin border
    // stays: client width 805 beside fitted 800 becomes 805.
    if (static_cast<float>(clientSize.x) < static_cast<float>(rect.right - rect.left) * 1.01f)
        rect.right = rect.left + clientSize.x;
    if (static_cast<float>(clientSize.y) < static_cast<float>(rect.bottom - rect.top) * 1.01f)
        rect.bottom = rect.top + clientSize.y;
    // The leftover space is halved to centre the picture. Example: client 1000x600, application
    // 800x600 and rect {0,0,1000,600} give m 1, width 800, then left 100, so the result is
    // {100,0,900,600}.
    const auto left = static_cast<int32_t>(static_cast<uint32_t>(rect.left + clientSize.x - rect.right) / 2);
    const auto top = static_cast<int32_t>(static_cast<uint32_t>(rect.top + clientSize.y - rect.bottom) / 2);
    rect.right += left - rect.left;
    rect.bottom += top - rect.top;
    rect.left = left;
    rect.top = top;
}

FRectI FGraphCommon::pictureRect(FPointI clientSize, FPointI applicationSize, bool fullScreen,
                                 FPointI backBuffer, const FScreenTransform& transform)
{
    // A window letterboxes the application picture into the client area.
    if (!fullScreen) {
        FRectI rect{0, 0, clientSize.x, clientSize.y};
        letterboxFit(clientSize, applicationSize, rect);
        return rect;
    }
    // The back buffer fills the screen; the transform places the picture in it.
    if (backBuffer.x <= 0 || backBuffer.y <= 0) return FRectI{0, 0, clientSize.x, clientSize.y};
    // kx and ky scale back-buffer units to client pixels: client 1280x768 with a 1024x768 back
    // buffer gives kx 1.25, so offsetX 112 becomes left 140 and, with scaleX 1, an 800-wide
    // picture ends at 1140.
    const float kx = static_cast<float>(clientSize.x) / static_cast<float>(backBuffer.x);
    const float ky = static_cast<float>(clientSize.y) / static_cast<float>(backBuffer.y);
    const float left = transform.offsetX * kx;
    const float top = transform.offsetY * ky;
    return FRectI{roundToInt(left), roundToInt(top),
                  roundToInt(left + static_cast<float>(applicationSize.x) * transform.scaleX * kx),
                  roundToInt(top + static_cast<float>(applicationSize.y) * transform.scaleY * ky)};
}
