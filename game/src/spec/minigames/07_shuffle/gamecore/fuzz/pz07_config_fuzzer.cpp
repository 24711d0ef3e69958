/*
 * Hands each fuzzer input to the shared minigame runner, instantiated for the shuffle's model.
 */
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::Shuffle::Model>(data, size);
}
