/*
 * Keeps one flag per switch group and derives the rest from it: a switch has its configured state,
 * inverted while its group is flipped, and a pipe's state follows from its switches. Toggling
 * changes the flags alone, so one call can close some switches and open others of the same group.
 * The configuration is built before the flags, which take their count from it, and a loaded record
 * may bring a different count.
 */
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::Pipes
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built at the first call, so an initializer in another file gets a finished object whatever
    // the order of initialization.
    static const PuzzleDesc<Model> desc("pipes");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Has to wait for this body: config_ gives the number of flags, and the base constructor could
    // not reach this class's resetImpl.
    reset();
}

bool Model::isSolved() const
{
    for (std::size_t pipe = 0; pipe < config_.getPipeCount(); ++pipe)
        if (!isPipeSolved(pipe))
            return false;
    return true;
}

void Model::skip()
{
    // The state is asked afresh at each index, because an earlier turn may have closed or reopened
    // a later switch of the same group.
    for (const std::uint32_t switchIndex : config_.getFullSolution())
        if (isSwitchOpen(switchIndex))
            toggleSwitchGroup(switchIndex);
    ORB_CHECK(isSolved());
}

bool Model::fitsConfig() const
{
    return groupFlipped_.size() == config_.getGroupsQuantity();
}

bool Model::isSwitchOpen(std::size_t switchIndex) const
{
    ORB_CHECK(switchIndex < config_.getSwitchCount());
    if (switchIndex >= config_.getSwitchCount())
        return false;
    const SwitchConfig& switchConfig = config_.getSwitch(switchIndex);
    // A group past the end of the flags counts as unflipped, so flags that are too few never cause
    // a read beyond the vector.
    const bool flipped = switchConfig.group_ < groupFlipped_.size() && groupFlipped_[switchConfig.group_];
    return switchConfig.open_ != flipped;
}

void Model::toggleSwitchGroup(std::size_t switchIndex)
{
    ORB_CHECK(switchIndex < config_.getSwitchCount());
    if (switchIndex >= config_.getSwitchCount())
        return;
    const std::uint32_t group = config_.getSwitch(switchIndex).group_;
    if (group < groupFlipped_.size())
        groupFlipped_[group] = !groupFlipped_[group];
}

bool Model::isPipeSolved(std::size_t pipeIndex) const
{
    ORB_CHECK(pipeIndex < config_.getPipeCount());
    if (pipeIndex >= config_.getPipeCount())
        return false;
    const Config::Pipe& solutions = config_.getPipe(pipeIndex);
    // An empty solution would count as closed here and stop its pipe at once, which is why the
    // file reader refuses one.
    return std::any_of(solutions.begin(), solutions.end(), [this](const Config::Solution& solution) {
        return std::none_of(solution.begin(), solution.end(),
                            [this](std::uint32_t switchIndex) { return isSwitchOpen(switchIndex); });
    });
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // The bits of a vector of bools are no references: one at a time.
    serializeNested(arc, groupFlipped_, [](SerializeArchive& a, std::vector<bool>& flipped) {
        if (a.isSaving())
        {
            SerializeContainers::saveCount(a, flipped.size());
            for (bool entry : flipped)
                a % entry;
            return;
        }
        const std::int32_t count = SerializeContainers::loadCount(a);
        // The stored count is taken as it is, even if the configuration has another; fitsConfig is
        // what compares the two.
        flipped.clear();
        for (std::int32_t i = 0; i < count; ++i)
        {
            bool entry = false;
            a % entry;
            flipped.push_back(entry);
        }
    });
}

void Model::resetImpl()
{
    groupFlipped_.assign(config_.getGroupsQuantity(), false);
}
}
