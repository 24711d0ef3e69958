#pragma once

#include "gamecore/hint_vfx_callback.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Gamecore::Sections
{
class ExploreObject;
}

namespace Gamecore
{
// The round whose searchable objects drift through a location. The game has
// no such round yet: this one never runs, and the hint search's handling of
// a running one is exercised through test doubles.
class EtherHob : public HintVfxCallback
{
public:
    // Where a frozen object waits for the hint's effect, and how long.
    struct Freeze
    {
        std::optional<std::array<float, 2>> screenPosition;
        float waitTime = 0.0f;
    };

    ~EtherHob() override = default;

    virtual bool isRunningInCurrentLocation() const { return false; }
    virtual std::optional<std::int32_t> getSearchableObjectId(const Sections::ExploreObject&) const
    {
        return std::nullopt;
    }
    virtual bool isSearchableObjectFrozenForHint(std::int32_t) const { return false; }
    virtual bool isSearchableObjectVisible(std::int32_t) const { return false; }
    virtual std::optional<float> estimateSearchableObjectArrivalToHintZone(std::int32_t) const { return std::nullopt; }
    // Holds the object still for as long as the effect flies to it.
    virtual Freeze freezeSearchableObjectForHint(std::int32_t, float flightTime) { return {}; }
    // How long the hint's effect flies, and what the round adds to its wait.
    virtual float getHintFlightTime() const { return 0.0f; }
    virtual float getHintExtraTime() const { return 0.0f; }
};
}
