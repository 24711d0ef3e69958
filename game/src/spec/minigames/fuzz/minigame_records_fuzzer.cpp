/*
 * Hands each fuzzer input to the exercise that reads it as saved records.
 */
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MinigameFuzz::exerciseRecords(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
