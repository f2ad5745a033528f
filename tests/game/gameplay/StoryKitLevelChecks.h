#pragma once

// What a level built from the demo kit must hold for a player to see it: the
// scene's tiles over the whole scene and every task item with its own picture
// from the kit, placed inside the scene.
#include "game/core/SearchableObject.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/MapTileSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace storytest {

// `namePrefix`: what every item's name starts with (its world's section).
inline void expectTheSceneAndItsItems(StoryModeScreen& s, const std::string& namePrefix)
{
    MapView* map = s.mapView();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    ASSERT_EQ(map->tiles().size(), 96u);
    int32_t right = 0;
    int32_t bottom = 0;
    for (const FRefT<MapTileSprite>& tile : map->tiles()) {
        right = std::max(right, tile->rect().right);
        bottom = std::max(bottom, tile->rect().bottom);
    }
    EXPECT_EQ(right, MapView::k_sceneWidth);
    EXPECT_EQ(bottom, MapView::k_sceneHeight);

    ASSERT_NE(s.getTaskSprites(), nullptr);
    ASSERT_FALSE(s.getTaskSprites()->empty());
    for (const FRefT<SearchableSprite>& sprite : *s.getTaskSprites()) {
        const std::string name = sprite->item() != nullptr ? sprite->item()->fileName() : "?";
        EXPECT_EQ(name.rfind(namePrefix, 0), 0u) << name;
        ASSERT_NE(sprite->getImage().get(), nullptr) << name << " has no picture in the kit";
        const FRectI at = sprite->mapRect();
        EXPECT_LT(at.left, at.right) << name;
        EXPECT_LT(at.top, at.bottom) << name;
        EXPECT_GE(at.left, 0) << name;
        EXPECT_GE(at.top, 0) << name;
        EXPECT_LE(at.right, MapView::k_sceneWidth) << name;
        EXPECT_LE(at.bottom, MapView::k_sceneHeight) << name;
    }
}

} // namespace storytest
