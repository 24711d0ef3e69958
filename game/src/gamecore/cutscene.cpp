/*
 * Saves and loads the cutscene's name as an optional value, nothing else.
 */
#include "game/src/gamecore/cutscene.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore
{
void Cutscene::serialize(SerializeArchive& arc)
{
    serializeOptional(arc, name_);
}
}
