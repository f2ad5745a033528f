#pragma once

// The UI module's pointer interface (service slot 8). The window module (mouse)
// and the game pad module (stick, buttons, the pad coming and going and its
// battery running low) call it on the main thread; each call only queues the
// event for the UI thread.
// Button codes are FPointerButton values.

#include "core/FAppListener.h"

#include <cstdint>

// A pointer position in window-size coordinates.
struct FPointerPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const FPointerPoint&) const = default;
};

class FPointerListener : public FAppListener11
{
public:
    using FAppListener11::FAppListener11;

    virtual void pointerEntered(int pointer) = 0;
    // Only the latest movement of a pointer needs to wait in the UI queue.
    virtual void pointerMoved(int pointer, const FPointerPoint& point) = 0;
    virtual void pointerLeft(int pointer) = 0;
    virtual void pointerPressed(int pointer, int button, const FPointerPoint& point) = 0;
    virtual void pointerReleased(int pointer, int button, const FPointerPoint& point) = 0;
    // The game controller that drives `pointer` was plugged in / was lost.
    virtual void controllerConnected(int pointer) = 0;
    virtual void controllerLost(int pointer) = 0;
    // Four more device events of one value, each handed to the current
    // screen's device hook of the same number; they come in this order. The
    // fifth says that the battery of the controller that drives pointer
    // `value` runs low; the others carry no meaning the engine knows.
    virtual void deviceEvent3(int value) = 0;
    virtual void deviceEvent4(int value) = 0;
    virtual void deviceEvent6(int value) = 0;
    virtual void deviceEvent5(int value) = 0;
};
