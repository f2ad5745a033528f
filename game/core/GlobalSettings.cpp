/*
 * Keeps the installation-wide settings in one save file through SaveManager. load reads into a
 * copy and adopts it only when the whole parse passes; otherwise it rebuilds the file from the
 * defaults. save writes the XML and then the file's checksum. The two flags that load sets steer
 * the saves that follow.
 */
#include "game/core/GlobalSettings.h"

#include "core/FLogStream.h"
#include "core/FXmlSerializer.h"
#include "game/core/PlayerProfile.h"
#include "game/core/SaveFileCheck.h"
#include "game/core/SaveManager.h"

GlobalSettings::GlobalSettings(SaveManager& saveManager) : m_saveManager(saveManager), m_lastProfile("<>") {}

void GlobalSettings::serialize(FSerializer& serializer)
{
    // Each read is preceded by expectValue, and load catches SaveFileCheck::Malformed around this
    // call.
    if (serializer.isLoading()) {
        SaveFileCheck::expectValue(serializer, "lastProfile");
        serializer.readString("lastProfile", m_lastProfile);
        // It names a profile, and no profile has a longer name.
        SaveFileCheck::expect(m_lastProfile.length() <= PlayerProfile::k_maxNameLength,
                              "last profile name too long");
        SaveFileCheck::expectValue(serializer, "fullScreen");
        serializer.readBool("fullScreen", m_fullScreen);
    } else {
        serializer.writeString("lastProfile", m_lastProfile);
        serializer.writeBool("fullScreen", m_fullScreen);
    }
}

bool GlobalSettings::load()
{
    // Both flags describe only the latest load.
    m_replacedDamagedFile = false;
    m_fileUnreadable = false;
    if (m_saveManager.savesDisabled()) {
        ZIBBO_LOG(k_logDefault, false) << "GlobalSettings::load() - External memory access is disabled...";
        return true;
    }
    FFileEntryMap found;
    m_saveManager.findFiles(found, FString(k_fileName));
    // With no file yet, save writes one from the defaults and its result is returned.
    if (found.empty()) {
        ZIBBO_LOG(k_logDefault, false) << "First time running game on this machine.";
        ZIBBO_LOG(k_logDefault, false) << "Creating Global settings file...";
        return save();
    }
    // loadData fills in the outcome; missing is only the starting value.
    SaveManager::Load outcome = SaveManager::Load::missing;
    const FRefT<FInStream> document =
        SaveFileCheck::readableDocument(m_saveManager.loadData(FString(k_fileName), &outcome));
    // An unreadable file is left untouched, and m_fileUnreadable makes save skip the file until
    // the next load.
    if (outcome == SaveManager::Load::unreadable) {
        m_fileUnreadable = true;
        return true;
    }
    // Read into a copy, so that a malformed file leaves the fields alone.
    GlobalSettings loaded(*this);
    // When readableDocument yields no document, the file is handled like a malformed one and
    // rebuilt.
    bool readable = document.get() != nullptr;
    if (readable) {
        try {
            FXmlSerializer serializer(document);
            loaded.serialize(serializer);
        } catch (const SaveFileCheck::Malformed& failure) {
            ZIBBO_LOG(k_logRelease, false) << "Global settings are malformed: " << failure.what();
            readable = false;
        }
    }
    if (!readable) {
        // Left as it is, the file would fail every start and keep the
        // profiles from loading. It holds no progress; a copy is kept all the
        // same, and a failed copy does not stop the rebuild.
        m_saveManager.keepAsBad(FString(k_fileName));
        m_lastProfile = FString("<>");
        m_fullScreen = true;
        m_replacedDamagedFile = true;
        ZIBBO_LOG(k_logRelease, false) << "Global settings rebuilt from the defaults.";
        return save();
    }
    m_lastProfile = loaded.m_lastProfile;
    m_fullScreen = loaded.m_fullScreen;
    ZIBBO_LOG(k_logDefault, false) << "Global settings loaded.";
    return true;
}

bool GlobalSettings::save()
{
    if (m_saveManager.savesDisabled()) {
        ZIBBO_LOG(k_logDefault, false) << "GlobalSettings::save() - External memory access is disabled...";
        return true;
    }
    if (m_fileUnreadable) return true;
    const FRefT<FOutStream> stream = m_saveManager.saveData(FString(k_fileName), k_allowedBytes);
    // A null stream means nothing can be written, so the save reports false.
    if (waitForRefTarget(stream) == nullptr) return false;
    {
        // The inner scope ends the serializer before the checksum is written for the finished
        // file.
        FXmlSerializer serializer(stream, FXmlSerializer::ForWrite{});
        serialize(serializer);
        serializer.close();
        ZIBBO_LOG(k_logDefault, false) << "Global settings saved.";
    }
    return m_saveManager.writeChecksum(FString(k_fileName));
}

void GlobalSettings::setLastProfile(const FString& name)
{
    if (name == m_lastProfile) return;
    // The equality test runs before the substitution, so an empty name while "<>" is stored still
    // assigns "<>" and saves again.
    m_lastProfile = name.empty() ? FString("<>") : name;
    ZIBBO_LOG(k_logDefault, false) << "Global settings changed: LasProfileLoaded [" << m_lastProfile << "]";
    save();
}
