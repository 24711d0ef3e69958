/*
 * Keeps the state of the shuffle as one placement per figure, a list of figures taken off, and a
 * board with figure numbers written into the covered cells. A reset copies the starting layout
 * from the config, moves then change placement and board together, and the solved test compares
 * placements with the config's solutions. A figure's number is its index in the config's list, so
 * a loaded record is usable only if it agrees with the config in counts and sizes.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gamecore::Puzzles::Shuffle
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// getMask returns a reference, so its answer for a bad number needs an object that outlives the
// call.
const Cells noMask;
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready whichever file's static initialisers run first.
    static const PuzzleDesc<Model> desc("shuffle");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // The starting layout comes from config_, so this has to follow its load in the initialiser
    // list.
    reset();
}

bool Model::isSolved() const
{
    // With no solutions at all this is true at once. The size test covers a record with fewer
    // positions than the config has figures.
    return std::all_of(config_.solutions_.begin(), config_.solutions_.end(), [this](const Config::SolutionDesc& s) {
        return std::size_t(s.figure) < figurePositions_.size() && figurePositions_[s.figure] == s.placement;
    });
}

void Model::skip()
{
    for (std::int32_t i = 0; i < std::int32_t(config_.figures_.size()); ++i)
    {
        // The test for an already disabled figure keeps one that a hint took off from being listed
        // twice.
        if (const std::optional<std::size_t> solution = config_.findSolution(i))
            moveFigure(i, config_.solutions_[*solution].placement);
        else if (!isFigureDisabled(i))
            disabledFigures_.push_back(i);
    }
}

bool Model::fitsConfig() const
{
    // Positions outside the field are harmless: the grid leaves such cells alone.
    const std::size_t figureCount = config_.figures_.size();
    // Only the board's shape is compared, not what its cells hold.
    return figurePositions_.size() == figureCount && board_.isWellFormed() &&
           board_.getWidth() == config_.fieldCells_.getWidth() &&
           board_.getHeight() == config_.fieldCells_.getHeight() &&
           std::all_of(disabledFigures_.begin(), disabledFigures_.end(),
                       [figureCount](std::int32_t i) { return i >= 0 && std::size_t(i) < figureCount; });
}

const Cells& Model::getMask(std::int32_t i) const
{
    ORB_CHECK(i >= 0 && std::size_t(i) < config_.figures_.size());
    return i >= 0 && std::size_t(i) < config_.figures_.size() ? config_.figures_[i].type->cells : noMask;
}

void Model::moveFigure(std::int32_t i, const FigurePos& p)
{
    ORB_CHECK(i >= 0 && std::size_t(i) < figurePositions_.size());
    if (i < 0 || std::size_t(i) >= figurePositions_.size())
        return;
    const Cells& mask = getMask(i);
    // The old cells are emptied before the new ones are written, because the two may overlap. A
    // bar of two going from x = 0 to x = 1 covers cells 0 and 1, then 1 and 2; emptying last would
    // wipe cell 1.
    removeFigure(board_, mask, figurePositions_[i]);
    figurePositions_[i] = p;
    applyFigure(board_, mask, p, i);
}

bool Model::isFigureDisabled(std::int32_t i) const
{
    return std::find(disabledFigures_.begin(), disabledFigures_.end(), i) != disabledFigures_.end();
}

std::int32_t Model::getDisabledFigureIndex(std::size_t index) const
{
    ORB_CHECK(index < disabledFigures_.size());
    return index < disabledFigures_.size() ? disabledFigures_[index] : -1;
}

void Model::resetImpl()
{
    disabledFigures_.clear();
    figurePositions_.clear();
    for (const Config::FigureDesc& figure : config_.figures_)
        figurePositions_.push_back(figure.placement);
    board_ = config_.fieldCells_;
    for (std::int32_t i = 0; i < std::int32_t(config_.figures_.size()); ++i)
    {
        const Cells& mask = getMask(i);
        const FigurePos& placement = config_.figures_[i].placement;
        // The fit is tested before the figure is written, as afterwards the cells would hold its
        // own number and an overlap would not show. A figure that does not fit is logged and still
        // written, over whatever was there.
        if (!canPlace(board_, mask, placement, i))
            ORB_LOG_ERROR("%s::resetImpl: wrong apply of cell {%i, %i}. Data is overlapped!",
                          boost::core::demangle(typeid(*this).name()).c_str(), placement.x, placement.y);
        applyFigure(board_, mask, placement, i);
    }
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Saving and loading share this order, so changing it changes the record's format.
    serializePlainContainer(arc, figurePositions_);
    arc % board_;
    serializePlainContainer(arc, disabledFigures_);
}
}
