/*
 * Routes keyboard, pad and pointer input for a screen of widgets, keeps the focus and per-pointer
 * capture, and holds camera keys and the design size. A key goes to the focused widget when it is
 * visible: the key either moves focus to the neighbour that widget names or is handled by the
 * widget; otherwise the screen handles it. A pointer event goes first to a widget that has
 * captured that pointer, in that widget's parent coordinates, and otherwise to the container's
 * ordinary dispatch. forgetWidget keeps focus and capture from pointing at a widget that is going
 * away. Sound and cache requests go to the UI module when one exists.
 */
#include "ui/FScreen.h"

#include "asset/FScreenService.h"
#include "core/FApplication.h"
#include "core/FKeyCode.h"
#include "core/FLogChannel.h"
#include "core/FLogStream.h"
#include "core/FServiceSlots.h"
#include "graphics/FGraph.h"
#include "io/FInStream.h"
#include "ui/FAppUserInterfaceModule.h"
#include "ui/FImageWidget.h"

bool FScreen::s_appActive = true;

namespace {

// Pad buttons that navigate: the stick directions and confirm.
uint32_t navigationKey(int32_t button)
{
    // Buttons 0 to 3 and 6 map to key codes passed to lookupNeighbour; every other button returns
    // 0, meaning no navigation.
    switch (button) {
    case 0:
        return 0xE003;
    case 1:
        return 0xE004;
    case 2:
        return 0xE005;
    case 3:
        return 0xE006;
    case 6:
        return 32;
    default:
        return 0;
    }
}

} // namespace

FScreen::FScreen() : m_focus(this)
{
    // The registry pointer is set only when a screen service is found.
    if (auto* screens = findService<FScreenService>(k_slotScreen)) m_registry = &screens->registry();
}

FScreen::~FScreen() = default;

void FScreen::routeKeyDown(uint32_t key)
{
    // The preview hook sees every key before routing, whoever handles it in the end.
    onKeyPreview(key);
    if (m_focus != nullptr && m_focus->isVisible()) {
        // If the focused widget names a neighbour for this key, focus moves there and the key is
        // consumed.
        if (FWidget* neighbour = m_focus->lookupNeighbour(key)) {
            setFocus(neighbour);
        } else {
            m_focus->onKeyDown(key);
        }
        return;
    }
    // With no visible focus, the screen handles the key itself.
    onKeyDown(key);
}

FWidget* FScreen::captured(int32_t pointer, const FPointI& point, FPointI& local)
{
    // The pointer index is masked to two bits, giving four capture slots: pointer 5 shares slot 1
    // with pointer 1.
    FWidget* widget = m_capture[pointer & 3];
    if (widget != nullptr) {
        local = point;
        // toParentSpace converts the point into the captured widget's parent space before the
        // event is handed on.
        widget->toParentSpace(local);
    }
    return widget;
}

void FScreen::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    const uint32_t key = navigationKey(button);
    // Pad navigation is skipped when the screen itself has focus, so those buttons fall through to
    // capture and normal dispatch.
    if (key != 0 && m_focus != nullptr && m_focus->isVisible() && m_focus != this) {
        if (FWidget* neighbour = m_focus->lookupNeighbour(key)) {
            setFocus(neighbour);
        } else {
            // Without a neighbour, the focused widget gets the raw button event with the
            // unconverted screen point.
            m_focus->onPointerDown(pointer, button, point);
        }
        return;
    }
    FPointI local;
    if (FWidget* widget = captured(pointer, point, local)) {
        widget->onPointerDown(pointer, button, local);
        return;
    }
    FContainer::onPointerDown(pointer, button, point);
}

void FScreen::onPointerMove(int32_t pointer, const FPointI& point)
{
    FPointI local;
    if (FWidget* widget = captured(pointer, point, local)) {
        widget->onPointerMove(pointer, local);
        return;
    }
    FContainer::onPointerMove(pointer, point);
}

void FScreen::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    FPointI local;
    if (FWidget* widget = captured(pointer, point, local)) {
        widget->onPointerUp(pointer, button, local);
        return;
    }
    FContainer::onPointerUp(pointer, button, point);
}

