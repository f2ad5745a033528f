// The story mode screen as the host of its awards ceremony and of its small
// character: the ceremony's items and the character's two clip sets come
// from the story layout, the failure presentation ends through its button,
// and the character plays the clips of its quest type's set from the start.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "audio/FAudioModule.h"
#include "core/FDelegate.h"
#include "engine/audio/AudioTestSupport.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/LevelTimer.h"
#include "game/core/SoundChannel.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryAudio.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FLayoutBinding.h"
#include "ui/FadeTween.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace gameplaytest;

namespace {

using AwardsTestScreen = storytest::ScriptedStoryScreen<StoryModeScreen>;

std::string storyAwardsTestText(const FRef& text)
{
    const FString* string = text.as<FString>();
    return string != nullptr ? string->toUtf8() : std::string();
}

class StoryAwardsTest : public testing::Test, protected storytest::StoryScreenLevel<AwardsTestScreen>
{
protected:
    void start(std::vector<int> tasks, int questType = 1)
    {
        startScripted(script, std::move(tasks), questType);
        ASSERT_NE(module.getGameSession().get(), nullptr);
    }

    template <class Done> bool runUntil(Done done, int32_t frames = 400, int32_t ms = 16)
    {
        for (int32_t i = 0; i < frames && !done(); ++i)
            screen().update(ms);
        return done();
    }

    AwardsViewport* viewport() { return dynamic_cast<AwardsViewport*>(screen().m_awardsViewport.get()); }
    CharacterVideoSprite* character()
    {
        return dynamic_cast<CharacterVideoSprite*>(screen().m_characterSprite.get());
    }

