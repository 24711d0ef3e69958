/*
 * Passes each fuzzer input to the shared config-fuzzing harness, instantiated for this puzzle's
 * model, and returns its result.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::TurningOnVeltoCoil::Model>(data, size);
}
