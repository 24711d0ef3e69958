/*
 * Hands each fuzzer input to the shared fuzzOne helper, set up for the door's model.
 */
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return MinigameFuzz::fuzzOne<Gamecore::Puzzles::AssemblyRoomDoor::Model>(data, size);
}
