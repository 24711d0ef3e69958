/*
 * Plays one run of the device over a path line, and the short wait after a wrong date. On entry
 * the first state picks a line whose slot is not locked, judges its slot as right, wrong or empty,
 * books any damage in the model and starts a run that is given the state itself. Each frame
 * advances the run, and the remaining methods turn its progress into lamps, lightning, burning
 * foil, damage pictures and sounds. The chosen line is kept apart from the puzzle's own line
 * index, which moves on while the outcome is still playing. Both states return to Init through a
 * posted event.
 */
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/helpers/particle_set.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <algorithm>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
const CrcString wrongDate = reactiveId(registryId, "wrong_date");

namespace
{
using Gamecore::Puzzles::GettingTheAddress::Config;
using Model = Gamecore::Puzzles::GettingTheAddress::Model;

const char* const hitSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_hit";
const char* const burnSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_foil_burn";
const char* const sparkSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_spark";
const char* const explodeSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_foil_explode";
const char* const lampSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_diod_explode";
const char* const explosion = "/minigames/pz16_getting_the_address/resources/final_explosion.pset";
// Burning effects for a wrong foil. Both hang on one node, so a single move and a single emission
// switch serve them together.
const char* const ashLayouts[] = {"/particles/backgrounds/pz16_minigame_ashes_01.psysl",
                                  "/particles/backgrounds/pz16_minigame_ashes_smoke_02.psysl"};
const char* const lampLayouts[] = {"/particles/backgrounds/pz16_damage_light_bulb_electric_sparks_01.psysl",
                                   "/particles/backgrounds/pz16_damage_light_bulb_break_glass_01.psysl"};

constexpr float lampEffectTime = 0.05f;
constexpr float lightningWidth = 20.0f;
constexpr float burningDepth = 5.0f;
const NoiseFunction::Settings symbolNoise{0.0f, 0.1f, 0.9f, -0.1f, 0.1f};
}

// Picks the line, fixes the outcome and starts the run. The view lock is held from the first use
// of the scene to the end, since nodes are created and attached here.
PathLineShowing::PathLineShowing() : puzzle_(ancestor<Puzzle>())
{
    Model& model = puzzle_.model();
    const Config& config = model.getConfig();
    if (config.getNumSlots() == 0)
    {
        // With no slots there is no line to run. The return to Init is posted because a
        // constructor cannot return a transition, and run_ stays empty, which tells the destructor
        // that nothing was switched on.
        postEvent(EventGoToInitState());
        return;
    }
    Gamecore::Section& section = *puzzle_.getSection();
    const std::lock_guard lock(section.getViewLock());
    Scene2d* scene = puzzle_.scene();
    if (scene)
    {
        lightningSymbol_ = Lightning::create(*scene, symbolNoise, CrcString("lightningSymbol"));
        finalEffectNode_ = scene->createNode(CrcString("pz16_final_effect_node"));
    }
    puzzle_.setElectricityEnabled(true);

    // Steps over slots already locked by earlier right foils. The bound ends the search after one
    // try per slot, so it cannot loop forever when all of them are locked.
    for (std::size_t tried = 0; tried < config.getNumSlots(); ++tried)
    {
        lineIndex_ = puzzle_.getLineIndex();
        if (!model.isSlotLocked(lineIndex_))
            break;
        puzzle_.nextLine();
    }
    // The right foil is asked for first, because a slot holding it also has a foil index and would
    // otherwise count as Wrong.
    const SlotOutcome outcome = model.holdsRightFoil(lineIndex_)     ? SlotOutcome::Right
                                : model.getSlotFoilIndex(lineIndex_) ? SlotOutcome::Wrong
                                                                     : SlotOutcome::Empty;
    // Must come before settingsFor, which reads the finalSequence_ decided here. Keeping it a
    // separate statement matters too: as arguments of one call the two would have no fixed order.
    DamagePlan damage = damageFor(outcome);
    run_.emplace(settingsFor(outcome), std::move(damage));
    run_->start(*this);

    // Without a scene the run still goes on and changes the model; only the lightning and ashes
    // are missing. That is why later code tests both pointers before using them.
    if (!scene)
        return;
    lightningSymbol_->setWidth(lightningWidth);
    scene->getWorld().attachChild(*lightningSymbol_);
    lightningSymbol_->setEnabled(false);
    // A layout that fails to load is left out. Releasing the pointer hands the component over to
    // the node.
    for (const char* layout : ashLayouts)
        if (std::unique_ptr<ParticleMesh::Component> ashes = SceneUtils::loadParticlesComponent(layout, 0.0f))
            finalEffectNode_->attachComponent(ashes.release());
    scene->getWorld().attachChild(*finalEffectNode_);
    // The ashes stay silent until a wrong foil burns; beginOutcome then moves the node to the slot
    // and turns emission on.
    ParticleMesh::setEmittingRecursive(*finalEffectNode_, false);
}

