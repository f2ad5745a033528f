#pragma once

#include "core/FRef.h"
#include "game/widgets/CharacterClipHost.h"

#include <array>
#include <cstddef>

class FVideo;

// The small character's two clip sets of the story mode screen: the normal
// set and the alternate set of quest type 1. The alternate character has no
// lead-in, pose 2 hold or pose 6 clips; the character never asks for them
// (its poses 2 and 6 fall back on pose 1 and idle), and they answer empty.
class StoryCharacterClips
{
public:
    static constexpr std::size_t k_clipCount = 8;
    using ClipSet = std::array<FRef, k_clipCount>;

    // `clips` in the order of CharacterClipHost::Clip.
    void setClipSet(bool alternateSet, const ClipSet& clips);
    FRefT<FVideo> clip(bool alternateSet, CharacterClipHost::Clip which) const;

private:
    ClipSet m_normal;
    ClipSet m_alternate;
};
