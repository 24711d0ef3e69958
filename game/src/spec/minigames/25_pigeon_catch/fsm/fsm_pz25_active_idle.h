#pragma once

#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25.h"

#include <optional>

namespace FsmStates::LocationStates::Puzzles::PigeonCatch::ActiveStates
{
// The pigeon sits: hovering highlights the hex under the pointer (and,
// when configured, where the pigeon could flee from a click there); a click
// sends it running.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    void hover(int x, int y);
    void showHints(const std::vector<HexCoords>& hintHexes);

    Puzzle& puzzle_;
    std::optional<HexCoords> hoveredHex_;
    // Reused from one hover to the next.
    std::vector<HexCoords> hintHexes_;
};
}
