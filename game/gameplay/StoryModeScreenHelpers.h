#pragma once

#include "core/FRef.h"
#include "ui/FWidget.h"

#include <cstdint>

// What the story mode screen's sources share: the quest types it treats
// apart and the widget behind a layout handle.
namespace StoryModeScreenHelpers {

// The story's quest types and the tasks the screen treats apart.
inline constexpr int32_t k_storyDifferenceQuest = 2;
inline constexpr int32_t k_storyInterruptQuest = 3;
inline constexpr int32_t k_storyTutorialQuest = 6;
inline constexpr int32_t k_storySecondSetQuest = 1;

template <class Widget> Widget* storyWidget(const FRef& handle)
{
    return dynamic_cast<Widget*>(static_cast<FWidget*>(handle.get()));
}

} // namespace StoryModeScreenHelpers
