// Random bytes as a journal map file: whatever is read, every marker stands
// at a location of the map, entries sit under their own names, the checked
// lookups find every listed name, and every path is absolute.
#include "game/src/gamecore/fuzz/memory_mount.h"
#include "engine/internals/logger/global_config.h"
#include "game/src/spec/journal/gamecore/maps/map_config.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
bool absolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}
}

// The checks run on whatever the configuration kept, so bytes that fail to parse still have to
// leave a consistent, possibly empty, result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once per process, because a static initialiser is skipped on later calls, while the
    // mount and the configuration below are built anew for each input.
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Must be mounted before the configuration is built, since its constructor reads the file at
    // once, and under the exact name it derives from the map id.
    const FuzzSupport::MemoryMount file({{"02_city_lab.xml", text}}, "/maps");
    const Gamecore::MapConfig config(Gamecore::MID_CityLab);
    std::string previous;
    bool first = true;
    config.forEachLocation([&](const Gamecore::MapLocationConfig& location) {
        // Strictly rising names also rule out duplicates. The flag lets an empty first name pass,
        // as it would otherwise compare equal to the initial empty string.
        if ((!first && location.name_ <= previous) || config.findLocation(location.name_) != &location ||
            &config.getLocationChecked(location.name_) != &location ||
            location.hoverImage_ != "maps/02_city_lab/locations/zones/" + location.name_ + "_O")
            __builtin_trap();
        previous = location.name_;
        first = false;
    });
    first = true;
    config.forEachMarker([&](const Gamecore::MapMarkerConfig& marker) {
        if ((!first && marker.name_ <= previous) || config.findMarker(marker.name_) != &marker ||
            &config.getMarkerChecked(marker.name_) != &marker || !config.findLocation(marker.location_) ||
            (marker.type_ != Gamecore::MMT_Story && marker.type_ != Gamecore::MMT_Goal) ||
            (marker.details_ && !absolute(*marker.details_)) || (marker.zoom_ && !absolute(*marker.zoom_)))
            __builtin_trap();
        previous = marker.name_;
        first = false;
    });
    // An empty path is allowed here because a read that stops early leaves these fields cleared.
    if ((!config.getBackground().empty() && !absolute(config.getBackground())) ||
        (!config.getMask().empty() && !absolute(config.getMask())))
        __builtin_trap();
    return 0;
}
