// The story mode screen over the game module's real sound channels: which
// character's line a find speaks, the late dialog lines a level without
// enough stars skips, the world's ambience that starts again when it ends,
// and the callbacks the level hands the module, which go with the level.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "audio/FAudioModule.h"
#include "core/FDelegate.h"
#include "engine/audio/AudioTestSupport.h"
#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/LevelTimer.h"
#include "game/core/SoundChannel.h"
#include "game/core/TaskType.h"
#include "game/gameplay/PauseHostScreen.h"
#include "game/gameplay/StoryAudio.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/worlds/NamedRefMap.h"
#include "game/worlds/WorldScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace gameplaytest;

namespace {

// Knows the story screens alive, and notes whether the voice-finished call
// was still set when the voice-done step ran.
class SoundTestScreen : public storytest::ScriptedStoryScreen<StoryModeScreen>
{
public:
    SoundTestScreen() { alive.insert(this); }
    ~SoundTestScreen() override { alive.erase(this); }
    void onVoiceDone() override
    {
        ZibboUserInterface* module = ZibboUserInterface::getInstance();
        callbackAtVoiceDone.push_back(module != nullptr && module->sounds() != nullptr &&
                                      module->sounds()->voiceFinishedCallback() != nullptr);
        StoryModeScreen::onVoiceDone();
    }

    static inline std::set<const SoundTestScreen*> alive;
    std::vector<bool> callbackAtVoiceDone;
};

// The audio service, held by a base listed before the level so that it goes
// after the game module; the layouts' samples are nodes the channels play.
struct StorySoundAudio
{
    StorySoundAudio() { GameplayScreenObjects::playableSamples = true; }
    ~StorySoundAudio() { GameplayScreenObjects::playableSamples = false; }

    std::unique_ptr<FAudioModule> audio;
};

// A level over the game module's sound channels (made once per test).
class StorySoundLevel : protected StorySoundAudio, protected storytest::StoryScreenLevel<SoundTestScreen>
{
protected:
    // A level of one quest of these tasks; its voice tasks say a line of the
    // screen's voice map with the small character.
    GameSoundChannels& startWithSound(std::vector<int> tasks, int questType = 1)
    {
        audio = std::make_unique<FAudioModule>();
        module.makeSoundChannels();
        EXPECT_TRUE(loadQuest({k_taskPictureSearch}, questType));
        GameDataText::QuestText quest;
        quest.type = questType;
        quest.tasks = std::move(tasks);
        std::string text = GameDataText::quest(quest);
        const std::string lines = "<SampleNames count=\"2\"><_0>Voice01</_0><_1>Voice02</_1></SampleNames>"
                                  "<UseLargeCharacter>true</UseLargeCharacter>";
        const std::string smallCharacterLine = "<SampleNames count=\"1\"><_0>KTQ_01_11_sm</_0></SampleNames>"
                                               "<UseLargeCharacter>false</UseLargeCharacter>";
        for (std::size_t at = text.find(lines); at != std::string::npos; at = text.find(lines))
            text.replace(at, lines.size(), smallCharacterLine);
        GameSession& play = session();
        play.loadGameStructure(xmlStream(GameDataText::gameData({{text}})));
        play.setMode(0);
        play.setCurrentWorld(0, &play.structure().worlds()[0]);
        play.selectQuest(questType);
        SoundTestScreen::nextScript = &script;
        module.showScreen(k_storyModeScreen);
        SoundTestScreen::nextScript = nullptr;
        module.take();
        return *module.sounds();
    }

    // The line on the voice channel comes to its end (as the mixer reports
    // it) and the module's next frame frees the channel.
    void endTheLine()
    {
        GameSoundChannels& sounds = *module.sounds();
        sounds.voiceChannel().onSoundEnded(0);
        sounds.finishEndedSounds();
    }

    const FAudioNode* speaking() { return module.sounds()->voiceChannel().sound().get(); }

