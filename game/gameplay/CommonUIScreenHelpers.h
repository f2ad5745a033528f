#pragma once

#include "core/FApplication.h"
#include "core/FServiceSlots.h"
#include "graphics/FGraph.h"

// What the common gameplay screen's sources share: the system pointer that
// the pause and the penalty's end show and hide.
namespace CommonUIScreenHelpers {

inline FGraph* commonGraph()
{
    return findService<FGraph>(k_slotGraphics);
}

inline void commonShowSystemCursor(bool show)
{
    if (FGraph* graph = commonGraph()) graph->setSystemCursorVisible(show);
}

} // namespace CommonUIScreenHelpers
