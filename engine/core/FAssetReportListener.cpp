#include "core/FAssetReportListener.h"

#include "core/FApplication.h"

FAssetReportListener* FAssetReportListener::active()
{
    FApplication* application = FApplication::instance();
    if (application == nullptr) return nullptr;
    auto* listener = static_cast<FAssetReportListener*>(application->service(k_slotDebugChannel));
    return listener != nullptr && listener->isReporting() ? listener : nullptr;
}
