/*
 * Saves or loads one message, its four fields in a fixed order.
 */
#include "game/src/spec/gamecore/velto_message.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore
{
void VeltoMessage::serialize(SerializeArchive& arc)
{
    arc % emotion % textId % sound % script;
}
}
