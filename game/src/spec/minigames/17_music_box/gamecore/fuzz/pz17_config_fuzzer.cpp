/*
 * Hands the fuzzer's bytes unchanged to the shared config fuzzing routine, instantiated for the
 * music box's Model.
 */
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::MusicBox::Model>(data, size);
}
