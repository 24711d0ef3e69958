#pragma once

#include "game/src/gamecore/hint_vfx_callback.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>

namespace Gamecore::Sections
{
class ExploreObject;
}

namespace Gamecore
{
// What the hint search asks of a round whose searchable objects drift across
// the location: a hint may only aim at one that will still be there when the
// effect arrives, and stops it where the effect meets it. The effect tells
// the round, as its target, when it is deleted.
class DriftingHintTarget : public HintVfxCallback
{
public:
    virtual bool isRunningInCurrentLocation() const = 0;
    // The searchable object the explore object shows, if it shows one.
    virtual std::optional<std::uint32_t> getSearchableObjectId(const Sections::ExploreObject& object) const = 0;
    virtual bool isSearchableObjectFrozenForHint(std::uint32_t id) const = 0;
    virtual bool isSearchableObjectVisible(std::uint32_t id) const = 0;
    // Seconds until the object enters the hint zone; none when it will not.
    virtual std::optional<float> estimateSearchableObjectArrivalToHintZone(std::uint32_t id) const = 0;
    // Stops the object where an effect flying for flightTime meets it; the
    // screen point, and in extraWait how much longer the effect must wait.
    virtual Vector2 freezeSearchableObjectForHint(std::uint32_t id, float flightTime, float& extraWait) = 0;
    virtual float getHintFlightTime() const = 0;
    // Added to the effect's wait at the object.
    virtual float getHintExtraTime() const = 0;
};
}
