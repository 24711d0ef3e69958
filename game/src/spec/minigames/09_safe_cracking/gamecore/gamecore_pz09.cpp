/*
 * Keeps the safe's state in three digit disks and works out from them what the four windows show.
 * A digit index names a place relative to the windows, so the disks that carry it are fixed and
 * only its slot changes as a disk turns. The static helpers therefore work on indexes alone, while
 * findDigitSlot adds the current left and right slots. getWindowDigit, skip and randomize go
 * through findDigitSlot, which keeps the ownership of shared windows in one place.
 */
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>

namespace Gamecore::Puzzles::SafeCracking
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

constexpr std::array<int, Model::numVisibleDigits> visibleDigitIndexes{0, 3, 8, 13};
// Each disk's digit when a game starts.
constexpr std::array<int, Model::numDisks> freshDiskDigits{7, 2, 3};

bool isDigitIndex(int idxDigit)
{
    return idxDigit >= 0 && idxDigit < Model::numDigitsTotal;
}

// The disk a digit that no window shows lies on, and its slot counted
// clockwise from the disk's left window.
int hiddenDigitDisk(int idxDigit)
{
    // Disk k takes the indexes 5k + 1 to 5k + 5, so 5 still falls on disk 0 and 6 is the first on
    // disk 1.
    return (idxDigit - 1) / 5;
}

int hiddenDigitOffset(int idxDigit)
{
    // Digit 9 gives 8 % 5 + 1 = 4, four slots clockwise from the left window of disk 1.
    return (idxDigit - 1) % 5 + 1;
}

// The disks that carry a digit, lower first; none for an index no digit has.
struct Carriers
{
    std::array<int, 2> disks{};
    int count = 0;
};

