/*
 * Hands each input from the libFuzzer entry point to the shared config fuzzing routine,
 * instantiated for this puzzle's Model.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::OpeningBoltBarLock::Model>(data, size);
}
