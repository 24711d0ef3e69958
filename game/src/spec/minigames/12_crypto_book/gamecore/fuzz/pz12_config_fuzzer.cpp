/*
 * Hands each fuzzer input to the shared config fuzz driver, instantiated for this puzzle's model.
 */
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::CryptoBook::Model>(data, size);
}
