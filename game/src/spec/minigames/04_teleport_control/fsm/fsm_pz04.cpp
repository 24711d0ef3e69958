/*
 * Runs a puzzle in which switches light coloured pipes and lamps once a power button is on, and
 * keeps the scene nodes in step with the device model. Clicks change the model first, then
 * refreshDevice copies it to the nodes and restarts blink timers, and animateDevice advances those
 * timers on each update of Active. When the model is solved and no pipe is still flickering,
 * Active goes back to Init, which also leads to SolvedIdle, where the final particles start and
 * the device fades to its solved alpha. Puzzle is the ancestor of the states and holds the node
 * views, timers and buzz sound they share. Scene nodes belong to the section's view, so the event
 * paths that change them hold its view lock.
 */
#include "game/src/spec/minigames/04_teleport_control/fsm/fsm_pz04.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray_events.h"
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/helpers/particle_set.h"
#include "game/src/helpers/scene_helpers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <cstdio>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::TeleportControl
{
namespace
{
using Gamecore::Puzzles::TeleportControl::Config;

const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::TeleportControl::registration());
const CrcString anyClickDeviceOff = reactiveId("teleport_control", "any_click_device_off");
const CrcString pipeBroken = reactiveId("teleport_control", "pipe_broken");
const CrcString symbolsClick = reactiveId("teleport_control", "symbols_click");
const CrcString tuned = reactiveId("teleport_control", "tuned");
const Fini::StateRegistrations<Puzzle, Init, Active, SolvedIdle, Solved> stateRegistrations;

// The trailing slash matters, because playSound appends the bare sound name directly.
const std::string soundFolder = "/sound/sfx/minigames/pz04_teleport_control/";
constexpr float kBuzzFade = 0.3f;
constexpr float kSolvedFadeSpeed = 0.5f;
// refreshScreenEffect expects the game's current effect to be either this or kGrayEffect.
constexpr int kNoEffect = 0;
constexpr int kGrayEffect = 100;

// Returns null for an empty name, an unknown node or a node that is not a 2D object, so callers
// must accept a missing node.
SceneObject2d* findObject(SceneNode& root, const std::string& name)
{
    SceneNode* node = name.empty() ? nullptr : root.findNode(CrcString(name.c_str()));
    return node ? node->asObject2d() : nullptr;
}

void show(SceneObject2d* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}
}

// The cast gives null when the model is of another type. The puzzle then stays inert: no nodes are
// collected, and the reactions test device_ before using it. Helpers such as getCurrentAlpha and
// refreshPipe do not test it and rely on their callers.
Puzzle::Puzzle() : device_(dynamic_cast<Model*>(getModel()))
{
    glintIdleTime_ = ancestor<Location>().getLocationsConfig().objectGlintsPlayerIdleTime;
    glintTimer_ = glintIdleTime_;
    if (!device_)
        return;
    // The views must be collected before the refresh that fills them. The refresh is instant, so a
    // device entered with its power on appears lit without replaying the flicker.
    setupNodes();
    refreshDevice(true, false);
    if (device_->isPowerOn())
        sfxBuzzId_ = playSound("sfx_devise_buzz", true);
    refreshScreenEffect();
}

Puzzle::~Puzzle()
{
    // The buzz is looped and would not end by itself; the id is set only while it plays.
    if (sfxBuzzId_)
        getGame().getRoot().stopSfx(*sfxBuzzId_, kBuzzFade);
    if (device_ && device_->getConfig().isGray())
        postEvent(LocationEvents::SwitchScreenEffect(kGrayEffect));
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dPress,
                       MinigameEvents::Obj2dUnpress, MinigameEvents::Obj2dClick, HudEvents::HintRequested>(desc);
}

