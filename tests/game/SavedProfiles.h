#pragma once

#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"

#include <cstdint>

// The profile of a slot as the next start reads it: through a save manager
// of its own over the user data folder. False when the file does not load.
inline bool loadSavedProfile(int32_t slot, PlayerProfile& profile)
{
    SaveManager manager;
    manager.attachDefaultFileSystem();
    const FRefT<FInStream> stream = manager.loadData(ProfileManager::fileNameOf(slot));
    return waitForRefTarget(stream) != nullptr && profile.load(stream);
}

// The state of quest `quest` in slot 0's file as the next start reads it, or
// -2 when the file does not load.
inline int32_t savedQuestState(int32_t quest)
{
    PlayerProfile profile(FString("<>"));
    return loadSavedProfile(0, profile) ? profile.getQuestState(quest) : -2;
}