void FScreen::playSound(const FRef& sample)
{
    // UI sounds go through the UI module's channels; without one the sample
    // is dropped.
    if (auto* module = FAppUserInterfaceModule::instance()) module->playUiSound(sample);
}

void FScreen::stopSounds()
{
    if (auto* module = FAppUserInterfaceModule::instance()) module->stopUiSounds();
}

void FScreen::onLoaded()
{
    if (auto* module = FAppUserInterfaceModule::instance()) module->clearScreenCache();
}

void FScreen::setFocus(FWidget* widget)
{
    // Setting the same widget again does nothing, so no focus events repeat.
    if (widget == m_focus) return;
    if (m_focus != nullptr) m_focus->setFocused(false);
    // Null focuses the screen itself, so m_focus is never null after this call.
    m_focus = widget != nullptr ? widget : this;
    m_focus->setFocused(true);
    onFocusChanged(m_focus);
}

void FScreen::onSaveGameError(int32_t id)
{
    ZIBBO_LOG(k_logDefault, false)
        << "FScreen::onSaveGameError() - This screen does not implement this method! Error " << id
        << "is untreated.";
}

void FScreen::onSaveGameWarning(int32_t id, int32_t)
{
    ZIBBO_LOG(k_logDefault, false)
        << "FScreen::onSaveGameWarning() - This screen does not implement this method! Warning " << id
        << "is untreated.";
}

void FScreen::onSaveCompleted()
{
    ZIBBO_LOG(k_logDefault, false)
        << "FScreen::onSaveCompleted() - This screen does not implement this method! "
           "Event lost.";
}

void FScreen::forgetWidget(FWidget* widget)
{
    // Every slot holding the widget is cleared, since one widget can capture several pointers.
    for (auto& captured : m_capture) {
        if (captured == widget) captured = nullptr;
    }
    // Focus becomes null rather than the screen, so routeKeyDown then gives keys to the screen.
    if (m_focus == widget) m_focus = nullptr;
}

void FScreen::loadCameraKeys(FInStream& stream)
{
    // Each key is three 32-bit ints, and the second and third are divided by 1000 (2500 becomes
    // 2.5). A count of zero or less reads nothing and leaves the keys as they were.
    const int32_t count = stream.readInt16();
    std::vector<FCamera> keys;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = stream.readInt32();
        const int32_t b = stream.readInt32();
        const int32_t c = stream.readInt32();
        keys.push_back({double(a), b / 1000.0, c / 1000.0});
    }
    takeCameraKeys(std::move(keys));
}

void FScreen::setCameraKeys(std::vector<FCameraKey> keys)
{
    std::vector<FCamera> cameras;
    for (const FCameraKey& key : keys)
        cameras.push_back({double(key.x), key.y / 1000.0, key.z / 1000.0});
    takeCameraKeys(std::move(cameras));
}

void FScreen::takeCameraKeys(std::vector<FCamera> keys)
{
    // An empty list changes nothing; otherwise the keys are appended and the camera jumps to the
    // first new key, not the first key overall.
    if (keys.empty()) return;
    m_cameraKeys.insert(m_cameraKeys.end(), keys.begin(), keys.end());
    m_camera = keys.front();
    requestRedraw();
}

void FScreen::setLayoutValue(int index, int32_t value)
{
    // Index 0 sets the logical width and index 1 the height; any other index only redraws.
    if (index == 0) m_logicalWidth = value;
    if (index == 1) m_logicalHeight = value;
    // The design size decides how the screen is drawn.
    requestRedraw();
}

void FScreen::loadWidgetTree(FInStream& reader, FScreenRegistry& registry, std::vector<int32_t>& ids)
{
    // A large tree shows many pictures: they are decoded together once the
    // tree is read rather than one after another as their widgets are.
    FImageWidget::DeferredPictures pictures;
    load(reader, registry, ids);
    // finish runs after the whole tree is read; if load leaves by an exception, the scope's
    // destructor drops the queue undecoded.
    pictures.finish();
}

FPointI FScreen::displaySize()
{
    // Without a graphics service the size is 0 by 0.
    if (auto* graph = findService<FGraph>(k_slotGraphics)) return graph->getApplicationSize();
    return {0, 0};
}