// Fills the view lists in the same order as the config, since list positions serve as model
// indices later. A node that is not found is still stored as null, so the entries after it keep
// their index. If the view is not ready, the lists stay empty and the later loops do nothing.
void Puzzle::setupNodes()
{
    Gamecore::Section* section = getSection();
    const std::lock_guard viewLock(section->getViewLock());
    if (!section->isViewInited() || !section->getScene())
        return;
    SceneNode& root = section->getScene()->getWorld();
    const Config& config = device_->getConfig();
    symbols_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("symbols_clue"), root);
    // Made transparent, not hidden: the click reaction still compares the clicked object with this
    // node.
    if (symbols_)
        symbols_->setAlphaBase(0.0f);
    for (std::size_t p = 0; p < config.getPipes().size(); ++p)
    {
        const Config::Pipe& pipe = config.getPipes()[p];
        pipes_.push_back({findObject(root, pipe.node), 0.0f, config.findSwitchOfPipe(p), pipe.broken, false});
    }
    for (const Config::Lamp& lamp : config.getLamps())
        lamps_.push_back({findObject(root, lamp.node)});
    for (std::size_t k = 1; k <= config.getSwitches().size(); ++k)
    {
        // Node names count from 1 while the model counts from 0, so switch_1_on belongs to index
        // 0.
        const int number = int(k);
        switches_.push_back({Helpers::getSceneNodeSoftChecked<SceneObject2d>("switch_%d_on", number, root),
                             Helpers::getSceneNodeSoftChecked<SceneObject2d>("switch_%d_off", number, root),
                             Helpers::getSceneNodeSoftChecked<SceneObject2d>("switch_%d_mask", number, root)});
    }
    buttonOn_ = findObject(root, config.getButtonOnNode());
    buttonOff_ = findObject(root, config.getButtonOffNode());
    powerPipe_.node = findObject(root, config.getPowerPipeNode());
    glow_ = root.findNode(CrcString("glow_fx"));
}

bool Puzzle::isBlinkLit(float time) const
{
    return device_->getConfig().getBlink().isLit(time);
}

float Puzzle::getCurrentAlpha() const
{
    const Config& config = device_->getConfig();
    return device_->isFinished() ? config.getAlphaSolved() : config.getAlphaOn();
}

// Brings the nodes in line with the model, so the model must be changed before the call. With
// instant set, lamps and pipes jump to their final look. With switchingOff set, lamps take their
// new colour at once and hidden pipes lose their remaining particles. Calling it again without a
// model change restarts no blink, because unchanged lamps and pipes are skipped.
void Puzzle::refreshDevice(bool instant, bool switchingOff)
{
    const bool power = device_->isPowerOn();
    const float stopTime = device_->getConfig().getBlink().stopTime;
    for (std::size_t k = 0; k < switches_.size(); ++k)
    {
        show(switches_[k].on, device_->isSwitchOn(k));
        show(switches_[k].off, !device_->isSwitchOn(k));
    }
    if (glow_)
        ParticleMesh::setEmittingRecursive(*glow_, power);
    show(buttonOn_, power);
    show(buttonOff_, !power);
    // The idle glint is attached to this node, so its emission has to stop once the power is on.
    if (power && buttonOff_)
        ParticleMesh::setEmitting(*buttonOff_, false);

    for (std::size_t l = 0; l < lamps_.size(); ++l)
    {
        LampView& lamp = lamps_[l];
        const std::uint32_t color = device_->getConfig().getMixColor(device_->getLampMix(l));
        // Without the colour test every refresh would restart the flicker of lamps that did not
        // change.
        if (!lamp.node || color == lamp.currentColor)
            continue;
        if (!instant && !switchingOff)
        {
            // The new colour flickers in over the old one.
            lamp.previousColor = lamp.currentColor;
        }
        else
        {
            // With both colours equal, animateDevice shows the same colour in lit and unlit
            // phases, so nothing flickers. In the other branch a lamp going from A to B keeps A as
            // previous and alternates between the two.
            lamp.previousColor = color;
            lamp.node->setColor(color);
        }
        lamp.currentColor = color;
        lamp.blinkTime = instant ? stopTime : 0.0f;
        // A black mix means no light reaches the lamp; it is hidden, and animateDevice then skips
        // it.
        lamp.node->setVisible(color != Config::kBlack);
    }
    for (std::size_t p = 0; p < pipes_.size(); ++p)
        refreshPipe(pipes_[p], power && device_->isPipeOn(p), instant, switchingOff);
    // Follows the power alone, and keeps its particles even when the device is switching off.
    refreshPipe(powerPipe_, power, instant, false);
}

