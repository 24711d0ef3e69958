#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <string_view>

namespace FsmStates::LocationStates::Puzzles
{
// The id of a mini-game's reactive text: "game/minigames/<registry id>/reactives/<name>".
CrcString reactiveId(std::string_view registryId, std::string_view name);
}
