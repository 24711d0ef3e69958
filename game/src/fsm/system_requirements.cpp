/*
 * Compares the machine's memory with what the game asks for and derives how deep neighbouring
 * locations are loaded. A shortfall is logged and returned, and the caller decides what follows.
 */
#include "game/src/fsm/system_requirements.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

int SystemRequirements::toMegabytes(std::uint64_t bytes)
{
    constexpr std::uint64_t megabyte = std::uint64_t(1) << 20;
    // Half a megabyte is added because the division truncates: 1572864 bytes give 2, one byte
    // fewer gives 1.
    return static_cast<int>((bytes + megabyte / 2) / megabyte);
}

SystemRequirements::Outcome SystemRequirements::evaluate(const Figures& figures,
                                                         const std::vector<FsmConfigValues::NeighbourPolicy>& policies,
                                                         int neighbourLoadingDepth) const
{
    Outcome outcome;
    outcome.estimatedRam = (figures.totalRam + figures.freeRam) / 2;
    ORB_LOG_INFO("Total physical RAM: %d", figures.totalRam);
    ORB_LOG_INFO("Free physical RAM: %d", figures.freeRam);
    ORB_LOG_INFO("Estimated available RAM: %d (%d required)", outcome.estimatedRam, requiredRam);
    ORB_LOG_INFO("Total Texture Memory available: %d (%d required)", figures.textureMemory, requiredTextureMemory);

    outcome.neighbourLoadingDepth = neighbourLoadingDepth;
    // The given depth is a floor and the policies' order does not matter. From depth 1 with an
    // estimate of 1536, policies 1024 to 2 and 2048 to 3 give 2.
    for (const FsmConfigValues::NeighbourPolicy& policy : policies)
        if (outcome.estimatedRam >= static_cast<int>(policy.memory))
            outcome.neighbourLoadingDepth =
                std::max(outcome.neighbourLoadingDepth, static_cast<int>(policy.maxDistance));
    ORB_LOG_INFO("Neighbour locations loading depth: %d", outcome.neighbourLoadingDepth);

    // Judged by total RAM, so memory in use by other programs affects only the depth.
    outcome.met = figures.totalRam >= requiredRam && figures.textureMemory >= requiredTextureMemory;
    if (!outcome.met)
        ORB_LOG_WARNING("Low RAM or texture memory!");
    return outcome;
}
