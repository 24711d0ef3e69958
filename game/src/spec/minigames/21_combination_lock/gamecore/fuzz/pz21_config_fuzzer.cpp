/*
 * Hands each fuzzer input to the shared minigame configuration fuzzer, set up for this lock's
 * model.
 */
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::CombinationLock::Model>(data, size);
}
