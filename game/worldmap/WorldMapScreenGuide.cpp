// The two guides that talk on the world map, Vessa (A) and Starmantle (B):
// their panels, their idle and talking clips, the story breaks, the lines
// drawn from the pools, and the long trip that introduces a type-3 quest.
#include "game/worldmap/WorldMapScreen.h"

#include "game/worldmap/WorldMapLines.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapServices.h"

#include "asset/FScreenRegistry.h"
#include "core/FMemory.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/widgets/VideoSprite.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

namespace {

constexpr int32_t k_speakerFps = 20;
// Hide-fade length, indexed by the Speaker value. hideSpeakerPanel picks one entry per guide, so
// the two guides' panels fade out at different speeds.
constexpr int32_t k_panelFadeMs[2] = {300, 150};
// Used for both the frame fade and the sprite fade. A panel therefore appears in two 150 ms steps:
// the frame first, then the sprite, which onSpeakerFrameShown starts once the frame is opaque.
constexpr int32_t k_panelShowMs = 150;
// Spoken by pickReminderLine for a type-3 reminder only when the last result is quest 2. Otherwise
// type 3 draws from the third reminder pool.
constexpr int32_t k_reminderType3Line = 0x1123;
constexpr int32_t k_speakerAMusic = 0x10DF;
constexpr int32_t k_storyBreak4Music = 0x1151;
// Quest 34's story break plays the first track of the shared music part.
constexpr int32_t k_quest34Music = 6621;
constexpr int32_t k_tripSound = 0x10C1;
constexpr int32_t k_tripMoveMs = 2500;
constexpr int32_t k_tripFadeMs = 1250;
// The trip sound repeats after 5500 ms plus GameRandom::rand() % 3000. For example, a draw of 7000
// gives 5500 + 1000 = 6500 ms.
constexpr int32_t k_tripSoundMs = 5500;
constexpr int32_t k_tripSoundSpreadMs = 3000;

} // namespace

// Casts the guide's widget to a VideoSprite. The result is null when the widget is empty or is not
// a VideoSprite, and every caller checks for that.
VideoSprite* WorldMapScreen::speakerSprite(Speaker speaker) const
{
    return dynamic_cast<VideoSprite*>(speaker == k_speakerA ? m_speakerA.get() : m_speakerB.get());
}

// Rebuilds the panel table and makes every panel widget fully transparent without touching its
// visible flag. It then refills the voice pools, which showSpeakerPanel and pickPoolLine depend
// on.
void WorldMapScreen::resetGuide()
{
    // Slot order is relied on everywhere: 0 is the frame, 1 is the speaking sprite, 2 is the name
    // label. Any slot may be null.
    m_speakerPanels = {{{m_speakerAFrame.get(), m_speakerA.get(), m_speakerAName.get()},
                        {m_speakerBFrame.get(), m_speakerB.get(), m_speakerBName.get()}}};
    for (const auto& panel : m_speakerPanels) {
        for (FWidget* widget : panel) {
            if (widget == nullptr) continue;
            widget->setWidgetAlpha(0);
            widget->requestRedraw();
        }
    }
    fillGuideVoicePools();
}

void WorldMapScreen::fillGuideVoicePools()
{
    // Both ends of each range are inclusive, so the first range gives the map-piece pool five
    // lines. Lines are appended to whatever the pool already holds.
    const struct
    {
        VoicePool pool;
        int32_t first;
        int32_t last;
    } ranges[] = {
        {k_poolMapPiece, 0x112D, 0x1131},  {k_poolReminder1, 0x1132, 0x1136},
        {k_poolReminder2, 0x1137, 0x113B}, {k_poolNewWorld, 0x113C, 0x1140},
        {k_poolReminder3, 0x10E0, 0x10E5},
    };
    for (const auto& range : ranges) {
        for (int32_t id = range.first; id <= range.last; ++id)
            m_guideVoicePools[range.pool].push_back(asset(id));
    }
}

