#pragma once

#include "game/src/spec/ether/gamecore/ether_symbol.h"

#include <algorithm>
#include <vector>

namespace EtherTest
{
// Where the symbols a first update spread stand on their path, in order; one
// spread to the very end has left it in that update and counts as 1.
inline std::vector<float> spreadProgresses(const std::vector<Gamecore::EtherSymbol>& symbols)
{
    std::vector<float> progresses;
    for (const Gamecore::EtherSymbol& symbol : symbols)
        if (symbol.animProgress_)
            progresses.push_back(*symbol.animProgress_);
        else if (symbol.reappearDelay_)
            progresses.push_back(1.0f);
    std::sort(progresses.begin(), progresses.end());
    return progresses;
}
}
