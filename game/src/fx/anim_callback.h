#pragma once

#include "engine/internals/callback/callback.h"

namespace Fx
{
class Anim;

// Told when an effect animation has ended, finished or cut short; the
// animation deletes itself right after.
class AnimCallback : public Callback<AnimCallback>
{
public:
    virtual void onAnimEnded(Anim& anim) = 0;
};
}
