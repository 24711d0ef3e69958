/*
 * Hands each libFuzzer input unchanged to fuzzOne, with the nest's Model as the type.
 */
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::PigeonsNest::Model>(data, size);
}
