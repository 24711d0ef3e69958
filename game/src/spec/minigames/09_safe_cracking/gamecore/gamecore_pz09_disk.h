#pragma once

#include "engine/internals/serialize/serializable.h"

#include <array>
#include <cstdint>

namespace Gamecore::Puzzles::SafeCracking
{
// One digit disk of the safe: six digits on a circle, slot 0 first and the
// slots running clockwise on the screen, and which slots stand at the disk's
// left and right windows now. The right slot is always three on from the left.
class SafeDisk : public Serializable
{
public:
    static constexpr int numDigitsOnDisk = 6;

    // The six digits, then the two slots and the angle.
    void serialize(SerializeArchive& arc) override;

    int getDigit(int slot) const { return digits_[slot]; }
    void setDigit(int slot, int digit) { digits_[slot] = digit; }

    int getLeftSlot() const { return leftSlot_; }
    int getRightSlot() const { return rightSlot_; }
    // Moves both windows by that many slots; a clockwise turn of the disk
    // is a negative count.
    void moveSlots(int steps);

    // The disk's whole turn so far, in radians; never wrapped.
    float getAngle() const { return angle_; }
    void addAngle(float angle) { angle_ += angle; }

    // Every slot shows the digit. The turn stays, unless it is one no disk
    // can stand at: then the disk goes back to its first position.
    void reset(int digit);

    // Slots on the disk, the right one three on from the left, digits 0..9
    // and a finite angle: what a saved record must hold to be drawn.
    bool isSound() const;

private:
    bool isTurnSound() const;

    std::array<std::int32_t, numDigitsOnDisk> digits_{};
    std::int32_t leftSlot_ = 0;
    std::int32_t rightSlot_ = 3;
    float angle_ = 0.0f;
};
}
