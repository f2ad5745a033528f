#pragma once

// The UI module's spare device interface (service slot 45): four events a
// device service may raise, each queued for the UI thread. Only the third
// reaches the current screen (its three-value device hook); the others are
// taken and dropped there.

#include "core/FAppListener.h"

#include <cstdint>
#include <map>

class FSpareDeviceListener : public FAppListener4
{
public:
    using FAppListener4::FAppListener4;

    virtual void spareEvent(std::int32_t value) = 0;
    virtual void secondSpareEvent(std::int32_t value) = 0;
    virtual void deviceEvent(std::int32_t a, std::int32_t b, std::int32_t c) = 0;
    // The record is copied into the queued event.
    virtual void deviceRecord(std::int32_t a, std::int32_t b,
                              const std::map<std::int32_t, std::int32_t>& record) = 0;
};
