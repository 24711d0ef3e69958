/*
 * Passes the fuzzer's bytes to the shared config check, set up for this puzzle's model.
 */
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::PigeonCatch::Model>(data, size);
}
