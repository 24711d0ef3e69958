/*
 * Handles the pointer while the pigeon waits for a click. A move refreshes the highlight and, if
 * the settings ask for it, the marks on the hexes the pigeon could fly to. A click on a clickable
 * hex draws one of those targets and hands it to Running, which takes over. Hover, click and
 * cursor all pass through Puzzle::asClickableHex, so they agree on which hexes respond.
 */
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25_active_idle.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25_active_running.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates::Puzzles::PigeonCatch::ActiveStates
{
namespace
{
const char* const wrongSound = "/sound/sfx/minigames/pz25_pigeon_catch/sfx_pigeon_wrong";
const char* const placeSound = "/sound/sfx/minigames/pz25_pigeon_catch/sfx_pigeon_place";
const char* const moveSounds[] = {"/sound/sfx/minigames/pz25_pigeon_catch/sfx_pigeon_move_1",
                                  "/sound/sfx/minigames/pz25_pigeon_catch/sfx_pigeon_move_2"};

const Fini::StateRegistration<Idle> idleRegistration;

// Takes over x and y only; the object keeps its own z and with it its drawing depth.
void showAt(SceneObject2d& object, const SceneObject2d& over)
{
    const Vector3& at = over.getPosition();
    object.setPosition(Vector3(at.x, at.y, object.getPosition().z));
    object.setVisible(true);
}
}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, LocationEvents::MouseEvent, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor>(
        desc);
}

Fini::Result Idle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
        hover(event.x, event.y);
    // Left unhandled even after the hover was updated, so the move is not used up here.
    return Fini::Result::unhandled();
}

void Idle::hover(int x, int y)
{
    SceneObject2d* highlight = puzzle_.getHexHoverNode();
    const std::lock_guard lock(puzzle_.viewLock());
    hintHexes_.clear();
    if (highlight)
    {
        highlight->setVisible(false);
        Gamecore::Section* section = puzzle_.getSection();
        Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr;
        // Negative coordinates are dropped before the casts, which would turn them into huge
        // positions.
        SceneObject2d* picked = scene && x >= 0 && y >= 0 ? scene->pickObject2dAt(unsigned(x), unsigned(y)) : nullptr;
        if (const std::optional<HexCoords> hex = puzzle_.asClickableHex(picked))
        {
            // The sound plays when the hex differs from the last one highlighted. Leaving the
            // board does not clear hoveredHex_, so coming back to the same hex is silent.
            if (hoveredHex_ != hex)
                puzzle_.playSound(placeSound);
            hoveredHex_ = hex;
            showAt(*highlight, *picked);
            if (puzzle_.model().getConfig().getShowPossibleTargetHexes())
                Gamecore::Puzzles::PigeonCatch::getPossibleNewHexesForPigeon(puzzle_.model(), *hex, hintHexes_);
        }
    }
    // Also reached with no hex under the pointer; the list is empty then, which hides the old
    // marks.
    showHints(hintHexes_);
}

void Idle::showHints(const std::vector<HexCoords>& hintHexes)
{
    ORB_CHECK(hintHexes.size() <= Const::maxNumHexHints);
    // Goes over all six marks, not just those needed: with two targets, marks 0 and 1 are shown
    // and 2 to 5 hidden.
    for (std::size_t i = 0; i < Const::maxNumHexHints; ++i)
    {
        SceneObject2d* indicator = puzzle_.getHexHintNode(i);
        if (!indicator)
            continue;
        indicator->setVisible(false);
        if (i < hintHexes.size())
            if (const SceneObject2d* mask = puzzle_.findHexMask(hintHexes[i]))
                showAt(*indicator, *mask);
    }
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<HexCoords> hex = puzzle_.asClickableHex(event.object);
    if (!hex)
        return Fini::Result::unhandled();
    std::vector<HexCoords> candidates;
    Gamecore::Puzzles::PigeonCatch::getPossibleNewHexesForPigeon(puzzle_.model(), *hex, candidates);
    // A clickable hex may still leave the pigeon nowhere to go; the state then stays as it is.
    if (candidates.empty())
    {
        puzzle_.playSound(wrongSound);
        return Fini::Result::unhandled();
    }
    const Gamecore::Puzzles::PigeonCatch::Flight flight =
        Gamecore::Puzzles::PigeonCatch::drawFlight(std::move(candidates));
    puzzle_.playSound(moveSounds[flight.moveSound]);
    // The target is set before the transition so that it is there when Running starts.
    getFsm().setParameters(Running::Parameters{flight.target});
    return transit<Running>();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!puzzle_.asClickableHex(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}
}
