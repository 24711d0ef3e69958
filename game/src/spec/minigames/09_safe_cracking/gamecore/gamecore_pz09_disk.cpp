/*
 * Holds the turning, resetting and checking of one disk, with the right slot derived from the left
 * one.
 */
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_disk.h"

#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::SafeCracking
{
void SafeDisk::serialize(SerializeArchive& arc)
{
    for (std::int32_t& digit : digits_)
        arc % digit;
    arc % leftSlot_ % rightSlot_ % angle_;
}

void SafeDisk::moveSlots(int steps)
{
    // The remainder of a negative sum is negative, hence the second one: from slot 1, -3 steps
    // give -2, then 4, and the right slot becomes 1.
    leftSlot_ = ((leftSlot_ + steps) % numDigitsOnDisk + numDigitsOnDisk) % numDigitsOnDisk;
    rightSlot_ = (leftSlot_ + numDigitsOnDisk / 2) % numDigitsOnDisk;
}

void SafeDisk::reset(int digit)
{
    digits_.fill(digit);
    if (isTurnSound())
        return;
    leftSlot_ = 0;
    rightSlot_ = numDigitsOnDisk / 2;
    angle_ = 0.0f;
}

bool SafeDisk::isSound() const
{
    return isTurnSound() &&
           std::all_of(digits_.begin(), digits_.end(), [](std::int32_t digit) { return digit >= 0 && digit <= 9; });
}

bool SafeDisk::isTurnSound() const
{
    // The angle need only be finite; it is not compared with the slots.
    return leftSlot_ >= 0 && leftSlot_ < numDigitsOnDisk &&
           rightSlot_ == (leftSlot_ + numDigitsOnDisk / 2) % numDigitsOnDisk && std::isfinite(angle_);
}
}