    storytest::PassiveStoryScript script;
};

TEST_F(StoryAwardsTest, TheCeremonysItemsComeFromTheStoryLayout)
{
    start({18});
    AwardsTestScreen& s = screen();
    ASSERT_NE(viewport(), nullptr);
    // The viewport finds its host through the screen it sits on.
    EXPECT_EQ(dynamic_cast<AwardsHost*>(viewport()->getScreen()), static_cast<AwardsHost*>(&s));
    const AwardsHost::Items& items = s.getAwardsItems();
    EXPECT_TRUE(s.awards().hasWidgets());
    EXPECT_EQ(items.darkening.get(), s.m_awardsFace.get());
    EXPECT_EQ(items.title.get(), s.m_awardsTitle.get());
    EXPECT_EQ(static_cast<FWidget*>(items.presenter.get()), s.m_awardsPresenter.get());
    EXPECT_EQ(static_cast<FWidget*>(items.banner.get()), s.m_awardsBanner.get());
    EXPECT_EQ(items.hiddenLabel.get(), s.m_awardsStars.get());
    EXPECT_EQ(items.failureButton.get(), s.m_awardsFailureButton.get());
    // Every item the ceremony plays or draws is there.
    for (const FRef* media :
         {static_cast<const FRef*>(&items.presenterVideoQuestType1),
          static_cast<const FRef*>(&items.presenterVideo), static_cast<const FRef*>(&items.failurePicture),
          static_cast<const FRef*>(&items.awardClip), static_cast<const FRef*>(&items.particleImage),
          static_cast<const FRef*>(&items.jingle), static_cast<const FRef*>(&items.loopMusic),
          static_cast<const FRef*>(&items.failureSound), static_cast<const FRef*>(&items.titleFont),
          static_cast<const FRef*>(&items.failureTitleFont)})
        EXPECT_NE(media->get(), nullptr);
    EXPECT_NE(items.jingle.get(), items.loopMusic.get());
    EXPECT_EQ(items.loopMusic.get(), s.m_awardsMusic.get());
    EXPECT_EQ(items.awardClip.get(), s.m_awardClip.get());
    // The titles by stars, and the failure's texts.
    EXPECT_EQ(items.titles[3].toUtf8(), storyAwardsTestText(s.m_awardsTitle3));
    EXPECT_EQ(items.titles[3].toUtf8(), "Three stars!");
    for (const FString& title : items.titles)
        EXPECT_FALSE(title.toUtf8().empty());
    EXPECT_FALSE(items.failureTitle.toUtf8().empty());
    EXPECT_EQ(items.failureCaption.toUtf8(), "Next");
    // The seven named lines of quest type 1, and the lines of the others.
    EXPECT_EQ(items.namedVoices.size(), std::size(AwardsViewport::k_namedVoices));
    for (const char* name : AwardsViewport::k_namedVoices) {
        const auto found = items.namedVoices.find(name);
        ASSERT_NE(found, items.namedVoices.end()) << name;
        EXPECT_NE(found->second.get(), nullptr) << name;
    }
    EXPECT_EQ(items.generalVoices.size(), 3u);
}

TEST_F(StoryAwardsTest, AFailedLevelShowsTheFailureAndItsButtonEndsTheTaskOnce)
{
    start({18});
    AwardsTestScreen& s = screen();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_LT(timer->countStarsLeft(), 3);
    FLayoutButton* button = dynamic_cast<FLayoutButton*>(s.m_awardsFailureButton.get());
    ASSERT_NE(button, nullptr);
    // Before the ceremony the button does nothing.
    s.onAwardsFailureButton(*button);
    EXPECT_FALSE(s.m_endImage->isVisible());

    ASSERT_TRUE(runUntil([&] { return s.m_awardsViewport->isVisible(); }, 20));
    ASSERT_NE(viewport(), nullptr);
    EXPECT_TRUE(viewport()->isActive());
    EXPECT_TRUE(viewport()->isFailure());
    EXPECT_TRUE(s.isPauseBlocked());
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(s.m_awardsStars->isVisible());
    EXPECT_EQ(s.m_awardsTitle->text().toUtf8(), storyAwardsTestText(s.m_awardsFailureTitle));
    // The failure waits for its button however long it shows.
    runUntil([] { return false; }, 100, 50);
    EXPECT_FALSE(s.m_endImage->isVisible());

    s.onAwardsFailureButton(*button);
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(s.m_endImage->isVisible());
    // A second click (the button already hidden) ends nothing more.
    const int32_t task = session().getCurrentTaskType();
    s.onAwardsFailureButton(*button);
    EXPECT_EQ(session().getCurrentTaskType(), task);
}

// A layout without one of the widgets the ceremony moves cannot present it:
// the level ends without the ceremony instead of stopping at it.
TEST_F(StoryAwardsTest, ALayoutWithoutTheCeremonysWidgetsEndsTheLevelWithoutIt)
{
    start({18});
    AwardsTestScreen& s = screen();
    s.m_awardsBanner = FRefT<FImageWidget>();
    s.awards().fillItems(s);
    EXPECT_FALSE(s.awards().hasWidgets());
    ASSERT_TRUE(runUntil([&] { return s.m_endImage->isVisible(); }, 40));
    EXPECT_FALSE(s.m_awardsViewport->isVisible());
    ASSERT_NE(viewport(), nullptr);
    EXPECT_FALSE(viewport()->isActive());
}

// The speaker's fades go on while the awards show: a speaker going down as
// the ceremony opens does not stay half faded behind it.
TEST_F(StoryAwardsTest, TheSpeakersFadesGoOnDuringTheAwards)
{
    start({18});
    AwardsTestScreen& s = screen();
    ASSERT_TRUE(runUntil([&] { return s.m_awardsViewport->isVisible(); }, 40));
    FWidget& portrait = *s.m_portrait;
    portrait.setWidgetAlpha(255);
    WidgetFadeTween& fade = s.storyTeller()->dialog().firstFade();
    fade.target = &portrait;
    fade.delay = 0;
    fade.start(0, 300);
    runUntil([] { return false; }, 20, 20);
    EXPECT_EQ(portrait.widgetColour() >> 24, 0u);
    EXPECT_FALSE(fade.isActive());
}

// The quest type picks the character's set: quest type 1 the alternate one.
class StoryCharacterClipsTest : public StoryAwardsTest, public testing::WithParamInterface<int>
{
};

TEST_P(StoryCharacterClipsTest, TheCharacterPlaysTheClipsOfItsQuestTypesSet)
{
    start({0}, GetParam());
    AwardsTestScreen& s = screen();
    const bool alternate = GetParam() == 1;
    CharacterVideoSprite* sprite = character();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isAttached());
    EXPECT_EQ(sprite->isAlternateSet(), alternate);
    // Attached at set-up: the idle clip of its set plays.
    const FRef idle = alternate ? s.m_altCharacterIdleClip : s.m_characterClip;
    ASSERT_NE(idle.get(), nullptr);
    EXPECT_EQ(sprite->video().get(), idle.get());
    EXPECT_TRUE(sprite->isPlaying());

