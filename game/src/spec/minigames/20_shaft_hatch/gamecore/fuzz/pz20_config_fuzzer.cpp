#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::ShaftHatch::Model>(data, size);
}
