/*
 * Flies the hint effect along the solution pins of one connector, a flight at a time, with each
 * finished flight starting the next. The end is posted as an event, since neither the constructor
 * nor the callback can return a transition.
 */
#include "game/src/spec/minigames/27_electric_pole/fsm/fsm_pz27.h"

#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
Hint::Hint()
{
    Puzzle& puzzle = ancestor<Puzzle>();
    const std::uint32_t connector = getFsm().getParameters<Parameters>()->connector;
    for (const Gamecore::Puzzles::ElectricPole::Cell& cell : puzzle.model().getSolutionRow(connector))
        if (cell)
            path_.push_back(puzzle.view()->pinPosition(*cell));
    if (path_.empty())
        postEvent(EventGotoInit());
    else
        postEvent(HudEvents::PlayHintVfx(std::nullopt, path_.front(), this));
}

void Hint::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Hint, EventGotoInit>(desc);
}

Fini::Result Hint::react(const EventGotoInit&)
{
    return transit<Init>();
}

void Hint::onHintVfxFlyFinished(std::int32_t /*hintId*/)
{
    // With pins A, B, C the constructor flies to A, the first two calls fly A to B and B to C, and
    // the third finds only C left and ends the hint.
    if (path_.size() < 2)
    {
        postEvent(EventGotoInit());
        return;
    }
    postEvent(HudEvents::PlayHintVfx(path_[0], path_[1], this));
    path_.erase(path_.begin());
}
}
