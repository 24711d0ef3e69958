#include "spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"
#include "spec/minigames/fuzz/minigame_fuzz_run.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The door's configuration and record from any bytes; each input is read
// over the last one's settings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Gamecore::Puzzles::AssemblyRoomDoor::Model* door =
        new Gamecore::Puzzles::AssemblyRoomDoor::Model(MinigameFuzz::game().model, std::string("/fuzz/door.xml"));
    MinigameFuzz::run(*door, data, size, "/fuzz/door.xml");
    return 0;
}