    // Every clip of the set is a clip of its own; the alternate set has no
    // lead-in, pose 2 hold or pose 6.
    using Clip = CharacterClipHost;
    for (Clip::Clip which : {Clip::k_idle, Clip::k_pose1, Clip::k_leadIn, Clip::k_pose2Hold, Clip::k_pose3,
                             Clip::k_pose4, Clip::k_pose5, Clip::k_pose6}) {
        const bool lacking =
            alternate && (which == Clip::k_leadIn || which == Clip::k_pose2Hold || which == Clip::k_pose6);
        EXPECT_EQ(s.characterClip(alternate, which).get() == nullptr, lacking) << which;
    }
    EXPECT_NE(s.characterClip(false, Clip::k_pose1).get(), s.characterClip(true, Clip::k_pose1).get());

    // The worried pose plays its clip; the clip ends and repeats until the
    // idle pose comes back.
    sprite->playPose(4, true);
    EXPECT_EQ(sprite->video().get(), s.characterClip(alternate, Clip::k_pose4).get());
    for (int i = 0; i < 40; ++i)
        sprite->update(83);
    EXPECT_EQ(sprite->video().get(), s.characterClip(alternate, Clip::k_pose4).get());
    EXPECT_TRUE(sprite->isPlaying());
    sprite->playPose(0, true);
    EXPECT_EQ(sprite->video().get(), idle.get());
}

INSTANTIATE_TEST_SUITE_P(QuestTypes, StoryCharacterClipsTest, testing::Values(0, 1));

TEST_F(StoryAwardsTest, TheReactionStepsInAndBackOutToIdle)
{
    start({0}, 0);
    AwardsTestScreen& s = screen();
    CharacterVideoSprite* sprite = character();
    ASSERT_NE(sprite, nullptr);
    using Clip = CharacterClipHost;
    sprite->playPose(6, false);
    EXPECT_EQ(sprite->video().get(), s.characterClip(false, Clip::k_leadIn).get());
    EXPECT_EQ(sprite->queuedClips(), 3u);
    // Lead-in, the reaction and the lead-in backwards each end; then idle.
    bool sawReaction = false;
    for (int i = 0; i < 200 && sprite->video().get() != s.m_characterClip.get(); ++i) {
        sprite->update(83);
        sawReaction = sawReaction || sprite->video().get() == s.characterClip(false, Clip::k_pose6).get();
    }
    EXPECT_TRUE(sawReaction);
    EXPECT_EQ(sprite->video().get(), s.m_characterClip.get());
}

// The sound channels over an audio service without a device; held by a base
// listed before the level so that it goes after the game module.
struct StoryAwardsAudio
{
    std::unique_ptr<FAudioModule> audio;
};

