#pragma once

#include "core/FMutex.h"
#include "io/FContentBounds.h"

#include <cstdint>
#include <map>

// What the pictures of each screen-file folder take decoded, together. A
// screen shows its folder's pictures at once, and a kit that anyone can
// replace may hold dozens of pictures each within the bound of one picture:
// every picture decoded counts with the size its header gives (once, however
// often it is decoded again), and a folder whose pictures together pass
// FContentBounds::k_folderPictureBytes is damaged content, refused with the
// "corrupted" report before the picture that passes it is allocated.
class FPictureTally
{
public:
    // Counts `bytes` for picture `id` of `folder`, in place of what it
    // counted for that picture before. Fails, counting nothing, when the
    // folder's pictures would then pass the bound.
    void charge(int32_t folder, int32_t id, int64_t bytes);
    // Tests lower the bound.
    void setBound(int64_t bytes);

private:
    struct Folder
    {
        std::map<int32_t, int64_t> pictures;
        int64_t total = 0;
    };

    FMutex m_lock;
    int64_t m_bound = FContentBounds::k_folderPictureBytes;
    std::map<int32_t, Folder> m_folders;
};
