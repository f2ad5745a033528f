#pragma once

// Which of folder 14's texts and voice lines the world map shows and speaks
// for a quest's scroll and after a finished quest. The scroll's description
// and the line spoken with it say the same words, and a story break speaks
// of the quest it follows; the content checks read the same tables.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace WorldMapLines {

inline constexpr int32_t k_worldCount = 12;
inline constexpr int32_t k_questKinds = 4;

// The first quest voice line of each world; quest q speaks base + q.
inline constexpr int32_t k_questVoiceBases[k_worldCount] = {0x10E6, 0x10EB, 0x10F0, 0x10F5, 0x10FB, 0x1100,
                                                            0x1105, 0x110A, 0x110F, 0x1115, 0x111A, 0x111F};
// The description text of quest q in world 0; the other worlds follow.
inline constexpr int32_t k_descriptionBases[k_questKinds] = {0x132, 0x148, 0x16C, 0x122};

// The line the scroll of quest number `quest` (0-3) of world `world` speaks.
constexpr int32_t questVoiceId(int32_t world, int32_t quest)
{
    return k_questVoiceBases[world] + quest;
}

// The text the scroll of quest number `quest` of world `world` shows: world 0
// has the base; worlds 1..8 follow after the three of worlds 9..11.
constexpr int32_t questDescriptionId(int32_t quest, int32_t world)
{
    const int32_t base = k_descriptionBases[quest];
    return world == 0 ? base : world <= 8 ? base + 3 + world : base + world - 8;
}

// One line of a story break and its speaker: 'A' Vessa, 'B' Starmantle.
struct StoryLine
{
    int32_t line;
    char speaker;
};

// The story break after the quest with the id `quest`, in play order, for the
// quests that have one; `count` is 0 for any other quest.
struct StoryBreak
{
    const StoryLine* lines = nullptr;
    std::size_t count = 0;
};

inline constexpr int32_t k_storyBreakQuests[] = {0, 1, 3, 20, 34};

inline StoryBreak storyBreakAfter(int32_t quest)
{
    static constexpr StoryLine k_quest0[] = {
        {0x1125, 'B'}, {0x1126, 'A'}, {0x1127, 'B'}, {0x1128, 'A'}, {0x1129, 'B'}};
    static constexpr StoryLine k_quest1[] = {{0x114F, 'A'}, {0x1150, 'A'}};
    static constexpr StoryLine k_quest3[] = {{0x112B, 'B'}, {0x112C, 'B'}};
    static constexpr StoryLine k_quest20[] = {
        {0x1146, 'A'}, {0x1147, 'B'}, {0x1148, 'A'}, {0x1149, 'B'}, {0x114A, 'B'}};
    static constexpr StoryLine k_quest34[] = {{0x114B, 'B'}, {0x114C, 'B'}};
    switch (quest) {
    case 0:
        return {k_quest0, std::size(k_quest0)};
    case 1:
        return {k_quest1, std::size(k_quest1)};
    case 3:
        return {k_quest3, std::size(k_quest3)};
    case 20:
        return {k_quest20, std::size(k_quest20)};
    case 34:
        return {k_quest34, std::size(k_quest34)};
    default:
        return {};
    }
}

} // namespace WorldMapLines
