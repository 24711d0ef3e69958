/*
 * Runs the play inside Active: Idle takes switch clicks and the button, Shot plays the timed
 * result, Reward waits for the picture to be taken. Idle judges the switches at the press and
 * hands the verdict to Shot, so lamp, picture and model all follow that one answer. Shot and
 * Reward both leave through Init, which reads the model to choose what follows. Scene changes are
 * made under the puzzle's viewLock().
 */
#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23_active.h"

#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles::XRay
{
namespace
{
// Must stay above the names built from it: within one source file such constants are initialised
// in order of definition.
const std::string soundFolder = "/sound/sfx/minigames/pz23_x_ray/";
const std::string switchOffSound = soundFolder + "sfx_x-ray_switch_off";
const std::string switchOnSound = soundFolder + "sfx_x-ray_switch_on";
const std::string winSound = soundFolder + "sfx_x-ray_win";
const std::string wrongSound = soundFolder + "sfx_x-ray_wrong";

// A flight to the target, or the default answer without one.
Fini::Result hintAt(const std::optional<Vector2>& target, MinigameBase& puzzle, const HudEvents::HintRequested& event,
                    Fini::StateBase& state)
{
    if (!target)
        return puzzle.MinigameBase::react(event);
    // The hint is reported as used here just when there is a target to fly to.
    state.postEvent(HudEvents::PlayHintVfx(std::nullopt, *target));
    state.postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}
}

// Also entered after a wrong shot: the wrong picture, still sliding out or already there, is set
// to its end pose.
Idle::Idle() : puzzle_(ancestor<Puzzle>())
{
    const std::lock_guard lock(puzzle_.viewLock());
    puzzle_.showSettingSwitches();
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor, HudEvents::HintRequested>(
        desc);
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    Puzzle::Model& model = puzzle_.model();
    if (const std::optional<std::size_t> flipped = puzzle_.findSwitch(event.object))
    {
        // Chosen before the flip, while the model still holds the old state: a switch that is on
        // now is about to go off.
        puzzle_.playSound(model.isSwitchOn(*flipped) ? switchOffSound : switchOnSound);
        model.flipSwitch(*flipped);
        const std::lock_guard lock(puzzle_.viewLock());
        puzzle_.updateSwitchNodes();
        return Fini::Result::handled();
    }
    if (!puzzle_.isButton(event.object))
        return Fini::Result::unhandled();
    // Judged once, at the press. Sound, lamp and picture then agree.
    const bool correct = model.matchesSolution();
    puzzle_.playSound(correct ? winSound : wrongSound);
    // Must come before the transition, because Shot reads the parameters in its constructor.
    getFsm().setParameters(Shot::Parameters{correct});
    return transit<Shot>();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    // The button's whole picture counts, whatever lies over it.
    if (!puzzle_.findSwitch(event.object) && !puzzle_.hitsButton(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const HudEvents::HintRequested& event)
{
    // Points at the first switch that differs from the solution, or at the button once none does.
    const std::optional<std::size_t> wrong = puzzle_.model().firstWrongSwitch();
    const std::lock_guard lock(puzzle_.viewLock());
    return hintAt(wrong ? puzzle_.switchHintTarget(*wrong) : puzzle_.buttonHintTarget(), puzzle_, event, *this);
}

// Entered with the verdict Idle has set. The effect starts at once and the timer at one second, so
// the first lamp waits until that second has passed.
Shot::Shot() : puzzle_(ancestor<Puzzle>()), correct_(getFsm().getParameters<Parameters>()->correct)
{
    const std::lock_guard lock(puzzle_.viewLock());
    puzzle_.setShotEffect(true);
    puzzle_.retractRewards();
}

// Placed in the destructor so that the effect ends however the state is left, by a skip in
// mid-shot as well.
Shot::~Shot()
{
    const std::lock_guard lock(puzzle_.viewLock());
    puzzle_.setShotEffect(false);
}

void Shot::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Shot, FsmEvents::Update, EventContinue, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

// With a phaseTime of 1 the lamp lights after about one second, the picture slides out after two
// and the state is left after three. The timer restarts at the full second without carrying over
// the excess, so a phase can last up to one update longer. A timer at exactly 0 waits for another
// update.
Fini::Result Shot::react(const FsmEvents::Update& event)
{
    timer_ -= event.dt;
    if (!(timer_ < 0.0f))
        return Fini::Result::unhandled();
    const std::lock_guard lock(puzzle_.viewLock());
    if (phase_ == 0)
    {
        puzzle_.showLights(correct_, !correct_);
        phase_ = 1;
        timer_ = phaseTime;
    }
    else if (phase_ == 1)
    {
        puzzle_.showLights(false, false);
        if (correct_)
        {
            puzzle_.showCorrectReward(false);
            // Set while the picture is still sliding out. Init acts on it one phase later, when it
            // finds the model solved and the picture not yet taken.
            puzzle_.model().setSolved();
        }
        else
            puzzle_.showWrongReward(false);
        phase_ = 2;
        timer_ = phaseTime;
    }
    else
        // Handled before the next update: the timer need not start again.
        postEvent(EventContinue());
    return Fini::Result::unhandled();
}

// Both verdicts go this way. Init lies outside Active, so the whole play is left and entered anew.
Fini::Result Shot::react(const EventContinue&)
{
    return transit<Init>();
}

// Answered here so that no interactive cursor shows while clicks have no effect.
Fini::Result Shot::react(const LocationEvents::UpdateCursor& event)
{
    event.cursor->reset();
    return Fini::Result::handled();
}

Reward::Reward() : puzzle_(ancestor<Puzzle>()) {}

void Reward::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Reward, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor, HudEvents::HintRequested>(
        desc);
}

Fini::Result Reward::react(const MinigameEvents::Obj2dClick& event)
{
    if (!puzzle_.isCorrectReward(event.object))
        return Fini::Result::unhandled();
    // Marked before the transition, as Init would otherwise route straight back to this state. The
    // picture stays in view afterwards, because refreshScene() shows it for a solved model, taken
    // or not.
    puzzle_.model().setRewardTaken();
    {
        const std::lock_guard lock(puzzle_.viewLock());
        puzzle_.refreshScene();
    }
    return transit<Init>();
}

Fini::Result Reward::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!puzzle_.isCorrectReward(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Reward::react(const HudEvents::HintRequested& event)
{
    const std::lock_guard lock(puzzle_.viewLock());
    return hintAt(puzzle_.rewardHintTarget(), puzzle_, event, *this);
}
}
