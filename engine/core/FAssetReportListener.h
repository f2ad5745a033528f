#pragma once

// What the assets need of the service in slot 9 (the remote debug channel):
// each step of an asset's life, from whichever thread takes it. The debug
// channel's interface derives from this one, so the asset library reaches
// the channel without knowing the network. Assets are made, loaded and let
// go of all the time: a reporter asks `isReporting` first and, while no
// viewer listens, formats and sends nothing.

#include "core/FLogListener.h"

class FAssetReportListener : public FLogListener
{
public:
    using FLogListener::FLogListener;

    // True while a viewer is connected.
    virtual bool isReporting() const = 0;
    virtual void assetNew(const void* asset) = 0;
    virtual void assetName(const void* asset) = 0;
    virtual void assetType(const void* asset) = 0;
    virtual void assetState(const void* asset, int state) = 0;
    virtual void assetDelete(const void* asset) = 0;

    enum class Event { created, named, typed, stateChanged, deleted };

    // Hands one step of an asset's life to the listener in slot 9 while it
    // reports; nothing happens otherwise. The listener is found and called
    // under the application's log lock, under which it leaves its slot, so
    // it cannot go away while it is called. Cheap enough for every asset
    // operation.
    static void report(Event event, const void* asset, int state = 0);
};
