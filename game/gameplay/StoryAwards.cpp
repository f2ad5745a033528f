/*
 * Runs the story screen's side of the awards ceremony. fillItems copies widgets, clips, sounds,
 * fonts and title strings out of the layout into the host items the viewport reads. The sound
 * calls reach the game module's channels and do nothing when no module or channel is there. The
 * music end call is remembered as its channel plus the channel's count of end-call sets at
 * hand-over, so releaseCallbacks (also run by the destructor) clears it only while no later set
 * has replaced it. Voice-finished calls go through the screen's StoryAudio, which takes them back
 * itself.
 */
#include "game/gameplay/StoryAwards.h"

#include "ScreenLayout29.h"
#include "audio/FAudioNode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSoundChannels.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SoundChannel.h"
#include "game/gameplay/StoryAudio.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FButton.h"
#include "ui/FFont.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

#include <array>

namespace {

// Null when no game module is running; otherwise the module's sounds(). Every caller tests the
// result before using it.
GameSoundChannels* storyAwardsChannels()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    return module != nullptr ? module->sounds() : nullptr;
}

// A reference that does not resolve to an FString gives an empty string instead of failing, so a
// missing title shows blank.
FString storyAwardsText(const FRef& text)
{
    const FString* string = text.as<FString>();
    return string != nullptr ? *string : FString();
}

} // namespace

// Without this, the music channel would keep an end call into a ceremony that no longer exists.
StoryAwards::~StoryAwards()
{
    releaseCallbacks();
}

void StoryAwards::fillItems(const ScreenLayout29& layout)
{
    AwardsHost::Items& items = m_items;
    items.darkening = layout.m_awardsFace;
    items.title = layout.m_awardsTitle;
    // The presenter is assigned only when the layout made it a VideoSprite; for any other kind
    // this item is not assigned at all.
    if (dynamic_cast<VideoSprite*>(layout.m_awardsPresenter.get()) != nullptr)
        items.presenter = FRefT<VideoSprite>(FRef(layout.m_awardsPresenter));
    items.banner = FRefT<FWidget>(FRef(layout.m_awardsBanner));
    items.hiddenLabel = layout.m_awardsStars;
    items.failureButton = layout.m_awardsFailureButton;
    // Quest type 1 is presented by guide speaker A, the others by speaker B.
    items.presenterVideoQuestType1 = FRefT<FVideo>(layout.m_speakerAClip2);
    items.presenterVideo = FRefT<FVideo>(layout.m_speakerBClip2);
    items.failurePicture = FRefT<FImage>(layout.m_awardsFailurePicture);
    items.awardClip = FRefT<FVideo>(layout.m_awardClip);
    items.particleImage = FRefT<FImage>(layout.m_tierSparkle);
    items.jingle = FRefT<FAudioNode>(layout.m_awardsJingle);
    items.loopMusic = FRefT<FAudioNode>(layout.m_awardsMusic);
    items.failureSound = FRefT<FAudioNode>(layout.m_awardsFailureSound);
    items.titleFont = FRefT<FFont>(layout.m_awardsTitleFont);
    items.failureTitleFont = FRefT<FFont>(layout.m_awardsFailureTitleFont);
    // Six fixed title references, filled by index into items.titles; each missing or non-string
    // entry becomes an empty string.
    const std::array<const FRef*, 6> titles = {&layout.m_awardsTitle0, &layout.m_awardsTitle1,
                                               &layout.m_awardsTitle2, &layout.m_awardsTitle3,
                                               &layout.m_awardsTitle4, &layout.m_awardsTitle5};
    for (std::size_t n = 0; n < titles.size(); ++n)
        items.titles[n] = storyAwardsText(*titles[n]);
    items.failureTitle = storyAwardsText(layout.m_awardsFailureTitle);
    items.failureCaption = storyAwardsText(layout.m_awardsFailureCaption);
    // Cleared first so a second fill keeps no voices from an earlier one; only names whose sample
    // is non-empty are stored, so an absent voice is simply missing from the map.
    items.namedVoices.clear();
    for (const char* name : AwardsViewport::k_namedVoices) {
        const FRef* voice = layout.m_voiceSamples.find(name);
        if (voice != nullptr && voice->get() != nullptr) items.namedVoices[name] = FRefT<FAudioNode>(*voice);
    }
    items.generalVoices.clear();
    // Keys follow the slot, not the count of voices present: with voice 2 empty, voices 1 and 3
    // are filed under keys 1 and 3, and key 2 is absent.
    int32_t key = k_firstGeneralVoiceKey;
    for (const FRef* voice : {&layout.m_awardsVoice1, &layout.m_awardsVoice2, &layout.m_awardsVoice3}) {
        if (voice->get() != nullptr) items.generalVoices[key] = FRefT<FAudioNode>(*voice);
        ++key;
    }
}

