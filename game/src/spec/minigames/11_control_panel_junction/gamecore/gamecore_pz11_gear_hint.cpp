/*
 * Picks one move to show the player. Gears are first grouped by exact collision diameter; a pass
 * over the solution then settles the destination peg and notes the pegs already rightly taken, and
 * a pass over the pegs looks for a free gear of the wanted group. The second pass relies on the
 * first being complete, because any solution peg may turn out to be rightly taken. The model is
 * only read.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_gear_hint.h"

#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

namespace Gamecore::Puzzles::ControlPanelJunction
{
namespace
{
// The group of each gear by index: runs of exactly equal collision diameters.
std::vector<std::uint32_t> sizeGroups(const Config& config)
{
    std::vector<std::uint32_t> order(config.getNumGears());
    std::iota(order.begin(), order.end(), 0u);
    const auto diameter = [&config](std::uint32_t gear) { return config.getGear(gear).diameterCollision_; };
    // Sorting puts equal diameters side by side, so one pass can number the runs: diameters 90, 90
    // and 50 for gears 0 to 2 give groups 1, 1 and 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return diameter(a) < diameter(b); });
    std::vector<std::uint32_t> groups(config.getNumGears(), 0);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (i > 0 && diameter(order[i]) != diameter(order[i - 1]))
            ++group;
        groups[order[i]] = group;
    }
    return groups;
}

struct Wanted
{
    std::uint32_t peg;
    std::uint32_t group;
};
}

std::optional<GearHint> chooseGearHint(const Model& model)
{
    const Config& config = model.getConfig();
    if (model.isSolved() || config.getNumGears() == 0)
        return std::nullopt;
    const std::vector<std::uint32_t> groups = sizeGroups(config);
    std::set<std::uint32_t> correctPegs;
    std::optional<Wanted> firstFree;
    std::optional<Wanted> firstWronglyOccupied;
    for (const auto& [gear, peg] : config.solution_)
    {
        const std::optional<std::uint32_t> occupant = model.findGearOnPeg(peg);
        if (!occupant)
        {
            if (!firstFree)
                firstFree = Wanted{peg, groups[gear]};
        }
        else if (groups[*occupant] == groups[gear])
            correctPegs.insert(peg);
        else if (!firstWronglyOccupied)
            firstWronglyOccupied = Wanted{peg, groups[gear]};
    }
    const std::optional<Wanted> destination = firstFree ? firstFree : firstWronglyOccupied;
    if (!destination)
        return std::nullopt;
    for (std::uint32_t peg = 0; peg < config.getNumPegs(); ++peg)
    {
        // A gear that already stands rightly is not borrowed, as moving it would empty one
        // solution peg to fill another.
        if (correctPegs.count(peg))
            continue;
        const std::optional<std::uint32_t> occupant = model.findGearOnPeg(peg);
        if (occupant && config.getGear(*occupant).type_ == GT_Free && groups[*occupant] == destination->group)
            return GearHint{peg, destination->peg};
    }
    return std::nullopt;
}
}
