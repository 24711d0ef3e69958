/*
 * Hands each input of the fuzzer to the shared mini-game config harness, using this pole's model.
 */
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::ElectricPole::Model>(data, size);
}
