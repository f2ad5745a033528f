#pragma once

#include <string>

// Where the running copy of the game can be found by a second copy: the lock
// file whose exclusive lock marks the first copy, and the local socket on
// which it accepts a second copy's command line. Both lie in the user's
// runtime folder (FRuntimeFolder), where no other user can put anything
// first. ZIBBO_INSTANCE adds a suffix to both names so that separate sets of
// copies (parallel tests, for one) do not see each other.
struct FInstanceNames
{
    // Both empty when the user has no runtime folder that is safe to use.
    std::string lockPath;
    std::string socketPath;

    static FInstanceNames fromEnvironment();
};
