#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"

#include <string>

namespace FsmStates::LocationStates::Puzzles
{
CrcString reactiveId(std::string_view registryId, std::string_view name)
{
    std::string id = "game/minigames/";
    id.append(registryId).append("/reactives/").append(name);
    return CrcString(id);
}
}
