/*
 * Lets libFuzzer feed arbitrary bytes to the pipes model through the shared minigame harness.
 */
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::Pipes::Model>(data, size);
}