Carriers carriersOf(int idxDigit)
{
    Carriers carriers;
    if (const std::optional<int> window = Model::isVisibleDigit(idxDigit))
    {
        // Window 0 has no disk on its left and window 3 none on its right; digit 8, which is
        // window 2, gives disks 1 and 2.
        if (*window > 0)
            carriers.disks[carriers.count++] = *window - 1;
        if (*window < Model::numDisks)
            carriers.disks[carriers.count++] = *window;
    }
    else if (isDigitIndex(idxDigit))
        carriers.disks[carriers.count++] = hiddenDigitDisk(idxDigit);
    return carriers;
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so a caller that runs before main gets a finished object whatever
    // order the files are initialised in.
    static const PuzzleDesc<Model> desc("safe_cracking");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::isSolved() const
{
    for (int window = 0; window < numVisibleDigits; ++window)
        if (getWindowDigit(window) != config_.getSolutionDigit(window))
            return false;
    return true;
}

void Model::skip()
{
    for (int window = 0; window < numVisibleDigits; ++window)
    {
        // Writing the owning slot is enough, since getWindowDigit reads that one; the right disk's
        // copy keeps its old digit.
        const DigitDef owner = findDigitSlot(getVisibleDigitIndex(window))->first;
        disks_[owner.diskIndex_].setDigit(owner.digitIndexOnDisk_, config_.getSolutionDigit(window));
    }
}

bool Model::fitsConfig() const
{
    return std::all_of(disks_.begin(), disks_.end(), [](const SafeDisk& disk) { return disk.isSound(); });
}

void Model::randomize()
{
    // Disk 0 owns all six of its slots, while disks 1 and 2 each leave their left slot to the
    // neighbour, so the sixteen places hold 6 + 5 + 5 digits.
    std::array<int, numSlots> digits{7, 7, 7, 7, 7, 7, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
    Random15::shuffle(digits);
    for (int idxDigit = 0; idxDigit < numDigitsTotal; ++idxDigit)
    {
        const DigitSlots slots = *findDigitSlot(idxDigit);
        disks_[slots.first.diskIndex_].setDigit(slots.first.digitIndexOnDisk_, digits[idxDigit]);
        if (slots.second)
            disks_[slots.second->diskIndex_].setDigit(slots.second->digitIndexOnDisk_, digits[idxDigit]);
    }
}

int Model::getWindowDigit(int window) const
{
    const std::optional<DigitSlots> slots = findDigitSlot(getVisibleDigitIndex(window));
    return slots ? disks_[slots->first.diskIndex_].getDigit(slots->first.digitIndexOnDisk_) : -1;
}

std::optional<int> Model::isVisibleDigit(int idxDigit)
{
    ORB_CHECK_AS(isDigitIndex(idxDigit), "idxDigit < numDigitsTotal");
    const auto found = std::find(visibleDigitIndexes.begin(), visibleDigitIndexes.end(), idxDigit);
    if (found == visibleDigitIndexes.end())
        return std::nullopt;
    return int(found - visibleDigitIndexes.begin());
}

int Model::getVisibleDigitIndex(int visibleIndex)
{
    const bool exists = visibleIndex >= 0 && visibleIndex < getNumVisibleDigits();
    ORB_CHECK_AS(exists, "visibleIndex < getNumVisibleDigits()");
    // The index past the end makes findDigitSlot return nothing, and getWindowDigit then answers
    // -1.
    return exists ? visibleDigitIndexes[visibleIndex] : numDigitsTotal;
}

std::optional<DigitSlots> Model::findDigitSlot(int idxDigit) const
{
    ORB_CHECK_AS(isDigitIndex(idxDigit), "idxDigit < getNumDigitsTotal()");
    if (!isDigitIndex(idxDigit))
        return std::nullopt;
    if (const std::optional<int> window = isVisibleDigit(idxDigit))
    {
        // The left disk of a shared window owns it.
        if (*window == 0)
            return DigitSlots{{0, disks_[0].getLeftSlot()}, std::nullopt};
        // Window 2 belongs to disk 1 at its right slot, with the copy at the left slot of disk 2;
        // window 3 has no disk after it and so no copy.
        const int owner = *window - 1;
        DigitSlots slots{{owner, disks_[owner].getRightSlot()}, std::nullopt};
        if (*window < numDisks)
            slots.second = DigitDef{*window, disks_[*window].getLeftSlot()};
        return slots;
    }
    // With the left slot of disk 1 at 4, digit 9 lies four slots further on, at (4 + 4) % 6 = 2.
    const int disk = hiddenDigitDisk(idxDigit);
    return DigitSlots{{disk, (disks_[disk].getLeftSlot() + hiddenDigitOffset(idxDigit)) % numDigitsOnDisk},
                      std::nullopt};
}

std::optional<int> Model::getVisibleDigitsCommonDisk(int idxVisibleDigit1, int idxVisibleDigit2)
{
    ORB_CHECK(idxVisibleDigit1 != idxVisibleDigit2);
    const int lower = std::min(idxVisibleDigit1, idxVisibleDigit2);
    // Windows 1 and 2 give disk 1. Equal windows differ by 0 and end here too, as does the pair 3
    // and 4, where no disk follows.
    if (std::max(idxVisibleDigit1, idxVisibleDigit2) - lower != 1 || lower < 0 || lower >= numDisks)
        return std::nullopt;
    return lower;
}

std::optional<int> Model::getDigitsCommonDisk(int idxDigit1, int idxDigit2)
{
    ORB_CHECK(idxDigit1 != idxDigit2);
    if (idxDigit1 == idxDigit2)
        return std::nullopt;
    const Carriers first = carriersOf(idxDigit1);
    const Carriers second = carriersOf(idxDigit2);
    // Two different digits share at most one disk, so the first match is the only one: digit 3
    // lies on disks 0 and 1, digit 8 on 1 and 2, which leaves disk 1.
    for (int i = 0; i < first.count; ++i)
        for (int j = 0; j < second.count; ++j)
            if (first.disks[i] == second.disks[j])
                return first.disks[i];
    return std::nullopt;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // The order of the disks is the layout of the record, and the configuration is not part of it.
    for (SafeDisk& disk : disks_)
        arc % disk;
}

void Model::resetImpl()
{
    // A disk keeps a sound turn, so a fresh game need not start at slot 0. Window 1 shows the 7 of
    // disk 0 although the left slot of disk 1 holds a 2.
    for (int disk = 0; disk < numDisks; ++disk)
        disks_[disk].reset(freshDiskDigits[disk]);
}
}