class StoryAwardsSoundTest : public testing::Test,
                             protected StoryAwardsAudio,
                             protected storytest::StoryScreenLevel<AwardsTestScreen>
{
protected:
    struct Listener
    {
        void ended() {}
    };
    // Hands `listener`'s end to the voice channel, as a screen does.
    static void listen(GameSoundChannels& sounds, Listener& listener)
    {
        FDelegate<void()>* ended = makeMemberDelegate(&listener, &Listener::ended);
        sounds.setVoiceFinishedCallback(ended);
        engineFree(ended);
    }

    // The ceremony of a won level, with real sound channels under it.
    GameSoundChannels* startTheCeremonyWithSound()
    {
        audio = std::make_unique<FAudioModule>();
        module.makeSoundChannels();
        startScripted(script, {18}, 1);
        return module.sounds();
    }

    storytest::PassiveStoryScript script;
};

// The voice-finished call the ceremony hands out (through the screen's
// audio) is taken back, and one that the next screen (active before this one
// goes) put there is left alone.
TEST_F(StoryAwardsSoundTest, TheCeremonyTakesBackOnlyItsOwnVoiceCall)
{
    GameSoundChannels* sounds = startTheCeremonyWithSound();
    ASSERT_NE(sounds, nullptr);
    StoryAwards& awards = screen().awards();
    StoryAudio& audio = screen().storyAudio();
    Listener ceremony;
    Listener nextScreen;

    FDelegate<void()>* ended = makeMemberDelegate(&ceremony, &Listener::ended);
    awards.setVoiceFinishedCallback(ended);
    engineFree(ended);
    ASSERT_NE(sounds->voiceFinishedCallback(), nullptr);
    audio.releaseCallbacks();
    EXPECT_EQ(sounds->voiceFinishedCallback(), nullptr) << "its own call is taken back";

    ended = makeMemberDelegate(&ceremony, &Listener::ended);
    awards.setVoiceFinishedCallback(ended);
    engineFree(ended);
    listen(*sounds, nextScreen);
    const FDelegate<void()>* theirs = sounds->voiceFinishedCallback();
    audio.releaseCallbacks();
    EXPECT_EQ(sounds->voiceFinishedCallback(), theirs) << "the next screen keeps its call";
    sounds->setVoiceFinishedCallback(nullptr);
}

// Likewise the end call of the ceremony's music: the next screen may start
// its own track on the same channel, with its own end call, before the
// ceremony goes.
TEST_F(StoryAwardsSoundTest, TheCeremonyTakesBackOnlyItsOwnMusicEndCall)
{
    GameSoundChannels* sounds = startTheCeremonyWithSound();
    ASSERT_NE(sounds, nullptr);
    StoryAwards& awards = screen().awards();
    Listener ceremony;
    Listener nextScreen;
    const FRefT<FAudioNode> track =
        audiotest::makeSource(audiotest::makeBuffer(std::vector<std::int16_t>(4410 * 2, 1000), 2));
    // The music channel the ceremony's call went to.
    const auto ceremonysChannel = [&]() -> SoundChannel* {
        for (SoundChannel* channel : {&sounds->musicChannel1(), &sounds->musicChannel2()})
            if (channel->endCallback() != nullptr) return channel;
        return nullptr;
    };

    FDelegate<void()>* ended = makeMemberDelegate(&ceremony, &Listener::ended);
    awards.playMusic(track, false, ended);
    SoundChannel* channel = ceremonysChannel();
    ASSERT_NE(channel, nullptr);
    awards.clearMusicEndCallback();
    EXPECT_EQ(channel->endCallback(), nullptr) << "its own call is taken back";

    awards.playMusic(track, false, ended);
    engineFree(ended);
    channel = ceremonysChannel();
    ASSERT_NE(channel, nullptr);
    FDelegate<void()>* theirs = makeMemberDelegate(&nextScreen, &Listener::ended);
    channel->setEndCallback(theirs);
    engineFree(theirs);
    const FDelegate<void()>* kept = channel->endCallback();
    awards.releaseCallbacks();
    EXPECT_EQ(channel->endCallback(), kept) << "the next screen keeps its call";
    channel->setEndCallback(nullptr);
}

} // namespace