// Sets m_voicePlaying at once, and onPointerUp ignores world clicks while it is set. Only the
// frame fades in here. The sprite waits for the frame to reach full alpha, and the name is made
// opaque straight away.
void WorldMapScreen::showSpeakerPanel(Speaker speaker)
{
    m_voicePlaying = true;
    // onSpeakerFrameShown does nothing while m_panelHiding is set. Without this reset, a panel
    // shown again during a hide would keep its frame but never show its sprite.
    m_panelHiding = false;
    const auto& panel = m_speakerPanels[speaker];
    if (panel[2] != nullptr) panel[2]->setVisible(true);
    for (FWidget* widget : panel) {
        if (widget != nullptr) widget->setVisible(true);
    }
    // The fade objects are shared per speaker between showing and hiding, so the target is set
    // again before each start.
    m_panelFrameFades[speaker].target = panel[0];
    startAlphaFade(m_panelFrameFades[speaker], 255, k_panelShowMs);
    if (panel[2] != nullptr) panel[2]->setWidgetAlpha(255);
}

void WorldMapScreen::onSpeakerFrameShown(Speaker speaker)
{
    // The alpha test separates the end of the show fade (255) from the end of a hide fade (0).
    // Both ends reach this handler.
    FWidget* frame = m_speakerPanels[speaker][0];
    // The guide shows with its frame, also while it idles before a line
    // (when no line plays yet); not once the panel is hiding again.
    if (m_panelHiding || frame == nullptr || (frame->widgetColour() >> 24) != 255) return;
    m_panelSpriteFades[speaker].target = m_speakerPanels[speaker][1];
    startAlphaFade(m_panelSpriteFades[speaker], 255, k_panelShowMs);
}

void WorldMapScreen::onSpeakerAFrameShown()
{
    onSpeakerFrameShown(k_speakerA);
}

void WorldMapScreen::onSpeakerBFrameShown()
{
    onSpeakerFrameShown(k_speakerB);
}

// Sets m_panelHiding, which updateGuidePanels clears once both sprite fades have stopped. Sprite
// and frame fade to 0 together, and the name label disappears at once.
void WorldMapScreen::hideSpeakerPanel(Speaker speaker)
{
    m_panelHiding = true;
    m_voicePlaying = false;
    const auto& panel = m_speakerPanels[speaker];
    m_panelSpriteFades[speaker].target = panel[1];
    startAlphaFade(m_panelSpriteFades[speaker], 0, k_panelFadeMs[speaker]);
    m_panelFrameFades[speaker].target = panel[0];
    startAlphaFade(m_panelFrameFades[speaker], 0, k_panelFadeMs[speaker]);
    if (panel[2] != nullptr) panel[2]->setVisible(false);
}

// Puts the guide's first clip on at k_speakerFps with a loop setting of 0. It also clears
// m_voicePlaying, so speakAs must set that flag after calling this.
void WorldMapScreen::playSpeakerIdle(Speaker speaker)
{
    m_voicePlaying = false;
    VideoSprite* sprite = speakerSprite(speaker);
    if (sprite == nullptr) return;
    sprite->setVideo(FRefT<FVideo>(speaker == k_speakerA ? m_speakerAClip1 : m_speakerBClip1), false);
    sprite->setAnimationFrameRate(k_speakerFps);
    sprite->setLoops(0);
    sprite->play(false);
}

