#include "asset/FPictureTally.h"

#include <cstdio>

void FPictureTally::charge(int32_t folder, int32_t id, int64_t bytes)
{
    int64_t total = 0;
    int64_t bound = 0;
    {
        FMutexLock lock(m_lock);
        Folder& counted = m_folders[folder];
        const auto found = counted.pictures.find(id);
        total = counted.total - (found != counted.pictures.end() ? found->second : 0) + bytes;
        bound = m_bound;
        if (total <= bound) {
            counted.pictures[id] = bytes;
            counted.total = total;
            return;
        }
    }
    // The report is raised without the lock: it may wait for the player.
    char what[48];
    std::snprintf(what, sizeof what, "pictures of folder %03d together", static_cast<int>(folder));
    FContentBounds::checkSize(what, total, bound);
}

void FPictureTally::setBound(int64_t bytes)
{
    FMutexLock lock(m_lock);
    m_bound = bytes;
}
