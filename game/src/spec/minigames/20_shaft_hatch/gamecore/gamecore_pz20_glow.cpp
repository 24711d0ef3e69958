#include "spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_glow.h"

#include "spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"

#include <cstdint>

namespace Gamecore::Puzzles::ShaftHatch
{
void stepGlowChain(const Model& model, std::span<ValueChanger<Vector1>> glows, float dt)
{
    const Config& config = model.getConfig();
    bool allInPlaceSoFar = true;
    for (std::uint32_t disc = 0; disc < glows.size() && disc < model.getNumDiscs(); ++disc)
    {
        ValueChanger<Vector1>& glow = glows[disc];
        glow.update(dt);
        if (allInPlaceSoFar && model.isDiscInPlace(disc))
        {
            glow.setTarget(Vector1(1.0f), false);
            glow.speed(config.getGlowFadeInSpeed());
            continue;
        }
        allInPlaceSoFar = false;
        if (glow.isFinished(0.0f))
        {
            glow.setTarget(Vector1(0.0f), false);
            glow.speed(config.getGlowFadeOutSpeed());
        }
    }
}
}
