/*
 * Runs the shared config fuzz helper on each input, with this safe's model as the type.
 */
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::SimpleSafe::Model>(data, size);
}
