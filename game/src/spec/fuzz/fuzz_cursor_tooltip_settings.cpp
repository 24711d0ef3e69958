/*
 * Hands arbitrary bytes to the tooltip settings parser as the cursor file's text, then runs both
 * lookups on whatever it read.
 */
#include "game/src/spec/cursor_tooltip_settings.h"

#include "game/src/fsm/cursor_file.h"

#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The cursors' tooltip placements read from any bytes, and asked for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GlobalConfig::initialize(false, false);
    // The view carries the size, as the input has no terminating zero.
    const FsmStates::CursorTooltipSettings settings = FsmStates::CursorTooltipSettings::parse(
        "FsmStates::Root", FsmStates::CursorFile::path, std::string_view(reinterpret_cast<const char*>(data), size));
    settings.getCursorTooltipSettings(CrcString("idle"));
    settings.getReactiveTooltipSettings(std::nullopt);
    GlobalConfig::shutdown();
    return 0;
}
