#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_cells.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_config.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_figure_pos.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::Shuffle
{
// The model's registration under "shuffle".
const PuzzleDescBase& registration();

// Where every figure stands, which ones were taken off the field, and the
// board: the field's walls with every figure on the field written in by its
// number.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    // Every figure a solution names stands at its solution's cell.
    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // The solution figures go to their cells, every other figure is taken off.
    void skip() override;
    Config& getConfig() override { return config_; }
    bool fitsConfig() const override;

    // The mask of figure i; a number out of range is a failed check and gives an empty mask.
    const Cells& getMask(std::int32_t i) const;
    // Takes the figure off the board at its place and writes it in at p; the caller tests the fit.
    void moveFigure(std::int32_t i, const FigurePos& p);
    bool isFigureDisabled(std::int32_t i) const;
    std::int32_t getDisabledFigureIndex(std::size_t index) const;

    std::vector<FigurePos> figurePositions_;
    std::vector<std::int32_t> disabledFigures_;
    Cells board_;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
};
}
