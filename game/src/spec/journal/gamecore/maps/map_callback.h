#pragma once

#include "engine/internals/callback/callback.h"

namespace Gamecore
{
class Map;

// Hears that a map's known locations or active markers changed; the journal's
// mode screens rebuild from it.
class MapCallback : public Callback<MapCallback>
{
public:
    virtual void onMapChanged(Map& map) = 0;
};
}