void WorldMapScreen::speakAs(Speaker speaker, const FRef& line)
{
    // The other guide drops to its idle clip, so only one guide is ever shown talking. That call
    // clears m_voicePlaying, which is why the true comes after it.
    playSpeakerIdle(speaker == k_speakerA ? k_speakerB : k_speakerA);
    m_voicePlaying = true;
    if (VideoSprite* sprite = speakerSprite(speaker)) {
        sprite->setVideo(FRefT<FVideo>(speaker == k_speakerA ? m_speakerAClip2 : m_speakerBClip2), false);
        sprite->setAnimationFrameRate(k_speakerFps);
        sprite->setLoops(-1);
        sprite->play(false);
    }
    WorldMapServices* host = services();
    bool playing = false;
    if (host != nullptr) {
        // The finish callback is registered again for every line so that onVoiceFinished receives
        // this line's end.
        auto* finished = makeMemberDelegate(this, &WorldMapScreen::onVoiceFinished);
        host->setVoiceFinishedCallback(finished);
        engineFree(finished);
        playing = line.get() != nullptr && host->playVoice(line);
    }
    // A line that cannot be heard (no line, no sound) ends on the next frame,
    // so that a phase waiting for it goes on.
    m_voiceEndPending = !playing;
}

// Returns the break's lines in speaking order. With no last quest (-1), it returns two B lines
// when quest 11 is finished and quest 35 is not, and otherwise one A line. With a last quest, it
// returns that quest's row from WorldMapLines. A speaker code of 'B' maps to k_speakerB, and any
// other code maps to k_speakerA.
std::vector<std::pair<int32_t, WorldMapScreen::Speaker>> WorldMapScreen::storyBreakLines() const
{
    std::vector<WorldMapLines::StoryLine> lines;
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    // A quest counts as finished when its state is above 0. A missing profile makes every quest
    // unfinished.
    auto finished = [profile](int32_t quest) {
        return profile != nullptr && profile->getQuestState(quest) > 0;
    };
    if (m_lastResult.questId == -1) {
        if (finished(11) && !finished(35))
            lines = {{0x114D, 'B'}, {0x114E, 'B'}};
        else
            lines = {{0x1124, 'A'}};
    } else {
        const WorldMapLines::StoryBreak row = WorldMapLines::storyBreakAfter(m_lastResult.questId);
        lines.assign(row.lines, row.lines + row.count);
    }
    std::vector<std::pair<int32_t, Speaker>> result;
    for (const WorldMapLines::StoryLine& line : lines)
        result.emplace_back(line.line, line.speaker == 'B' ? k_speakerB : k_speakerA);
    return result;
}

// A quest that has a story row is due once, until beginPhase sets its seen flag. With no result
// (-1), the break is due while quest 11 is done, quests 35 and 23 are not, and the end game is
// unseen. Any other quest without a row never has a break. The row is checked before the -1 case.
bool WorldMapScreen::isStoryBreakDue() const
{
    PlayerProfile* profile = services() != nullptr ? services()->currentProfile() : nullptr;
    if (profile == nullptr) return false;
    const int32_t quest = m_lastResult.questId;
    if (WorldMapLines::storyBreakAfter(quest).count > 0) return !profile->hasSeenFlag(quest);
    if (quest != -1) return false;
    return profile->getQuestState(11) > 0 && profile->getQuestState(35) <= 0 &&
           profile->getQuestState(23) <= 0 && !profile->flag(PlayerProfile::k_seenEndGame);
}

// Rebuilds the line list on every call and reports whether any line belongs to this speaker.
bool WorldMapScreen::needsSpeakerVideos(Speaker speaker) const
{
    for (const auto& [line, who] : storyBreakLines()) {
        if (who == speaker) return true;
    }
    return false;
}

// Fills two parallel stacks, m_storyClips and m_storySpeakers (true means B). runPhaseTutorial and
// playNextStoryClip read the back of these stacks, and updatePhase pops it.
void WorldMapScreen::playStoryBreak()
{
    m_storyClips.clear();
    m_storySpeakers.clear();
    const std::vector<std::pair<int32_t, Speaker>> lines = storyBreakLines();
    // Kept in reverse: the back of the queue plays first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        m_storyClips.push_back(asset(it->first));
        m_storySpeakers.push_back(it->second == k_speakerB);
    }
    // The first gift was just spoken: the break's opening line is left out.
    if (m_dropFirstClip && !m_storyClips.empty()) {
        m_storyClips.pop_back();
        m_storySpeakers.pop_back();
    }
}