// Starts or ends a pipe's display, but only when its visibility really changes, so a refresh
// caused by another switch does not disturb a flicker in progress.
void Puzzle::refreshPipe(PipeView& pipe, bool shown, bool instant, bool clearParticles) const
{
    if (!pipe.node || pipe.node->isVisible() == shown)
        return;
    pipe.node->setVisible(shown);
    // A pipe that is to flicker starts at alpha 0, and updatePipe raises it on a lit phase.
    pipe.node->setAlphaBase(shown && instant ? getCurrentAlpha() : 0.0f);
    // Zero tells updatePipe that the blink has not begun and its sound is due. Starting at
    // stopTime skips the flicker; a broken pipe shown that way trips its switch on its first
    // update.
    pipe.blinkTime = instant ? device_->getConfig().getBlink().stopTime : 0.0f;
    if (clearParticles)
        ParticleMesh::clearParticlesRecursive(*pipe.node);
}

// Expects the view lock to be held. updatePipe may call refreshDevice in the middle of the first
// loop, which is fine as long as refreshing changes entries of pipes_ and never adds or removes
// any.
void Puzzle::animateDevice(float dt)
{
    for (PipeView& pipe : pipes_)
        updatePipe(pipe, dt);
    for (LampView& lamp : lamps_)
    {
        if (!lamp.node || !lamp.node->isVisible())
            continue;
        lamp.blinkTime += dt;
        lamp.node->setColor(isBlinkLit(lamp.blinkTime) ? lamp.currentColor : lamp.previousColor);
        lamp.node->setAlphaBase(getCurrentAlpha());
    }
    updatePipe(powerPipe_, dt);
}

// blinkTime has two uses. For a visible pipe it is the time since the flicker began; for a hidden
// pipe whose switch is on it is the time left thrown without effect. Both start from zero.
void Puzzle::updatePipe(PipeView& pipe, float dt)
{
    if (!pipe.node)
        return;
    const float stopTime = device_->getConfig().getBlink().stopTime;
    if (!pipe.node->isVisible())
    {
        if (!pipe.switchId || !device_->isSwitchOn(*pipe.switchId))
        {
            pipe.blinkTime = 0.0f;
            return;
        }
        // Thrown while the device is off: it springs back, without a sound.
        pipe.blinkTime += dt;
        // With a reset time of 2 and updates of 0.5, the fourth update brings the timer to 2 and
        // throws the switch back. Switches left on when the power is cut return the same way.
        if (pipe.blinkTime < device_->getConfig().getSwitchAutoResetTime())
            return;
        pipe.blinkTime = 0.0f;
        device_->setSwitch(*pipe.switchId, false);
        refreshDevice(false, true);
        return;
    }
    // The exact comparison works because zero is assigned, not computed, and the addition below
    // moves the timer off it.
    if (pipe.blinkTime == 0.0f)
        playSound(pipe.broken ? "sfx_pipe_fail" : "sfx_pipe_launch");
    // The update that crosses stopTime still sets the alpha, and later ones return here. With
    // stopTime 1 and updates of 0.75, the timer goes to 0.75, then 1.5, and the alpha chosen at
    // 1.5 remains.
    if (pipe.blinkTime > stopTime)
        return;
    pipe.blinkTime += dt;
    // A sound pipe takes this path on each step; a broken one takes it only until stopTime and
    // then fails below.
    if (!pipe.broken || pipe.blinkTime < stopTime)
    {
        pipe.node->setAlphaBase(isBlinkLit(pipe.blinkTime) ? getCurrentAlpha() : 0.0f);
        return;
    }
    if (!pipe.switchId)
    {
        // Nothing to throw back: it stays lit.
        if (!pipe.failLogged)
            ORB_LOG_ERROR("%s: broken pipe without a switch stays lit", className().c_str());
        // Limits the error to one log entry per pipe, should this branch be reached again.
        pipe.failLogged = true;
        pipe.node->setAlphaBase(getCurrentAlpha());
        return;
    }
    // The switch must be off in the model before refreshDevice reads it, or the refresh would find
    // nothing to change.
    device_->setSwitch(*pipe.switchId, false);
    playSound("sfx_switch");
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(pipeBroken));
    refreshDevice(false, true);
}

