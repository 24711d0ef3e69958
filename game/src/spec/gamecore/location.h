#pragma once

#include "gamecore/location_base.h"

namespace Gamecore
{
// The product's location, made by the model for every location file. It
// has no attributes of its own yet.
class Location : public LocationBase
{
public:
    using LocationBase::LocationBase;
};
}