// Undoes what the constructor switched on, also when the state is left before the run has ended.
// The nodes are marked for destruction under the view lock rather than deleted on the spot.
PathLineShowing::~PathLineShowing()
{
    if (!run_)
        return;
    puzzle_.setElectricityEnabled(false);
    puzzle_.stopHotGlow();
    const std::lock_guard lock(puzzle_.getSection()->getViewLock());
    if (lightningSymbol_)
        lightningSymbol_->markForDestruction();
    if (finalEffectNode_)
        finalEffectNode_->markForDestruction();
}

void PathLineShowing::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PathLineShowing, FsmEvents::Update, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor, EventGoToInitState>(desc);
}

// Decides the damage of this run and records it in the model at once, before the pictures are
// played. Only a right foil damages the device; other outcomes get an empty plan and leave the
// model alone.
DamagePlan PathLineShowing::damageFor(SlotOutcome outcome)
{
    if (outcome != SlotOutcome::Right)
        return {};
    Model& model = puzzle_.model();
    const Puzzle::DamageNodes& nodes = puzzle_.getDamageNodes();
    // The slot of this line is not locked until beginOutcome, hence the plus one: with two slots
    // locked, the plan is made for the third. The flags tell the planner which pictures the scene
    // has.
    DamagePlan plan = planDamage(DamageStages(model.getConfig()), model.countLockedSlots() + 1,
                                 {nodes.crack != nullptr, nodes.deform != nullptr, nodes.hot != nullptr,
                                  nodes.melt1 != nullptr, nodes.melt2 != nullptr});
    if (plan.crack)
        model.setCracked(true);
    if (plan.deform)
        model.setDeformed(true);
    if (plan.hot)
        model.makeHot();
    if (plan.melt)
        model.melt();
    finalSequence_ = true;
    for (std::size_t slot = 0; slot < model.getNumSlots(); ++slot)
        if (slot != lineIndex_ && !model.isSlotLocked(slot))
            finalSequence_ = false;
    // The puzzle counts as solved from here on.
    if (finalSequence_)
        model.setFinalSequenceStarted(true);
    return plan;
}

// Collects timings and, for the final run only, the names of the lamps to break. Lamps on the path
// are listed in step order; the scene's other broken lamps go into a separate list, so none of
// them is named in both.
DeviceRunSettings PathLineShowing::settingsFor(SlotOutcome outcome) const
{
    const Config& config = puzzle_.model().getConfig();
    DeviceRunSettings settings;
    settings.stepTime = config.getStepTime();
    settings.symbolShowingTime = config.getSymbolShowingTime();
    settings.emptySlotTime = config.getEmptySlotTime();
    settings.wrongSlotTime = config.getWrongSlotTime();
    settings.numSteps = config.getNumPathLineSteps(lineIndex_);
    settings.outcome = outcome;
    settings.finalSequence = finalSequence_;
    if (!finalSequence_)
        return settings;
    for (std::size_t step = 0; step < settings.numSteps; ++step)
        settings.brokenLampsOnPath.push_back(config.getPathLineBrokenNodeName(lineIndex_, step));
    for (const SceneObject2d* lamp : puzzle_.getBrokenLamps())
        if (!config.isBrokenLampOnPath(lineIndex_, lamp->getName().text))
            settings.otherBrokenLamps.push_back(lamp->getName().text);
    return settings;
}

Fini::Result PathLineShowing::react(const FsmEvents::Update& event)
{
    // A false result from the run means it has finished. leaving_ keeps later frames from updating
    // it again or posting a second event before the transition happens.
    if (run_ && !leaving_ && !run_->update(event.dt, *this))
    {
        leaving_ = true;
        postEvent(EventGoToInitState());
    }
    // Left unhandled even though it was used, so that the enclosing puzzle state, which reacts to
    // updates as well, can still get the frame.
    return Fini::Result::unhandled();
}

Fini::Result PathLineShowing::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result PathLineShowing::react(const EventGoToInitState&)
{
    return transit<Init>();
}

bool PathLineShowing::showPathLineStep(std::size_t step, bool on)
{
    return puzzle_.showPathLineStep(lineIndex_, step, on);
}

