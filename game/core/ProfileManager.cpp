/*
 * Keeps six player profiles in memory, one per slot, and reads and writes them through the save
 * manager, one file per slot named from its number. createInitialFiles must run first: it sets
 * each slot's ready flag, which addProfile needs before it places a profile in a slot and
 * deleteProfile before it frees one. A slot is free when its profile carries the placeholder name.
 * saveProfile makes its slot current and hands the written bytes on through writeChecksum, so
 * addProfile and deleteProfile also leave the slot they touch current.
 */
#include "game/core/ProfileManager.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FSerializer.h"
#include "core/FXmlSerializer.h"
#include "game/core/SaveManager.h"

#include <string>

namespace {

// The placeholder name of a free slot; every slot holds it until a file is loaded or a profile
// added.
const char k_freeName[] = "<>";

} // namespace

ProfileManager::ProfileManager(SaveManager& saveManager)
    : m_saveManager(saveManager), m_profiles(k_slotCount, PlayerProfile(FString(k_freeName))),
      m_slotReady(k_slotCount, false)
{
}

FString ProfileManager::fileNameOf(int32_t slot)
{
    // Example: slot 3 gives "Pdl_3.p".
    return FString(("Pdl_" + std::to_string(slot) + ".p").c_str());
}

bool ProfileManager::createInitialFiles()
{
    bool allWritten = true;
    // The counters describe only this run, so they start again at zero.
    m_replacedFiles = 0;
    m_unreadableFiles = 0;
    for (int32_t slot = 0; slot < k_slotCount; ++slot) {
        const FString fileName = fileNameOf(slot);
        PlayerProfile& profile = m_profiles[static_cast<size_t>(slot)];
        // Closed until this pass shows the slot holds no player's data that could be lost.
        m_slotReady[static_cast<size_t>(slot)] = false;
        FFileEntryMap found;
        m_saveManager.findFiles(found, fileName);
        if (found.empty()) {
            ZIBBO_LOG(k_logDefault, false)
                << "ProfileManager::createInitialFiles: Creating new profile: '" << fileName << "'.";
            profile.reset();
            // No player's file is under this name: the slot can take a
            // profile even when its fresh file could not be written.
            m_slotReady[static_cast<size_t>(slot)] = true;
            // saveProfile stands first, so it still runs after an earlier slot already failed.
            allWritten = saveProfile(slot) && allWritten;
            continue;
        }
        SaveManager::Load outcome = SaveManager::Load::missing;
        const FRefT<FInStream> stream = m_saveManager.loadData(fileName, &outcome);
        if (outcome == SaveManager::Load::unreadable) {
            // Maybe the player's progress: nothing is written over it, and
            // the slot stays closed.
            ++m_unreadableFiles;
            continue;
        }
        // loadData hands back a stream only for a file that passed its check; anything else falls
        // through to the damaged path below.
        if (waitForRefTarget(stream) != nullptr) {
            ZIBBO_LOG(k_logDefault, false)
                << "ProfileManager::createInitialFiles: Loading existing profile: '" << fileName << "'.";
            if (profile.load(stream)) {
                m_slotReady[static_cast<size_t>(slot)] = true;
                continue;
            }
        }
        // A failed check or a malformed file: the player's data is kept aside
        // before a fresh profile takes the slot, and is never written over.
        profile.reset();
        // A file that cannot be moved aside keeps its slot closed, and no fresh profile is written
        // over it.
        if (!m_saveManager.keepAsBad(fileName)) {
            allWritten = false;
            continue;
        }
        ++m_replacedFiles;
        m_slotReady[static_cast<size_t>(slot)] = true;
        allWritten = saveProfile(slot) && allWritten;
    }
    return allWritten;
}

bool ProfileManager::isSlotReady(int32_t slot) const
{
    // The unsigned cast turns a negative slot into a huge value, e.g. -1, so one compare rejects
    // both ends.
    return static_cast<uint32_t>(slot) < static_cast<uint32_t>(k_slotCount) &&
           m_slotReady[static_cast<size_t>(slot)];
}

PlayerProfile* ProfileManager::getCurrentProfile()
{
    return m_currentIndex < 0 ? nullptr : &m_profiles.at(static_cast<size_t>(m_currentIndex));
}

PlayerProfile* ProfileManager::getProfile(int32_t index)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(k_slotCount)
               ? &m_profiles[static_cast<size_t>(index)]
               : nullptr;
}

void ProfileManager::getUsedProfileNames(std::vector<FString>& names) const
{
    names.clear();
    // Compared by the placeholder name alone, so a never-read slot still holding it is left out.
    for (const PlayerProfile& profile : m_profiles)
        if (!(profile.name() == FString(k_freeName))) names.push_back(profile.name());
}

