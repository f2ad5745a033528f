#pragma once

// The game's hand-written screen bases that a screen manifest may name as its
// `base`, with the folder of the layout class each derives from: a screen
// binds its own folder, its parts and, through its base, every folder of the
// base's layout. The screen layouts the kit tool generates check the
// derivation when the game builds; kittool validate counts a screen's
// pictures from it.

#include <cstdint>
#include <string>

struct KitScreenBase
{
    const char* name;
    int32_t folder;
    // The base builds a world's scene, which binds the world's folder beside
    // the screen's own (a level).
    bool buildsWorldScene;
};

inline constexpr KitScreenBase k_kitScreenBases[] = {
    {"CommonUIScreen", 6, true},        {"PauseHostScreen", 24, false}, {"OptionsHostScreen", 21, false},
    {"SystemMessageScreen", 30, false}, {"PromptScreen", 27, false},
};

// The base named `name`, or null.
inline const KitScreenBase* kitScreenBase(const std::string& name)
{
    for (const KitScreenBase& base : k_kitScreenBases)
        if (name == base.name) return &base;
    return nullptr;
}