void WorldMapScreen::runPhaseTutorial()
{
    // Only guide B speaks outside the story break, so A's panel is put away first. Inside the
    // break, each clip shows its own speaker's panel.
    if (m_phase != k_phaseStoryBreak) hideSpeakerPanel(k_speakerA);
    switch (m_phase) {
    case k_phaseNewMapPiece:
        showSpeakerPanel(k_speakerB);
        speakAs(k_speakerB, pickPoolLine(k_poolMapPiece));
        break;
    case k_phaseStoryBreak: {
        // This runs once per clip. An empty stack ends the break: both panels are hidden and the
        // phase chain moves on.
        if (m_storyClips.empty()) {
            endPhaseTutorial();
            endPhase();
            return;
        }
        // Once set, the new-world and reminder phases in beginPhase and beginReminderPass skip
        // runPhaseTutorial, so the guide does not speak there again.
        m_guideHasSpoken = true;
        m_clipDone = false;
        WorldMapServices* host = services();
        if (m_storySpeakers.back()) {
            showSpeakerPanel(k_speakerB);
            playSpeakerIdle(k_speakerB);
            // B's music starts at most once per screen, and only after quest 34 or quest 3.
            if (!m_musicOnceB && host != nullptr) {
                if (m_lastResult.questId == 34) {
                    host->playMusic(FLayoutBinding::registry().findInSecond(k_quest34Music), false);
                    m_musicOnceB = true;
                } else if (m_lastResult.questId == 3) {
                    host->playMusic(asset(k_storyBreak4Music), false);
                    m_musicOnceB = true;
                }
            }
        } else {
            if (!m_musicOnceA && !m_freshEntry) {
                // The flag is set even when the long trip suppresses the music, so A's track does
                // not start later in the break.
                m_musicOnceA = true;
                if (!m_longTrip && host != nullptr) host->playMusic(asset(k_speakerAMusic), false);
            }
            showSpeakerPanel(k_speakerA);
            playSpeakerIdle(k_speakerA);
        }
        // The guide idles for k_storyIdleMs before the clip. playNextStoryClip speaks the clip on
        // the top of the stack.
        m_storyClipTimer.start(k_storyIdleMs);
        break;
    }
    case k_phaseNewWorld:
        showSpeakerPanel(k_speakerB);
        speakAs(k_speakerB, pickPoolLine(k_poolNewWorld));
        break;
    case k_phaseQuestReminders:
        // A type-0 reminder has no line; the long trip speaks its own.
        if (m_reminderType != 0 && !m_longTrip) {
            showSpeakerPanel(k_speakerB);
            speakAs(k_speakerB, pickReminderLine(m_reminderType));
        }
        break;
    default:
        break;
    }
}

// Speaks the top clip without removing it. updatePhase pops the clip only after onVoiceFinished
// sets m_clipDone.
void WorldMapScreen::playNextStoryClip()
{
    if (m_mode != k_modePhases || m_phase != k_phaseStoryBreak || m_storyClips.empty()) return;
    speakAs(m_storySpeakers.back() ? k_speakerB : k_speakerA, m_storyClips.back());
}

void WorldMapScreen::endPhaseTutorial()
{
    hideSpeakerPanel(k_speakerB);
    hideSpeakerPanel(k_speakerA);
}

// The response to a finished line depends on the phase. In the story break it only sets m_clipDone
// for updatePhase. The first-gift line ends its phase, and endPhase then hides B's panel. Other
// lines hide both panels. In the done phase, the callback is also removed.
void WorldMapScreen::onVoiceFinished()
{
    m_voicePlaying = false;
    m_voiceEndPending = false;
    switch (m_phase) {
    case k_phaseDone:
        if (WorldMapServices* host = services(); host != nullptr) host->setVoiceFinishedCallback(nullptr);
        endPhaseTutorial();
        break;
    case k_phaseStoryBreak:
        m_clipDone = true;
        break;
    case k_phaseNewMapPiece:
        if (m_giftVoice) {
            m_giftVoice = false;
            endPhase();
            break;
        }
        endPhaseTutorial();
        break;
    default:
        endPhaseTutorial();
        break;
    }
}

