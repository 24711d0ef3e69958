/*
 * Holds the puzzle together around the play states: Puzzle owns the ControlUnit, passes it the
 * frame time and offers the sounds and texts that the other states use. Entering Init brings the
 * scene in line with the model, which is how a finished or cancelled drag becomes visible.
 * SolvedIdle runs the two flashing bolts after the win. A missing section, model or scene leaves
 * Puzzle without a unit, and the code that uses the unit checks for that.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03_active.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/particle/lightning.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
namespace
{
using Model = Gamecore::Puzzles::ECUWiresConnection::Model;

const char* const lampOnSound = "/sound/sfx/minigames/pz03_ecu_wires_connection/sfx_lamp_on";
const char* const solvedSound = "/sound/sfx/minigames/pz03_ecu_wires_connection/sfx_lamp_flash";

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::ECUWiresConnection::registration());
}

const CrcString randomClick = reactiveId(registryId, "random_click");
const CrcString pinTaken = reactiveId(registryId, "pin_taken");
const CrcString wrongAction = reactiveId(registryId, "wrong_action");
const CrcString wrongCombination = reactiveId(registryId, "wrong_combination");
const CrcString justSolved = reactiveId(registryId, "just_solved");

namespace
{
const Fini::StateRegistrations<Puzzle, Init, Active, DragPin, Solved, SolvedIdle> stateRegistrations;

template <class T>
T* findNode(Puzzle& puzzle, const char* name)
{
    Gamecore::Section* section = puzzle.getSection();
    Scene2d* scene = section ? section->getScene() : nullptr;
    // A missing node and a node of another type both give null, since the dynamic_cast passes null
    // through.
    return scene ? dynamic_cast<T*>(scene->getWorld().findNode(CrcString(name))) : nullptr;
}
}

Puzzle::Puzzle()
{
    Gamecore::Section* section = getSection();
    if (!section || !getModel())
        return;
    // The view lock is held while nodes are looked up, wires attached and the first layout made.
    const std::lock_guard lock(section->getViewLock());
    if (Scene2d* scene = section->getScene())
        unit_ = std::make_unique<ControlUnit>(*scene, model());
    updateScene(true);
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update>(desc);
}

Model& Puzzle::model() const
{
    // There is no null check, so the model must exist; the constructor tests getModel before it
    // calls this.
    return static_cast<Model&>(*getModel());
}

void Puzzle::updateScene(bool jump)
{
    if (!unit_)
        return;
    // The sound is played once per lamp, so two lamps lit by one drop play it twice.
    for (int lit = unit_->updateScene(jump); lit > 0; --lit)
        playSound(lampOnSound);
}

void Puzzle::showReactive(const CrcString& id)
{
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(id));
}

void Puzzle::playSound(const char* path)
{
    getGame().getRoot().playSfx(path);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    if (unit_)
        unit_->updateLamps(event.dt);
    MinigameBase::react(event);
    // The base class's answer is dropped and the update is always reported as unhandled.
    return Fini::Result::unhandled();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    Puzzle& puzzle = ancestor<Puzzle>();
    // No jump, so lamps whose level changed by a drop move toward it in updateLamps.
    puzzle.updateScene(false);
    // This is tested at every entry, so cancelling a drag with all sides filled wrongly shows the
    // text again.
    if (puzzle.model().allSidesFilled() && !puzzle.model().isSolved())
        puzzle.showReactive(wrongCombination);
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), solvedSound)
{
    Puzzle& puzzle = ancestor<Puzzle>();
    if (SceneObject2d* effect = findNode<SceneObject2d>(puzzle, "final_effect_node"))
        effect->setVisible(true);
    // The empty braces give a fresh timer, whose first step answers Show; the bolts thus get their
    // end points at the first update after entry.
    bolts_[0] = {findNode<Lightning>(puzzle, "lightning1"), 438.0f, {}};
    bolts_[1] = {findNode<Lightning>(puzzle, "lightning2"), 540.0f, {}};
    for (Bolt& bolt : bolts_)
        if (bolt.node)
            SceneObject2d::applyVisibility(*bolt.node, true);
    if (bolts_[0].node)
        bolts_[0].node->setWidth(20.0f);
    postEvent(LocationBubbleEvents::ShowFreeReactiveText(justSolved, std::nullopt, std::nullopt, std::nullopt));
}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    // Both bolts are needed or neither is timed. Their timers start alike and get the same dt, so
    // the two show and hide together, each with its own random aim.
    if (bolts_[0].node && bolts_[1].node)
        for (Bolt& bolt : bolts_)
            switch (bolt.timer.step(event.dt))
            {
            case BoltTimer::Change::Show:
            {
                const BoltAim aim = aimBolt(bolt.baseX);
                // The new end points are set before the bolt is made visible, so it does not
                // reappear along its old path.
                bolt.node->setSource(aim.source);
                bolt.node->setTarget(aim.target);
                SceneObject2d::applyVisibility(*bolt.node, true);
                break;
            }
            case BoltTimer::Change::Hide:
                SceneObject2d::applyVisibility(*bolt.node, false);
                break;
            case BoltTimer::Change::None:
                break;
            }
    // The base class still gets the event, whatever the bolts did with it.
    return PuzzleSolvedIdle::react(event);
}
}
