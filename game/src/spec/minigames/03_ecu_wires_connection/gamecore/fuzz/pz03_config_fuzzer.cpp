/*
 * Hands arbitrary libFuzzer input to the shared config fuzzing helper, instantiated for this
 * puzzle's model.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::ECUWiresConnection::Model>(data, size);
}
