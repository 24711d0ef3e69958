#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_drop.h"

#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
namespace
{
void takeOffCleats(Gamecore::Puzzles::ECUWiresConnection::Model& model, int pin, int side)
{
    while (const std::optional<std::size_t> cleat = model.findCleatByPin(side, pin))
        model.setConnection(*cleat, side, std::nullopt);
}
}

DropResult dropPin(Gamecore::Puzzles::ECUWiresConnection::Model& model, int pin, int side,
                   const std::optional<ControlUnit::CleatSide>& hit)
{
    if (!hit)
    {
        takeOffCleats(model, pin, side);
        return {};
    }
    if (hit->side != side)
    {
        const std::optional<int> other = model.getConnectedPin(hit->cleat, hit->side);
        if (other && *other != pin)
            return {};
    }
    const auto& config = model.getConfig();
    std::optional<int> occupant = model.getConnectedPin(hit->cleat, side);
    if (occupant == pin)
        occupant.reset();
    if (occupant && config.isPinLocked(side, *occupant))
        return {};
    takeOffCleats(model, pin, side);
    model.setConnection(hit->cleat, side, pin);
    DropResult result{occupant, false};
    if (!(config.getCleatColorMask(hit->cleat) & (1 << config.getPinColor(side, pin))) && !model.wrongActionShown_)
    {
        model.wrongActionShown_ = true;
        result.wrongActionFirstTime = true;
    }
    return result;
}
}
