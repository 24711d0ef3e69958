#pragma once

#include <optional>
#include <vector>

namespace Gamecore::Puzzles::SafeCracking
{
class Model;

// Finds one useful move for the safe as it stands. A hint is a path of digit
// indexes: the digit to move first, then digit by digit through the shared
// windows, each neighbour pair on one disk, to the window where it belongs.
class HintSearch
{
public:
    using Hint = std::vector<int>;

    // A window that shows the wrong digit, and the digit wanted there.
    struct WrongDigit
    {
        int window;
        int digit;
    };

    explicit HintSearch(const Model& model) : model_(model) {}

    // The first move that fits, tried in this order: one turn that mends
    // every wrong window; for the first wrong window a window further right
    // showing its digit; a hidden digit on a disk away from that window;
    // one on a disk beside it. None when solved or when nothing fits.
    std::optional<Hint> find() const;

    // For each neighbour pair of the hint, the disk both lie on.
    std::vector<int> legDisks(const Hint& hint) const;

    // The search's steps, each for itself.
    std::optional<Hint> tryImmediateWinHint() const;
    std::optional<WrongDigit> findFirstWrongDigit() const;
    std::optional<Hint> tryVisibleDigitsHint(int window, int digit) const;
    std::optional<Hint> tryHiddenDigitsHint(int digit, int window, bool farFirst) const;
    std::optional<Hint> tryHiddenDigitsHintFromDisk(int digit, int window, int disk) const;
    // From one digit to another, one disk a step; none between digits that
    // do not exist.
    std::optional<Hint> buildHintPath(int idxDigitStart, int idxDigitEnd) const;

private:
    // A disk's digit on a slot, where the left slot of a right disk is read
    // as the window it shares, since the slot holds only a copy.
    int diskDigit(int disk, int slot) const;
    std::optional<Hint> tryWinningTurn(int disk) const;

    const Model& model_;
};
}
