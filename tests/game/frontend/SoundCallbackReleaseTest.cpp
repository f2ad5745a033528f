// The screens that listen for the end of a sound (the legal notice's first
// track, the text sequence's and the prologue's voices) stop listening when
// they are destroyed, and leave alone what the screen after them registered:
// a sound that ends later must neither call into a screen that is gone nor
// lose the call of the screen that is there.

#include "game/frontend/MenuTestSupport.h"

#include "engine/audio/AudioTestSupport.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/ScreenKind.h"
#include "game/frontend/GameModeScreen.h"
#include "game/frontend/LegalScreen.h"
#include "game/frontend/TextSequenceScreen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace frontendtest;

namespace {

class SoundCallbackReleaseTest : public testing::Test, protected MenuFixture
{
protected:
    SoundCallbackReleaseTest()
    {
        addSoundChannels();
        sounds = module.sounds();
    }

    // The screen of `kind`, made as the game's factory makes it; not yet
    // activated.
    template <class Screen> FRefT<Screen> make(int32_t kind)
    {
        FRefT<FScreen> screen = factory.createScreen(kind);
        EXPECT_NE(dynamic_cast<Screen*>(screen.get()), nullptr);
        screen->setWidgetRect({0, 0, 800, 600});
        return FRefT<Screen>(screen);
    }
    // The text sequence with nothing to play: its voices and music are left
    // out, since the screen files hold no playable sounds, and it listens for
    // the voice's end all the same.
    FRefT<TextSequenceScreen> activeTextSequence()
    {
        FRefT<TextSequenceScreen> screen = make<TextSequenceScreen>(k_textSequenceScreen);
        for (FRef& voice : screen->m_voices)
            voice = FRef();
        screen->m_sequenceMusic = FRef();
        screen->onActivate();
        return screen;
    }
    // What a voice line of the prologue registers while it plays.
    void listenAsThePrologue(GameModeScreen& prologue)
    {
        FDelegate<void()>* ended = makeMemberDelegate(&prologue, &GameModeScreen::onVoiceFinished);
        sounds->setVoiceFinishedCallback(ended);
        engineFree(ended);
    }
    // Every end callback the sound channels still hold, the voice channel's
    // own (which the channels keep for themselves) left out.
    std::vector<const SoundChannel*> channelsWithCallbacks()
    {
        std::vector<const SoundChannel*> held;
        sounds->forEachChannel([&](SoundChannel& channel) {
            if (&channel != &sounds->voiceChannel() && channel.endCallback() != nullptr)
                held.push_back(&channel);
        });
        return held;
    }

    GameSoundChannels* sounds = nullptr;
};

TEST_F(SoundCallbackReleaseTest, EachListeningScreenStopsListeningWhenDestroyed)
{
    ASSERT_NE(sounds, nullptr);
    {
        // The legal notice waits for its first track on the channel it plays on.
        FRefT<LegalScreen> legal = make<LegalScreen>(k_legalScreen);
        legal->m_musicTrack1 =
            audiotest::makeSource(audiotest::makeBuffer(std::vector<int16_t>(44100 * 2, 100), 2));
        legal->onActivate();
        ASSERT_EQ(channelsWithCallbacks().size(), 1u);
    }
    EXPECT_TRUE(channelsWithCallbacks().empty());

    {
        FRefT<TextSequenceScreen> sequence = activeTextSequence();
        ASSERT_NE(sounds->voiceFinishedCallback(), nullptr);
    }
    EXPECT_EQ(sounds->voiceFinishedCallback(), nullptr);

    {
        FRefT<GameModeScreen> prologue = make<GameModeScreen>(k_gameModeScreen);
        listenAsThePrologue(*prologue);
    }
    EXPECT_EQ(sounds->voiceFinishedCallback(), nullptr);
}

// The module switches screens by activating the new one before the old one
// goes: the old one's destructor must not take the new one's callback.
TEST_F(SoundCallbackReleaseTest, TheCallbackOfTheScreenThatFollowsStays)
{
    ASSERT_NE(sounds, nullptr);
    FRefT<TextSequenceScreen> sequence = activeTextSequence();
    FRefT<GameModeScreen> prologue = make<GameModeScreen>(k_gameModeScreen);
    listenAsThePrologue(*prologue);
    sequence.release();
    ASSERT_NE(sounds->voiceFinishedCallback(), nullptr);
    // Still the prologue's: a voice end reaches the live screen.
    const auto* bound =
        dynamic_cast<const FMemberDelegate<GameModeScreen, void()>*>(sounds->voiceFinishedCallback());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->object(), static_cast<void*>(prologue.get()));
    prologue.release();
    EXPECT_EQ(sounds->voiceFinishedCallback(), nullptr);
}

} // namespace
