/*
 * Drives the puzzle from the player's input: Active takes and puts gears by clicks, Init refreshes
 * the gear nodes between moves, and SolvedIdle plays the win effects. Active keeps no record of
 * the held gear; it asks Puzzle for that, and the model for which gear is on which peg. A finished
 * move and a solved model both lead to Init, by the GotoInit event or a direct transit.
 */
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11_states.h"

#include "game/src/fsm/game_base.h"
#include "game/src/helpers/particle_set.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "game/src/gamecore/section.h"

#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::ControlPanelJunction
{
namespace
{
using namespace Gamecore::Puzzles::ControlPanelJunction;

const CrcString use("use");

const char* const winParticles = "/particles/backgrounds/pz11_win.pset";
const Vector3 winParticlesAt(0.0f, 0.0f, -20.0f);

// Falls back to a static empty string because a reference is returned and there may be no model to
// take one from.
const std::string& winSoundOf(const Fini::StateBase& state)
{
    static const std::string none;
    const Gamecore::PuzzleModel* model = enclosingMinigame(state).getModel();
    return model ? static_cast<const Model*>(model)->getConfig().winSound_ : none;
}
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    ancestor<Puzzle>().updateGearNodes();
}

void Init::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Init, PuzzleEvents::GotoInit>(desc);
}

Active::Active()
    : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>()),
      model_(puzzle_.model())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, MinigameEvents::Obj2dUpdateCursor,
                       MinigameEvents::Obj2dUpdateCursorTooltip, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dDragAndDrop, LocationEvents::MouseEvent, PuzzleEvents::GotoInit>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    // Tested on each update, so Active is left however the model came to be solved. The posted
    // event is answered by the GotoInit reaction below, which makes the transit.
    if (model_.isSolved())
        postEvent(PuzzleEvents::GotoInit());
    return Fini::Result::unhandled();
}

Fini::Result Active::afterSkip()
{
    postEvent(PuzzleEvents::Reinit());
    return Fini::Result::handled();
}

// A free gear can be reached by itself or through its peg: if peg_03 carries gear 5, both objects
// give 5. Gears of other types give none, which keeps to what takeGear expects.
std::optional<std::uint32_t> Active::freeGearAt(const SceneObject2d* object) const
{
    std::optional<std::uint32_t> gear = puzzle_.gearOf(object);
    if (!gear)
        if (const std::optional<std::uint32_t> peg = puzzle_.pegOf(object))
            gear = model_.findGearOnPeg(*peg);
    if (gear && model_.getConfig().getGear(*gear).type_ == GT_Free)
        return gear;
    return std::nullopt;
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (const std::optional<std::uint32_t> taken = puzzle_.getTakenGear())
    {
        const std::optional<std::uint32_t> peg = puzzle_.pegOf(event.object);
        // The model still lists a held gear on its old peg, so that peg counts as usable along
        // with the empty ones.
        const std::optional<std::uint32_t> occupant = peg ? model_.findGearOnPeg(*peg) : std::nullopt;
        *event.cursor = peg && (!occupant || occupant == taken) ? use : holdingCursor();
    }
    else
        *event.cursor = freeGearAt(event.object) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick& event)
{
    if (const std::optional<std::uint32_t> taken = puzzle_.getTakenGear())
        return clickWhileHolding(*taken, event.object);
    const std::optional<std::uint32_t> gear = freeGearAt(event.object);
    if (!gear)
        return Fini::Result::unhandled();
    puzzle_.takeGear(*gear);
    return Fini::Result::handled();
}

// Say gear 2 was taken from peg 4. A click on peg 4 or on no peg puts it back there. On a peg with
// another gear the click is left unhandled. On an empty peg the gear moves if the model accepts
// the place; otherwise a sound and a tooltip answer. In these last refusals it stays in hand.
Fini::Result Active::clickWhileHolding(std::uint32_t gear, const SceneObject2d* object)
{
    const std::optional<std::uint32_t> peg = puzzle_.pegOf(object);
    if (!peg)
    {
        puzzle_.putGear();
        return Fini::Result::handled();
    }
    const std::optional<std::uint32_t> occupant = model_.findGearOnPeg(*peg);
    if (occupant && occupant != gear)
        return Fini::Result::unhandled();
    if (occupant == gear)
    {
        puzzle_.putGear();
        return Fini::Result::handled();
    }
    const PegConfig& at = model_.getConfig().getPeg(*peg);
    if (model_.testGearPosition(gear, Vector2(at.x2d, at.y2d), *peg))
    {
        // The new peg is set first because putGear aligns the teeth from the model.
        model_.setGearPositionIndex(gear, *peg);
        puzzle_.putGear();
        return transit<Init>();
    }
    const Config& config = model_.getConfig();
    puzzle_.playSound(config.blockedSound_);
    postEvent(TopmostBubbleEvents::ShowReactiveTooltip(config.freeGearBlockedReactive_));
    return Fini::Result::handled();
}

// Accepting the drag keeps the press a click: gears move by clicks only.
Fini::Result Active::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    if (puzzle_.getTakenGear() || !freeGearAt(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != FsmEvents::MouseEvent::RightRelease || !puzzle_.getTakenGear())
        return Fini::Result::unhandled();
    puzzle_.putGear();
    return Fini::Result::handled();
}

Fini::Result Active::react(const PuzzleEvents::GotoInit&)
{
    return transit<Init>();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), winSoundOf(*this))
{
    Gamecore::Section* section = ancestor<Puzzle>().getSection();
    // The particles are loaded before the lock is taken, so the view is not locked meanwhile.
    // Without a section, particles or scene only this effect is dropped.
    const ParticleSetPtr sparks = section ? ParticleSet::createFromFile(winParticles) : nullptr;
    if (!sparks)
        return;
    const std::lock_guard lock(section->getViewLock());
    if (Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr)
        sparks->spawn(winParticlesAt, *scene);
}
}
