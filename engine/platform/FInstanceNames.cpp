#include "platform/FInstanceNames.h"

#include "platform/FOperatingSystemLinux.h"
#include "platform/FRuntimeFolder.h"

namespace {
// The suffix ends up in a file name: keep it to one path component.
std::string sanitized(std::string text)
{
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    return text;
}
} // namespace

FInstanceNames FInstanceNames::fromEnvironment()
{
    FInstanceNames names;
    const std::string folder = FRuntimeFolder::folder();
    if (folder.empty()) return names;
    const std::string instance = sanitized(FOperatingSystemLinux::variable("ZIBBO_INSTANCE"));
    const std::string stem = folder + "/zibbo" + (instance.empty() ? std::string() : "-" + instance);
    names.lockPath = stem + ".lock";
    names.socketPath = stem + ".socket";
    return names;
}
