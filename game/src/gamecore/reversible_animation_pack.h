#pragma once

#include "game/src/gamecore/reversible_animation_container.h"

namespace Gamecore
{
// Plays its members together: each stands at the pack's position, or at its
// own end when it is shorter. As long as its longest member.
class ReversibleAnimationPack : public ReversibleAnimationContainer
{
protected:
    float calcLength() override;
    void applyPosition() override;
    void onPlay(bool forward, State previous) override;
    void onReachEnd(bool forward) override;
};
}
