// Opening worlds, map pieces and quest tags on the screen's side: what the
// loading phase restores from the profile and what the later phases reveal.
#include "game/worldmap/WorldMapScreen.h"

#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapServices.h"

#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/Quest.h"
#include "game/widgets/VideoSprite.h"
#include "video/FVideo.h"

#include <algorithm>

// Clears the node's ambient sprites, then pairs each sprite with the clip at the same index,
// stopping at the shorter of the two lists. With `visible` false the sprites start at alpha 0, as
// openFirstNewWorld uses before starting the reveal. The lock overlay is hidden and the opening
// fade flag is cleared in either case.
void WorldMapScreen::openWorld(int32_t world, bool visible)
{
    WorldMapNode& target = node(world, "an opened world");
    target.m_ambientSprites.clear();
    const std::vector<FRefT<VideoSprite>> sprites = ambientSpritesOf(world);
    const std::vector<int32_t> clips = ambientClipsOf(world);
    for (std::size_t s = 0; s < sprites.size() && s < clips.size(); ++s) {
        const FRefT<VideoSprite>& sprite = sprites[s];
        sprite->setVideo(FRefT<FVideo>(asset(clips[s])), false);
        sprite->setAnimationFrameRate(WorldMapNode::k_ambientFps);
        sprite->setLoops(-1);
        sprite->play(false);
        sprite->setWidgetAlpha(visible ? 255 : 0);
        target.m_ambientSprites.push_back(sprite);
    }
    if (target.m_lockOverlay.get() != nullptr) target.m_lockOverlay->setVisible(false);
    target.m_openFading = false;
}

// A world that is open but still marked new in the profile is shown closed here, so that
// openFirstNewWorld can reveal it later. Without a profile, no world counts as new.
void WorldMapScreen::restoreWorlds()
{
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    for (int32_t w = 0; w < k_worldCount; ++w) {
        const bool isNew = profile != nullptr && profile->isWorldNew(w);
        if (worldOpen(w) && !isNew)
            openWorld(w, true);
        else
            node(w, "the restored worlds").showClosed();
    }
}

// Scans worlds from index 0 upward and returns the lowest new one. Returns -1 when there is no
// profile or no world is new.
int32_t WorldMapScreen::findFirstNewWorld()
{
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    if (profile == nullptr) return -1;
    for (int32_t w = 0; w < k_worldCount; ++w) {
        if (profile->isWorldNew(w)) return w;
    }
    return -1;
}

// Opens at most one world per call, so the caller repeats it until it returns false.
bool WorldMapScreen::openFirstNewWorld()
{
    const int32_t world = findFirstNewWorld();
    if (world < 0) return false;
    openWorld(world, false);
    node(world, "the new worlds").startOpenReveal();
    return true;
}

void WorldMapScreen::hideQuestTags()
{
    for (const FRefT<WorldMapNode>& world : m_worldNodes) {
        if (world->m_tag.get() != nullptr) world->m_tag->setVisible(false);
    }
}

// Tags are rebuilt from scratch, so every tag is hidden first. Records whose quest the session
// does not know, or that have no world, are skipped. Each tagged world replaces the previous
// active node and clears that node's flag, so the last usable record ends as m_activeNode.
void WorldMapScreen::restoreQuestTags()
{
    hideQuestTags();
    GameSession* game = session();
    if (game == nullptr) return;
    for (const QuestProgress& quest : m_seenOpenQuests) {
        Quest* found = game->findQuestByKey(quest.questId);
        if (found == nullptr || quest.world == k_noWorld) continue;
        WorldMapNode& target = node(quest.world, "the profile's open quests");
        target.setTag(found->questType());
        if (m_activeNode.get() != nullptr) m_activeNode->m_isActive = false;
        m_activeNode = m_worldNodes[quest.world];
    }
}

// The sparkle is shown even when this returns false. The result is false without a session, a
// world or a known quest; otherwise it is revealMapPiece's answer, also kept in
// m_mapPieceRevealed.
bool WorldMapScreen::revealResultMapPiece()
{
    if (m_revealSparkle.get() != nullptr) m_revealSparkle->setVisible(true);
    GameSession* game = session();
    if (game == nullptr || m_lastResult.world == k_noWorld) return false;
    WorldMapNode& target = node(m_lastResult.world, "the last result");
    Quest* quest = game->findQuestByKey(m_lastResult.questId);
    if (quest == nullptr) return false;
    m_mapPieceRevealed = target.revealMapPiece(target.pickMapPiece(quest->questType()));
    return m_mapPieceRevealed;
}

// Works on a copy of the session's progress. It drops the first record of the last result, so that
// piece stays hidden until revealResultMapPiece shows it.
void WorldMapScreen::restoreMapPieces()
{
    GameSession* game = session();
    if (game == nullptr) return;
    std::vector<QuestProgress> progress;
    game->copyQuestProgress(progress);
    if (m_lastResult.questId != -1) {
        const auto pending = std::find_if(progress.begin(), progress.end(), [&](const QuestProgress& p) {
            return p.questId == m_lastResult.questId;
        });
        if (pending != progress.end()) progress.erase(pending);
    }
    for (const QuestProgress& record : progress) {
        // Only records at the highest state with a world show their piece, and they show it at
        // full alpha without any reveal.
        if (record.state != QuestProgress::k_maxState || record.world == k_noWorld) continue;
        Quest* quest = game->findQuestByKey(record.questId);
        if (quest == nullptr) continue;
        FWidget* piece = node(record.world, "the profile's quest records").pickMapPiece(quest->questType());
        if (piece != nullptr) piece->setWidgetAlpha(255);
    }
}

void WorldMapScreen::hideAllMapPieces()
{
    for (const FRefT<WorldMapNode>& world : m_worldNodes)
        world->hideMapPieces();
}
