/*
 * Hands the fuzzer's bytes to the shared minigame configuration check, run with the X-ray's model.
 */
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::XRay::Model>(data, size);
}
