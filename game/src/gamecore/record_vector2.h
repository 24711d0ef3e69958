#pragma once

#include "engine/internals/math/vector2.h"

#include <optional>

class SerializeArchive;

// Records keep points as two plain floats, x then y, not as a nested object.
void serializeRecordVector2(SerializeArchive& arc, Vector2& value);
// A boolean "present", then the point when present.
void serializeRecordOptionalVector2(SerializeArchive& arc, std::optional<Vector2>& value);
