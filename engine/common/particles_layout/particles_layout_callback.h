#pragma once

#include "engine/internals/callback/callback.h"

class ParticlesLayout;

// Told when a layout has been loaded (an editor would redraw it).
class ParticlesLayoutCallback : public Callback<ParticlesLayoutCallback>
{
public:
    virtual void onLayoutLoaded(ParticlesLayout& layout) = 0;
};
