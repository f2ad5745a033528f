/*
 * Passes the world map's requests on to the game module that owns this object. Most calls forward
 * straight to the module. The sound calls reach the module's sound channels only while sounds()
 * returns some; without them they do nothing, or return false or null. prepareScreen is the one
 * call with steps of its own: it readies the controller manager, the system cursor and player 0's
 * cursor for a screen.
 */
#include "game/app/ZibboWorldMapServices.h"

#include "game/app/ZibboUserInterface.h"
#include "game/core/ControllerManager.h"
#include "game/core/GameCursors.h"
#include "game/core/GameSession.h"
#include "game/core/GameSoundChannels.h"

#include "audio/FAudioNode.h"
#include "core/FApplication.h"
#include "graphics/FGraph.h"

GameSession* ZibboWorldMapServices::gameSession()
{
    // Only the raw pointer of the session handle leaves here; this call keeps no hold on the
    // session.
    return m_module.getGameSession().get();
}

GameParams* ZibboWorldMapServices::params()
{
    return m_module.params();
}

int32_t ZibboWorldMapServices::previousScreenKind() const
{
    return m_module.previousScreenKind();
}

bool ZibboWorldMapServices::isGamePaused() const
{
    return m_module.isGamePaused();
}

void ZibboWorldMapServices::playSound(const FRef& sound, int32_t volume)
{
    m_module.playSound(sound, volume);
}

void ZibboWorldMapServices::stopAllSounds()
{
    // This calls the channels directly rather than the module's own stopAllSounds; with no
    // channels there is nothing to stop.
    if (GameSoundChannels* sounds = m_module.sounds()) sounds->stopAllSounds();
}

void ZibboWorldMapServices::setPendingScreen(int32_t kind)
{
    m_module.setPendingScreen(kind);
}

void ZibboWorldMapServices::setScreen(int32_t kind, bool async)
{
    m_module.setScreen(kind, async);
}

void ZibboWorldMapServices::prepareScreen(FScreen* screen)
{
    ControllerManager& controllers = m_module.controllerManager();
    // The controller manager learns of the new screen before any cursor flag is set.
    controllers.setCurrentScreen(screen);
    // Controllers 0, 1, 3 and 4 are enabled; the record holds pointers 0 to 3.
    for (int32_t pointer : {0, 1, 3, 4}) {
        // The bound check skips any pointer at or past k_pointerCount, so the loop never writes
        // past the end of the record.
        if (pointer < ControllerManager::k_pointerCount) controllers.setCursorFlag(pointer, 1);
    }
    // The system cursor is shown only when a graphics service is registered in its slot.
    if (FGraph* graph = findService<FGraph>(k_slotGraphics)) graph->setSystemCursorVisible(true);
    // Player 0's default cursor is installed only when the module has made cursor states.
    if (GameCursors* cursors = m_module.cursors()) cursors->setDefaultCursor(0);
}

bool ZibboWorldMapServices::playVoice(const FRef& line)
{
    GameSoundChannels* sounds = m_module.sounds();
    const FRefT<FAudioNode> sound(line);
    // Returns false when there are no channels or the converted handle holds no audio node; true
    // only once the line is handed to the voice channel.
    if (sounds == nullptr || sound.get() == nullptr) return false;
    sounds->playVoice(sound, false);
    return true;
}

void ZibboWorldMapServices::stopVoice()
{
    if (GameSoundChannels* sounds = m_module.sounds()) sounds->stopVoice();
}

void ZibboWorldMapServices::setVoiceFinishedCallback(const FDelegate<void()>* callback)
{
    if (GameSoundChannels* sounds = m_module.sounds()) sounds->setVoiceFinishedCallback(callback);
}

const FDelegate<void()>* ZibboWorldMapServices::voiceFinishedCallback() const
{
    GameSoundChannels* sounds = m_module.sounds();
    // With no channels, callers get null, as if no callback had been set.
    return sounds != nullptr ? sounds->voiceFinishedCallback() : nullptr;
}

void ZibboWorldMapServices::playMusic(const FRef& track, bool loop)
{
    // A null track or missing channels means nothing plays and nothing reports it.
    if (GameSoundChannels* sounds = m_module.sounds(); sounds != nullptr && track.get() != nullptr)
        sounds->playMusic(FRefT<FAudioNode>(track), loop);
}

void ZibboWorldMapServices::stopAmbientSound()
{
    // Only the ambient channel stops; music, voice and effects go on.
    if (GameSoundChannels* sounds = m_module.sounds()) sounds->ambientChannel().stop();
}
