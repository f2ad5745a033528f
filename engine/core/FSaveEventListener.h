#pragma once

// The UI module's save-event interface (service slot 21). A saving service
// tells it how a save went, from its own thread; each call only queues the
// event for the UI thread, where the current screen's handler of the same
// name hears of it.

#include "core/FAppListener.h"

#include <cstdint>

class FSaveEventListener : public FAppListener3
{
public:
    using FAppListener3::FAppListener3;

    virtual void saveGameError(std::int32_t id) = 0;
    virtual void saveGameWarning(std::int32_t id, std::int32_t data) = 0;
    virtual void saveCompleted() = 0;
};
