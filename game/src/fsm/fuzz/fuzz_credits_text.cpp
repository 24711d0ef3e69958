/*
 * Splits arbitrary bytes into credits lines and traps if a General line has empty text.
 */
#include "game/src/fsm/credits_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The credits text split and classified from any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The copy supplies the terminator c_str() needs; bytes after an embedded zero go unread.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const FsmStates::CreditsText::Line& line : FsmStates::CreditsText::split(text.c_str()))
        if (line.kind == FsmStates::CreditsText::Kind::General && line.text.empty())
            __builtin_trap();
    return 0;
}
