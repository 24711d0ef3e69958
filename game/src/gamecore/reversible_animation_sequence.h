#pragma once

#include "game/src/gamecore/reversible_animation_container.h"

#include <vector>

namespace Gamecore
{
// Plays its members one after another; as long as all of them together.
class ReversibleAnimationSequence : public ReversibleAnimationContainer
{
protected:
    float calcLength() override;
    void applyPosition() override;
    void onPlay(bool forward, State previous) override;
    void onReachEnd(bool forward) override;

private:
    enum class Place
    {
        Before, // ends before the position
        Containing,
        After, // starts after the position
    };

    // Visits the members first to last when forward, else last to first.
    // action(member, place, position - member's start).
    template <class Action>
    void visit(bool forward, const Action& action);

    // Where each member starts; rebuilt with the length.
    std::vector<float> starts_;
};
}
