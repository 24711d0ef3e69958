#pragma once

#include "engine/internals/callback/callback.h"

namespace Gamecore
{
// Hears that a watched file of a location changed: the location state
// reloads the location when it is left.
class LocationReloadCallback : public Callback<LocationReloadCallback>
{
public:
    virtual void onLocationReload() = 0;
};
}
