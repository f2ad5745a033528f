#pragma once

// What a test that plays a level of the demo kit as a player does: look up
// the items it could press in the live widget tree of the map, and press one.
#include "game/core/SearchableObject.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "ui/FContainer.h"

#include <vector>

namespace storytest {

// The searchable sprites shown on the map whose items are still to be found.
inline std::vector<SearchableSprite*> listedSpritesOnTheMap(StoryModeScreen& s)
{
    std::vector<SearchableSprite*> out;
    MapView* map = s.mapView();
    if (map == nullptr || map->content() == nullptr) return out;
    for (FWidget* child : map->content()->children()) {
        auto* sprite = dynamic_cast<SearchableSprite*>(child);
        if (sprite != nullptr && sprite->isVisible() && sprite->item() != nullptr &&
            sprite->item()->state() == SearchableObject::k_stateListed)
            out.push_back(sprite);
    }
    return out;
}

// A player's click on the sprite: pressed at its middle, released 100 ms
// later. The strip's refresh makes the entry in play the active one.
inline void pressSprite(SearchableSprite& sprite)
{
    if (HudPanelEntry* entry = sprite.panelEntry()) entry->setActive(true);
    const FPointI centre = FWidget::getRectCenter(sprite.rect());
    sprite.onPointerDown(0, 8, centre);
    sprite.update(100);
    sprite.onPointerUp(0, 8, centre);
}

} // namespace storytest