// Sets one alpha on pipes, lamps and power pipe, whether visible or not. It would fight with
// animateDevice, which writes the same alphas, so the two belong to different states.
void Puzzle::setDeviceAlpha(float alpha)
{
    for (const PipeView& pipe : pipes_)
        if (pipe.node)
            pipe.node->setAlphaBase(alpha);
    for (const LampView& lamp : lamps_)
        if (lamp.node)
            lamp.node->setAlphaBase(alpha);
    if (powerPipe_.node)
        powerPipe_.node->setAlphaBase(alpha);
}

bool Puzzle::isBlinking() const
{
    const float stopTime = device_->getConfig().getBlink().stopTime;
    // Uses the same limit as updatePipe: at exactly stopTime a pipe still has one step to run,
    // which may trip a broken one. Lamps and the power pipe are not waited for.
    for (const PipeView& pipe : pipes_)
        if (pipe.node && pipe.node->isVisible() && pipe.blinkTime <= stopTime)
            return true;
    return false;
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    if (!device_)
        return Fini::Result::unhandled();
    // Counts down the delay set by refreshScreenEffect and posts once: with a delay of 1 and
    // updates of 0.5, the second update reaches zero and the block is skipped from then on. Zero
    // means nothing is pending.
    if (grayTimer_ > 0.0f)
    {
        grayTimer_ -= event.dt;
        if (grayTimer_ <= 0.0f)
            postEvent(LocationEvents::SwitchScreenEffect(kNoEffect));
    }
    if (!buttonOff_)
        return Fini::Result::unhandled();
    if (device_->isPowerOn())
    {
        // Keeping the timer full means a whole idle period passes after the power goes off before
        // the button glints.
        glintTimer_ = glintIdleTime_;
        return Fini::Result::unhandled();
    }
    glintTimer_ -= event.dt;
    if (glintTimer_ <= 0.0f)
    {
        if (const ParticleSetPtr glint = ParticleSet::createFromFile(device_->getConfig().getGlintParticle()))
        {
            // The lock covers just the attachment, so the particle file is loaded without holding
            // it.
            const std::lock_guard viewLock(getSection()->getViewLock());
            glint->attachStartStops(*buttonOff_);
        }
        // Restarted even if loading failed, so the next attempt waits a full period instead of
        // coming on every update.
        glintTimer_ = glintIdleTime_;
    }
    return Fini::Result::unhandled();
}

std::optional<std::size_t> Puzzle::findSwitchByNode(const SceneObject2d* node) const
{
    // Only the mask node counts as the clickable area. The null test is needed because a missing
    // mask is stored as null and would otherwise match a click on no object.
    for (std::size_t k = 0; k < switches_.size(); ++k)
        if (node && switches_[k].mask == node)
            return k;
    return std::nullopt;
}

bool Puzzle::isButton(const SceneObject2d* node) const
{
    return node && (node == buttonOn_ || node == buttonOff_);
}

Fini::Result Puzzle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!device_ || (!findSwitchByNode(event.object) && !isButton(event.object)))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Puzzle::react(const MinigameEvents::Obj2dClick& event)
{
    if (!device_)
        return Fini::Result::handled();
    const std::lock_guard viewLock(getSection()->getViewLock());
    if (const std::optional<std::size_t> k = findSwitchByNode(event.object))
    {
        playSound("sfx_switch");
        // Read before the model changes, as it also becomes the switchingOff flag: turning a
        // switch off changes lamps at once, turning it on lets them flicker.
        const bool wasOn = device_->isSwitchOn(*k);
        device_->setSwitch(*k, !wasOn);
        refreshDevice(false, wasOn);
        // Posted ahead of the tooltip below, so that the old bubbles are cleared and not the new
        // one.
        postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
        // The switch that tunes it is answered by the game's solved line.
        if (!device_->isPowerOn())
            postEvent(TopmostBubbleEvents::ShowReactiveTooltip(anyClickDeviceOff));
        return Fini::Result::handled();
    }
    if (isButton(event.object))
    {
        togglePowerButton();
        return Fini::Result::handled();
    }
    if (device_->isPowerOn())
        return Fini::Result::unhandled();
    // Both pointers can be null, and without the first test a click on no object would count as
    // the symbols.
    const bool symbols = event.object && event.object == symbols_;
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(symbols ? symbolsClick : anyClickDeviceOff));
    return Fini::Result::handled();
}

