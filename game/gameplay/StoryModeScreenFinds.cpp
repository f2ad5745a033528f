// Finds and their effects: the found report, the lost photos' sound, the
// timer particles and the tier effect with its particle, the hint cursor,
// the wrong-hit penalty's end and the power-ups' effects on this screen;
// the found-item flow does the work.
#include "game/gameplay/StoryModeScreen.h"

#include "game/app/ZibboUserInterface.h"
#include "game/core/SearchableObject.h"
#include "game/gameplay/CoverPowerUpView.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/ParticleRecord.h"
#include "game/widgets/SearchableSprite.h"

ParticleRecord* StoryModeScreen::liveTierParticle()
{
    // The pool may have retired the particle since it was taken: a retired
    // record is never written again.
    if (m_tierParticle != nullptr && !m_tierParticle->active) m_tierParticle = nullptr;
    return m_tierParticle;
}

void StoryModeScreen::onCharacterHeld(bool held)
{
    m_characterHeld = held;
    ParticleRecord* particle = liveTierParticle();
    if (particle == nullptr || m_tierPool.get() == nullptr || m_tierGroup.get() == nullptr) return;
    m_tierPool->release(*m_tierGroup, particle);
    m_tierParticle = nullptr;
}

void StoryModeScreen::setTierParticle(ParticleRecord* particle)
{
    m_tierParticle = particle;
}

void StoryModeScreen::commitFind(int32_t player, SearchableSprite& sprite)
{
    if (SearchableObject* item = sprite.item()) item->markFound(player);
}

void StoryModeScreen::playStagedFoundSequence(SearchableSprite& sprite)
{
    playSpecialFoundAnimation(sprite);
}

void StoryModeScreen::playFoundEffect(int32_t player, int32_t taskType, SearchableSprite& sprite)
{
    CommonUIScreen::playFoundEffect(player, taskType, sprite);
}

void StoryModeScreen::reportSpriteFound(int32_t player, SearchableSprite& sprite)
{
    m_foundFlow.reportSpriteFound(player, sprite);
}

void StoryModeScreen::lostPhotoFound()
{
    // Finds within the timer's 500 ms share the one sound at its end.
    if (!m_photoTimer.isActive()) m_photoTimer.start(k_photoSoundMs);
}

void StoryModeScreen::onPhotoFound()
{
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance())
        module->playSound(m_photoSound, k_soundLevel);
}

void StoryModeScreen::sendTimerParticles(int32_t x, int32_t y, int32_t voiceKind)
{
    m_foundFlow.sendTimerParticles(x, y, voiceKind);
}

void StoryModeScreen::playTierEffect(int32_t tier)
{
    m_foundFlow.playTierEffect(tier);
}

void StoryModeScreen::setHintCursor(bool on)
{
    m_foundFlow.setHintCursor(on);
}

void StoryModeScreen::setPanelPassThrough(bool on)
{
    m_foundFlow.setPanelPassThrough(on);
}

void StoryModeScreen::endWrongHitPenalty(int32_t player)
{
    m_foundFlow.endWrongHitPenalty(player);
}

void StoryModeScreen::toggleFlip(int32_t)
{
    m_foundFlow.toggleFlip();
}

void StoryModeScreen::addComboStep()
{
    m_foundFlow.addComboStep();
}

void StoryModeScreen::playThrowEffect(int32_t player)
{
    CommonUIScreen::playThrowEffect(player);
    CoverPowerUpView::crackInSlot(*this, player);
}

void StoryModeScreen::startImpactBurst(int32_t x, int32_t y)
{
    m_foundFlow.startImpactBurst(x, y);
}

void StoryModeScreen::startCoverStream(int32_t)
{
    m_foundFlow.startCoverStream();
}

void StoryModeScreen::startCaughtBurst(int32_t x, int32_t y)
{
    m_foundFlow.startCaughtBurst(x, y);
}

void StoryModeScreen::playSpecialFoundAnimation(SearchableSprite& sprite)
{
    m_foundFlow.playSpecialFoundAnimation(sprite);
}

void StoryModeScreen::onSpecialFoundAnimationDone()
{
    m_foundFlow.onSpecialFoundAnimationDone();
}

void StoryModeScreen::startSwapSparkles()
{
    m_foundFlow.startSwapSparkles();
}

void StoryModeScreen::grantRandomNegativePowerUp()
{
    m_foundFlow.grantRandomNegativePowerUp();
}

void StoryModeScreen::onGameReady()
{
    m_foundFlow.onGameReady();
}
