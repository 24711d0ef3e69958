#pragma once

#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/control_unit.h"

#include <optional>

namespace Gamecore::Puzzles::ECUWiresConnection
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
struct DropResult
{
    // The unlocked pin the dropped one took the place of: carried on.
    std::optional<int> carryNext;
    // The first pin put on a cleat that does not want its colour.
    bool wrongActionFirstTime = false;

    bool operator==(const DropResult&) const = default;
};

// A carried pin let go over a cleat side's mask, or over nothing of the kind.
// A pin always goes on its own side: dropped on the other side's mask it
// takes its own side of that cleat unless the other side holds another pin.
// A locked occupant refuses it; an unlocked one is swapped out.
DropResult dropPin(Gamecore::Puzzles::ECUWiresConnection::Model& model, int pin, int side,
                   const std::optional<ControlUnit::CleatSide>& hit);
}
