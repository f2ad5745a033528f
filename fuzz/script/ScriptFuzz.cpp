// Runs arbitrary bytes as a kit's script through the script host, under
// small bounds, then reads it as the game reads its tuning values: named
// numbers, integers and booleans, and tables element by element. Kits can be
// replaced by players, so failure reports are the expected answer to most
// inputs; a crash, a run past the bounds (a hang, memory without end) or a
// sanitizer report is a fault.
#include "engine/core/RuntimeTestSupport.h"
#include "support/QuietErrorHandler.h"

#include "core/FApplication.h"
#include "core/FDebug.h"
#include "core/FThreadPoolModule.h"
#include "io/FFileSystemModule.h"
#include "script/FScriptInstance.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The scripts are written to "Scripts/" of a scratch folder. The current
// folder's file system fixes its root at its first use, so the scratch folder
// is current for that moment only, and the fuzzer's own relative paths keep
// working.
struct Engine
{
    Engine() : scratch(fs::temp_directory_path() / ("zibbo-fuzz-script-" + std::to_string(getpid())))
    {
        QuietErrorHandler::installForProcess();
        fs::create_directories(scratch / "Scripts");
        const fs::path previous = fs::current_path();
        fs::current_path(scratch);
        files.service().currentFolder()->root();
        fs::current_path(previous);
    }

    fs::path scratch;
    FApplication application;
    FThreadPoolModule threadPool;
    FFileSystemModule files;
};

FScriptLimits::Bounds smallBounds()
{
    FScriptLimits::Bounds bounds;
    bounds.instructionBudget = 2'000'000;
    bounds.memoryLimit = 8u << 20;
    bounds.timeLimitMs = 2000;
    return bounds;
}

// Each read on its own: a failed read is an answer, and the next one goes on.
void read(FScriptInstance& script)
{
    const std::function<void()> reads[] = {
        [&] { script.getNumber("x"); },
        [&] { script.getInteger("n"); },
        [&] { script.getBoolean("b"); },
        [&] {
            script.enterTable("t");
            for (std::int32_t i = 0; i < 4; ++i) {
                try {
                    script.getIntegerAt(i);
                } catch (const FDebug::VellumcoreException&) {
                }
            }
            script.enterTable("u");
            script.getNumber("x");
        },
    };
    for (const auto& one : reads) {
        try {
            one();
        } catch (const FDebug::VellumcoreException&) {
        }
        script.leaveTable();
        script.leaveTable();
    }
}

// Made once per process; its scratch folder goes when the process ends.
Engine& engine()
{
    static Engine* s_engine = [] {
        auto* made = new Engine;
        static const fs::path s_folder = made->scratch;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(s_folder, ignored);
        });
        return made;
    }();
    return *s_engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine& engine = ::engine();
    std::ofstream(engine.scratch / "Scripts" / "fuzz.lua", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        FScriptInstance script(engine.application, "fuzz.lua", smallBounds());
        read(script);
    } catch (const FDebug::TreatedException&) {
        // The script failed on its worker: the first read unwinds.
    } catch (const FDebug::VellumcoreException&) {
    }
    drainQueuedCalls();
    return 0;
}
