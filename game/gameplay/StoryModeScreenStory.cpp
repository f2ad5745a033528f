// The story's hooks: the events, the dialog's lines and speaker, the story
// steps, the tasks, the interrupt sequence and the fade-swap's ends; the
// story teller, the story tasks and the interrupt sequence do the work.
#include "game/gameplay/StoryModeScreen.h"

#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/WidgetGeometry.h"

// Thin hooks that hand the story's work to the teller's dialog, the task runner in m_tasks and the
// interrupt sequence, so callers elsewhere in the screen reach them through one place. The dialog
// hooks do nothing, or return an empty reference or list, while no teller is set. A few hooks read
// state themselves: the task type for an interrupt task, and the listener's step for an interrupt
// sequence.
void StoryModeScreen::playStoryCue()
{
    GameSession* play = session();
    const LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr;
    // The cue sounds only at combo level 1; with no session or timer it stays silent.
    if (timer != nullptr && timer->comboLevel() == 1) playScreenSound(m_storyCueSound);
}

bool StoryModeScreen::raiseStoryEvent(int32_t event)
{
    return m_tasks.raiseStoryEvent(event);
}

void StoryModeScreen::onVoiceDone()
{
    if (m_teller != nullptr) m_teller->dialog().onVoiceDone();
}

void StoryModeScreen::speakWithSpeaker(const FRef& sample)
{
    if (m_teller != nullptr) m_teller->dialog().speakWithSpeaker(sample);
}

void StoryModeScreen::hideSpeaker()
{
    if (m_teller != nullptr) m_teller->dialog().hideSpeaker();
}

void StoryModeScreen::replayReminderVoice()
{
    if (m_teller != nullptr) m_teller->dialog().replayReminderVoice();
}

void StoryModeScreen::cancelReminderVoice()
{
    if (m_teller != nullptr) m_teller->dialog().cancelReminderVoice();
}

void StoryModeScreen::playVoiceLine(const FRef& sound)
{
    if (m_teller != nullptr) m_teller->dialog().playVoiceLine(sound);
}

void StoryModeScreen::playRandomComment()
{
    if (m_teller != nullptr) m_teller->dialog().playRandomComment();
}

FRef StoryModeScreen::pickInterruptLine()
{
    // With no teller the caller gets an empty reference and must handle it.
    return m_teller != nullptr ? m_teller->dialog().pickInterruptLine() : FRef();
}

void StoryModeScreen::completeStoryStep()
{
    // Without a script there is no running step to close.
    if (m_script == nullptr) return;
    // Our own teller closes the step with its panel, art and chaining; a
    // script given from outside only has its record closed.
    if (m_teller != nullptr && m_script == &m_teller->script())
        m_teller->closeRecord(true);
    else
        m_script->closeRunning();
}

bool StoryModeScreen::isInterruptTaskActive() const
{
    const int32_t task = currentTaskType();
    // The range is inclusive, so it relies on the task types from k_taskFindStarmantle to
    // k_taskFindTuff being numbered next to each other.
    return task >= k_taskFindStarmantle && task <= k_taskFindTuff;
}

void StoryModeScreen::dismissClickCover()
{
    m_interruptSequence.dismissClickCover();
}

void StoryModeScreen::checkInterruptTimeout()
{
    m_interruptSequence.checkTimeout();
}

void StoryModeScreen::spawnInterruptItem()
{
    m_interruptSequence.spawnItem();
}

void StoryModeScreen::endInterrupt(bool timedOut)
{
    m_interruptSequence.end(timedOut);
}

void StoryModeScreen::onTaskStepDone()
{
    // A step runs only once set-up has bound the listener to a generator; before that the call is
    // ignored.
    if (m_listener != nullptr && m_listener->generator != nullptr) storyTaskStep(*m_listener);
}

bool StoryModeScreen::isInterruptSequenceActive() const
{
    // A missing listener reads as step -1, so the sequence counts as inactive; only steps 1 to 3
    // count as running.
    const int32_t step = m_listener != nullptr ? m_listener->step : -1;
    return step == 1 || step == 2 || step == 3;
}

const std::vector<FRef>& StoryModeScreen::vessaLinePool() const
{
    // A static empty list lets the returned reference stay valid when there is no teller.
    static const std::vector<FRef> none;
    return m_teller != nullptr ? m_teller->dialog().vessaLines() : none;
}

void StoryModeScreen::onSwapMidpoint()
{
    startSwapSparkles();
}

void StoryModeScreen::onSwapDone()
{
    if (ParticleEmitter* sparkles = m_foundFlow.emitter(FoundItemFlow::k_swap)) sparkles->stop();
    // Hidden now, it must not stay over the widgets it was brought above.
    if (FWidget* swap = m_fadeSwap.get()) sendToBack(*swap);
    // Undimming is skipped when no dimmer was built.
    if (m_dimmer.get() != nullptr) setDimmed(false, 0);
}

void StoryModeScreen::onCancel()
{
    // The close event reaches the story before the base class handles the cancel.
    raiseStoryEvent(k_storyCloseEvent);
    CommonUIScreen::onCancel();
}

void StoryModeScreen::onSearchListReady()
{
    m_tasks.onSearchListReady();
}

void StoryModeScreen::startTask()
{
    m_tasks.startTask();
}

void StoryModeScreen::endTask()
{
    m_tasks.endTask();
}

void StoryModeScreen::startSwapAnimation()
{
    m_tasks.startSwapAnimation();
}

void StoryModeScreen::setLevelTimerPaused(bool paused)
{
    m_tasks.setLevelTimerPaused(paused);
}
