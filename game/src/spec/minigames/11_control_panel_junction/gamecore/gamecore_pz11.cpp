/*
 * Keeps which peg each gear stands on and how far its animation has turned, and works out from the
 * layout which gears the begin gear drives. Speeds come from a breadth-first walk over attached
 * gears and are cached until a gear changes pegs, the state is reset or serialized, or the config
 * generation or the excluded set changes. Asking for the end gear's speed is also what marks the
 * puzzle solved, so the speed queries are not const. Moving gears or skipping leaves the solved
 * flag alone until such a query runs.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/scalar_functions.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace Gamecore::Puzzles::ControlPanelJunction
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

float distance(const Vector2& a, const Vector2& b)
{
    return (a - b).length();
}
}

const PuzzleDescBase& registration()
{
    // A function-local static is built on the first call, so it does not matter which file's
    // static initializer asks for it first.
    static const PuzzleDesc<Model> desc("control_panel_junction");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::hasGear(std::uint32_t gear) const
{
    // Both sizes are tested because loaded positions may differ in number from the configured
    // gears. The check reports a bad index, and the returned value lets callers back out before
    // indexing.
    ORB_CHECK_AS(gear < gearPositions_.size() && gear < config_.getNumGears(), "gearIndex < cfg_.getNumGears()");
    return gear < gearPositions_.size() && gear < config_.getNumGears();
}

bool Model::standsOnPeg(std::uint32_t gear) const
{
    // Does no range check of its own, so the index must already be known to be below
    // getNumGears().
    const GearType type = config_.getGear(gear).type_;
    return type == GT_Free || type == GT_Fixed;
}

bool Model::fitsConfig() const
{
    const std::uint32_t count = config_.getNumGears();
    // Sizes come first because the loop below indexes both arrays by gear.
    if (gearPositions_.size() != count || gearFrames_.size() != count)
        return false;
    for (std::uint32_t gear = 0; gear < count; ++gear)
    {
        // Begin and end gears are exempt: their place comes from the config and their stored index
        // is not used to find it.
        if (standsOnPeg(gear) && gearPositions_[gear] >= config_.getNumPegs())
            return false;
        if (!std::isfinite(gearFrames_[gear]))
            return false;
    }
    return true;
}

void Model::resetImpl()
{
    gearPositions_.clear();
    for (const GearConfig& gear : config_.gears_)
    {
        if (gear.startPos_)
            ORB_CHECK_AS(gear.type_ == GT_Free || gear.type_ == GT_Fixed,
                         "(gearCfg.type_ == GT_Free) || (gearCfg.type_ == GT_Fixed)");
        // Gears without a start peg get 0, which for begin and end gears is just a filler and does
        // not mean peg 0.
        gearPositions_.push_back(gear.startPos_.value_or(0));
    }
    gearFrames_.assign(config_.getNumGears(), 0.0f);
    solved_ = false;
    // Positions were rewritten here without the setter, so the cached speeds must be dropped by
    // hand.
    forgetSpeeds();
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // The order of these three statements is the stored layout, for reading and writing alike.
    // Speeds are not stored; they are worked out again on demand.
    serializePlainContainer(arc, gearPositions_);
    serializePlainContainer(arc, gearFrames_);
    arc % solved_;
    forgetSpeeds();
}

std::uint32_t Model::getGearPositionIndex(std::uint32_t gear) const
{
    return hasGear(gear) ? gearPositions_[gear] : 0;
}

void Model::setGearPositionIndex(std::uint32_t gear, std::uint32_t position)
{
    if (!hasGear(gear))
        return;
    if (standsOnPeg(gear))
    {
        ORB_CHECK_AS(position < config_.getNumPegs(), "position < cfg_.getNumPegs()");
        // A peg beyond the list would be read by every later query.
        if (position >= config_.getNumPegs())
            return;
    }
    else
        ORB_CHECK(position == 0);
    // The speed cache does not compare peg positions, so a real move has to invalidate it here.
    // Setting the same peg again keeps the cache.
    if (gearPositions_[gear] != position)
        forgetSpeeds();
    gearPositions_[gear] = position;
}

std::optional<PegConfig> Model::pegOf(std::uint32_t gear) const
{
    // Indexes without a test, so callers check the gear with hasGear first.
    const std::uint32_t peg = gearPositions_[gear];
    ORB_CHECK_AS(peg < config_.getNumPegs(), "gearPositions_[gearIndex] < cfg_.getNumPegs()");
    if (peg >= config_.getNumPegs())
        return std::nullopt;
    return config_.getPeg(peg);
}

// Each place exists twice, as a drawn point and as a collision point; meshing and overlap tests
// use the collision one. An unknown gear, or one on a peg outside the list, yields a default
// vector.
Vector2 Model::positionOf(std::uint32_t gear, bool collision) const
{
    if (!hasGear(gear))
        return Vector2();
    switch (config_.getGear(gear).type_)
    {
    case GT_Begin:
        return collision ? config_.beginPosition2d_ : config_.beginPosition_;
    case GT_End:
        return collision ? config_.endPosition2d_ : config_.endPosition_;
    case GT_Free:
    case GT_Fixed:
        if (const std::optional<PegConfig> peg = pegOf(gear))
            return collision ? Vector2(peg->x2d, peg->y2d) : Vector2(peg->x, peg->y);
        return Vector2();
    }
    ORB_NOENTRY();
    return Vector2();
}

Vector2 Model::getGearPositionVisual(std::uint32_t gear) const
{
    return positionOf(gear, false);
}

Vector2 Model::getGearPositionCollision(std::uint32_t gear) const
{
    return positionOf(gear, true);
}

std::optional<std::uint32_t> Model::findGearOnPeg(std::uint32_t peg) const
{
    // Begin and end gears normally store 0, so without the standsOnPeg test they would be reported
    // as standing on peg 0. If two gears share a peg, the lower index is returned.
    for (std::uint32_t gear = 0; gear < gearPositions_.size() && gear < config_.getNumGears(); ++gear)
        if (standsOnPeg(gear) && gearPositions_[gear] == peg)
            return gear;
    return std::nullopt;
}

float Model::getGearFrame(std::uint32_t gear) const
{
    return hasGear(gear) ? gearFrames_[gear] : 0.0f;
}

void Model::setGearFrame(std::uint32_t gear, float frame)
{
    if (hasGear(gear))
        gearFrames_[gear] = frame;
}

float Model::getGearAngle(std::uint32_t gear) const
{
    if (!hasGear(gear))
        return 0.0f;
    // The fraction is cut off so that the angle matches a whole animation frame: frame 7.9 of 12
    // gives 7/12 of a turn, 210 degrees.
    return std::trunc(gearFrames_[gear]) * twoPi / float(config_.getGear(gear).numAnimFrames_);
}

bool Model::areGearsAttached(std::uint32_t first, std::uint32_t second, bool* meshed) const
{
    ORB_CHECK_AS(first != second, "firstGearIndex != secondGearIndex");
    if (!hasGear(first) || !hasGear(second))
        return false;
    const GearConfig& a = config_.getGear(first);
    const GearConfig& b = config_.getGear(second);
    const auto lists = [](const GearConfig& gear, std::uint32_t other) {
        return std::find(gear.connectedGears_.begin(), gear.connectedGears_.end(), std::int32_t(other)) !=
               gear.connectedGears_.end();
    };
    // A listed connection wins over distance, so two belted gears count as not meshed even if they
    // also touch, and they turn the same way.
    if (lists(a, second))
    {
        ORB_CHECK_AS(lists(b, first), "cfg_.getGear(secondGearIndex).connectedGears_.end() != std::find( "
                                      "cfg_.getGear(secondGearIndex).connectedGears_.begin(), "
                                      "cfg_.getGear(secondGearIndex).connectedGears_.end(), firstGearIndex)");
        if (meshed)
            *meshed = false;
        return true;
    }
    // Distance between the rims: with attach diameters of 100 and 100, centres 103 apart leave a
    // gap of 3, which meshes if the threshold is at least 3. On a false return *meshed is left
    // untouched.
    const float gap = distance(getGearPositionCollision(first), getGearPositionCollision(second)) -
                      (a.diameterAttach_ + b.diameterAttach_) * 0.5f;
    // A gap that is not a number does not mesh.
    if (!(gap <= config_.attachThreshold_))
        return false;
    if (meshed)
        *meshed = true;
    return true;
}

// Tells whether the gear would fit at a point given in collision coordinates, clear of the other
// gears and of the pegs. The peg it is meant for is passed in so that it does not block itself;
// with no peg given, all of them are tested.
bool Model::testGearPosition(std::uint32_t gear, const Vector2& position, std::optional<std::uint32_t> peg) const
{
    if (!hasGear(gear))
        return false;
    ORB_CHECK_AS(!peg || config_.getGear(gear).type_ == GT_Free,
                 "!pegIndex || (cfg_.getGear(gearIndex).type_ == GT_Free)");
    const float diameter = config_.getGear(gear).diameterCollision_;
    for (std::uint32_t other = 0; other < config_.getNumGears(); ++other)
    {
        if (other == gear)
            continue;
        const float gap = distance(position, getGearPositionCollision(other)) -
                          (diameter + config_.getGear(other).diameterCollision_) * 0.5f;
        // Touching is allowed: diameters of 90 and 90 with centres 90 apart give a gap of 0 and
        // pass, while 80 apart gives -10 and fails.
        if (gap < 0.0f)
            return false;
    }
    for (std::uint32_t k = 0; k < config_.getNumPegs(); ++k)
    {
        if (peg == k)
            continue;
        const PegConfig& other = config_.getPeg(k);
        const float gap = distance(position, Vector2(other.x2d, other.y2d)) - (diameter + config_.pegDiameter_) * 0.5f;
        if (gap < 0.0f)
            return false;
    }
    return true;
}

float Model::getGearSpeed(std::uint32_t target, const GearSet& excluded)
{
    if (!hasGear(target))
        return 0.0f;
    const float speed = speedsWithout(excluded)[target];
    // The flag is set here and not cleared when the end gear later stands still; within this
    // class's code, reset clears it and loading replaces it.
    if (target == config_.endGearId_ && std::abs(speed) >= standingSpeed)
        solved_ = true;
    return speed;
}

const std::vector<float>& Model::getGearSpeeds(const GearSet& excluded)
{
    const std::vector<float>& speeds = speedsWithout(excluded);
    // The end gear's id comes from the config, so it is compared with the size before indexing.
    if (config_.endGearId_ < speeds.size() && std::abs(speeds[config_.endGearId_]) >= standingSpeed)
        solved_ = true;
    return speeds;
}

// Returns a reference to the one cached vector, so a later call with other excluded gears
// overwrites what an earlier caller still refers to.
const std::vector<float>& Model::speedsWithout(const GearSet& excluded)
{
    const std::uint32_t count = config_.getNumGears();
    if (speedsKnown_ && speedsGeneration_ == config_.getGeneration() && speeds_.size() == count &&
        speedsExcluded_.size() == excluded.size() &&
        std::equal(excluded.begin(), excluded.end(), speedsExcluded_.begin()))
        return speeds_;
    speeds_.assign(count, 0.0f);
    speedsExcluded_.assign(excluded.begin(), excluded.end());
    speedsGeneration_ = config_.getGeneration();
    // Set before the early return below, so the all-zero result for a missing begin gear is cached
    // too.
    speedsKnown_ = true;
    const std::uint32_t begin = config_.beginGearId_;
    if (!hasGear(begin))
        return speeds_;
    // The begin gear turns even if it is in the excluded set, since only gears found from it are
    // tested against that set.
    speeds_[begin] = config_.rotationSpeed_;
    const auto cogs = [this](std::uint32_t gear) { return float(config_.getGear(gear).cogs_.size()); };
    const auto frames = [this](std::uint32_t gear) { return float(config_.getGear(gear).numAnimFrames_); };
    // Teeth passing a point per second: shared by meshing gears (with the
    // sign turned) and by gears on one belt. A gear takes the rate of the
    // first gear found attached to it, breadth first, lower indices first.
    std::deque<std::pair<std::uint32_t, float>> queue{{begin, cogs(begin) * config_.rotationSpeed_ / frames(begin)}};
    std::vector<bool> reached(count, false);
    reached[begin] = true;
    while (!queue.empty())
    {
        const auto [gear, rate] = queue.front();
        queue.pop_front();
        for (std::uint32_t next = 0; next < count; ++next)
        {
            bool meshed = false;
            // An excluded gear neither turns nor passes motion on, so whatever hangs on it alone
            // stands still. Testing reached first also keeps a gear from being compared with
            // itself.
            if (reached[next] || excluded.count(next) || !areGearsAttached(gear, next, &meshed))
                continue;
            const float passed = meshed ? -rate : rate;
            reached[next] = true;
            // Turns teeth per second back into frames per second. A begin gear with 20 cogs and 12
            // frames at 90 frames per second passes 20 * 90 / 12 = 150 teeth; a meshing gear with
            // 10 cogs and 12 frames gets 12 * -150 / 10 = -180.
            speeds_[next] = frames(next) * passed / cogs(next);
            queue.emplace_back(next, passed);
        }
    }
    return speeds_;
}

std::uint32_t Model::countRotatingGears(const GearSet& excluded)
{
    std::uint32_t count = 0;
    for (std::uint32_t gear = 0; gear < config_.getNumGears(); ++gear)
        if (std::abs(getGearSpeed(gear, excluded)) >= standingSpeed)
            ++count;
    return count;
}

bool Model::turnGear(std::uint32_t gear, float dt, const GearSet& excluded)
{
    return advanceGear(gear, getGearSpeed(gear, excluded) * dt);
}

bool Model::advanceGear(std::uint32_t gear, float frames)
{
    // The threshold applies to the step in frames, not to the speed. Written as a negation so that
    // a step that is not a number is refused too.
    if (!(std::abs(frames) >= standingSpeed) || !hasGear(gear))
        return false;
    // Wraps within the gear's own animation: frame 11 of 12 plus 3 becomes 2.
    gearFrames_[gear] = Math::periodicMod(gearFrames_[gear] + frames, float(config_.getGear(gear).numAnimFrames_));
    return true;
}

void Model::skip()
{
    std::vector<std::uint32_t> placed;
    std::vector<std::uint32_t> displaced;
    for (const auto& [gear, peg] : config_.solution_)
    {
        placed.push_back(gear);
        ORB_CHECK_AS(config_.getGear(gear).type_ == GT_Free, "cfg_.getGear(gearIndex).type_ == GT_Free");
        // Looked up before the move, because afterwards the search could return the gear just
        // placed instead of the one it pushes out.
        if (const std::optional<std::uint32_t> occupant = findGearOnPeg(peg); occupant && *occupant != gear)
            displaced.push_back(*occupant);
        setGearPositionIndex(gear, peg);
    }
    for (const std::uint32_t gear : displaced)
    {
        // A pushed-out gear may have a solution peg itself. With gear 2 going to peg 0 and gear 3
        // from peg 0 to peg 1, gear 3 is recorded as displaced but already stands right by now.
        if (std::find(placed.begin(), placed.end(), gear) != placed.end())
            continue;
        std::uint32_t peg = 0;
        for (; peg < config_.getNumPegs(); ++peg)
        {
            const PegConfig& at = config_.getPeg(peg);
            // Runs after all solution gears are placed, so the fit is judged against the final
            // layout. The first peg that is empty and has room is taken.
            if (!findGearOnPeg(peg) && testGearPosition(gear, Vector2(at.x2d, at.y2d), peg))
                break;
        }
        ORB_CHECK_AS(peg < config_.getNumPegs(), "idxPeg < cfg_.getNumPegs()");
        if (peg < config_.getNumPegs())
            setGearPositionIndex(gear, peg);
    }
}
}
