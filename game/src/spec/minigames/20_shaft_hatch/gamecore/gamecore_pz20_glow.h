#pragma once

#include "interp/value_changer.h"
#include "math/vector1.h"

#include <span>

namespace Gamecore::Puzzles::ShaftHatch
{
class Model;

// One frame of the discs' glows, one per disc from disc 0: each moves on
// toward its target, then the glows light up from disc 0 for as long as each
// disc in turn stands in place, and the others go out once they have reached
// their target, so a disc turned through its place flashes once.
void stepGlowChain(const Model& model, std::span<ValueChanger<Vector1>> glows, float dt);
}
