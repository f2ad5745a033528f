/*
 * Keeps two eight-clip sets, normal and alternate, and hands out one clip by set and
 * CharacterClipHost::Clip index, returning an empty clip when the index is out of range.
 */
#include "game/gameplay/StoryCharacterClips.h"

#include "video/FVideo.h"

void StoryCharacterClips::setClipSet(bool alternateSet, const ClipSet& clips)
{
    (alternateSet ? m_alternate : m_normal) = clips;
}

FRefT<FVideo> StoryCharacterClips::clip(bool alternateSet, CharacterClipHost::Clip which) const
{
    const auto index = static_cast<std::size_t>(which);
    if (index >= k_clipCount) return FRefT<FVideo>();
    return FRefT<FVideo>((alternateSet ? m_alternate : m_normal)[index]);
}
