#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gamecore::Puzzles::ElectricPole
{
// Pin indices separated by ";": empty pieces are skipped, and each piece is
// read as C's atoi reads it (leading blanks, an optional sign, the digits up
// to the first other character; none give 0).
std::vector<int> readPinList(std::string_view text);

// The pole's pins and wires. Connectors are numbered with the fixed ones
// first, in the order of their lists, then the free ones in document order.
// A file whose lists do not fit together (unequal lengths, pins out of range,
// anchors off the first pins) is refused.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz27_electric_pole";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::uint32_t getNumPins() const { return numPins_; }
    // Kept with the file; the game does not consult them.
    const std::vector<int>& getSourcePins() const { return sourcePins_; }
    // The pins that must be fed for the puzzle to be solved.
    const std::vector<int>& getFinalPins() const { return finalPins_; }
    // Per fixed connector, the pin of its anchor and the pin of its loose end in the solution.
    const std::vector<int>& getFixedAnchorPins() const { return fixedAnchorPins_; }
    const std::vector<int>& getFixedTargetPins() const { return fixedTargetPins_; }
    // Per free connector, the pins of its points at the start and in the solution.
    const std::vector<std::vector<int>>& getFreeStartPins() const { return freeStartPins_; }
    const std::vector<std::vector<int>>& getFreeTargetPins() const { return freeTargetPins_; }

    std::size_t getNumFixed() const { return fixedAnchorPins_.size(); }
    std::size_t getNumConnectors() const { return fixedAnchorPins_.size() + freeStartPins_.size(); }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    // Logs and throws when the lists do not fit together.
    void checkLists() const;
    void checkPins(const std::vector<int>& pins, const char* list) const;

    std::uint32_t numPins_ = 0;
    std::vector<int> sourcePins_;
    std::vector<int> finalPins_;
    std::vector<int> fixedAnchorPins_;
    std::vector<int> fixedTargetPins_;
    std::vector<std::vector<int>> freeStartPins_;
    std::vector<std::vector<int>> freeTargetPins_;
};
}
