/*
 * Runs the wire puzzle as a set of states around one PoleView, which Puzzle owns, and one Model,
 * which knows the pin each point hangs on. Init redraws the scene and routes on; Idle turns a
 * click into a point for Move, or a hint request into a connector for Hint, and both of those come
 * back to Init. The point in the hand is shared through Puzzle's dragged_, which tells a redraw
 * which point to leave at the cursor. updateScene, objectAt and spark take the section's view lock
 * themselves, so their callers here do not hold it.
 */
#include "game/src/spec/minigames/27_electric_pole/fsm/fsm_pz27.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/particle_set.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
namespace
{
using Model = Gamecore::Puzzles::ElectricPole::Model;

// These two objects exist for what their constructors register. The list names all the state
// classes of the puzzle, so a new one belongs in it too.
const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::ElectricPole::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, Hint, Move, SolvedIdle, Solved> stateRegistrations;

}

Puzzle::Puzzle()
{
    setup();
}

Puzzle::~Puzzle()
{
    if (winSound_)
        getGame().getRoot().stopSfx(*winSound_, 0.5f);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, LocationEvents::MouseEvent>(desc);
}

// A scene without the pole's nodes leaves the game without a pole: nothing
// can be taken up, a skip still solves it.
void Puzzle::setup()
{
    runSetup(
        [this] {
            withScene(
                [this](Scene2d& scene) {
                    // The flag is set after the view is built: if the constructor throws, view_
                    // stays empty and initialised_ stays false, and the methods below leave the
                    // scene alone.
                    view_ = std::make_unique<PoleView>(scene, model());
                    initialised_ = true;
                },
                SceneTaken::AsHeld);
        },
        SetupFailure::EndsSetup);
}

Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::updateScene()
{
    if (!view_)
        return;
    const std::lock_guard lock(getSection()->getViewLock());
    view_->update(dragged_);
}

SceneObject2d* Puzzle::objectAt(int x, int y) const
{
    // Negative coordinates are turned away before the cast, since -1 as unsigned would become a
    // huge positive coordinate.
    if (!view_ || x < 0 || y < 0)
        return nullptr;
    const std::lock_guard lock(getSection()->getViewLock());
    return view_->scene().pickObject2dAt(unsigned(x), unsigned(y));
}

Fini::Result Puzzle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move && dragged_ && view_)
    {
        {
            // The inner scope gives the view lock back before updateScene, which takes it again.
            // The redraw is needed because placeHeld moves only the point; its wires, and any
            // loose points hanging from it, are laid by update().
            const std::lock_guard lock(getSection()->getViewLock());
            view_->placeHeld(*dragged_, event.x, event.y);
        }
        updateScene();
    }
    return MinigameBase::react(event);
}

void Puzzle::playSound(const char* path)
{
    getGame().getRoot().playSfx(path);
}

void Puzzle::spark(const Vector2& position)
{
    playSound(sparkSound);
    const ParticleSetPtr particles = ParticleSet::createFromFile(sparkParticles);
    if (!particles || !view_)
        return;
    const std::lock_guard lock(getSection()->getViewLock());
    particles->spawn(Vector3(position.x, position.y, 0.0f), view_->scene());
}

void Puzzle::startWinSound()
{
    // SolvedIdle and Solved both call this. Without the check, passing from one to the other would
    // start a second loop and overwrite the handle of the first, which the destructor could then
    // no longer stop.
    if (!winSound_)
        winSound_ = getGame().getRoot().playSfx(winSound, false, true);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Fini::Result Init::route(const Gamecore::PuzzleModel& model)
{
    // The redraw puts a dropped or cancelled point on its pin only when dragged_ is empty, which
    // Move's destructor sees to.
    ancestor<Puzzle>().updateScene();
    return PuzzleInit::route(model);
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dClick, HudEvents::HintRequested>(
        desc);
}

std::optional<PointRef> Idle::pointAt(const SceneObject2d* object) const
{
    const PoleView* view = puzzle_.view();
    if (!view || !object)
        return std::nullopt;
    if (const std::optional<std::uint32_t> pin = view->findPickablePin(object))
    {
        // Two ends on a pin: the one drawn on top, wherever on the pin the click lands.
        const Vector2 centre = view->pinPosition(*pin);
        // The pick at the pin's centre may hit a point that merely overlaps this pin, so the model
        // has to confirm that the point hangs here.
        if (const std::optional<PointRef> top = view->findPointNode(puzzle_.objectAt(int(centre.x), int(centre.y))))
            if (puzzle_.model().getPin(top->first, top->second) == *pin)
                return top;
        // When no point of this pin is on top at the centre, the first one in connector and point
        // order is taken.
        const Gamecore::Puzzles::ElectricPole::Table& table = puzzle_.model().getConnections();
        for (std::size_t c = 0; c < table.size(); ++c)
            for (std::size_t q = 0; q < table[c].size(); ++q)
                if (table[c][q] == *pin)
                    return PointRef(c, q);
    }
    return view->findPointNode(object);
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!pointAt(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<PointRef> point = pointAt(event.object);
    if (!point)
        return Fini::Result::unhandled();
    // The parameters must be set before the transition, because Move's constructor reads them
    // without checking for null.
    getFsm().setParameters(Move::Parameters{std::uint32_t(point->first), std::uint32_t(point->second)});
    return transit<Move>();
}

// Nothing left to hint leaves the hint unspent.
Fini::Result Idle::react(const HudEvents::HintRequested&)
{
    // The view is checked here because Hint's constructor uses it unchecked to find the pin
    // positions.
    const std::optional<std::size_t> connector = puzzle_.view() ? puzzle_.model().findHintTarget() : std::nullopt;
    if (!connector)
        return Fini::Result::handled();
    postEvent(HudEvents::NotifyHintUsed());
    getFsm().setParameters(Hint::Parameters{std::uint32_t(*connector)});
    return transit<Hint>();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), std::string())
{
    ancestor<Puzzle>().startWinSound();
}

void SolvedIdle::afterFinish()
{
    // This redraw also turns on the final effect, since update() enables it when the model is
    // solved.
    ancestor<Puzzle>().updateScene();
}

Solved::Solved()
{
    ancestor<Puzzle>().startWinSound();
}
}
