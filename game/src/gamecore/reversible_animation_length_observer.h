#pragma once

#include "engine/internals/callback/callback.h"

namespace Gamecore
{
class ReversibleAnimation;

// Told when an animation it listens to forgets its length; containers use it
// to forget theirs in turn.
class ReversibleAnimationLengthObserver : public Callback<ReversibleAnimationLengthObserver>
{
public:
    virtual void onAnimationLengthChanged(ReversibleAnimation& animation) = 0;
};
}