// Flips the power with all that depends on it: sounds, the game variable, the model, the nodes and
// the screen effect. The game variable and the device's own flag must change together. Callers
// hold the view lock.
void Puzzle::togglePowerButton()
{
    if (buttonOff_)
        buttonOff_->setAlphaBase(1.0f);
    const bool on = !device_->isPowerOn();
    Gamecore::Model& game = getGame().getModel();
    if (on)
    {
        playSound("sfx_devise_launch");
        game.setVariable(powerVariable, Gamecore::VariableVal(true));
        ORB_CHECK(!sfxBuzzId_);
        // Overwriting a live id would leave the old loop playing with nothing left to stop it by.
        if (sfxBuzzId_)
            getGame().getRoot().stopSfx(*sfxBuzzId_, kBuzzFade);
        sfxBuzzId_ = playSound("sfx_devise_buzz", true);
    }
    else
    {
        playSound("sfx_device_shut");
        ORB_CHECK(sfxBuzzId_);
        if (sfxBuzzId_)
            getGame().getRoot().stopSfx(*sfxBuzzId_, kBuzzFade);
        // Cleared so that neither the destructor nor the next toggle acts on a sound already
        // stopped.
        sfxBuzzId_.reset();
        game.setVariable(powerVariable, Gamecore::VariableVal(false));
    }
    // Must come before the two refreshes, since both read the power from the model.
    device_->setPowerOn(on);
    refreshDevice(false, !on);
    postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
    refreshScreenEffect();
}

// Compares the power with the effect the game currently has. Power on under gray plays the
// transition and leaves the removal to the timer in Update; power on without gray needs nothing.
void Puzzle::refreshScreenEffect()
{
    if (!device_->getConfig().isGray())
        return;
    const auto effect = int(getGame().getModel().getScreenEffect());
    ORB_CHECK_AS(effect == kNoEffect || effect == kGrayEffect,
                 "(currentEffect == SET_None) || (currentEffect == SSET_Gray)");
    const bool on = device_->isPowerOn();
    if (on && effect == kGrayEffect)
    {
        postEvent(ScreenEffectGrayEvents::Play());
        grayTimer_ = device_->getConfig().getGrayDisableTime();
    }
    else if (!on && effect == kNoEffect)
    {
        postEvent(LocationEvents::SwitchScreenEffect(kGrayEffect));
        grayTimer_ = 0.0f;
    }
    else if (!on && effect == kGrayEffect)
    {
        // Covers power cut before the delay has run out: with a delay of 2 and a cut after 1, the
        // effect is still gray, and clearing the timer stops the pending switch to no effect.
        grayTimer_ = 0.0f;
        postEvent(ScreenEffectGrayEvents::Reset());
    }
}

