/*
 * Turns the first SDL game controller into pointer presses and releases. The constructor starts
 * SDL's controller subsystem and registers watchDevices, which only sets atomic flags from
 * whatever thread SDL reports on. poll, called through the Service, acts on those flags: it closes
 * a detached pad or opens a new one, reports battery warnings, then reads the left stick and six
 * buttons into an FGamePadState. dispatchChanges compares that state with m_previous and sends
 * only what changed, so m_previous mirrors what the listener was last told.
 */
#include "platform/FGamePadModuleSdl.h"

#include "core/FApplication.h"
#include "core/FLogStream.h"
#include "core/FPointerButton.h"
#include "core/FPointerListener.h"

#include <SDL.h>

namespace {
// Index i here and in k_buttonCodes is the same button, and FGamePadState::buttons uses the same
// order.
constexpr SDL_GameControllerButton k_sdlButtons[FGamePadState::k_buttonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
};

constexpr int k_buttonCodes[FGamePadState::k_buttonCount] = {
    k_padButton0, k_padButton1, k_padButton2, k_padButton3, k_padButton4, k_padButton5,
};

constexpr int k_padPointer = 0;

FPointerListener* pointerListener()
{
    return findService<FPointerListener>(k_slotPointerEvents);
}

void send(bool pressed, int code)
{
    auto* pointers = pointerListener();
    if (pointers == nullptr) return;
    const FPointerPoint origin;
    if (pressed)
        pointers->pointerPressed(k_padPointer, code, origin);
    else
        pointers->pointerReleased(k_padPointer, code, origin);
}
} // namespace

FGamePadModuleSdl::FGamePadModuleSdl()
    : FThreadedModule(k_untimed), m_service(findServiceSlot(k_slotGamePads), *this)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        ZIBBO_LOG(k_logInput, true) << "Could not init the game controller support: " << SDL_GetError();
        return;
    }
    // Set only after a successful init; when init fails, poll and the destructor do nothing at
    // all.
    m_subsystemStarted = true;
    // The watch is added before the first open, so a pad plugged in from here on is noticed by the
    // next poll.
    SDL_AddEventWatch(&FGamePadModuleSdl::watchDevices, this);
    openFirstController();
    if (m_controller == nullptr) {
        ZIBBO_LOG(k_logInput, true) << "Could not find any controller";
    }
}

FGamePadModuleSdl::~FGamePadModuleSdl()
{
    if (!m_subsystemStarted) return;
    // The watch is removed before the subsystem quits and the object goes, so SDL cannot call it
    // with a dangling self.
    SDL_DelEventWatch(&FGamePadModuleSdl::watchDevices, this);
    if (m_controller != nullptr) SDL_GameControllerClose(m_controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int FGamePadModuleSdl::watchDevices(void* self, SDL_Event* event)
{
    auto& module = *static_cast<FGamePadModuleSdl*>(self);
    switch (event->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        module.m_devicesChanged = true;
        break;
    case SDL_JOYBATTERYUPDATED:
        // Only warnings for the open controller's joystick instance are kept.
        if (event->jbattery.which == module.m_controllerId.load() &&
            (event->jbattery.level == SDL_JOYSTICK_POWER_LOW ||
             event->jbattery.level == SDL_JOYSTICK_POWER_EMPTY))
            module.m_batteryLow = true;
        break;
    default:
        break;
    }
    return 0;
}

bool FGamePadModuleSdl::openFirstController()
{
    // Cleared before scanning, so a device event that arrives during the scan sets it again and
    // the next poll looks once more.
    m_devicesChanged = false;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index)) continue;
        m_controller = SDL_GameControllerOpen(index);
        if (m_controller != nullptr) {
            m_controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller));
            ZIBBO_LOG(k_logInput, true) << "Initialized controller";
            return true;
        }
    }
    return false;
}

void FGamePadModuleSdl::closeController()
{
    ZIBBO_LOG(k_logInput, true) << "Lost the controller";
    SDL_GameControllerClose(m_controller);
    m_controller = nullptr;
    m_controllerId = -1;
    m_batteryLow = false;
    // What was held on the lost pad is let go, so nothing stays pressed.
    dispatchChanges(FGamePadState());
    if (auto* pointers = pointerListener()) pointers->controllerLost(k_padPointer);
}

std::int32_t FGamePadModuleSdl::scaleAxis(std::int32_t sdlValue)
{
    // Truncating integer division: 32767 gives 100, -32768 gives -100 and 16384 gives 50.
    return sdlValue * k_axisMaximum / k_sdlAxisMaximum;
}

std::int32_t FGamePadModuleSdl::direction(std::int32_t value)
{
    // Strictly beyond half way: 50 is still 0, 51 gives 1 and -51 gives -1.
    if (value > k_axisMaximum / 2) return 1;
    if (value < k_axisMinimum / 2) return -1;
    return 0;
}

void FGamePadModuleSdl::poll()
{
    if (!m_subsystemStarted) return;
    // Attach and detach are handled before the acquire check, so connects and losses are reported
    // even while unacquired.
    if (m_controller != nullptr && !SDL_GameControllerGetAttached(m_controller)) closeController();
    if (m_controller == nullptr) {
        // With no pad, SDL is scanned again only after a device event, not on every poll.
        if (!m_devicesChanged || !openFirstController()) return;
        // A pad plugged in during the run (the one found at start is there
        // before anyone listens).
        if (auto* pointers = pointerListener()) pointers->controllerConnected(k_padPointer);
    }
    // exchange reads and clears in one step, so one SDL report gives one event, even when it
    // arrives during a poll.
    if (m_batteryLow.exchange(false)) {
        if (auto* pointers = pointerListener()) pointers->deviceEvent5(k_padPointer);
    }
    if (!m_acquired) return;
    SDL_GameControllerUpdate();

    const std::int32_t x = scaleAxis(SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTX));
    const std::int32_t y = scaleAxis(SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTY));
    FGamePadState state;
    state.x = direction(x);
    state.y = direction(y);
    for (int i = 0; i < FGamePadState::k_buttonCount; ++i)
        state.buttons[i] = SDL_GameControllerGetButton(m_controller, k_sdlButtons[i]) != 0 ? 1 : 0;
    ZIBBO_LOG(k_logInput, true) << "Joystick: (" << x << "," << y << ") "
                                << "Button: " << int(state.buttons[0]) << int(state.buttons[1]);
    dispatchChanges(state);
}

void FGamePadModuleSdl::dispatchAxis(std::int32_t& previous, std::int32_t now, int negativeCode,
                                     int positiveCode)
{
    if (now == previous) return;
    // A jump from one side to the other between two polls lets go of the old
    // side first; the listener would otherwise hold it for ever.
    if (previous != 0) send(false, previous > 0 ? positiveCode : negativeCode);
    // Example: with previous -1 and now 1 on x, the line above releases k_stickLeft and this one
    // presses k_stickRight.
    if (now != 0) send(true, now > 0 ? positiveCode : negativeCode);
    previous = now;
}

void FGamePadModuleSdl::dispatchChanges(const FGamePadState& state)
{
    dispatchAxis(m_previous.x, state.x, k_stickLeft, k_stickRight);
    dispatchAxis(m_previous.y, state.y, k_stickUp, k_stickDown);
    for (int i = 0; i < FGamePadState::k_buttonCount; ++i) {
        if (state.buttons[i] == m_previous.buttons[i]) continue;
        send(state.buttons[i] != 0, k_buttonCodes[i]);
        m_previous.buttons[i] = state.buttons[i];
    }
}
