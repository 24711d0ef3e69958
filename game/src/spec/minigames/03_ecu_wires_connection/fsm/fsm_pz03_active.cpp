/*
 * Runs the play itself: Active waits for a click on a pin and answers hints, DragPin carries one
 * pin until a button is released. The pin, its side and the pointer position travel between states
 * as Parameters, which must be set before the transit because the DragPin constructor reads them.
 * A drop is judged by dropPin on the model, after which the state goes to Init or straight into
 * another DragPin. Pins are pickable in Active and unpickable in DragPin, so that a drop finds the
 * cleat mask beneath them.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03_active.h"

#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_drop.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/random15.h"

#include <mutex>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
namespace
{
using Gamecore::Puzzles::ECUWiresConnection::leftSide;
using Gamecore::Puzzles::ECUWiresConnection::Model;
using Gamecore::Puzzles::ECUWiresConnection::rightSide;

const char* const pickUpSound = "sound/sfx/minigames/pz03_ecu_wires_connection/sfx_clamp_open";
const char* const putDownSound = "sound/sfx/minigames/pz03_ecu_wires_connection/sfx_clamp_close";

const CrcString use("use");

SceneObject2d* objectAt(Puzzle& puzzle, int x, int y)
{
    Gamecore::Section* section = puzzle.getSection();
    // Negative coordinates are turned away before the unsigned casts below, where -1 would become
    // a huge positive number.
    if (!section || x < 0 || y < 0)
        return nullptr;
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = section->getScene();
    return scene ? scene->pickObject2dAt(unsigned(x), unsigned(y)) : nullptr;
}
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
    if (ControlUnit* unit = puzzle_.unit())
        unit->setPinsPickable(true);
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, MinigameEvents::Obj2dUpdateCursor, MinigameEvents::Obj2dDragAndDrop,
                       MinigameEvents::Obj2dClick, HudEvents::HintRequested>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    const ControlUnit* unit = puzzle_.unit();
    if (!unit)
        return Fini::Result::unhandled();
    if (unit->findPinByNode(event.object))
    {
        *event.cursor = interactCursor();
        return Fini::Result::handled();
    }
    const std::optional<ControlUnit::CleatSide> side = unit->findCleatSideByMask(event.object);
    // Only an empty cleat side gets this cursor; a side that already holds a pin leaves the event
    // unhandled.
    if (side && !puzzle_.model().getConnectedPin(side->cleat, side->side))
    {
        *event.cursor = use;
        return Fini::Result::handled();
    }
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    const ControlUnit* unit = puzzle_.unit();
    // Only a free or connected pin node can be dragged; for other objects the event is not
    // accepted.
    if (!unit || !unit->findPinByNode(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick& event)
{
    const ControlUnit* unit = puzzle_.unit();
    const ControlUnit::Pin* pin = unit ? unit->findPinByNode(event.object) : nullptr;
    if (!pin)
    {
        // A click on anything but a pin shows this text and still goes on as unhandled.
        puzzle_.showReactive(randomClick);
        return Fini::Result::unhandled();
    }
    getFsm().setParameters(DragPin::Parameters{pin->index, pin->side, event.x, event.y});
    return transit<DragPin>();
}

// Looks for a side to point at: the first empty one, left sides before right, or else a random one
// among those holding a wrong pin. An empty side gets two effects, one on the side and one on the
// pin that belongs there; a wrong side gets one. The hint is reported as used only if something
// was shown.
Fini::Result Active::react(const HudEvents::HintRequested&)
{
    const ControlUnit* unit = puzzle_.unit();
    if (!unit)
        return Fini::Result::unhandled();
    const Model& model = puzzle_.model();
    const auto& config = model.getConfig();
    const auto& offsets = config.getHintOffsets();
    std::optional<ControlUnit::CleatSide> empty;
    std::vector<ControlUnit::CleatSide> wrong;
    for (int side : {leftSide, rightSide})
        for (std::size_t cleat = 0; cleat < config.getCleatCount(); ++cleat)
        {
            const std::optional<int> pin = model.getConnectedPin(cleat, side);
            if (!pin && !empty)
                empty = ControlUnit::CleatSide{cleat, side};
            else if (pin && *pin != config.getCleatSolutionPin(cleat, side))
                wrong.push_back({cleat, side});
        }
    ControlUnit::CleatSide target;
    if (empty)
        target = *empty;
    else if (!wrong.empty())
        target = wrong[std::size_t(Random15::next()) % wrong.size()];
    else
        // Every side holds its solution pin: nothing to show.
        return Fini::Result::unhandled();

    const auto flyHint = [this](const Vector3& at) {
        postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x, at.y)));
    };
    const Vector2& cleatOffset = offsets.cleatCenter[target.side];
    flyHint(unit->getCleatSideCenter(target) + Vector3(cleatOffset.x, cleatOffset.y, 0.0f));
    if (empty)
    {
        // The config must name an existing pin, as getPin throws otherwise. The pin may be sitting
        // on a wrong cleat; its centre is taken from whichever look is visible.
        const ControlUnit::Pin& pin = unit->getPin(config.getCleatSolutionPin(target.cleat, target.side), target.side);
        const bool carried = pin.cursorNode && pin.cursorNode->isVisible();
        if (const std::optional<Vector3> centre = carried ? std::nullopt : unit->getPinCenterPos(pin))
        {
            const Vector2& pinOffset = offsets.pinCenter[target.side];
            flyHint(*centre + Vector3(pinOffset.x, pinOffset.y, 0.0f));
        }
    }
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

DragPin::DragPin()
    : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>()),
      pin_(getFsm().getParameters<Parameters>()->pin), side_(getFsm().getParameters<Parameters>()->side)
{
    const Parameters& entered = *getFsm().getParameters<Parameters>();
    puzzle_.playSound(pickUpSound);
    Model& model = puzzle_.model();
    // The flag lives in the model, not in this short-lived state, so the text is shown at the
    // first pick-up and not at later ones.
    if (!model.pinTakenShown_)
        puzzle_.showReactive(pinTaken);
    model.pinTakenShown_ = true;
    if (ControlUnit* unit = puzzle_.unit())
    {
        // The pin goes to the pointer at once, without waiting for the first mouse move.
        unit->carry(unit->getPin(pin_, side_), float(entered.x), float(entered.y));
        unit->setPinsPickable(false);
    }
}

void DragPin::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<DragPin, LocationEvents::UpdateCursor, LocationEvents::MouseEvent,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result DragPin::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

Fini::Result DragPin::react(const LocationEvents::MouseEvent& event)
{
    switch (event.kind)
    {
    case FsmEvents::MouseEvent::Move:
        if (ControlUnit* unit = puzzle_.unit())
            unit->carry(unit->getPin(pin_, side_), float(event.x), float(event.y));
        return Fini::Result::handled();
    case FsmEvents::MouseEvent::LeftRelease:
        return drop(event.x, event.y);
    case FsmEvents::MouseEvent::RightRelease:
        postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
        // The drag is cancelled without dropPin, so the model still has the pin where it was and
        // Init puts it back there.
        return transit<Init>();
    default:
        return Fini::Result::handled();
    }
}

Fini::Result DragPin::drop(int x, int y)
{
    postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
    puzzle_.playSound(putDownSound);
    const ControlUnit* unit = puzzle_.unit();
    // The carried look and the resting pins are unpickable now, so the pick can reach a mask under
    // them. No mask, or no unit, gives an empty hit, which dropPin receives as such.
    const std::optional<ControlUnit::CleatSide> hit =
        unit ? unit->findCleatSideByMask(objectAt(puzzle_, x, y)) : std::nullopt;
    const DropResult result = dropPin(puzzle_.model(), pin_, side_, hit);
    if (result.wrongActionFirstTime)
        puzzle_.showReactive(wrongAction);
    if (!result.carryNext)
        return transit<Init>();
    // This path bypasses Init, so the scene must be refreshed here. It also puts the next pin at
    // its resting place, from which the new DragPin then carries it to the pointer.
    puzzle_.updateScene(false);
    // The next pin is on the same side as the dropped one and starts at the drop point.
    getFsm().setParameters(Parameters{*result.carryNext, side_, x, y});
    return transit<DragPin>();
}
}