// Points at the off button until the power is on, then at the switch the model suggests. Needs a
// device, and reads nodes, so the view lock must be held.
std::optional<Vector2> Puzzle::hintTarget() const
{
    const SceneObject2d* node = buttonOff_;
    if (device_->isPowerOn())
    {
        const std::optional<std::size_t> k = device_->findHintSwitch();
        if (!k)
        {
            ORB_LOG_ERROR("%s: can't find a suitable switch for hint - wrong config???", className().c_str());
            return std::nullopt;
        }
        // Takes whichever of the two switch nodes is currently shown. The size test covers a view
        // whose nodes were never collected.
        node = *k < switches_.size() ? (device_->isSwitchOn(*k) ? switches_[*k].on : switches_[*k].off) : nullptr;
    }
    if (!node)
        return std::nullopt;
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    // Adds the section's offset to the node position: x 120 in a section whose left is 300 gives
    // 420.
    return Vector2(node->getPosition().x + float(rect.left), node->getPosition().y + float(rect.top));
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (!device_ || device_->isSolved())
        return MinigameBase::react(event);
    const std::lock_guard viewLock(getSection()->getViewLock());
    const std::optional<Vector2> target = hintTarget();
    // Without a target the base class handles the request, and no hint is reported as used here.
    if (!target)
        return MinigameBase::react(event);
    postEvent(HudEvents::PlayHintVfx(std::nullopt, *target));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

void Puzzle::startFinalEffects()
{
    const std::lock_guard viewLock(getSection()->getViewLock());
    Gamecore::Section* section = getSection();
    SceneNode* node = section->isViewInited() && section->getScene()
                          ? section->getScene()->getWorld().findNode(CrcString("final_effect_node"))
                          : nullptr;
    if (!node)
        return;
    const Config& config = device_->getConfig();
    for (std::size_t i = 0; i < config.getNumFinalParticles(); ++i)
    {
        // A set that fails to load is skipped and the others still play. release() gives up
        // ownership here, so the pointer must not be used or freed afterwards.
        if (auto component = SceneUtils::loadParticlesComponent(config.getFinalParticleName(i).c_str(),
                                                                config.getFinalParticlePresimTime(i)))
            node->attachComponent(component.release());
    }
    // Comes after the loop so that the components just attached are included.
    ParticleMesh::setEmittingRecursive(*node, true);
}

// Returns the sound's id; for a looped sound the caller has to keep it in order to stop it.
int Puzzle::playSound(const char* name, bool looped) const
{
    return getGame().getRoot().playSfx(soundFolder + name, false, looped);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    Puzzle& puzzle = ancestor<Puzzle>();
    if (puzzle.getDevice())
    {
        const std::lock_guard viewLock(puzzle.getSection()->getViewLock());
        // Runs again on each entry to Init, but after the constructor's refresh it affects only
        // lamps and pipes whose state has changed since.
        puzzle.refreshDevice(false, false);
    }
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, LocationEvents::UpdateCursor, LocationEvents::MouseEvent,
                       EventGotoInit>(desc);
}

bool Active::isSolved() const
{
    return puzzle_.getDevice() && puzzle_.getDevice()->isSolved();
}

Fini::Result Active::react(const FsmEvents::Update& event)
{
    if (!puzzle_.getDevice())
        return Fini::Result::unhandled();
    {
        // Held for the animation alone and released before the solved test and the event.
        const std::lock_guard viewLock(puzzle_.getSection()->getViewLock());
        puzzle_.animateDevice(event.dt);
    }
    // Solving alone is not enough: the last pipe finishes its flicker first, and a broken one may
    // still throw its switch back and undo the solution.
    if (isSolved() && !puzzle_.isBlinking())
        postEvent(EventGotoInit());
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const LocationEvents::UpdateCursor& event)
{
    if (!isSolved())
        return Fini::Result::unhandled();
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::MouseEvent& event)
{
    if (!isSolved())
        return Fini::Result::unhandled();
    // The tuned device takes no more clicks while its pipes flicker: it says why.
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(tuned));
    // Every mouse event is consumed while solved, not just the left press, so the switches cannot
    // be changed before the state does.
    return Fini::Result::handled();
}

Fini::Result Active::react(const EventGotoInit&)
{
    return transit<Init>();
}

// Turns the power on if it is off and leaves the switches as they are. Testing first matters
// because the call is a toggle and would cut a power already on.
void Active::endPlayForSkip()
{
    if (puzzle_.getDevice() && !puzzle_.getDevice()->isPowerOn())
    {
        const std::lock_guard viewLock(puzzle_.getSection()->getViewLock());
        puzzle_.togglePowerButton();
    }
}

// Fades from the lit alpha to the solved one; without a device both ends are 1, so nothing
// changes. alpha_ is built from puzzle_, so puzzle_ must stay declared before it in the class.
SolvedIdle::SolvedIdle()
    : StateImpl(Solved::getStateDescriptor(), soundFolder + "sfx_pipe_win"), puzzle_(ancestor<Puzzle>()),
      alpha_(Vector1(puzzle_.getDevice() ? puzzle_.getDevice()->getConfig().getAlphaOn() : 1.0f),
             Vector1(puzzle_.getDevice() ? puzzle_.getDevice()->getConfig().getAlphaSolved() : 1.0f), kSolvedFadeSpeed)
{
    if (puzzle_.getDevice())
        puzzle_.startFinalEffects();
}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    alpha_.update(event.dt);
    {
        const std::lock_guard viewLock(puzzle_.getSection()->getViewLock());
        // Written on each update, because nothing else drives the alphas once Active has been
        // left.
        puzzle_.setDeviceAlpha(alpha_.current_.x);
    }
    return PuzzleSolvedIdle::react(event);
}

Solved::Solved() = default;
}
