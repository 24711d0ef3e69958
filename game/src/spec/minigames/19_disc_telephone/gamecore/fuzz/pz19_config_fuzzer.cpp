/*
 * Hands each fuzzer input to the shared config fuzzer, run on the telephone's model type.
 */
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::DiscTelephone::Model>(data, size);
}
