// Writes the seed corpus of the saved-file harness into the folder given as
// the only argument: profiles and settings as the game saves them, and
// damaged variants. The first byte of a seed picks the file (see the harness).

#include "game/core/GlobalSettings.h"
#include "game/core/PlayerProfile.h"
#include "game/core/SaveManager.h"
#include "io/FMemoryOutStreambuf.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string savedProfile(PlayerProfile& profile)
{
    FMemoryOutStreambuf* buffer = engineNew<FMemoryOutStreambuf>(k_memObject, 1 << 20);
    const FRefT<FOutStream> stream = FOutStream::make(buffer);
    profile.save(stream);
    return buffer->bytes();
}

void writeSeed(const std::filesystem::path& folder, const std::string& name, char kind,
               const std::string& text)
{
    std::ofstream(folder / name, std::ios::binary) << kind << text;
}

// A seed with the leftovers of an interrupted save beside the pair: a
// committed checksum and (when not empty) new data.
void writeLeftoverSeed(const std::filesystem::path& folder, const std::string& name, char kind,
                       const std::string& committed, const std::string& newData, const std::string& content)
{
    std::ofstream(folder / name, std::ios::binary)
        << static_cast<char>(kind | 2) << static_cast<char>(committed.size())
        << static_cast<char>(newData.size()) << committed << newData << content;
}

std::string digestText(const std::string& bytes)
{
    const FDigestBytes digest = SaveManager::digestOf(bytes);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.length);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);

    PlayerProfile fresh(FString("<>"));
    const std::string freshText = savedProfile(fresh);
    PlayerProfile played(FString("Ann"));
    played.unlockWorld(1);
    played.unlockQuest(5, 1);
    played.setQuestResult(5, 4);
    played.setAvatar(3);
    played.setSeenFlag(0);
    const std::string playedText = savedProfile(played);

    const char profile = 0;
    const char settings = 1;
    writeSeed(folder, "profile-fresh", profile, freshText);
    writeSeed(folder, "profile-played", profile, playedText);
    writeSeed(folder, "profile-truncated", profile, playedText.substr(0, playedText.size() / 2));
    writeSeed(folder, "profile-no-avatar", profile,
              playedText.substr(0, playedText.find("<avatar>")) + "</root>");
    writeSeed(folder, "profile-wide-avatar", profile,
              playedText.substr(0, playedText.find("<avatar>")) + "<avatar>70000</avatar></root>");
    writeSeed(folder, "settings", settings,
              "<root><lastProfile>Ann</lastProfile><fullScreen>true</fullScreen></root>");
    writeSeed(folder, "settings-no-flag", settings, "<root><lastProfile>Ann</lastProfile></root>");
    writeSeed(folder, "settings-not-xml", settings, "lastProfile=Ann");
    // Leftovers of interrupted saves: a stray checksum beside a good pair
    // (garbage, 20 bytes of it, empty, or the digest of other data), and
    // commits that are real (of new data, or of data already in place).
    const std::string settingsText =
        "<root><lastProfile>Ann</lastProfile><fullScreen>true</fullScreen></root>";
    const std::string shortProfile = freshText.substr(0, 200);
    writeLeftoverSeed(folder, "leftover-garbage-commit", profile, "garbage", "", playedText);
    writeLeftoverSeed(folder, "leftover-garbage-commit-20", profile, std::string(20, 'Z'), "", playedText);
    writeLeftoverSeed(folder, "leftover-empty-commit", settings, "", "", settingsText);
    writeLeftoverSeed(folder, "leftover-commit-of-other-data", profile, digestText("other"), shortProfile,
                      playedText);
    writeLeftoverSeed(folder, "leftover-commit-of-new-data", profile, digestText(shortProfile), shortProfile,
                      playedText);
    writeLeftoverSeed(folder, "leftover-commit-in-place", settings, digestText(settingsText), "",
                      settingsText);
    return 0;
}
