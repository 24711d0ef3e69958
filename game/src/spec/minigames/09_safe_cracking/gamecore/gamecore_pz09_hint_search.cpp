/*
 * Finds the next move to suggest, as a path of digit indexes in which each step drags one digit to
 * the place of the next by turning the disk both lie on. A single turn that solves the safe comes
 * first. Otherwise the leftmost wrong window is chosen and its digit is looked for in the windows
 * to its right, then among the hidden digits of disks that do not touch the window, and last on
 * those that do. buildHintPath joins the two ends, and legDisks names the disk to turn for each
 * step.
 */
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_hint_search.h"

#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"

#include "engine/internals/logger/logger.h"

#include <array>

namespace Gamecore::Puzzles::SafeCracking
{
namespace
{
int windowIndex(int window)
{
    return Model::getVisibleDigitIndex(window);
}

// The digit o slots clockwise from the left window of the disk.
int hiddenIndex(int disk, int offset)
{
    // Holds for offsets 1, 2, 4 and 5 only: offset 3 is the right window, and offset 0 on disk 1
    // would give 5, a digit of disk 0.
    return 5 * disk + offset;
}

bool carriesWindow(int disk, int window)
{
    return window == disk || window == disk + 1;
}
}

std::optional<HintSearch::Hint> HintSearch::find() const
{
    if (model_.isSolved())
        return std::nullopt;
    if (std::optional<Hint> hint = tryImmediateWinHint())
        return hint;
    const std::optional<WrongDigit> wrong = findFirstWrongDigit();
    if (!wrong)
        return std::nullopt;
    if (std::optional<Hint> hint = tryVisibleDigitsHint(wrong->window, wrong->digit))
        return hint;
    if (std::optional<Hint> hint = tryHiddenDigitsHint(wrong->digit, wrong->window, true))
        return hint;
    // Still empty when the wanted digit is neither hidden on a disk nor in a window further right.
    return tryHiddenDigitsHint(wrong->digit, wrong->window, false);
}

std::vector<int> HintSearch::legDisks(const Hint& hint) const
{
    std::vector<int> disks;
    // Adding to i rather than subtracting from the size keeps an empty hint from wrapping round;
    // the path 8, 3, 0 gives disks 1 and 0.
    for (std::size_t i = 0; i + 1 < hint.size(); ++i)
    {
        const std::optional<int> disk = Model::getDigitsCommonDisk(hint[i + 1], hint[i]);
        ORB_CHECK(disk);
        disks.push_back(disk.value_or(0));
    }
    return disks;
}

std::optional<HintSearch::Hint> HintSearch::tryImmediateWinHint() const
{
    // A turn changes only the two windows of its disk, so two wrong windows are the most it can
    // mend, and only if they are neighbours.
    std::array<int, 2> wrongVisibleDigits{};
    int wrongCount = 0;
    for (int window = 0; window < Model::numVisibleDigits; ++window)
    {
        if (model_.getWindowDigit(window) == model_.getConfig().getSolutionDigit(window))
            continue;
        // No single turn mends three windows.
        if (wrongCount == int(wrongVisibleDigits.size()))
            return std::nullopt;
        wrongVisibleDigits[wrongCount++] = window;
    }
    ORB_CHECK_AS(wrongCount > 0, "!wrongVisibleDigits.empty()");

    std::array<int, 2> candidateDisks{};
    int candidateCount = 0;
    if (wrongCount == 2)
    {
        if (const std::optional<int> disk =
                Model::getVisibleDigitsCommonDisk(wrongVisibleDigits[0], wrongVisibleDigits[1]))
            candidateDisks[candidateCount++] = *disk;
    }
    else if (wrongCount == 1)
    {
        // With one wrong window either of its disks may do, but the turn must also leave the right
        // digit in that disk's other window, which tryWinningTurn checks.
        const DigitSlots slots = *model_.findDigitSlot(windowIndex(wrongVisibleDigits[0]));
        candidateDisks[candidateCount++] = slots.first.diskIndex_;
        if (slots.second)
            candidateDisks[candidateCount++] = slots.second->diskIndex_;
    }
    for (int i = 0; i < candidateCount; ++i)
        if (std::optional<Hint> hint = tryWinningTurn(candidateDisks[i]))
            return hint;
    return std::nullopt;
}

std::optional<HintSearch::Hint> HintSearch::tryWinningTurn(int disk) const
{
    const Config& config = model_.getConfig();
    const int left = config.getSolutionDigit(disk);
    const int right = config.getSolutionDigit(disk + 1);
    const int s = model_.getDisk(disk).getLeftSlot();
    const int t = model_.getDisk(disk).getRightSlot();
    // The two window digits are each other's solution, so half a turn swaps them.
    if (diskDigit(disk, s) == right && diskDigit(disk, t) == left)
        return Hint{windowIndex(disk), windowIndex(disk + 1)};
    // Together with the half turn, the two cases for each i cover all five other positions of the
    // disk. Opposite slots stay opposite, so the digits i slots past the two windows arrive as a
    // pair: dragged to the left window they keep their sides, dragged to the right one they change
    // them. On disk 1 with i = 2 the hints are 7 to 3 and 7 to 8.
    for (int i = 1; i <= 2; ++i)
    {
        const int nextToLeft = diskDigit(disk, (s + i) % Model::numDigitsOnDisk);
        const int nextToRight = diskDigit(disk, (t + i) % Model::numDigitsOnDisk);
        if (nextToLeft == left && nextToRight == right)
            return Hint{hiddenIndex(disk, i), windowIndex(disk)};
        if (nextToLeft == right && nextToRight == left)
            return Hint{hiddenIndex(disk, i), windowIndex(disk + 1)};
    }
    return std::nullopt;
}

std::optional<HintSearch::WrongDigit> HintSearch::findFirstWrongDigit() const
{
    for (int window = 0; window < Model::numVisibleDigits; ++window)
    {
        const int wanted = model_.getConfig().getSolutionDigit(window);
        if (model_.getWindowDigit(window) != wanted)
            return WrongDigit{window, wanted};
    }
    // Not reached from find, which returns early for a solved safe.
    ORB_NOENTRY();
    return std::nullopt;
}

std::optional<HintSearch::Hint> HintSearch::tryVisibleDigitsHint(int window, int digit) const
{
    // Windows further left already show their solution, since this is the first wrong one, so no
    // digit is taken from them.
    for (int other = window + 1; other < Model::numVisibleDigits; ++other)
        if (model_.getWindowDigit(other) == digit)
            return buildHintPath(windowIndex(other), windowIndex(window));
    return std::nullopt;
}

std::optional<HintSearch::Hint> HintSearch::tryHiddenDigitsHint(int digit, int window, bool farFirst) const
{
    for (int i = 0; i < Model::numDisks; ++i)
    {
        const int disk = farFirst ? i : Model::numDisks - 1 - i;
        // With farFirst set, only disks that do not carry the window are tried, from left to
        // right; without it, only those that do, from right to left. For window 1 that is disk 2
        // in the first pass, then disks 1 and 0 in the second.
        if (carriesWindow(disk, window) == farFirst)
            continue;
        if (std::optional<Hint> hint = tryHiddenDigitsHintFromDisk(digit, window, disk))
            return hint;
    }
    return std::nullopt;
}

std::optional<HintSearch::Hint> HintSearch::tryHiddenDigitsHintFromDisk(int digit, int window, int disk) const
{
    const SafeDisk& safeDisk = model_.getDisk(disk);
    const int s = safeDisk.getLeftSlot();
    for (int slot = 0; slot < Model::numDigitsOnDisk; ++slot)
    {
        // Window slots are left out because their digits are not hidden, and the left one may hold
        // an outdated copy. The first match in slot order wins, not the nearest.
        if (slot == s || slot == safeDisk.getRightSlot() || safeDisk.getDigit(slot) != digit)
            continue;
        // With the left slot at 4, slot 0 is (0 - 4 + 6) % 6 = 2 clockwise from it, which on disk
        // 1 is digit 7.
        const int offset = (slot - s + Model::numDigitsOnDisk) % Model::numDigitsOnDisk;
        return buildHintPath(hiddenIndex(disk, offset), windowIndex(window));
    }
    return std::nullopt;
}

std::optional<HintSearch::Hint> HintSearch::buildHintPath(int idxDigitStart, int idxDigitEnd) const
{
    const std::optional<DigitSlots> endDef = model_.findDigitSlot(idxDigitEnd);
    if (!endDef)
        return std::nullopt;
    Hint hint{idxDigitStart};
    // Each pass moves one window closer until the current digit and the end share a disk. From
    // digit 1 to window 3 the path is 1, 3, 8, 13; from window 2 to window 0 it is 8, 3, 0.
    for (int current = idxDigitStart; !Model::getDigitsCommonDisk(current, idxDigitEnd);)
    {
        // Going right from a shared window has to count from its right disk: from digit 3, disk 0
        // would lead back to window 1, while disk 1 leads on to window 2.
        const std::optional<DigitSlots> currentDef = model_.findDigitSlot(current);
        if (!currentDef)
            return std::nullopt;
        // Through the window on the side of the end, from the disk nearest it.
        const int idxDigitNext =
            currentDef->first.diskIndex_ < endDef->first.diskIndex_
                ? windowIndex((currentDef->second ? *currentDef->second : currentDef->first).diskIndex_ + 1)
                : windowIndex(currentDef->first.diskIndex_);
        ORB_CHECK_AS(idxDigitNext != current, "idxDigitNext != idxDigitStart");
        ORB_CHECK(idxDigitNext != idxDigitEnd);
        // Without progress the loop would not end, so the path is given up.
        if (idxDigitNext == current || idxDigitNext == idxDigitEnd)
            return std::nullopt;
        hint.push_back(idxDigitNext);
        current = idxDigitNext;
    }
    hint.push_back(idxDigitEnd);
    return hint;
}

int HintSearch::diskDigit(int disk, int slot) const
{
    // The left slot of disks 1 and 2 is only a copy, so the digit is taken from the window, which
    // has the same number as the disk.
    if (disk > 0 && slot == model_.getDisk(disk).getLeftSlot())
        return model_.getWindowDigit(disk);
    return model_.getDisk(disk).getDigit(slot);
}
}
