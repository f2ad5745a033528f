#include "platform/FFatalMessageSdl.h"

#include "core/FApplication.h"
#include "core/FString.h"
#include "core/FThreadAlert.h"
#include "platform/FGraphSdl.h"
#include "platform/FOperatingSystemLinux.h"

#include <SDL.h>

#include <cstdio>

bool FFatalMessageSdl::dialogAllowed()
{
    if (FOperatingSystemLinux::variable("ZIBBO_HEADLESS") == "1") return false;
    return !FOperatingSystemLinux::variable("DISPLAY").empty() ||
           !FOperatingSystemLinux::variable("WAYLAND_DISPLAY").empty();
}

namespace {

FGraphSdl* gameWindowOwner()
{
    return dynamic_cast<FGraphSdl*>(findService<FGraph>(k_slotGraphics));
}

} // namespace

bool FFatalMessageSdl::hideForegroundWindow()
{
    FApplication* application = FApplication::instance();
    FGraphSdl* graph = gameWindowOwner();
    if (application == nullptr || graph == nullptr || !graph->hasWindow()) return false;
    if (application->isMainThread()) return graph->hideIfInFront();
    // The window belongs to the main thread: it hides it at its next wait,
    // at once when it is waiting now (the window owner is looked up again
    // there, in case it went meanwhile).
    application->mainThread()->queueCall([] {
        if (FGraphSdl* owner = gameWindowOwner()) owner->hideIfInFront();
    });
    return true;
}

void FFatalMessageSdl::show(const FString& caption, const FString& text)
{
    const std::string captionText = caption.toUtf8();
    const std::string bodyText = text.toUtf8();
    std::fprintf(stderr, "%s\n%s\n", captionText.c_str(), bodyText.c_str());
    std::fflush(stderr);
    if (dialogAllowed())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, captionText.c_str(), bodyText.c_str(), nullptr);
}
