// Loads arbitrary bytes as a saved profile or settings file, with a side file
// that matches them, so every input gets past the checksum to the document
// and key checks. Saved files are user-writable: no input may raise a failure
// report (that would stop the game at start-up), crash, overrun or leak.
//
// Input: the first byte picks the file (bit 0 clear: profile "Pdl_0.p", set:
// "globalsDL.dat"), the rest is the file's content. With bit 1 set, the
// leftovers of an interrupted save lie beside the pair too: the next two
// bytes are the lengths of a "<name>.crc.new" and of a "<name>.tmp" (0: none),
// whose bytes follow in that order, and the rest is the content. Whatever
// they hold, the load must give the data of one save: the new data when the
// committed checksum is its digest, else the pair's own content.

#include "game/core/GlobalSettings.h"
#include "game/core/PlayerProfile.h"
#include "game/core/SaveManager.h"
#include "platform/FDurableStoragePosix.h"
#include "platform/FOperatingSystemLinux.h"
#include "support/QuietErrorHandler.h"

#include "core/FErrorHandler.h"
#include "io/FMemoryOutStreambuf.h"
#include "io/FNativePath.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string digestText(const std::string& bytes)
{
    const FDigestBytes digest = SaveManager::digestOf(bytes);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.length);
}

std::filesystem::path& scratchFolder()
{
    static std::filesystem::path s_folder =
        std::filesystem::temp_directory_path() / ("zibbo-fuzz-saves-" + std::to_string(getpid()));
    return s_folder;
}

// The program's storage without its flushes to the disk: the loaders and the
// recovery do the same with the files, and a run takes no disk time (each
// flush could take a second on a busy machine).
class UnflushedStorage final : public FDurableStoragePosix
{
public:
    bool write(const FString& path, const void* data, size_t size) override
    {
        std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    }
    bool replace(const FString& from, const FString& to) override
    {
        std::error_code failed;
        std::filesystem::rename(native(from), native(to), failed);
        return !failed;
    }
    bool remove(const FString& path) override
    {
        std::error_code failed;
        std::filesystem::remove(native(path), failed);
        return !failed;
    }
    bool flushFolder(const FString&) override { return true; }

private:
    static std::filesystem::path native(const FString& path) { return FNativePath::toNative(path); }
};

// The save manager over a scratch data folder of this process, removed when
// the process ends.
SaveManager& saveManager()
{
    static SaveManager* s_manager = [] {
        const std::filesystem::path& base = scratchFolder();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        setenv("XDG_DATA_HOME", base.c_str(), 1);
        // Without the operating system the data folder has no root: every
        // file went to the current folder and no load found its file.
        FOperatingSystemLinux::install();
        static UnflushedStorage s_storage;
        auto* manager = new SaveManager(&s_storage);
        manager->attachDefaultFileSystem();
        return manager;
    }();
    return *s_manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietErrorHandler::installForProcess(false);
    if (size == 0) return 0;

    SaveManager& manager = saveManager();
    const bool settingsFile = (data[0] & 1) != 0;
    const bool leftovers = (data[0] & 2) != 0;
    const std::string name = settingsFile ? GlobalSettings::k_fileName : "Pdl_0.p";
    const std::filesystem::path folder = FNativePath::toNative(manager.fileSystem()->root());
    for (const char* suffix : {".crc.new", ".tmp", ".crc.tmp"})
        std::filesystem::remove(folder / (name + suffix));

    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string committed;
    std::string newData;
    bool hasNewData = false;
    if (leftovers && rest.size() >= 2) {
        const std::size_t committedSize =
            std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]), rest.size() - 2);
        const std::size_t newSize =
            std::min<std::size_t>(static_cast<std::uint8_t>(rest[1]), rest.size() - 2 - committedSize);
        committed = rest.substr(2, committedSize);
        newData = rest.substr(2 + committedSize, newSize);
        hasNewData = newSize > 0;
        rest.erase(0, 2 + committedSize + newSize);
    }
    const std::string content = rest;
    writeFile(folder / name, content);
    writeFile(folder / (name + ".crc"), digestText(content));
    std::string expected = content;
    if (leftovers) {
        writeFile(folder / (name + ".crc.new"), committed);
        if (hasNewData) writeFile(folder / (name + ".tmp"), newData);
        const std::string& candidate = hasNewData ? newData : content;
        if (committed == digestText(candidate)) expected = candidate;
    }
    // The load gives the data of one save, never nothing for a good pair.
    {
        const FRefT<FInStream> stream = manager.loadData(FString(name.c_str()));
        FInStream* in = waitForRefTarget(stream);
        const std::string loaded = in == nullptr ? std::string("<nothing>")
                                                 : std::string((std::istreambuf_iterator<char>(*in)),
                                                               std::istreambuf_iterator<char>());
        if (loaded != expected) {
            std::fprintf(stderr, "the load gave %zu bytes, not the %zu of the save expected\n", loaded.size(),
                         expected.size());
            std::abort();
        }
    }

    try {
        if (settingsFile) {
            GlobalSettings settings(manager);
            settings.load();
        } else {
            PlayerProfile profile(FString("<>"));
            if (profile.load(manager.loadData(FString(name.c_str())))) {
                // What loaded must save again within the profile file's limit.
                FMemoryOutStreambuf* buffer = engineNew<FMemoryOutStreambuf>(k_memObject, 4311);
                profile.save(FOutStream::make(buffer));
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "a saved file raised: %s\n", failure.what());
        std::abort();
    }
    return 0;
}
