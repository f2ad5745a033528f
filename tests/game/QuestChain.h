#pragma once

// How a new player's finished quests open the rest of the game, by the
// game's own rules: a profile made as the game makes one, the current one of
// a profile manager over the user data folder, and the game structure read
// over that manager; the tutorial (the structure's special quest) is
// finished first, then every quest in the order the game opened it. Each
// quest is played to its end through its tasks, whose last one opens the
// quests that follow (GameStructure::unlock on the current profile), and its
// result is recorded as a level's end records it. The game data's check and
// the played-through runs that start at a later world both walk this chain,
// so a run starts from exactly what the game would have opened by then.

#include "GameDataTestSupport.h"

#include "core/FString.h"
#include "game/core/GameSession.h"
#include "game/core/GameStructure.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/Quest.h"
#include "game/core/QuestProgress.h"
#include "game/core/SaveManager.h"
#include "game/core/World.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace QuestChain {

// One step of the chain: the quest finished, its world (-1 for the tutorial,
// which belongs to no world), the quests its end opened in the order the
// game opened them, and whether every world was open when it was finished.
struct Step
{
    int32_t quest = -1;
    int32_t world = -1;
    std::vector<int32_t> opened;
    bool everyWorldOpenBefore = false;
};

// A new player of the game data `gameData` (XML text): `name` in slot 0,
// made by the profile manager as the game makes a profile (the new-profile
// template carries the difficulty, plain when `normal`), with the files in
// the user data folder. Each quest the player finishes earns `stars`.
class NewPlayer
{
public:
    NewPlayer(const std::string& gameData, const FString& name, bool normal, int32_t stars = 3)
        : m_profiles(m_saves), m_session(&m_profiles, {}), m_stars(stars)
    {
        m_saves.attachDefaultFileSystem();
        m_ready = m_profiles.createInitialFiles();
        m_profiles.newProfileTemplate().difficulty = normal;
        m_ready = m_ready && m_profiles.addProfile(name, 0, 0);
        m_session.loadGameStructure(xmlStream(gameData));
        if (!m_ready) return;
        // The world map reads the profile into the structure on every visit.
        structure().initialize();
        m_seenNew = profile().newQuests().size();
        m_next.push_back(&structure().specialQuest());
    }

    // False when the profile could not be made or written.
    bool ready() const { return m_ready; }
    GameStructure& structure() { return m_session.structure(); }
    ProfileManager& profiles() { return m_profiles; }
    PlayerProfile& profile() { return *m_profiles.getProfile(0); }
    const std::vector<Step>& steps() const { return m_steps; }

    // Finishes the next quest of the chain that has tasks to play; false
    // when none is left.
    bool playNextStep()
    {
        while (m_ready && !m_next.empty() && m_next.front()->tasks().empty())
            m_next.pop_front();
        if (!m_ready || m_next.empty()) return false;
        Quest* quest = m_next.front();
        m_next.pop_front();
        Step step;
        step.quest = quest->questId();
        step.world = quest == &structure().specialQuest() ? -1 : structure().findQuest(step.quest).second;
        step.everyWorldOpenBefore = everyWorldIsOpen();
        // A level: every task ended in turn, the last one opening what
        // follows; the quest recorded at once, then with the stars earned.
        quest->resetTasks();
        while (!quest->isFinished() && quest->getCurrentTask() != nullptr)
            quest->completeCurrentTask();
        structure().recordQuestResult(step.quest, 0);
        structure().recordQuestResult(step.quest, m_stars);
        const std::vector<int32_t>& opened = profile().newQuests();
        for (std::size_t i = m_seenNew; i < opened.size(); ++i) {
            step.opened.push_back(opened[i]);
            if (Quest* next = structure().findQuest(opened[i]).first; next != nullptr) m_next.push_back(next);
        }
        m_seenNew = opened.size();
        m_steps.push_back(step);
        return true;
    }

    // Plays the whole chain.
    void playEverything()
    {
        while (playNextStep()) {
        }
    }

    // Plays the chain until world `world` (index) holds a quest that is open
    // and not finished, the tutorial at least: where a player who has just
    // reached the world stands. False when the chain never gets there.
    bool reachTheWorld(int32_t world)
    {
        while (m_steps.empty() || !holdsAnOpenQuest(world))
            if (!playNextStep()) return false;
        return true;
    }

    bool everyWorldIsOpen()
    {
        for (int32_t open : profile().worlds())
            if (open != 1) return false;
        return true;
    }

private:
    bool holdsAnOpenQuest(int32_t world)
    {
        for (const Quest& quest : structure().worlds().at(static_cast<std::size_t>(world)).quests())
            if (!quest.tasks().empty() && profile().getQuestState(quest.questId()) == QuestProgress::k_open)
                return true;
        return false;
    }

    SaveManager m_saves;
    ProfileManager m_profiles;
    GameSession m_session;
    int32_t m_stars;
    bool m_ready = false;
    // The quests opened and not yet played, in the order the game opened
    // them, and how much of the profile's list of new quests was taken in.
    std::deque<Quest*> m_next;
    std::size_t m_seenNew = 0;
    std::vector<Step> m_steps;
};

} // namespace QuestChain
