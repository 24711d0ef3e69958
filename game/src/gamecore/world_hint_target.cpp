/*
 * Holds an object path and a state name as one record, serialized in that order for saving and
 * loading.
 */
#include "game/src/gamecore/world_hint_target.h"

#include "engine/internals/serialize/serialize_archive.h"

#include <utility>

namespace Gamecore
{
WorldHintTarget::WorldHintTarget(std::string objectPath, std::string stateName)
    : objectPath_(std::move(objectPath)), stateName_(std::move(stateName))
{
}

void WorldHintTarget::serialize(SerializeArchive& arc)
{
    arc % objectPath_ % stateName_;
}
}
