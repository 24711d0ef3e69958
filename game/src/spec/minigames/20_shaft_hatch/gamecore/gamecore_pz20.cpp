#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::ShaftHatch
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

constexpr float pi = 3.1415927f;
// Three degrees, the comparison inclusive.
constexpr double inPlaceTolerance = 0.05235987901687622;
}

const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("shaft_hatch");
    return desc;
}

bool isAngleInPlace(float angle)
{
    return std::fabs(double(angle)) <= inPlaceTolerance;
}

float wrapOnce(float angle)
{
    if (angle > pi)
        angle = angle - pi - pi;
    if (angle < -pi)
        angle = angle + pi + pi;
    return angle;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::isSolved() const
{
    for (std::uint32_t disc = 0; disc < getNumDiscs(); ++disc)
        if (!isDiscInPlace(disc))
            return false;
    return true;
}

void Model::skip()
{
    std::fill(angles_.begin(), angles_.end(), 0.0f);
}

bool Model::fitsConfig() const
{
    return angles_.size() == Config::discCount &&
           std::all_of(angles_.begin(), angles_.end(), [](float angle) { return std::isfinite(angle); });
}

bool Model::hasDisc(std::uint32_t disc) const
{
    ORB_CHECK_AS(disc < getNumDiscs(), "discIndex < getNumDiscs()");
    return disc < getNumDiscs();
}

float Model::getAngle(std::uint32_t disc) const
{
    return hasDisc(disc) ? angles_[disc] : 0.0f;
}

bool Model::isDiscInPlace(std::uint32_t disc) const
{
    return hasDisc(disc) && isAngleInPlace(angles_[disc]);
}

void Model::turnDiscTo(std::uint32_t disc, float angle)
{
    if (!hasDisc(disc))
        return;
    const float delta = angle - angles_[disc];
    angles_[disc] = wrapOnce(angle);
    Discs::carryTurn(config_.getDependences(), disc, delta, [this](std::uint32_t follower, float turn) {
        angles_[follower] = wrapOnce(turn + angles_[follower]);
    });
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, angles_);
}

void Model::resetImpl()
{
    angles_.assign(Config::discCount, 0.0f);
    for (const Config::StartRotation& rotation : config_.getStartRotations())
        turnDiscTo(rotation.disc, rotation.angle);
}
}
