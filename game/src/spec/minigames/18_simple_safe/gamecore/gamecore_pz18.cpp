/*
 * Holds the safe's progress as two numbers, where the handle last stopped and how many steps are
 * done, and judges each ended turn against the configured combination. A right turn raises the
 * count and a wrong one zeroes it. The safe is solved once the count equals the number of steps.
 */
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Puzzles::SimpleSafe
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("simple_safe");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::fitsConfig() const
{
    // A count equal to the number of steps fits, since that is the solved state; a position of 60
    // does not, as they run from 0 to 59.
    return rotation_ < handlePositions && step_ <= getNumSteps();
}

void Model::skip()
{
    step_ = getNumSteps();
    // A last number no handle can point at leaves the handle where it is.
    if (!config_.getSteps().empty() && config_.getSteps().back().value < handlePositions)
        rotation_ = config_.getSteps().back().value;
}

bool Model::setRotation(std::uint32_t position, RotationDir dir)
{
    ORB_CHECK(step_ < getNumSteps());
    rotation_ = position;
    // An open safe stays open.
    if (step_ >= getNumSteps())
        return false;
    const Config::RotationStep& step = config_.getSteps()[step_];
    if (step.dir_ == dir && step.value == position)
    {
        ++step_;
        return true;
    }
    // The wrong turn is not tried as a new first step: in a combination opening with clockwise 15,
    // that turn made at step 2 leaves 0 done, not 1.
    step_ = 0;
    return false;
}

bool Model::isCurrentStep(RotationDir dir, std::uint32_t position) const
{
    if (step_ >= getNumSteps())
        return true;
    const Config::RotationStep& step = config_.getSteps()[step_];
    return step.dir_ == dir && step.value == position;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % rotation_ % step_;
}

void Model::resetImpl()
{
    rotation_ = 0;
    step_ = 0;
}
}
