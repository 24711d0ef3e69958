/*
 * Runs the cursor list parser over raw input and ignores its result, so only a crash or a failed
 * check inside counts.
 */
#include "game/src/fsm/cursor_file.h"

#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The cursor list read from any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlobalConfig::initialize(false, false);
    FsmStates::CursorFile::parse("FsmStates::Root", FsmStates::CursorFile::path,
                                 std::string_view(reinterpret_cast<const char*>(data), size));
    // Pairs with initialize, as one process runs many inputs.
    GlobalConfig::shutdown();
    return 0;
}
