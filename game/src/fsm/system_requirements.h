#pragma once

#include "game/src/fsm/fsm_config.h"

#include <cstdint>
#include <vector>

// The memory the game asks for, what the machine has and what follows from
// it, all in megabytes.
struct SystemRequirements
{
    struct Figures
    {
        int totalRam = 0;
        int freeRam = 0;
        int textureMemory = 0;
    };

    struct Outcome
    {
        int estimatedRam = 0;
        int neighbourLoadingDepth = 0;
        bool met = false;
    };

    int requiredRam = 0;
    int requiredTextureMemory = 0;

    // Bytes to megabytes, to the nearest.
    static int toMegabytes(std::uint64_t bytes);

    // The estimate is the mean of total and free RAM; every policy whose
    // memory that estimate reaches may raise the depth to its distance.
    // Logs each figure and the outcome.
    Outcome evaluate(const Figures& figures, const std::vector<FsmConfigValues::NeighbourPolicy>& policies,
                     int neighbourLoadingDepth) const;
};