    // Quits to the world map from the pause overlay, as a player does, and
    // lets the next screen come: the level's screen goes.
    void quitToTheWorldMap()
    {
        SoundTestScreen& s = screen();
        s.m_pauseOpen = true;
        s.onConfirmMessage(PauseHostScreen::k_quitToMapConfirmation);
        module.drain();
        module.frameConsumed();
        module.drain();
        module.framePresented();
        module.drain();
    }

    storytest::PassiveStoryScript script;
};

class StorySoundTest : public testing::Test, protected StorySoundLevel
{
};

std::set<const void*> assetsOf(const NamedAssetMap& table)
{
    std::set<const void*> assets;
    for (const auto& [name, asset] : table.entries())
        assets.insert(asset.get());
    return assets;
}

enum class Speaker { k_zibbo, k_vessa, k_starmantle, k_none };

struct FoundLineCase
{
    int32_t task;
    int32_t voiceKind;
    Speaker speaker;
};

class StoryFoundLineTest : public testing::TestWithParam<FoundLineCase>, protected StorySoundLevel
{
};

// A completed entry of a character search speaks a found line: Zibbo's in
// the search for Zibbo or for an entry of his, Vessa's pool for hers,
// Starmantle's for the others (with the talking pose until the line ends);
// other tasks send the timer particles and speak nothing.
TEST_P(StoryFoundLineTest, AFoundEntrySpeaksTheLineOfItsCharacter)
{
    const FoundLineCase c = GetParam();
    GameSoundChannels& sounds = startWithSound({c.task});
    SoundTestScreen& s = screen();
    s.update(16);
    ASSERT_EQ(session().getCurrentTaskType(), c.task);
    sounds.stopVoice();
    sounds.setVoiceFinishedCallback(nullptr);
    GameRandom::srand(7);
    s.sendTimerParticles(300, 550, c.voiceKind);
    const std::set<const void*> zibbo = assetsOf(s.m_zibboFoundVoices);
    const std::set<const void*> starmantle = assetsOf(s.m_starmantleFoundVoices);
    std::set<const void*> vessa;
    for (const FRef& line : s.vessaLinePool())
        vessa.insert(line.get());
    ASSERT_FALSE(zibbo.empty() || starmantle.empty() || vessa.empty());
    const void* line = speaking();
    switch (c.speaker) {
    case Speaker::k_zibbo:
        EXPECT_EQ(zibbo.count(line), 1u);
        break;
    case Speaker::k_vessa:
        EXPECT_EQ(vessa.count(line), 1u);
        break;
    case Speaker::k_starmantle:
        EXPECT_EQ(starmantle.count(line), 1u);
        break;
    case Speaker::k_none:
        EXPECT_EQ(line, nullptr);
        break;
    }
    // Only Starmantle talks with the small character until the line ends.
    EXPECT_EQ(sounds.voiceFinishedCallback() != nullptr, c.speaker == Speaker::k_starmantle);
    auto* character = dynamic_cast<CharacterVideoSprite*>(s.m_characterSprite.get());
    ASSERT_NE(character, nullptr);
    if (c.speaker == Speaker::k_starmantle) {
        EXPECT_EQ(character->poseKind(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(TasksAndVoiceKinds, StoryFoundLineTest,
                         testing::Values(FoundLineCase{k_taskFindZibbo, 2, Speaker::k_zibbo},
                                         FoundLineCase{k_taskFindVessa, 1, Speaker::k_zibbo},
                                         FoundLineCase{k_taskFindVessa, 2, Speaker::k_vessa},
                                         FoundLineCase{k_taskFindTuff, 2, Speaker::k_vessa},
                                         FoundLineCase{k_taskFindVessa, 3, Speaker::k_starmantle},
                                         FoundLineCase{k_taskFindStarmantle, 0, Speaker::k_starmantle},
                                         FoundLineCase{k_taskFindZibboSecondForm, 4, Speaker::k_starmantle},
                                         FoundLineCase{k_taskPictureSearch, 2, Speaker::k_none}));

struct LateLineCase
{
    std::vector<int> tasks;
    // Stars of the level timer not yet passed when the line starts.
    int stars;
    bool spoken;
};

class StoryLateLineTest : public testing::TestWithParam<LateLineCase>, protected StorySoundLevel
{
};

// A voice task with only voice tasks after it speaks its line only while the
// level still holds three stars; otherwise it is skipped and the play moves
// on. A voice task before a search always speaks.
TEST_P(StoryLateLineTest, ALateDialogLineIsSkippedUnderThreeStars)
{
    const LateLineCase c = GetParam();
    GameSoundChannels& sounds = startWithSound(c.tasks);
    SoundTestScreen& s = screen();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(timer, nullptr);
    while (timer->countStarsLeft() < c.stars)
        timer->addStar(0.95);
    ASSERT_EQ(timer->countStarsLeft(), c.stars);
    sounds.stopVoice();
    ASSERT_EQ(session().getCurrentTaskType(), k_taskVoiceThenSearch);
    s.update(16);
    const FRef* sample = s.m_voiceSamples.find("KTQ_01_11_sm");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(speaking() != nullptr && speaking() == sample->get(), c.spoken);
    EXPECT_EQ(sounds.voiceFinishedCallback() != nullptr, c.spoken);
}

INSTANTIATE_TEST_SUITE_P(StarsLeft, StoryLateLineTest,
                         testing::Values(LateLineCase{{k_taskVoiceThenSearch}, 2, false},
                                         LateLineCase{{k_taskVoiceThenSearch}, 3, true},
                                         LateLineCase{{k_taskVoiceThenSearch}, 4, true},
                                         LateLineCase{
                                             {k_taskVoiceThenSearch, k_taskPictureSearch}, 1, true}));

// The world's ambience starts again each time it ends by itself; stopped
// (the awards, the pause's quit), it stays quiet.
TEST_F(StorySoundTest, TheWorldsAmbienceStartsAgainEachTimeItEnds)
{
    GameSoundChannels& sounds = startWithSound({k_taskPictureSearch});
    SoundTestScreen& s = screen();
    s.update(16);
    const auto* scene = s.worldScene().as<WorldScene>();
    ASSERT_NE(scene, nullptr);
    const FAudioNode* ambience = FRefT<FAudioNode>(scene->getAmbientSound()).get();
    ASSERT_NE(ambience, nullptr);
    SoundChannel& channel = sounds.ambientChannel();
    ASSERT_EQ(channel.sound().get(), ambience) << "the level's music starts the ambience";
    for (int run = 0; run < 3; ++run) {
        channel.onSoundEnded(0);
        sounds.finishEndedSounds();
        EXPECT_EQ(channel.sound().get(), ambience) << run;
    }
    sounds.stopAllSounds();
    sounds.finishEndedSounds();
    EXPECT_FALSE(channel.hasSound());
}

struct LeftLineCase
{
    const char* name;
    std::vector<int> tasks;
};

class StoryLeftLineTest : public testing::TestWithParam<LeftLineCase>, protected StorySoundLevel
{
};

// A line whose end call the level handed the module (a Starmantle found
// line, a small-character dialog line) may still be playing when the player
// quits to the world map: its call goes with the level, so the world map's
// next line ends without reaching the gone screen.
TEST_P(StoryLeftLineTest, TheLevelsLineCallGoesWithItsScreen)
{
    const LeftLineCase c = GetParam();
    GameSoundChannels& sounds = startWithSound(c.tasks);
    SoundTestScreen& s = screen();
    s.update(16);
    if (session().getCurrentTaskType() == k_taskFindStarmantle) s.sendTimerParticles(300, 550, 3);
    ASSERT_NE(speaking(), nullptr);
    ASSERT_NE(sounds.voiceFinishedCallback(), nullptr) << "the line calls back at its end";
    const FRef scrollLine = *s.m_voiceSamples.find("KTQ_01_12_sm");
    const SoundTestScreen* level = &s;
    quitToTheWorldMap();
    ASSERT_EQ(SoundTestScreen::alive.count(level), 0u) << "the level's screen is gone";
    EXPECT_EQ(sounds.voiceFinishedCallback(), nullptr);
    // The world map's quest scroll speaks and its line ends.
    sounds.playVoice(FRefT<FAudioNode>(scrollLine), true);
    endTheLine();
    EXPECT_FALSE(sounds.voiceChannel().hasSound());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StoryLeftLineTest,
    testing::Values(LeftLineCase{"StarmantleFoundLine", {k_taskFindStarmantle}},
                    LeftLineCase{"SmallCharacterDialogLine", {k_taskVoiceThenSearch, k_taskPictureSearch}}),
    [](const testing::TestParamInfo<LeftLineCase>& info) { return std::string(info.param.name); });

// The ambience's end call goes with the level too: a screen that comes next
// and sets none of its own leaves none behind.
TEST_F(StorySoundTest, TheAmbiencesEndCallGoesWithItsScreen)
{
    GameSoundChannels& sounds = startWithSound({k_taskPictureSearch});
    ASSERT_NE(sounds.ambientEndedCallback(), nullptr);
    screen().storyAudio().releaseCallbacks();
    EXPECT_EQ(sounds.ambientEndedCallback(), nullptr);
    // Only its own: one another owner set stays.
    struct Listener
    {
        void ended() {}
    } other;
    auto* theirs = makeMemberDelegate(&other, &Listener::ended);
    auto* ours =
        makeMemberDelegate(static_cast<StoryModeScreen*>(&screen()), &StoryModeScreen::replayAmbientSound);
    screen().storyAudio().setAmbientEndedCallback(ours);
    sounds.setAmbientEndedCallback(theirs);
    const FDelegate<void()>* kept = sounds.ambientEndedCallback();
    screen().storyAudio().releaseCallbacks();
    EXPECT_EQ(sounds.ambientEndedCallback(), kept);
    sounds.setAmbientEndedCallback(nullptr);
    engineFree(ours);
    engineFree(theirs);
}

// A script whose step is running (its line spoken by the small character).
class RunningStepScript : public storytest::PassiveStoryScript
{
public:
    bool isRecordRunning() const override { return true; }
};

// The player's click on a running story step silences its line at once; the
// step closes 300 ms later.
TEST_F(StorySoundTest, AClosedStepsLineStopsAtTheClick)
{
    RunningStepScript running;
    GameSoundChannels& sounds = startWithSound({k_taskPictureSearch});
    SoundTestScreen& s = screen();
    s.setStoryScript(&running);
    sounds.playVoice(FRefT<FAudioNode>(*s.m_voiceSamples.find("KTQ_01_11_sm")), true);
    ASSERT_NE(speaking(), nullptr);
    s.m_closeRequest = true;
    s.update(16);
    EXPECT_EQ(speaking(), nullptr);
    EXPECT_TRUE(s.m_closeTimer.isActive());
    s.setStoryScript(&script);
}

// A release during the differences speaks for the line's end: the line's
// own end call is taken back first, so that its end cannot count again.
TEST_F(StorySoundTest, AReleaseDuringTheDifferencesTakesBackTheLinesEndCall)
{
    startWithSound({k_taskSpotDifferences}, 2);
    SoundTestScreen& s = screen();
    s.update(16);
    ASSERT_EQ(session().getCurrentTaskType(), k_taskSpotDifferences);
    auto* done = makeMemberDelegate(static_cast<StoryModeScreen*>(&s), &StoryModeScreen::onVoiceDone);
    s.storyAudio().setVoiceFinishedCallback(done);
    engineFree(done);
    s.callbackAtVoiceDone.clear();
    s.onPointerUp(0, 8, {300, 200});
    EXPECT_EQ(s.callbackAtVoiceDone, (std::vector<bool>{false}));
    endTheLine();
    EXPECT_EQ(s.callbackAtVoiceDone, (std::vector<bool>{false})) << "the line's end adds nothing";
}

} // namespace
