/*
 * Builds and runs the whole application. The engine modules go into the list in a fixed order, and
 * each construction first checks whether a stop was asked. runGameApplication then starts the
 * modules and pumps the process service until a stop or its end. It stops the modules on every way
 * out, normal or thrown. A backend part left empty leaves its module out of the list.
 */
#include "game/core/GameApplication.h"

#include "asset/FAssetReleaseModule.h"
#include "asset/FRawDataModule.h"
#include "asset/FScreenModule.h"
#include "audio/FAudioGWSampleModule.h"
#include "audio/FAudioModule.h"
#include "audio/FAudioVorbisModule.h"
#include "core/FApplication.h"
#include "core/FClockModule.h"
#include "core/FDebug.h"
#include "core/FKeyedMapModule.h"
#include "core/FLocalizedMessages.h"
#include "core/FLoggingModule.h"
#include "core/FMemory.h"
#include "core/FProcessModule.h"
#include "core/FRandomModule.h"
#include "core/FSystemLocale.h"
#include "core/FThreadPoolModule.h"
#include "game/core/NullAppServiceModule.h"
#include "game/core/ScreenObjects.h"
#include "image/FImageLoaderModule.h"
#include "image/FJpeg32Loader.h"
#include "image/FJpegLoader.h"
#include "image/FPngLoader.h"
#include "image/FPvrLoader.h"
#include "io/FFileSystemModule.h"
#include "io/FZLibModule.h"
#include "io/FZipModule.h"
#include "net/FDebugChannelModule.h"
#include "net/FNetworkModule.h"
#include "ui/FFontModule.h"
#include "video/FVideoLoaderModule.h"

namespace {

// A module's construction is a step of the start: a stop asked before it
// ends the start there.
void giveUpIfStopAsked()
{
    // With no application instance there is nothing to ask, and construction goes on.
    if (FApplication* application = FApplication::instance()) application->giveUpIfStopAsked();
}

template <class T, class... Args> void add(std::vector<FModule*>& modules, Args&&... args)
{
    giveUpIfStopAsked();
    // A module whose creation yields null is left out of the list instead of failing the build.
    if (T* module = engineNew<T>(k_memObject, static_cast<Args&&>(args)...)) modules.push_back(module);
}

void addMade(std::vector<FModule*>& modules, FModule* (*make)())
{
    // A missing maker is skipped before the stop check, so it counts as no step of the start.
    if (make == nullptr) return;
    giveUpIfStopAsked();
    if (FModule* module = make()) modules.push_back(module);
}

} // namespace

void buildApplicationModules(std::vector<FModule*>& modules, FRefT<FString> commandLine,
                             const ApplicationBackends& backends)
{
    // The network module and the debug channel module are both added only when a socket system is
    // given.
    if (backends.sockets != nullptr) add<FNetworkModule>(modules, *backends.sockets);
    add<FZipModule>(modules);
    add<FClockModule>(modules);
    addMade(modules, backends.makeGraphics);
    add<FKeyedMapModule>(modules);
    // The same loader module types are added more than once, each instance for its own slot and
    // file kind or loader function.
    add<FVideoLoaderModule>(modules, k_slotGwVideoLoader, ".gwvideo");
    add<FRawDataModule>(modules);
    add<FImageLoaderModule>(modules, k_slotJpegLoader, &FJpegLoader::load);
    add<FFontModule>(modules);
    add<FScreenModule>(modules, &createScreenObject);
    add<FZLibModule>(modules);
    if (backends.sockets != nullptr) add<FDebugChannelModule>(modules, *backends.sockets, commandLine);
    add<FImageLoaderModule>(modules, k_slotPngLoader, &FPngLoader::load);
    add<FVideoLoaderModule>(modules, k_slotTheoraLoader, ".theora");
    add<FLoggingModule>(modules);
    add<FAudioGWSampleModule>(modules);
    add<FImageLoaderModule>(modules, k_slotJpeg32Loader, &FJpeg32Loader::load);
    add<FAudioModule>(modules, backends.audioOutput);
    add<FAudioVorbisModule>(modules);
    add<FAssetReleaseModule>(modules);
    add<FImageLoaderModule>(modules, k_slotPvrLoader, &FPvrLoader::load);
    addMade(modules, backends.makePlatformWindow);
    add<FProcessModule>(modules, commandLine);
    add<FRandomModule>(modules);
    add<FThreadPoolModule>(modules);
    add<FFileSystemModule>(modules);
    addMade(modules, backends.makeGamePads);
    add<NullAppServiceModule>(modules);
}

int runGameApplication(const ApplicationBackends& backends, FRefT<FString> commandLine,
                       GameModuleMaker makeGameModule)
{
    FApplication application;
    try {
        try {
            FSystemLocale locale;
            getSystemLocale(locale);
            FLocalizedMessages::setLanguage(FApplication::readInstalledLanguage());
            buildApplicationModules(application.modules(), commandLine, backends);
            if (makeGameModule != nullptr) {
                giveUpIfStopAsked();
                // The game module goes in last, after every engine module, and its creation is a
                // stop-checked step like theirs.
                if (FModule* module = makeGameModule()) application.modules().push_back(module);
            }
            application.startModules();
            auto* process = findService<FProcessService>(k_slotProcess);
            // Each pass runs the process service once; the loop ends when runOnce returns false or
            // a stop is asked. With no process service it ends at once, and stopping follows
            // straight after the start.
            while (process != nullptr && !FApplication::stopAsked() && process->runOnce(1)) {
            }
        } catch (...) {
            // On any failure the modules stop before the exception moves on, so the outer handler
            // always sees it with every module already stopped.
            application.stopModules();
            throw;
        }
        application.stopModules();
    } catch (const FDebug::TreatedException&) {
        // A stop asked from outside unwinds the start, and the threads that
        // wait meanwhile: the run ends as it was asked to.
        if (FApplication::stopAsked()) return 0;
        // A treated exception without a stop request is a real failure and goes on to the caller.
        throw;
    }
    return 0;
}
