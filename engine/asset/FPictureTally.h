#pragma once

#include "core/FMutex.h"
#include "io/FContentBounds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// What the decoded pictures of screen-file folders take. A kit that anyone
// can replace may hold dozens of pictures each within the bound of one
// picture, so the pictures are bounded together twice:
//
// - each folder's pictures: every picture decoded counts with the size its
//   header gives (once, however often it is decoded again), and a folder
//   past FContentBounds::k_folderPictureBytes is damaged content;
// - what one screen may reach: a screen binds several folders at once, and a
//   screen change keeps the old screen's folders bound while the new one
//   builds, so the pictures of every folder bound at the moment count
//   together, with the pictures of folders no longer bound whose pixels are
//   still held (a cursor, a frame not yet drawn), until they are freed.
//   Past FContentBounds::k_screenPictureBytes the kit is damaged.
//
// Either refusal is the "corrupted" report, raised before the picture that
// passes the bound is allocated.
class FPictureTally
{
    struct State;

public:
    // Keeps a decoded picture counted while its folder is not bound: the
    // image that holds the picture's pixels keeps the hold until it frees
    // them. Empty when made, and again once released or moved from.
    class Hold
    {
    public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        void release();

    private:
        friend class FPictureTally;

        std::shared_ptr<State> m_state;
        int32_t m_folder = -1;
        int32_t m_id = 0;
    };

    FPictureTally();
    ~FPictureTally();
    FPictureTally(const FPictureTally&) = delete;
    FPictureTally& operator=(const FPictureTally&) = delete;

    // Counts `bytes` for picture `id` of `folder`, in place of what it
    // counted for that picture before, and makes `hold` hold the picture
    // (the decode under way). Fails, counting nothing, when the folder's
    // pictures, or everything counted at once, would then pass their bound.
    void charge(int32_t folder, int32_t id, int64_t bytes, Hold& hold);
    // The screen module tells a folder's first binding and its last
    // unbinding: a folder's pictures count together while it is bound.
    void setFolderBound(int32_t folder, bool bound);
    // Fails as a charge would when the pictures counted for `folders`
    // (as if all of them were bound) together pass the screen's bound;
    // answers what they take together.
    int64_t checkTogether(const std::vector<int32_t>& folders) const;

    // Tests lower the bounds.
    void setBounds(int64_t folderBytes, int64_t screenBytes);

private:
    std::shared_ptr<State> m_state;
};
