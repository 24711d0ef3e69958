/*
 * Adds the found flag to the saved record, behind the common fields.
 */
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore
{
void EtherHobSearchableObject::serializeOwn(SerializeArchive& arc)
{
    arc % found_;
}
}
