#pragma once

#include "engine/internals/callback/callback.h"

// Told when a sound effect ends by itself.
class SoundFxCallback : public Callback<SoundFxCallback>
{
public:
    virtual void onSfxFinished(int id) = 0;
};
