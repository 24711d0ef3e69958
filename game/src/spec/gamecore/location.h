#pragma once

#include "game/src/gamecore/location_base.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include <optional>
#include <string>

namespace Gamecore
{
// The product's location, made by the model for every location file: it
// knows which journal map it lies on and under which name. Both are read
// from the location file on every load and are never saved.
class Location : public LocationBase
{
public:
    using LocationBase::LocationBase;

    std::optional<MapId> getMapId() const { return mapId_; }
    std::optional<std::string> getMapLocation() const { return mapLocation_; }

protected:
    // The top element's "map" and "map_location".
    void loadSpecXml(const TiXmlElement& root) override;

private:
    std::optional<MapId> mapId_;
    std::optional<std::string> mapLocation_;
};
}
