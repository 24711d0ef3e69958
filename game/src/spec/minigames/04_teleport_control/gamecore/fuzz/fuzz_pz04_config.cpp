#include "spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"
#include "spec/minigames/fuzz/minigame_fuzz.h"

#include <cstdlib>

namespace
{
using Gamecore::Puzzles::TeleportControl::Model;

// Every switch thrown and back with the power on and off, every lamp mixed,
// and the hint looked for.
void play(Gamecore::PuzzleModel& puzzle)
{
    auto& model = static_cast<Model&>(puzzle);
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

void checkSkipped(Gamecore::PuzzleModel& puzzle)
{
    if (!static_cast<Model&>(puzzle).isPowerOn())
        std::abort();
    puzzle.isSolved();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Model* model = new Model(MinigameFuzz::game(), std::string("/fuzz/config.xml"));
    MinigameFuzz::run(*model, "/fuzz/config.xml", data, size, {play, checkSkipped});
    return 0;
}
