/*
 * Turns elapsed time into calls on a view, so one run over a slot can be played without touching
 * the scene itself. planDamage first picks the fades due at the new locked count, and the
 * constructor times them against the line. After start arms the step timer, update advances the
 * line, then the outcome, then the damage and lamps. The line starts the outcome's timer, whose
 * end sets done_. The run goes on until done_ is set and no fade, tremble movement or queued lamp
 * remains.
 */
#include "game/src/spec/minigames/16_getting_the_address/fsm/device_run.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <algorithm>
#include <utility>

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
namespace
{
using Config = Gamecore::Puzzles::GettingTheAddress::Config;

DamageProcess fade(DamagePicture picture, const Config::DamageStage& stage, float from, float to, bool wholeSubtree)
{
    DamageProcess process{
        picture, stage.delay,
        ValueChanger<Vector1>(Vector1(from), Vector1(to), stage.duration > 0.0f ? 1.0f / stage.duration : 1.0f),
        wholeSubtree};
    // A fade of no time arrives at once.
    if (stage.duration <= 0.0f)
        process.alpha.setValue(Vector1(to));
    return process;
}

// Counts a timer down by dt, clamped to 0..full; true on the frame it runs out.
bool runsOut(float& timer, float dt, float full)
{
    // A timer already at zero reports false, so the end is seen once: 0.05 less a dt of 0.1
    // becomes 0 and gives true, and the next frame gives false.
    if (!(timer > 0.0f))
        return false;
    timer = std::min(std::max(timer - dt, 0.0f), full);
    return timer == 0.0f;
}

float share(float timer, float full)
{
    return std::clamp(timer / full, 0.0f, 1.0f);
}
}

DamagePlan planDamage(const DamageStages& stages, std::size_t lockedAfter, const DamagePictures& present)
{
    DamagePlan plan;
    const auto reached = [lockedAfter](const Config::DamageStage& stage) { return stage.threshold == lockedAfter; };
    const auto add = [&plan](DamageProcess process, const Config::DamageStage& stage) {
        plan.processes.push_back(std::move(process));
        plan.maxDuration = std::max(plan.maxDuration, stage.duration);
    };
    const Config::DamageStage& crack = stages.crack;
    if (reached(crack) && present.crack)
    {
        plan.crack = true;
        add(fade(DamagePicture::Crack, crack, 0.0f, 1.0f, false), crack);
    }
    const Config::DamageStage& deform = stages.deform;
    if (reached(deform) && present.deform)
    {
        plan.deform = true;
        add(fade(DamagePicture::Deform, deform, 0.0f, 1.0f, false), deform);
    }
    const Config::DamageStage& hot = stages.hot;
    if (reached(hot) && present.hot)
    {
        plan.hot = true;
        add(fade(DamagePicture::Hot, hot, 0.0f, 1.0f, true), hot);
    }
    const Config::DamageStage& melt = stages.melt;
    // Melting needs no picture to count as reached. The hot picture fades out while the melted
    // ones fade in, and the duration is still recorded below when no picture exists.
    if (reached(melt))
    {
        plan.melt = true;
        if (present.hot)
            add(fade(DamagePicture::Hot, melt, 1.0f, 0.0f, true), melt);
        if (present.melt1)
            add(fade(DamagePicture::Melt1, melt, 0.0f, 1.0f, false), melt);
        if (present.melt2)
            add(fade(DamagePicture::Melt2, melt, 0.0f, 1.0f, false), melt);
        plan.maxDuration = std::max(plan.maxDuration, melt.duration);
    }
    return plan;
}

// With two steps of 0.2 seconds and a longest fade of 0.5, the wait is 0.4 + 0.333 - 0.5, about
// 0.233 seconds. A result of zero or less lets the fades start on the first update.
DeviceRun::DeviceRun(DeviceRunSettings settings, DamagePlan damage)
    : settings_(std::move(settings)), processes_(std::move(damage.processes)),
      // The longest fade ends a third of a second after the line.
      damageDelay_(float(settings_.numSteps) * settings_.stepTime + 1.0f / 3.0f - damage.maxDuration),
      trembleAlpha_(Vector1(0.0f), Vector1(1.0f), trembleSpeed)
{
    if (settings_.finalSequence)
        numTotalLampsOnPath_ =
            std::size_t(std::count_if(settings_.brokenLampsOnPath.begin(), settings_.brokenLampsOnPath.end(),
                                      [](const std::string& name) { return !name.empty(); }));
}

void DeviceRun::start(DeviceRunView& view)
{
    view.showPathLineStep(0, true);
    stepTimer_ = settings_.stepTime;
}

bool DeviceRun::update(float dt, DeviceRunView& view)
{
    if (done_ && processes_.empty() && trembleAlpha_.isFinished(0.0f) && lampsToBreak_.empty())
        return false;
    // The line goes first, so an outcome timer it sets already loses this frame's dt in
    // updateOutcome.
    if (runsOut(stepTimer_, dt, settings_.stepTime))
        updateLine(view);
    updateOutcome(dt, view);
    updateDeviceDamage(dt, view);
    return true;
}

