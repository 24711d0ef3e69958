/*
 * Feeds the fuzzer's raw bytes to fuzzOne, instantiated for this board's Model, and returns its
 * result.
 */
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::AnnouncementsBoard::Model>(data, size);
}
