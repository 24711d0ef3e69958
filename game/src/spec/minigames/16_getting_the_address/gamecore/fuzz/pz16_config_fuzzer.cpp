/*
 * Hands each libFuzzer input to the shared config fuzz helper, instantiated for this puzzle's
 * model.
 */
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::GettingTheAddress::Model>(data, size);
}