void PathLineShowing::beginOutcome(SlotOutcome outcome)
{
    // Moves the puzzle on to the line for the next run. Everything below must therefore use
    // lineIndex_, which still names the line being shown.
    puzzle_.nextLine();
    Model& model = puzzle_.model();
    const Config& config = model.getConfig();
    switch (outcome)
    {
    case SlotOutcome::Right:
        if (lightningSymbol_)
        {
            lightningSymbol_->setSource(
                Vector2(config.getLightningSourceX(lineIndex_), config.getLightningSourceY(lineIndex_)));
            lightningSymbol_->setTarget(
                Vector2(config.getLightningTargetX(lineIndex_), config.getLightningTargetY(lineIndex_)));
            lightningSymbol_->setEnabled(true);
        }
        puzzle_.setSlotSymbolParticlesEnabled(lineIndex_, true);
        // From here the slot counts as locked, so the search in the constructor passes over it in
        // later runs.
        model.setSlotLocked(lineIndex_);
        puzzle_.playSound(hitSound);
        if (!finalSequence_)
            break;
        // The explosion sound depends on the effect file being loaded, while the hit sound above
        // has already been played either way.
        if (const ParticleSetPtr burst = ParticleSet::createFromFile(explosion))
        {
            if (Scene2d* scene = puzzle_.scene())
                burst->attachStartStops(scene->getWorld());
            puzzle_.playSound(explodeSound);
        }
        // The last melted picture is not part of the damage plan; it appears in one step here and
        // takes the place of both button pictures.
        if (SceneObject2d* melted = puzzle_.getDamageNodes().melt3)
        {
            melted->setEnabled(true);
            for (SceneObject2d* button : {puzzle_.getButtonOff(), puzzle_.getButtonOn()})
                if (button)
                    button->setVisible(false);
        }
        break;
    case SlotOutcome::Wrong:
        if (finalEffectNode_)
        {
            const Vector3 at = puzzle_.getSlotPosition(lineIndex_);
            // Only x and y come from the slot; the depth is fixed so that the ashes do not take
            // over the depth of the mask.
            finalEffectNode_->setPosition(Vector3(at.x, at.y, burningDepth));
            ParticleMesh::setEmittingRecursive(*finalEffectNode_, true);
        }
        puzzle_.playSound(burnSound);
        break;
    case SlotOutcome::Empty:
        puzzle_.setSlotEmptyEnabled(lineIndex_, true);
        puzzle_.playSound(sparkSound);
        break;
    }
}

// Raises the symbol's lightning and fades the symbol in together. Both ends of the bolt move by
// the same amount, so its length and slant stay the same. With a distance of 80 and shown at 0.25,
// both y values drop by 20 and the symbol gets alpha 0.25.
void PathLineShowing::showSymbol(float shown)
{
    const Config& config = puzzle_.model().getConfig();
    const float rise = config.getLightningDistance() * shown;
    if (lightningSymbol_)
    {
        lightningSymbol_->setSource(
            Vector2(config.getLightningSourceX(lineIndex_), config.getLightningSourceY(lineIndex_) - rise));
        lightningSymbol_->setTarget(
            Vector2(config.getLightningTargetX(lineIndex_), config.getLightningTargetY(lineIndex_) - rise));
    }
    puzzle_.setSlotSymbolAlpha(lineIndex_, shown);
}

// The slot keeps its foil in the model until endOutcome, so the index can be looked up on each
// call. An empty slot makes this do nothing.
void PathLineShowing::fadeWrongFoil(float alpha)
{
    if (const std::optional<std::uint32_t> foil = puzzle_.model().getSlotFoilIndex(lineIndex_))
        puzzle_.setFoilAlpha(*foil, alpha);
}

// Switches off the effects beginOutcome started and releases the button for each outcome. A right
// slot stays locked; a wrong one is emptied so that it can be filled again.
void PathLineShowing::endOutcome(SlotOutcome outcome)
{
    switch (outcome)
    {
    case SlotOutcome::Right:
        puzzle_.setSlotSymbolParticlesEnabled(lineIndex_, false);
        if (lightningSymbol_)
            lightningSymbol_->setEnabled(false);
        break;
    case SlotOutcome::Empty:
        puzzle_.setSlotEmptyEnabled(lineIndex_, false);
        break;
    case SlotOutcome::Wrong:
    {
        Model& model = puzzle_.model();
        // The burnt foil lies in its pack again.
        if (const std::optional<std::uint32_t> foil = model.getSlotFoilIndex(lineIndex_))
        {
            puzzle_.setFoilAlpha(*foil, Puzzle::returnedAlpha);
            puzzle_.returnFoilToPack(*foil);
            model.setFoilInSlot(*foil, false);
        }
        // Cleared only after the foil index has been read above, as the slot is the only link to
        // the foil that has to go back.
        model.setSlotFoil(lineIndex_, std::nullopt);
        model.setSlotBusy(lineIndex_, false);
        if (finalEffectNode_)
            ParticleMesh::setEmittingRecursive(*finalEffectNode_, false);
        break;
    }
    }
    puzzle_.setButtonReleased(true);
}

