#pragma once

// A game controller that exists only in SDL; a test sets its stick and
// buttons, and the game pad module reads it as it would a real pad.

#include "core/FApplication.h"
#include "core/FGamePadService.h"
#include "core/FServiceSlots.h"

#include <SDL.h>

class VirtualPad
{
public:
    VirtualPad()
    {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "zibbo test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        m_joystick = SDL_JoystickOpen(index);
        m_id = SDL_JoystickInstanceID(m_joystick);
    }
    ~VirtualPad()
    {
        unplug();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool isValid() const { return m_joystick != nullptr; }
    SDL_JoystickID id() const { return m_id; }

    // SDL's word that the battery of joystick `which` now stands at `level`,
    // as its driver gives it (event watchers see it at once).
    static void reportBattery(SDL_JoystickID which, SDL_JoystickPowerLevel level)
    {
        SDL_Event event{};
        event.type = SDL_JOYBATTERYUPDATED;
        event.jbattery.which = which;
        event.jbattery.level = level;
        SDL_PushEvent(&event);
        SDL_FlushEvent(SDL_JOYBATTERYUPDATED);
    }

    void stick(int x, int y)
    {
        SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    }
    void button(SDL_GameControllerButton which, bool down)
    {
        SDL_JoystickSetVirtualButton(m_joystick, which, down ? 1 : 0);
    }
    void unplug()
    {
        if (m_joystick == nullptr) return;
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == m_id) SDL_JoystickDetachVirtual(i);
        }
    }

private:
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_id = -1;
};

// Reads the pads once through the game pad service, as the window module's
// pump does on each pass of the main loop.
inline void pollPadsAsThePump(unsigned elapsedMs = 1)
{
    if (auto* service = findService<FGamePadService>(k_slotGamePads)) service->poll(elapsedMs, 1);
}
