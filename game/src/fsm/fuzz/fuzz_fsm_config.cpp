#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/logger/global_config.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace
{
std::string sampleFile(const char* name)
{
    std::ifstream in(std::string(ORB_GAME_DATA_DIR "/resources/") + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}

// The configuration read from any bytes. The first byte's low bit stands for
// the development switch, under which the edition is read too; its next bit
// says which file the other bytes are: "config_velto.xml" beside the sample's
// "config.xml", or "config.xml" beside the sample's product file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string shell = sampleFile("config.xml");
    static const std::string product = sampleFile(SpecFsmConfig::productFileName);
    if (size == 0)
        return 0;
    GlobalConfig::initialize((data[0] & 1) != 0, false);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    SpecFsmConfig config;
    if ((data[0] & 2) != 0)
        config.loadFromTexts(shell, input);
    else
        config.loadFromTexts(input, product);
    GlobalConfig::shutdown();
    // Loaded or not, nothing may stand still or run backwards for ever.
    for (const float speed :
         {config.menuButtonsFadeSpeed_, config.journal_.openCloseSpeed, config.journal_.switchModeSpeed,
          config.transitHintsVfx_.appearSpeed, config.transitHintsVfx_.disappearSpeed,
          config.commonReactives_.appearingTime, config.commonReactives_.hidingTime,
          config.newGoalNotifications_.appearingTime, config.newGoalNotifications_.hidingTime,
          config.credits_.fadeSpeed, config.credits_.scrollPxPerSec, config.hud_.inventoryItemsReplaceFadeSpeed})
        if (!(speed > 0.0f && std::isfinite(speed)))
            std::abort();
    for (const float volume : {config.sfxDefaultVolume_, config.environmentDefaultVolume_, config.musicDefaultVolume_})
        if (!(volume >= 0.0f && volume <= 1.0f))
            std::abort();
    // Each flush walks every backup slot.
    if (config.autoBackupsQuantity_ > 99)
        std::abort();
    return 0;
}