// A true result means the press was used up, and onPointerDown returns. In the story break, every
// press stops the voice and advances to the next clip, even during an idle wait with no line
// playing. It returns false, so the press still reaches drag handling.
bool WorldMapScreen::skipVoiceLine()
{
    WorldMapServices* host = services();
    if (m_phase == k_phaseStoryBreak) {
        if (host != nullptr) host->stopVoice();
        onVoiceFinished();
        return false;
    }
    if (!m_voicePlaying) return false;
    if (host != nullptr) host->stopVoice();
    // The first gift holds its phase until the line ends: a stopped line
    // ends it too, or the map would wait for ever.
    if (m_phase == k_phaseNewMapPiece && m_giftVoice) {
        onVoiceFinished();
        return true;
    }
    // Outside the first gift, a cut line only hides B's panel. Hiding also clears m_voicePlaying.
    hideSpeakerPanel(k_speakerB);
    return true;
}

// Advances both guides' fades and any playing clip by the frame's elapsed time. m_panelHiding
// clears once neither sprite fade runs, which lets a frame that reaches full alpha show its sprite
// again.
void WorldMapScreen::updateGuidePanels(int32_t elapsed)
{
    for (int32_t s = 0; s < 2; ++s) {
        if (m_panelFrameFades[s].isActive()) m_panelFrameFades[s].update(elapsed);
        if (m_panelSpriteFades[s].isActive()) m_panelSpriteFades[s].update(elapsed);
        if (VideoSprite* sprite = speakerSprite(static_cast<Speaker>(s));
            sprite != nullptr && sprite->isPlaying())
            sprite->update(elapsed);
    }
    if (!m_panelSpriteFades[0].isActive() && !m_panelSpriteFades[1].isActive()) m_panelHiding = false;
}

// An empty pool gives an empty FRef, which speakAs treats as a line that ends on the next frame.
// For example, with five lines and a draw of 17, 17 % 5 = 2 picks the third line.
FRef WorldMapScreen::pickPoolLine(VoicePool pool)
{
    const std::vector<FRef>& lines = m_guideVoicePools[pool];
    if (lines.empty()) return {};
    return lines[static_cast<std::size_t>(GameRandom::rand()) % lines.size()];
}

// Types 1 and 2 each have their own pool. Type 3 uses the fixed line after quest 2 and its pool
// otherwise. Any other type gives an empty line.
FRef WorldMapScreen::pickReminderLine(int32_t questType)
{
    switch (questType) {
    case 1:
        return pickPoolLine(k_poolReminder1);
    case 2:
        return pickPoolLine(k_poolReminder2);
    case 3:
        return m_lastResult.questId == 2 ? asset(k_reminderType3Line) : pickPoolLine(k_poolReminder3);
    default:
        return {};
    }
}

// ---- the long trip ----

void WorldMapScreen::prepareLongTripPanels()
{
    // Each trip panel's layout position becomes its rest point. The left panel then moves to x =
    // -width and the right panel to x = screen width, off their edges, and startLongTrip slides
    // them back. The cover and the arrival image start transparent but visible.
    const FPointI size = screenSize();
    FWidget* panels[2] = {m_tripPanelLeft.get(), m_tripPanelRight.get()};
    for (int32_t i = 0; i < 2; ++i) {
        FWidget* panel = panels[i];
        if (panel == nullptr) continue;
        m_tripRestPoints[i] = {panel->rect().left, panel->rect().top};
        panel->setWidgetPosition(i == 0 ? -panel->width() : size.x, panel->rect().top);
        panel->setVisible(true);
        m_tripMoves[i].setTarget(panel);
    }
    for (FWidget* cover :
         {static_cast<FWidget*>(m_tripCover.get()), static_cast<FWidget*>(m_tripArrival.get())}) {
        if (cover == nullptr) continue;
        cover->setWidgetAlpha(0);
        cover->setVisible(true);
    }
    m_tripCoverFade.target = m_tripCover.get();
    m_tripArrivalFade.target = m_tripArrival.get();
}

