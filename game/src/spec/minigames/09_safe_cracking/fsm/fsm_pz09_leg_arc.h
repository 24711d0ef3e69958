#pragma once

#include "math/func.h"
#include "math/vector2.h"

#include <memory>

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
// TEMPORARY until the shared arc curve reaches this branch: then this file
// goes and legArc builds Math::FuncArc2d::between(center, from, to).
// The shorter way round the centre from one point to the other, on the mean
// of their distances from it.
std::shared_ptr<Math::Func<float, Vector2>> legArc(const Vector2& center, const Vector2& from, const Vector2& to);
}
