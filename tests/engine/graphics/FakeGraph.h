/*
 * A graphics module whose window opens onto a RecordingDevice. Most platform calls append a short
 * text to platformCalls, and presentFrame only counts. Tests steer it through the public fields
 * (failOpen, maxTextureSize, display) and read back openedModes, platformCalls and presents.
 */
#pragma once

#include "RecordingDevice.h"
#include "core/FString.h"
#include "graphics/FGraphCommon.h"
#include "graphics/FTextureRegistry.h"

#include <string>
#include <vector>

// The graphics module over a recording device and a pretend window.
class FakeGraph : public FGraphCommon
{
public:
    // The device goes before the module's own parts: textures are given
    // back while it still exists.
    ~FakeGraph() override { textures().detachDevice(); }

    void describeFeatures(FString& out) override { out = FString("Recording features"); }
    int32_t getColourBits() override { return 32; }
    int32_t getMaxTextureSize() override { return maxTextureSize; }
    bool hasHardwareRasterization() override { return false; }

    RecordingDevice device;
    int32_t maxTextureSize = 4096;
    FPointI display{1024, 768};
    // When set, openWindow returns no device, but the mode is still recorded.
    bool failOpen = false;
    int presents = 0;
    // Holds every mode asked of openWindow, including the ones whose open failed.
    std::vector<int32_t> openedModes;
    std::vector<std::string> platformCalls;

protected:
    FRenderDevice* openWindow(FPointI, int32_t mode) override
    {
        openedModes.push_back(mode);
        return failOpen ? nullptr : &device;
    }
    void closeWindow() override { platformCalls.push_back("close"); }
    void applyWindowMode(int32_t mode, FPointI) override
    {
        platformCalls.push_back("mode " + std::to_string(mode));
    }
    // Only the width goes into the record, for example "size 640".
    void applyWindowSize(FPointI size) override { platformCalls.push_back("size " + std::to_string(size.x)); }
    void raiseWindow(bool minimize) override { platformCalls.push_back(minimize ? "minimize" : "show"); }
    void presentFrame() override { ++presents; }
    FPointI displaySize() override { return display; }
    // A null rectangle means the clip is removed and is logged as "unclip".
    void applyCursorClip(const FRectI* rect) override { platformCalls.push_back(rect ? "clip" : "unclip"); }
    void applyCursor(FCursorImage* cursor) override { platformCalls.push_back(cursor ? "cursor" : "arrow"); }
    void applySystemCursor(bool show) override
    {
        platformCalls.push_back(show ? "showCursor" : "hideCursor");
    }
};
