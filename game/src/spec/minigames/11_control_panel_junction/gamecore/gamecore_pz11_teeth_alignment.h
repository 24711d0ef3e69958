#pragma once

#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"

#include "engine/internals/math/vector2.h"

#include <array>
#include <cstdint>

namespace Gamecore::Puzzles::ControlPanelJunction
{
// Turns meshing gears so that the teeth of one sit in the gaps of the other,
// in collision coordinates at the gears' whole frames. Gears that turn (with
// the taken ones left out) are the reference others are fitted to.
class TeethAlignment
{
public:
    struct ClosestCogs
    {
        float distanceSquared = 0.0f;
        // The nearest cog of the turned gear and its two neighbours, indices wrapped.
        std::array<std::uint32_t, 3> cogs{};
        // The nearest gap of the reference and its two neighbours.
        std::array<Vector2, 3> gaps{};
    };

    TeethAlignment(Model& model, const GearSet& taken) : model_(model), taken_(taken) {}

    // Of the cogs of gear at its angle + offset and the gaps of reference at
    // its angle, the nearest pair (the first found on ties).
    ClosestCogs findClosestCogs(std::uint32_t gear, std::uint32_t reference, float offset) const;
    // Turns gear by at most half a tooth to the offset that brings its
    // teeth nearest to the reference's gaps; false when it stays.
    bool alignGearToNeighbour(std::uint32_t gear, std::uint32_t reference);
    // Aligns the gears attached to gear outward from it, each group once.
    // With useTurningReference, gear itself is first fitted to a turning
    // neighbour (or to its lowest neighbour when none turns). True when any
    // frame changed.
    bool alignGearChain(std::uint32_t gear, bool useTurningReference, GearSet& visited);

private:
    Vector2 cogAt(std::uint32_t gear, std::uint32_t cog, float angle) const;

    Model& model_;
    const GearSet& taken_;
};
}
