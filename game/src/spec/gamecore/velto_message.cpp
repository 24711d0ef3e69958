#include "spec/gamecore/velto_message.h"

#include "serialize/serialize_archive.h"

namespace Gamecore
{
void VeltoMessage::serialize(SerializeArchive& arc)
{
    arc % emotion % textId % sound % script;
}
}
