/*
 * Passes points through an archive as bare floats; the optional form gives serializeOptional the
 * plain one for its value.
 */
#include "game/src/gamecore/record_vector2.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

void serializeRecordVector2(SerializeArchive& arc, Vector2& value)
{
    arc % value.x % value.y;
}

void serializeRecordOptionalVector2(SerializeArchive& arc, std::optional<Vector2>& value)
{
    serializeOptional(arc, value, serializeRecordVector2);
}
