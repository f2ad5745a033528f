/*
 * Routes one asset life event to the debug-channel listener in slot k_slotDebugChannel: it finds
 * the application, takes its log lock, fetches the listener, and calls the callback that matches
 * the event only while the listener reports.
 */
#include "core/FAssetReportListener.h"

#include "core/FApplication.h"
#include "core/FMutex.h"

void FAssetReportListener::report(Event event, const void* asset, int state)
{
    FApplication* application = FApplication::instance();
    // Without an application there are no slots, so the event is dropped.
    if (application == nullptr) return;
    FMutexLock guard(application->logLock());
    auto* listener = static_cast<FAssetReportListener*>(application->service(k_slotDebugChannel));
    if (listener == nullptr || !listener->isReporting()) return;
    switch (event) {
    case Event::created:
        listener->assetNew(asset);
        break;
    case Event::named:
        listener->assetName(asset);
        break;
    case Event::typed:
        listener->assetType(asset);
        break;
    case Event::stateChanged:
        listener->assetState(asset, state);
        break;
    case Event::deleted:
        listener->assetDelete(asset);
        break;
    }
}
