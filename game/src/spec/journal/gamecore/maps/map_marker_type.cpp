/*
 * Converts marker types to and from their words; both functions must keep the same word for a
 * type.
 */
#include "game/src/spec/journal/gamecore/maps/map_marker_type.h"

#include "engine/internals/logger/logger.h"

#include <string>

namespace Gamecore
{
std::optional<MapMarkerType> getMapMarkerTypeFromString(std::string_view text)
{
    if (text == "story")
        return MMT_Story;
    if (text == "goal")
        return MMT_Goal;
    // A string_view need not end in a null character, so it is copied before %s reads it.
    ORB_LOG_ERROR("getMapMarkerTypeFromString(): unrecognized name '%s'", std::string(text).c_str());
    return std::nullopt;
}

const char* getStringForMapMarkerType(MapMarkerType type)
{
    switch (type)
    {
    case MMT_Story:
        return "story";
    case MMT_Goal:
        return "goal";
    }
    ORB_NOENTRY();
    return "unknown";
}
}
