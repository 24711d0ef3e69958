#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27_config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::ElectricPole
{
// The model's registration under "electric_pole".
const PuzzleDescBase& registration();

// The pin a point of a connector hangs on; none for a loose end.
using Cell = std::optional<std::uint32_t>;
// A connector's points in order.
using Row = std::vector<Cell>;
// One row per connector, the fixed ones first.
using Table = std::vector<Row>;

// Why a point may not be hung on a pin.
enum class Refusal
{
    None,
    NoSuchPoint,
    PinTaken,
    // A free connector would touch both fixed ones.
    TwoFeeds,
    // A free connector would lie on two final pins.
    TwoFinals,
};

// Where every point of every wire hangs. A fixed connector has an anchor that
// never moves and a loose end; a free one has all its points on pins. Solved
// when every final pin carries a connector that shares a pin with a fixed one.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Every point on its pin of the solution.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // Rows and cells as the configuration has them, anchors in place, pins in range.
    bool fitsConfig() const override;

    std::size_t getNumConnectors() const { return connections_.size(); }
    std::size_t getNumFixed() const { return config_.getNumFixed(); }
    bool isFixed(std::size_t connector) const { return connector < getNumFixed(); }
    // A point beyond the table is a failed check: none, and no change.
    Cell getPin(std::size_t connector, std::size_t point) const;
    void setPin(std::size_t connector, std::size_t point, Cell pin);
    std::size_t getNumPoints(std::size_t connector) const;
    const Table& getConnections() const { return connections_; }

    // Whether the point may be hung on the pin: never on an anchor or on
    // another free point, and afterwards no free connector may touch more
    // than one fixed point nor lie on two final pins.
    bool canPlace(std::size_t connector, std::size_t point, std::uint32_t pin) const
    {
        return refusal(connector, point, pin) == Refusal::None;
    }
    // The first rule such a drop breaks.
    Refusal refusal(std::size_t connector, std::size_t point, std::uint32_t pin) const;
    // The first connector not lying on its solution, forwards or backwards.
    std::optional<std::size_t> findHintTarget() const;
    Row getSolutionRow(std::size_t connector) const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    bool hasPoint(std::size_t connector, std::size_t point) const;
    // Whether some cell of a fixed connector holds the pin.
    bool isOnFixed(std::uint32_t pin) const;
    bool isFinal(std::uint32_t pin) const;

    Config config_;
    Table connections_;
    // Rebuilt by every reset, never saved.
    Table solution_;
};
}
