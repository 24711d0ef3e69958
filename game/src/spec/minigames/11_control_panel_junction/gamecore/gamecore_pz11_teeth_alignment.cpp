/*
 * Fits the teeth of attached gears together by comparing squared distances between the cogs of one
 * gear and the gaps of another. The nearest pair is found over all cogs and gaps, then small turns
 * either way are tried with that pair and its neighbours, and the best turn is written to the
 * model as a frame. The chain walk repeats this from gear to gear, and the visited set shared by
 * its calls keeps it from running in circles. Each gear must be settled before others are fitted
 * to it.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_teeth_alignment.h"

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/scalar_functions.h"

#include <cmath>
#include <optional>

namespace Gamecore::Puzzles::ControlPanelJunction
{
namespace
{
constexpr float pi = 3.1415927f;

Vector2 around(const Vector2& centre, const Vector2& offset, float angle)
{
    const Vector3 turned =
        Quaternion::fromRotationZ(Math::periodicMod(angle, twoPi)).rotate(Vector3(offset.x, offset.y, 0.0f));
    return centre + Vector2(turned.x, turned.y);
}

std::uint32_t wrapped(std::int64_t index, std::size_t count)
{
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second remainder: index -1 of 5 gives -1, then 4.
    return std::uint32_t((index % std::int64_t(count) + std::int64_t(count)) % std::int64_t(count));
}
}

Vector2 TeethAlignment::cogAt(std::uint32_t gear, std::uint32_t cog, float angle) const
{
    return around(model_.getGearPositionCollision(gear), model_.getConfig().getGear(gear).cogs_[cog], angle);
}

TeethAlignment::ClosestCogs TeethAlignment::findClosestCogs(std::uint32_t gear, std::uint32_t reference,
                                                            float offset) const
{
    const GearConfig& turned = model_.getConfig().getGear(gear);
    const GearConfig& fixed = model_.getConfig().getGear(reference);
    const float angle = model_.getGearAngle(gear) + offset;
    const float referenceAngle = model_.getGearAngle(reference);
    const Vector2 referenceCentre = model_.getGearPositionCollision(reference);
    ClosestCogs closest;
    std::optional<std::pair<std::size_t, std::size_t>> best;
    for (std::size_t i = 0; i < turned.cogs_.size(); ++i)
    {
        const Vector2 cog = cogAt(gear, std::uint32_t(i), angle);
        for (std::size_t j = 0; j < fixed.cogSpaces_.size(); ++j)
        {
            const float d = (cog - around(referenceCentre, fixed.cogSpaces_[j], referenceAngle)).lengthSquared();
            if (!best || d < closest.distanceSquared)
            {
                closest.distanceSquared = d;
                best = {i, j};
            }
        }
    }
    // Without a cog or a gap there is no pair to take neighbours of, and wrapped() would divide by
    // zero. The default result reads as distance 0, so callers need to rule out empty lists
    // themselves, as alignGearToNeighbour does.
    if (!best)
        return closest;
    // Slot 1 holds the nearest, slots 0 and 2 the neighbours before and after.
    for (std::size_t slot = 0; slot < closest.cogs.size(); ++slot)
    {
        const std::int64_t step = std::int64_t(slot) - 1;
        closest.cogs[slot] = wrapped(std::int64_t(best->first) + step, turned.cogs_.size());
        closest.gaps[slot] = around(
            referenceCentre, fixed.cogSpaces_[wrapped(std::int64_t(best->second) + step, fixed.cogSpaces_.size())],
            referenceAngle);
    }
    return closest;
}

bool TeethAlignment::alignGearToNeighbour(std::uint32_t gear, std::uint32_t reference)
{
    const GearConfig& config = model_.getConfig().getGear(gear);
    if (config.cogs_.empty() || model_.getConfig().getGear(reference).cogSpaces_.empty())
        return false;
    // Half the angle between two cogs: with 5 cogs it is 36 degrees, tried in steps of 0.36
    // degrees. A larger turn would only bring the next cog to the same gap. The check above keeps
    // the count from being zero.
    const float limit = pi / float(config.cogs_.size());
    const float step = limit / 100.0f;
    const ClosestCogs start = findClosestCogs(gear, reference, 0.0f);
    const float angle = model_.getGearAngle(gear);
    float best = start.distanceSquared;
    float bestOffset = 0.0f;
    for (float g = step; g <= limit; g += step)
        for (const std::uint32_t cog : start.cogs)
        {
            // The cog turned either way is measured to every gap.
            const Vector2 turnedAhead = cogAt(gear, cog, angle + g);
            const Vector2 turnedBehind = cogAt(gear, cog, angle - g);
            for (const Vector2& gap : start.gaps)
            {
                const float ahead = (turnedAhead - gap).lengthSquared();
                if (ahead < best)
                {
                    best = ahead;
                    bestOffset = g;
                }
                const float behind = (turnedBehind - gap).lengthSquared();
                if (behind < best)
                {
                    best = behind;
                    bestOffset = -g;
                }
            }
        }
    // Offset zero is kept unless some turn was strictly nearer, so teeth that already fit leave
    // the frame untouched.
    if (bestOffset == 0.0f)
        return false;
    model_.setGearFrame(gear, Math::periodicMod(angle + bestOffset, twoPi) * float(config.numAnimFrames_) / twoPi);
    return true;
}

bool TeethAlignment::alignGearChain(std::uint32_t gear, bool useTurningReference, GearSet& visited)
{
    visited.insert(gear);
    std::optional<std::uint32_t> reference;
    GearSet neighbours;
    for (std::uint32_t other = 0; other < model_.getConfig().getNumGears(); ++other)
    {
        if (other == gear || visited.count(other) || !model_.areGearsAttached(gear, other))
            continue;
        // Only the first turning neighbour leads; further turning ones join the neighbours and are
        // fitted to gear.
        if (useTurningReference && !reference && std::abs(model_.getGearSpeed(other, taken_)) >= standingSpeed)
            reference = other;
        else
            neighbours.insert(other);
    }
    if (useTurningReference && !reference && !neighbours.empty())
    {
        reference = *neighbours.begin();
        neighbours.erase(neighbours.begin());
    }
    bool changed = false;
    // This comes before the neighbours are fitted, since they are measured against the angle gear
    // ends up with.
    if (reference)
        changed |= alignGearToNeighbour(gear, *reference);
    for (const std::uint32_t neighbour : neighbours)
        changed |= alignGearToNeighbour(neighbour, gear);
    // The reference is not turned itself: the call only carries the fitting on to its other
    // neighbours. Using |= runs each call even when changed is already true, where || would cut
    // the walk short.
    if (reference)
        changed |= alignGearChain(*reference, false, visited);
    for (const std::uint32_t neighbour : neighbours)
        changed |= alignGearChain(neighbour, false, visited);
    return changed;
}
}
