#include "spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"
#include "spec/minigames/fuzz/minigame_fuzz_run.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The shuffle's configuration and record from any bytes; each input is read
// over the last one's settings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Gamecore::Puzzles::Shuffle::Model* shuffle =
        new Gamecore::Puzzles::Shuffle::Model(MinigameFuzz::game().model, std::string("/fuzz/shuffle.xml"));
    MinigameFuzz::run(*shuffle, data, size, "/fuzz/shuffle.xml");
    return 0;
}
