#include "gamecore/cutscene.h"

#include "serialize/serialize_archive.h"
#include "serialize/serialize_containers.h"

namespace Gamecore
{
void Cutscene::serialize(SerializeArchive& arc)
{
    serializeOptional(arc, name_);
}
}
