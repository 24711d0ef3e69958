/*
 * Steps the glows by carrying one flag along the discs: the first misplaced disc clears it, and
 * the discs behind count as misplaced too.
 */
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_glow.h"

#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"

namespace Gamecore::Puzzles::ShaftHatch
{
void stepGlowChain(std::span<ValueChanger<Vector1>> glows, std::span<const float> angles, float fadeIn, float fadeOut,
                   float dt)
{
    bool allInPlaceSoFar = true;
    for (std::size_t disc = 0; disc < glows.size() && disc < angles.size(); ++disc)
    {
        ValueChanger<Vector1>& glow = glows[disc];
        // Moved before its target is chosen, so a new target shows only from the next step.
        glow.update(dt);
        if (allInPlaceSoFar && isAngleInPlace(angles[disc]))
        {
            glow.setTarget(Vector1(1.0f), false);
            glow.speed(fadeIn);
            continue;
        }
        allInPlaceSoFar = false;
        if (glow.isFinished(0.0f))
        {
            glow.setTarget(Vector1(0.0f), false);
            glow.speed(fadeOut);
        }
    }
}
}