bool ProfileManager::saveProfile(int32_t index)
{
    m_currentIndex = index;
    PlayerProfile& profile = m_profiles.at(static_cast<size_t>(index));
    // An unchanged profile counts as saved, and its slot still becomes current.
    if (!profile.isChanged()) {
        ZIBBO_LOG(k_logDefault, false)
            << "No revelant changes in " << profile.name() << "'s profile, skip saving.";
        return true;
    }
    const FString fileName = fileNameOf(index);
    bool saved = false;
    {
        const FRefT<FOutStream> stream = m_saveManager.saveData(fileName, k_allowedBytes);
        if (waitForRefTarget(stream) != nullptr) {
            profile.save(stream);
            saved = true;
        }
    }
    // writeChecksum is what stores the written bytes, so a stream that could not be opened skips
    // it and the save fails.
    saved = saved && m_saveManager.writeChecksum(fileName);
    if (!saved) {
        profile.setChanged();
        ZIBBO_LOG(k_logRelease, false) << "Profile could not be saved: " << fileName;
        return false;
    }
    ZIBBO_LOG(k_logDefault, false) << "Profile saved: " << fileName;
    return true;
}

bool ProfileManager::addProfile(const FString& name, uint16_t language, int32_t slot)
{
    if (name.length() > PlayerProfile::k_maxNameLength)
        ZIBBO_FAIL_TEXT("[Create] User profile name can not have more then " << PlayerProfile::k_maxNameLength
                                                                             << " characters.");
    // A name the profile file would change is refused here, not discovered
    // at the next start.
    if (!FXmlSerializer::canHoldText(name)) {
        ZIBBO_LOG(k_logDefault, false) << "ProfileManager::addProfile: profile name can not be saved.";
        return false;
    }
    for (const PlayerProfile& profile : m_profiles) {
        if (profile.name() == name) {
            ZIBBO_LOG(k_logDefault, false)
                << "ProfileManager::addProfile: profile '" << name << "' already exists.";
            return false;
        }
    }
    // A slot is free only when it is ready and holds the placeholder name.
    const auto isFree = [this](int32_t i) {
        return m_slotReady[static_cast<size_t>(i)] &&
               m_profiles[static_cast<size_t>(i)].name() == FString(k_freeName);
    };
    int32_t chosen = -1;
    // A wished slot outside -1 to 5 leaves chosen at -1; -1 or a taken slot falls back to the
    // first free slot. Example: wish 2 is taken, slots 0 and 4 are free, so chosen is 0.
    if (slot >= -1 && slot < k_slotCount) {
        if (slot >= 0 && isFree(slot)) chosen = slot;
        for (int32_t i = 0; chosen < 0 && i < k_slotCount; ++i)
            if (isFree(i)) chosen = i;
    }
    if (chosen < 0) {
        ZIBBO_LOG(k_logDefault, false) << "ProfileManager::addProfile: All out of profiles!";
        return false;
    }
    PlayerProfile& profile = m_profiles[static_cast<size_t>(chosen)];
    profile.setName(name);
    profile.reset();
    profile.setAvatar(m_template.avatar);
    profile.setDifficulty(m_template.difficulty);
    profile.setVoiceVolume(m_template.voiceVolume);
    profile.setMusicVolume(m_template.musicVolume);
    profile.setEffectVolume(m_template.effectVolume);
    profile.setCreationLanguage(language);
    // Marked changed so saveProfile does not skip the fresh profile as unchanged.
    profile.setChanged();
    m_currentIndex = chosen;
    // The profile is the player's now: a file that cannot be written is a
    // failed save like any other, which the player is asked about.
    saveProfile(chosen);
    return true;
}

void ProfileManager::deleteProfile(const FString& name)
{
    for (int32_t slot = 0; slot < k_slotCount; ++slot) {
        PlayerProfile& profile = m_profiles[static_cast<size_t>(slot)];
        // A slot never read is skipped even when its name matches, so its file on the disk is left
        // as it is.
        if (!m_slotReady[static_cast<size_t>(slot)] || !(profile.name() == name)) continue;
        profile.setName(FString(k_freeName));
        profile.setAvatar(0);
        profile.reset();
        saveProfile(slot);
    }
}

void ProfileManager::serialize(FSerializer& serializer)
{
    for (PlayerProfile& profile : m_profiles) {
        // Each profile goes inside its own "Profile" array, in slot order.
        int32_t noCount = -1;
        serializer.beginArray("Profile", noCount);
        profile.serialize(serializer);
        serializer.endArray("Profile");
    }
}
