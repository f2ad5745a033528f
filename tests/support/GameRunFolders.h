#pragma once

// Where one run of the whole game, in this process, keeps its files.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The folders one run of the game uses, under a scratch folder: the demo
// kit linked in where the game looks for it, a data folder for settings and
// saves, a private runtime folder (as a session's is) and an instance name
// of its own. The environment names them while the object lives.
class GameRunFolders
{
public:
    GameRunFolders(const std::filesystem::path& root, const char* kit, const std::string& instance)
        : m_root(root)
    {
        std::filesystem::create_symlink(kit, root / "Zibbo.zip");
        std::filesystem::create_directories(root / "data");
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        ::setenv("ZIBBO_INSTANCE", (instance + "-" + std::to_string(::getpid())).c_str(), 1);
    }
    ~GameRunFolders()
    {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("ZIBBO_INSTANCE");
    }
    GameRunFolders(const GameRunFolders&) = delete;
    GameRunFolders& operator=(const GameRunFolders&) = delete;

    // Where the game writes its settings and profiles.
    std::filesystem::path saves() const { return m_root / "data" / "Nuvant" / "Zibbo"; }

private:
    std::filesystem::path m_root;
};