void PathLineShowing::showTremble(float alpha)
{
    for (SceneObject2d* still : puzzle_.getNoTrembleNodes())
        still->setAlphaBase(1.0f - alpha);
    for (SceneObject2d* trembling : puzzle_.getTrembleNodes())
    {
        trembling->setEnabled(true);
        trembling->setAlphaBase(alpha);
    }
}

// Maps a planned picture to its node, which is null when the scene lacks it. The final return
// covers values outside the listed cases.
SceneObject2d* PathLineShowing::pictureOf(DamagePicture picture) const
{
    const Puzzle::DamageNodes& nodes = puzzle_.getDamageNodes();
    switch (picture)
    {
    case DamagePicture::Crack:
        return nodes.crack;
    case DamagePicture::Deform:
        return nodes.deform;
    case DamagePicture::Hot:
        return nodes.hot;
    case DamagePicture::Melt1:
        return nodes.melt1;
    case DamagePicture::Melt2:
        return nodes.melt2;
    }
    return nullptr;
}

void PathLineShowing::showDamage(const DamageProcess& process)
{
    SceneObject2d* picture = pictureOf(process.picture);
    ORB_CHECK_AS(picture, "process.obj_");
    if (picture)
        showDamageProcess(*picture, process);
}

// Applies the current state of one damage process, so it can be called again at each step. With
// wholeSubtree the opacity reaches the child nodes too; otherwise only the picture's own base
// alpha changes. Emission follows the process each time.
void showDamageProcess(SceneObject2d& picture, const DamageProcess& process)
{
    picture.setEnabled(true);
    if (process.wholeSubtree)
        picture.setRenderableOpacityRecursive(process.alpha.current_.x);
    else
        picture.setAlphaBase(process.alpha.current_.x);
    ParticleMesh::setEmittingRecursive(picture, process.emitting());
}

void PathLineShowing::breakLamp(const std::string& name)
{
    // Lamp names are put into the run's settings only for the final sequence, so a call in another
    // run would break that rule.
    ORB_CHECK(finalSequence_);
    const std::vector<SceneObject2d*>& lamps = puzzle_.getBrokenLamps();
    const auto lamp = std::find_if(lamps.begin(), lamps.end(),
                                   [&name](const SceneObject2d* node) { return node->getName().text == name; });
    // A name without a node is logged and skipped, with no particles and no sound, and the run
    // carries on.
    if (lamp == lamps.end())
    {
        ORB_LOG_ERROR("%s::breakLamp(): broken lamp node '%s' not found",
                      "FsmStates::LocationStates::Puzzles::GettingTheAddress::PathLineShowing", name.c_str());
        return;
    }
    (*lamp)->setEnabled(true);
    for (const char* layout : lampLayouts)
        new Fx::ParticlesStartStop(layout, **lamp, lampEffectTime, false);
    puzzle_.playSound(lampSound);
}

// The timer is set through puzzle_, so puzzle_ has to be declared before timer_ in the class:
// members are initialised in declaration order.
WrongDate::WrongDate() : puzzle_(ancestor<Puzzle>()), timer_(puzzle_.model().getConfig().getWrongDelay()) {}

void WrongDate::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<WrongDate, FsmEvents::Update, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       EventGotoInit>(desc);
}

// Counts the delay down, then shows the tooltip, releases the button and asks for Init. With a
// delay of 0.5 and frames of 0.2 the timer goes 0.3, 0.1, -0.1, so it happens on the third frame.
Fini::Result WrongDate::react(const FsmEvents::Update& event)
{
    // The transition is only posted, so another frame may arrive first; told_ keeps the tooltip
    // from being shown twice.
    if (told_)
        return Fini::Result::unhandled();
    timer_ -= event.dt;
    // A delay below 0 tells at the first frame.
    if (timer_ < 0.0f)
    {
        told_ = true;
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(wrongDate));
        puzzle_.setButtonReleased(true);
        postEvent(EventGotoInit());
    }
    return Fini::Result::unhandled();
}

Fini::Result WrongDate::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result WrongDate::react(const EventGotoInit&)
{
    return transit<Init>();
}
}
