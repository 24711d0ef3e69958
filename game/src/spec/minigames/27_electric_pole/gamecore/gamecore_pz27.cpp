/*
 * Keeps a table of the pin under every connector point and judges it by the config. Rows of fixed
 * connectors come first, each an anchor and an end that may be loose; rows of free connectors
 * follow. resetImpl() builds the table and the solution in the same order, so an index means the
 * same connector in both. refusal() judges a drop without storing it and setPin() stores one
 * without judging it, so a caller has to ask first.
 */
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::ElectricPole
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// A count, then each element as a nested object of its own.
template <class T, class Each>
void serializeList(SerializeArchive& arc, std::vector<T>& list, Each each)
{
    serializeNested(arc, list, [each](SerializeArchive& a, std::vector<T>& elements) {
        if (a.isSaving())
        {
            SerializeContainers::saveCount(a, elements.size());
            for (T& element : elements)
                each(a, element);
            return;
        }
        // Loading replaces whatever the list held. A count of zero or less leaves it empty, and
        // the test before reserve() keeps a negative count from turning into a huge size.
        elements.clear();
        const std::int32_t count = SerializeContainers::loadCount(a);
        if (count > 0)
            elements.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            T element{};
            each(a, element);
            elements.push_back(std::move(element));
        }
    });
}

void serializeCell(SerializeArchive& arc, Cell& cell)
{
    // A loose end has no pin number, so the cell is written as an optional and not as a plain
    // number.
    serializeNested(arc, cell, [](SerializeArchive& a, Cell& pin) { serializeOptional(a, pin); });
}

// Every cell gets a pin; none is loose. The numbers must not be negative, since the conversion
// would wrap them to huge pins.
Row presentCells(const std::vector<int>& pins)
{
    Row row;
    row.reserve(pins.size());
    for (const int pin : pins)
        row.emplace_back(std::uint32_t(pin));
    return row;
}

// Backwards compares the first cell with the solution's last, so 7, 3, 5 matches a solution of 5,
// 3, 7.
bool sameCells(const Row& row, const Row& solution, bool backwards)
{
    if (row.size() != solution.size())
        return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i] != solution[backwards ? solution.size() - 1 - i : i])
            return false;
    return true;
}
}

const PuzzleDescBase& registration()
{
    // A local static is built on the first call, so it is ready whichever file's start-up code
    // asks for it first.
    static const PuzzleDesc<Model> desc("electric_pole");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Reads config_, which the initialiser list has already built.
    reset();
}

bool Model::isSolved() const
{
    // Each final pin needs a row that holds it and also has a cell on a pin touched by a fixed
    // connector. With final pin 6, a free row 2, 6 and a fixed row 0, 2, pin 2 feeds pin 6.
    // Feeding is not followed from one free connector to another.
    for (const int wanted : config_.getFinalPins())
    {
        const std::uint32_t pin = std::uint32_t(wanted);
        const auto feeding = std::find_if(connections_.begin(), connections_.end(), [pin](const Row& row) {
            return std::find(row.begin(), row.end(), Cell(pin)) != row.end();
        });
        if (feeding == connections_.end())
            return false;
        const bool fed = std::any_of(feeding->begin(), feeding->end(),
                                     [this](const Cell& cell) { return cell && isOnFixed(*cell); });
        if (!fed)
            return false;
    }
    return true;
}

void Model::skip()
{
    connections_ = solution_;
}

// Checks the table's shape, not the drop rules: one row per connector, fixed rows of two cells
// starting with their own anchor, free rows of their configured length without a loose cell, and
// every pin below the pin count.
bool Model::fitsConfig() const
{
    if (connections_.size() != config_.getNumConnectors())
        return false;
    const std::size_t fixed = config_.getNumFixed();
    for (std::size_t c = 0; c < connections_.size(); ++c)
    {
        const Row& row = connections_[c];
        if (c < fixed)
        {
            if (row.size() != 2 || row[0] != Cell(std::uint32_t(config_.getFixedAnchorPins()[c])))
                return false;
        }
        else if (row.size() != config_.getFreeStartPins()[c - fixed].size() ||
                 std::find(row.begin(), row.end(), std::nullopt) != row.end())
            return false;
        for (const Cell& cell : row)
            if (cell && *cell >= config_.getNumPins())
                return false;
    }
    return true;
}

// The result is returned besides being checked, so for a bad index getPin() answers with a loose
// cell and setPin() changes nothing.
bool Model::hasPoint(std::size_t connector, std::size_t point) const
{
    const bool has = connector < connections_.size() && point < connections_[connector].size();
    ORB_CHECK_AS(has, "connector < connections_.size() && point < connections_[connector].size()");
    return has;
}

