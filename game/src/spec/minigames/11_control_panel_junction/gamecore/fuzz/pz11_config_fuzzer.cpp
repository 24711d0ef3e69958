/*
 * Hands the fuzzer's raw bytes to the shared minigame config harness, instantiated for this
 * puzzle's gear model.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::ControlPanelJunction::Model>(data, size);
}
