#include "game/src/spec/ether/gamecore/ether_hob_config.h"

#include "engine/internals/logger/global_config.h"

#include <physfs.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The drifting round's configuration read from any bytes: whatever it keeps
// must be usable by the round, so rails and depths stay finite and in order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The constructor reads the shipped file first: an empty file system has none.
    static const bool configured = (GlobalConfig::initialize(false, false), PHYSFS_init(nullptr), true);
    (void)configured;
    static Gamecore::EtherHobConfig config;
    config.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!(config.minObjectZ_ < config.maxObjectZ_) || config.numVisible_ > Gamecore::EtherHobConfig::maxObjects ||
        !(config.speedMulSpeed_ > 0.0f) || !(config.slowdownMulSpeed_ > 0.0f))
        __builtin_trap();
    Vector2 start;
    Vector2 end;
    for (const float r : {0.0f, 0.5f, 1.0f})
    {
        config.calcRailLerp(r, start, end);
        if (!std::isfinite(end.x) || !std::isfinite(end.y))
            __builtin_trap();
    }
    return 0;
}
