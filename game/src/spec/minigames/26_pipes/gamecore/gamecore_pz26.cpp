#include "spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "gamecore/puzzle_desc.h"

#include "logger/logger.h"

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
    static const PuzzleDesc<Model> desc("pipes");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

void Model::setPipes(std::vector<Pipe> pipes, std::size_t switchCount)
{
    pipes_ = std::move(pipes);
    switchesOn_.assign(switchCount, false);
}

void Model::setSwitch(std::size_t index, bool on)
{
    ORB_CHECK(index < switchesOn_.size());
    if (index < switchesOn_.size())
        switchesOn_[index] = on;
}

bool Model::isPipeSolved(std::size_t index) const
{
    ORB_CHECK(index < pipes_.size());
    if (index >= pipes_.size())
        return false;
    return std::all_of(pipes_[index].begin(), pipes_[index].end(), [this](const Condition& condition) {
        return condition.switchIndex < switchesOn_.size() && switchesOn_[condition.switchIndex] == condition.on;
    });
}

void Model::resetImpl()
{
    std::fill(switchesOn_.begin(), switchesOn_.end(), false);
    solved_ = false;
}
}
