#pragma once

#include "fini/ex/abstract_state.h"

#include <string>

namespace FsmStates
{
// The shared part of the location state: one object per visit of a location.
class LocationBase : public Fini::Ex::AbstractState<LocationBase>
{
public:
    struct Parameters
    {
        std::string locationName;
        // Entered by a cross-fade from the previous location.
        bool crossfade = false;
    };

protected:
    LocationBase() = default;
};
}
