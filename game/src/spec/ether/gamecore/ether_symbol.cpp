/*
 * Saves and loads a symbol through one sequence of fields, whose order is the record's layout and
 * must stay fixed.
 */
#include "game/src/spec/ether/gamecore/ether_symbol.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore
{
void EtherSymbol::serialize(SerializeArchive& arc)
{
    arc % id_;
    serializeOptional(arc, animProgress_);
    arc % found_ % foundFade_;
    serializeOptional(arc, reappearDelay_);
    arc % canActivate_ % wasActive_;
}
}
