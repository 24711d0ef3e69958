#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <span>

namespace Gamecore::Puzzles::ShaftHatch
{
// One frame of the discs' glows, one per disc angle from disc 0: each moves
// on toward its target, then the glows light up (at fadeIn a second) from
// disc 0 for as long as each disc in turn stands in place, and the others go
// out (at fadeOut) once they have reached their target, so a disc turned
// through its place flashes once.
void stepGlowChain(std::span<ValueChanger<Vector1>> glows, std::span<const float> angles, float fadeIn, float fadeOut,
                   float dt);
}
