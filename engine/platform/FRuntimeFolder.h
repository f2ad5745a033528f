#pragma once

#include <string>

// The per-user runtime folder that XDG_RUNTIME_DIR names: where the instance
// lock and the hand-over socket live, and where the libraries under SDL look
// for theirs. Only this user may write there, so no other user can take the
// game's names first. Without a usable one, a private folder in the user's
// cache folder stands in for the game's own names: the same one in every copy
// of the game, so that every copy finds the others' names. The environment is
// never changed: the libraries under SDL find the session's sockets where the
// session put them, and other threads may read the environment at any time.
class FRuntimeFolder
{
public:
    // Name of the stand-in folder in the user's cache folder.
    static constexpr const char* k_fallbackName = "zibbo-runtime";

    // XDG_RUNTIME_DIR when it names a usable folder, else the stand-in (made
    // when missing); empty when neither can be had safely.
    static std::string folder();
    // The stand-in: k_fallbackName in XDG_CACHE_HOME (an absolute path), else
    // in ~/.cache. Made with rights for this user alone when missing; empty
    // when it cannot be made, is not usable, or lies in a folder that others
    // may change (and so could put another entry in its place).
    static std::string fallback();

    // Makes the stand-in when XDG_RUNTIME_DIR names no usable folder, and
    // returns what to report: where the game's lock and socket are then;
    // empty when the variable is fine or no stand-in could be had.
    static std::string prepare();

    // prepare, once per process.
    static void prepareOnce();
    // What prepareOnce had to report, handed out once.
    static std::string takeReport();

    // Whether `path` is a folder (not a link) owned by this user that no one
    // else may enter.
    static bool isUsable(const std::string& path);
};
