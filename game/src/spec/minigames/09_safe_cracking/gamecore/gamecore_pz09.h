#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_config.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_disk.h"

#include <array>
#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::SafeCracking
{
// The model's registration under "safe_cracking".
const PuzzleDescBase& registration();

// Where a digit lies: a disk, 0 (left) to 2, and a slot on it.
struct DigitDef
{
    int diskIndex_ = 0;
    int digitIndexOnDisk_ = 0;

    bool operator==(const DigitDef&) const = default;
};

// A digit's slot and, for a window two disks share, the right disk's copy.
struct DigitSlots
{
    DigitDef first;
    std::optional<DigitDef> second;
};

// Three touching digit disks and four windows read from left to right:
// window k is the left window of disk k and the right window of disk k - 1,
// so disk k carries windows k and k + 1. A window two disks share shows the
// left disk's slot there; the right disk's slot holds a copy that is only
// brought up to date while that disk turns.
//
// Each of the sixteen digits has an index: the windows 0, 1, 2 and 3 are
// digits 0, 3, 8 and 13, and the digit o slots clockwise from the left
// window of disk k (o = 1, 2, 4, 5) is digit 5k + o.
class Model : public PuzzleModel
{
public:
    static constexpr int numDisks = 3;
    static constexpr int numDigitsOnDisk = SafeDisk::numDigitsOnDisk;
    static constexpr int numDigitsTotal = 16;
    static constexpr int numSlots = numDigitsTotal;
    static constexpr int numVisibleDigits = 4;

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    // Every window shows the solution's digit there.
    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Writes the solution into the windows.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // Whether every disk holds slots and digits a disk can show.
    bool fitsConfig() const override;

    // Deals the digits of a fresh game out anew over all sixteen places,
    // keeping every disk's turn; a shared window's two slots get the same digit.
    void randomize();

    SafeDisk& getDisk(int disk) { return disks_[disk]; }
    const SafeDisk& getDisk(int disk) const { return disks_[disk]; }

    // The digit a window shows.
    int getWindowDigit(int window) const;

    static constexpr int getNumDigitsTotal() { return numDigitsTotal; }
    static constexpr int getNumVisibleDigits() { return numVisibleDigits; }
    // The window a digit index stands for, if it is a window's.
    static std::optional<int> isVisibleDigit(int idxDigit);
    // The digit index of a window; for a window that does not exist, an
    // index no digit has.
    static int getVisibleDigitIndex(int visibleIndex);
    // Where the digit lies now; none for an index no digit has.
    std::optional<DigitSlots> findDigitSlot(int idxDigit) const;
    // The disk between two neighbouring windows.
    static std::optional<int> getVisibleDigitsCommonDisk(int idxVisibleDigit1, int idxVisibleDigit2);
    // The disk that carries both digits.
    static std::optional<int> getDigitsCommonDisk(int idxDigit1, int idxDigit2);

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::array<SafeDisk, numDisks> disks_;
};
}
