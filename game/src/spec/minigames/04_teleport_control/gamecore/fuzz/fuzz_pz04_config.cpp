#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include <cstdlib>
#include <string_view>

namespace
{
using Gamecore::Puzzles::TeleportControl::Model;

// Every switch thrown and back with the power on and off, every lamp mixed,
// and the hint looked for.
void play(Model& model)
{
    const std::size_t switches = model.getConfig().getSwitches().size();
    for (const bool power : {false, true})
    {
        model.setPowerOn(power);
        for (std::size_t k = 0; k < switches; ++k)
        {
            const bool on = model.isSwitchOn(k);
            model.setSwitch(k, !on);
            for (std::size_t lamp = 0; lamp < model.getConfig().getNumLamps(); ++lamp)
                model.getConfig().getMixColor(model.getLampMix(lamp));
            if (const auto hint = model.findHintSwitch(); hint && *hint >= switches)
                std::abort();
            model.setSwitch(k, on);
        }
    }
    if (!model.fitsConfig())
        std::abort();
}

}

// The shared round, then play on what it left; a skipped device is on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* model = new Model(MinigameFuzz::gameModel(), MinigameFuzz::configPath);
    MinigameFuzz::exercise(*model, std::string_view(reinterpret_cast<const char*>(data), size));
    play(*model);
    model->skip();
    if (!model->isPowerOn())
        std::abort();
    play(*model);
    return 0;
}