void StoryAwards::centreTitle(int32_t width)
{
    // Integer centring: width 800 and a title 301 wide give x = (800 - 301) / 2 = 249. The top
    // stays as laid out, and a title wider than width gets a negative x.
    if (FLabel* title = m_items.title.get())
        title->setWidgetPosition((width - title->width()) / 2, title->rect().top);
}

bool StoryAwards::hasWidgets() const
{
    // Only the widget items are checked; clips, sounds and fonts may be empty and the ceremony
    // still counts as complete.
    return m_items.darkening.get() != nullptr && m_items.title.get() != nullptr &&
           m_items.presenter.get() != nullptr && m_items.banner.get() != nullptr &&
           m_items.hiddenLabel.get() != nullptr && m_items.failureButton.get() != nullptr;
}

bool StoryAwards::isQuestCompleted(int32_t questId)
{
    // A missing module, profile manager or current profile answers false instead of failing.
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    ProfileManager* profiles = module != nullptr ? module->profileManager() : nullptr;
    PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    return profile != nullptr && profile->isQuestCompleted(questId);
}

void StoryAwards::playMusic(const FRefT<FAudioNode>& music, bool loop, const Callback* onEnded)
{
    GameSoundChannels* channels = storyAwardsChannels();
    // Without sound channels (or a track) no end callback will ever come.
    if (channels == nullptr || music.get() == nullptr) return;
    // The end call is set on the channel that playMusic returns, after play starts, replacing
    // whatever end call it had.
    SoundChannel& channel = channels->playMusic(music, loop);
    channel.setEndCallback(onEnded);
    m_musicChannel = &channel;
    // Notes whether a call was handed over and the channel's set count, which includes this set; a
    // later set raises the count, and clearMusicEndCallback compares against it.
    m_musicCallback.take(onEnded != nullptr, channel.endCallbackSets());
}

void StoryAwards::clearMusicEndCallback()
{
    // The end call is cleared only while the count still matches. The pointer and ticket are
    // dropped either way, so a second call does nothing.
    if (m_musicChannel != nullptr && m_musicCallback.isStillOurs(m_musicChannel->endCallbackSets()))
        m_musicChannel->setEndCallback(nullptr);
    m_musicChannel = nullptr;
    m_musicCallback.drop();
}

void StoryAwards::playVoice(const FRefT<FAudioNode>& voice)
{
    // Static: it forwards to StoryAudio's static call and needs no instance.
    StoryAudio::playVoice(voice);
}

void StoryAwards::setVoiceFinishedCallback(const Callback* callback)
{
    // Goes through the screen's StoryAudio, so that object's release takes this call back, not
    // releaseCallbacks here.
    m_audio.setVoiceFinishedCallback(callback);
}

void StoryAwards::stopAllSounds()
{
    // Does nothing without a running module.
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance()) module->stopAllSounds();
}

void StoryAwards::stopAmbientSound()
{
    // Stops only the ambience channel, and only when channels exist.
    if (GameSoundChannels* channels = storyAwardsChannels()) channels->ambientChannel().stop();
}

void StoryAwards::releaseCallbacks()
{
    // Only the music end call is this object's to take back; voice calls are released by
    // StoryAudio.
    clearMusicEndCallback();
}