// m_longTrip changes behaviour in many places: hovering stops, clicks only reach the active world,
// and A's music and the end-of-reminders music are skipped. The overlay comes to the front first,
// then the target world's label, tag and icon, so the world stays above the overlay.
void WorldMapScreen::startLongTrip(int32_t world)
{
    m_longTrip = true;
    m_dragEnabled = false;
    if (m_mapOverlay.get() != nullptr) m_mapOverlay->bringToFront();
    WorldMapNode& target = node(world, "the long trip");
    if (target.m_nameLabel.get() != nullptr) target.m_nameLabel->bringToFront();
    if (target.m_tag.get() != nullptr) target.m_tag->bringToFront();
    if (target.m_questIcon.get() != nullptr) target.m_questIcon->bringToFront();
    centerLeftOfLevel(world);
    for (int32_t i = 0; i < 2; ++i)
        m_tripMoves[i].start(m_tripRestPoints[i], k_tripMoveMs);
    // All sounds stop before the trip sound so that it plays alone.
    if (WorldMapServices* host = services(); host != nullptr) host->stopAllSounds();
    playSound(asset(k_tripSound));
}

// Runs when the panels reach their rest points. The cover fades in over them.
void WorldMapScreen::onTripPanelArrived()
{
    startAlphaFade(m_tripCoverFade, 255, k_tripFadeMs);
}

void WorldMapScreen::onTripCoverShown()
{
    // The same alpha test as the guide frame: this handler acts only when the cover fade has ended
    // at full alpha.
    if (m_tripCover.get() == nullptr || (m_tripCover->widgetColour() >> 24) != 255) return;
    const FPointI size = screenSize();
    // Hidden behind the opaque cover, the panels jump back off screen unseen. The arrival image
    // and the cover then cross-fade over 1250 ms.
    if (m_tripPanelLeft.get() != nullptr)
        m_tripPanelLeft->setWidgetPosition(-m_tripPanelLeft->width(), m_tripPanelLeft->rect().top);
    if (m_tripPanelRight.get() != nullptr)
        m_tripPanelRight->setWidgetPosition(size.x, m_tripPanelRight->rect().top);
    startAlphaFade(m_tripArrivalFade, 255, k_tripFadeMs);
    // Its end finds the cover clear and does nothing.
    startAlphaFade(m_tripCoverFade, 0, k_tripFadeMs);
}

// Guide B speaks the type-3 reminder when the arrival image is up, unless the quest scroll is
// already showing.
void WorldMapScreen::onTripArrivalShown()
{
    if (m_questScrollShown) return;
    showSpeakerPanel(k_speakerB);
    speakAs(k_speakerB, pickReminderLine(3));
}

void WorldMapScreen::updateLongTrip(int32_t elapsed)
{
    for (FMoveTween& move : m_tripMoves) {
        if (move.isActive()) move.update(elapsed);
    }
    if (m_tripArrivalFade.isActive()) m_tripArrivalFade.update(elapsed);
    // Each time the timer is found stopped, it restarts with a fresh random length, so gaps
    // between trip sounds vary.
    if (!m_tripSoundTimer.isActive()) {
        m_tripSoundTimer.start(k_tripSoundMs + GameRandom::rand() % k_tripSoundSpreadMs);
    } else {
        m_tripSoundTimer.update(elapsed);
    }
}

void WorldMapScreen::playLongTripSound()
{
    // The trip sound stays silent once the quest scroll is shown.
    if (!m_questScrollShown) playSound(asset(k_tripSound));
}