// Passes the current lamp, then lights the next. With two lamps and steps of 0.2 seconds, lamp 1
// lights at 0.2 and the outcome begins at 0.4. The step timer is not armed again then, so the line
// stays ended.
void DeviceRun::updateLine(DeviceRunView& view)
{
    view.showPathLineStep(step_, false);
    if (settings_.finalSequence && step_ < settings_.brokenLampsOnPath.size() &&
        !settings_.brokenLampsOnPath[step_].empty())
        addLampToBreakOnPath(settings_.brokenLampsOnPath[step_]);
    ++step_;
    if (!view.showPathLineStep(step_, true))
    {
        stepTimer_ = settings_.stepTime;
        return;
    }
    view.beginOutcome(settings_.outcome);
    // One timer is armed per run, and it must start above zero, because runsOut never reports the
    // end of a timer that starts at zero.
    switch (settings_.outcome)
    {
    case SlotOutcome::Right:
        symbolTimer_ = settings_.symbolShowingTime;
        break;
    case SlotOutcome::Wrong:
        wrongTimer_ = settings_.wrongSlotTime;
        break;
    case SlotOutcome::Empty:
        emptyTimer_ = settings_.emptySlotTime;
        break;
    }
}

void DeviceRun::updateOutcome(float dt, DeviceRunView& view)
{
    if (symbolTimer_ > 0.0f)
    {
        const bool over = runsOut(symbolTimer_, dt, settings_.symbolShowingTime);
        // The symbol comes in as the timer falls: with 1.0 of 1.5 seconds left it is a third
        // shown. The last frame shows exactly 1 before endOutcome is called.
        view.showSymbol(1.0f - share(symbolTimer_, settings_.symbolShowingTime));
        if (over)
        {
            view.endOutcome(SlotOutcome::Right);
            done_ = true;
        }
    }
    if (runsOut(emptyTimer_, dt, settings_.emptySlotTime))
    {
        view.endOutcome(SlotOutcome::Empty);
        done_ = true;
    }
    if (wrongTimer_ > 0.0f)
    {
        const bool over = runsOut(wrongTimer_, dt, settings_.wrongSlotTime);
        view.fadeWrongFoil(share(wrongTimer_, settings_.wrongSlotTime));
        if (over)
        {
            view.endOutcome(SlotOutcome::Wrong);
            done_ = true;
        }
    }
}

void DeviceRun::updateDeviceDamage(float dt, DeviceRunView& view)
{
    if (done_ && processes_.empty())
        trembleAlpha_.setTarget(Vector1(0.0f), false);
    trembleAlpha_.update(dt);
    view.showTremble(trembleAlpha_.current_.x);

    if (damageDelay_ > 0.0f)
        damageDelay_ -= dt;
    else
        for (auto process = processes_.begin(); process != processes_.end();)
        {
            if (process->delay > 0.0f)
                process->delay -= dt;
            else
                process->alpha.update(dt);
            // The view gets the picture before the finished process is erased, so it also receives
            // the final opacity.
            view.showDamage(*process);
            process = process->alpha.isFinished(0.0f) ? processes_.erase(process) : process + 1;
        }

    ORB_CHECK(settings_.finalSequence || lampsToBreak_.empty());
    for (auto lamp = lampsToBreak_.begin(); lamp != lampsToBreak_.end();)
    {
        // The lamps off the line wait for those on it, then burst one by one.
        if (!lamp->onPath_ && numLampsBrokenOnPath_ < numTotalLampsOnPath_)
            break;
        // Lamps on the line count down side by side, while the break below lets only the front one
        // of the others run. At a step of 0.2 seconds those burst about 0.5 seconds apart.
        lamp->timer -= dt;
        if (lamp->timer > 0.0f)
        {
            if (!lamp->onPath_)
                break;
            ++lamp;
            continue;
        }
        view.breakLamp(lamp->name);
        if (lamp->onPath_)
        {
            ++numLampsBrokenOnPath_;
            ORB_CHECK(numLampsBrokenOnPath_ <= numTotalLampsOnPath_);
        }
        lamp = lampsToBreak_.erase(lamp);
    }
}

void DeviceRun::addLampToBreakOnPath(const std::string& name)
{
    ORB_CHECK(settings_.finalSequence);
    // Lamps on the line must all be queued before the others, since updateDeviceDamage stops at
    // the first other lamp that has to wait.
    ORB_CHECK(lampsToBreak_.empty() || lampsToBreak_.back().onPath_);
    lampsToBreak_.push_back({name, true, onPathBreakDelay});
    // Burst and queued lamps together show whether this was the last on the line: with three in
    // total, one burst and two queued add up to 3, and the others join.
    if (lampsToBreak_.size() + numLampsBrokenOnPath_ != numTotalLampsOnPath_)
        return;
    std::vector<std::string> others = settings_.otherBrokenLamps;
    Random15::shuffle(others);
    for (std::string& other : others)
        lampsToBreak_.push_back({std::move(other), false, settings_.stepTime * otherBreakSteps});
}
}
