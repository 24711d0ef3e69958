#pragma once

#include <cstdint>

// The number a lock's drum shows: 0 to 10 for one turn of the drum, so 0 and
// 10 both show the digit 0.
namespace Gamecore::Puzzles::CombinationLock::Drum
{
// The number rolled by delta digits, kept within (0, 10].
float roll(float number, float delta);
// The digit the number shows once rounded: 0 to 9.
std::uint32_t digitOf(float number);
// One frame of a released drum settling on the nearest digit at one digit a
// second; a number already on a digit stays.
float settle(float number, float dt);
}