Cell Model::getPin(std::size_t connector, std::size_t point) const
{
    return hasPoint(connector, point) ? connections_[connector][point] : std::nullopt;
}

void Model::setPin(std::size_t connector, std::size_t point, Cell pin)
{
    if (hasPoint(connector, point))
        connections_[connector][point] = pin;
}

std::size_t Model::getNumPoints(std::size_t connector) const
{
    ORB_CHECK(connector < connections_.size());
    return connector < connections_.size() ? connections_[connector].size() : 0;
}

bool Model::isOnFixed(std::uint32_t pin) const
{
    // The smaller of the two counts keeps the loop inside the table when it has fewer rows than
    // the config has fixed connectors.
    const std::size_t fixed = std::min(getNumFixed(), connections_.size());
    for (std::size_t c = 0; c < fixed; ++c)
        if (std::find(connections_[c].begin(), connections_[c].end(), Cell(pin)) != connections_[c].end())
            return true;
    return false;
}

bool Model::isFinal(std::uint32_t pin) const
{
    const std::vector<int>& finals = config_.getFinalPins();
    return std::find(finals.begin(), finals.end(), int(pin)) != finals.end();
}

// Gives the first reason found, in the order of the checks: no such point, pin taken, two feeds,
// two finals.
Refusal Model::refusal(std::size_t connector, std::size_t point, std::uint32_t pin) const
{
    if (!hasPoint(connector, point))
        return Refusal::NoSuchPoint;
    const std::size_t fixed = std::min(getNumFixed(), connections_.size());
    // The table as it would be after the drop, read without copying it.
    const auto cellAt = [&](std::size_t c, std::size_t q) {
        return c == connector && q == point ? Cell(pin) : connections_[c][q];
    };

    for (std::size_t c = 0; c < connections_.size(); ++c)
        for (std::size_t q = 0; q < connections_[c].size(); ++q)
        {
            if (c == connector && q == point)
                continue;
            // A fixed point is kept off the other fixed points; a free point
            // off the anchors and the other free points.
            const bool blocks = isFixed(connector) ? isFixed(c) : !isFixed(c) || q == 0;
            if (blocks && connections_[c][q] == Cell(pin))
                return Refusal::PinTaken;
        }

    // All free rows are checked, not just the moved one, because moving a fixed end can give
    // another connector its second feed. With fixed ends on 4 and 7, a free row 4, 7 counts two
    // touches.
    for (std::size_t k = fixed; k < connections_.size(); ++k)
    {
        int fixedTouches = 0;
        int finalCells = 0;
        for (std::size_t q = 0; q < connections_[k].size(); ++q)
        {
            const Cell cell = cellAt(k, q);
            if (!cell)
                continue;
            for (std::size_t f = 0; f < fixed; ++f)
                for (std::size_t p = 0; p < connections_[f].size(); ++p)
                    fixedTouches += cellAt(f, p) == cell;
            finalCells += isFinal(*cell);
        }
        if (fixedTouches > 1)
            return Refusal::TwoFeeds;
        if (finalCells > 1)
            return Refusal::TwoFinals;
    }
    return Refusal::None;
}

std::optional<std::size_t> Model::findHintTarget() const
{
    // From the first connector, so a fixed connector's loose end is hinted too.
    for (std::size_t c = 0; c < connections_.size() && c < solution_.size(); ++c)
        if (!sameCells(connections_[c], solution_[c], false) && !sameCells(connections_[c], solution_[c], true))
            return c;
    return std::nullopt;
}

Row Model::getSolutionRow(std::size_t connector) const
{
    ORB_CHECK(connector < solution_.size());
    return connector < solution_.size() ? solution_[connector] : Row();
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Only the table is saved; the solution is rebuilt from the config by resetImpl().
    serializeList(arc, connections_, [](SerializeArchive& a, Row& row) { serializeList(a, row, serializeCell); });
}

void Model::resetImpl()
{
    connections_.clear();
    solution_.clear();
    const std::vector<int>& anchors = config_.getFixedAnchorPins();
    for (const int anchor : anchors)
        connections_.push_back(Row{std::uint32_t(anchor), std::nullopt});
    for (const std::vector<int>& start : config_.getFreeStartPins())
        connections_.push_back(presentCells(start));
    // Relies on the config holding a target pin for each anchor, at the same index.
    for (std::size_t i = 0; i < anchors.size(); ++i)
        solution_.push_back(Row{std::uint32_t(anchors[i]), std::uint32_t(config_.getFixedTargetPins()[i])});
    for (const std::vector<int>& target : config_.getFreeTargetPins())
        solution_.push_back(presentCells(target));
}
}
