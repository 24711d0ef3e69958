// Random bytes as the symbol hunt's configuration file: whatever is read,
// the values kept obey the rules the hunt relies on, or are the defaults.
#include "game/src/spec/ether/gamecore/ether_config.h"

#include "engine/internals/logger/global_config.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The constructor reads the shipped file first: an empty file system has none.
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        return true;
    }();
    (void)ready;
    Gamecore::EtherConfig config;
    config.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size),
                        Gamecore::EtherConfig::configFilePath);
    if (config.numThreads_ == 0 || config.quantity_ % config.numThreads_ != 0 || !(config.progressSpeed_ > 0.0f) ||
        !(config.activeProgress_ >= config.startCenterProgress_) ||
        !(config.activeProgress_ <= config.endCenterProgress_) || !(config.centerFadeMinAlpha_ <= 1.0f) ||
        !(config.strengthFlashSpeed_ > 0.0f) || !(config.strengthFadeBackSpeed_ > 0.0f))
        __builtin_trap();
    for (const Gamecore::EtherConfig::SymbolLocation& location : config.symbolLocations_)
        if (location.symbolIdMax >= config.quantity_ || location.symbolIdMin > location.symbolIdMax ||
            location.numSymbolHideSlots < location.symbolIdMax - location.symbolIdMin + 1)
            __builtin_trap();
    return 0;
}
