#pragma once

#include <cstdint>

namespace Platform
{
// Windows virtual-key code of a physical key (SDL_Scancode) read with the US
// keyboard layout, 0 for keys without one. Shift, Ctrl and Alt give the
// side-neutral codes 0x10, 0x11 and 0x12, as key messages carry them.
uint32_t virtualKeyFromScancode(int32_t scancode);

// The control character a key types (Backspace 8, Tab 9, Enter 13,
// Escape 27, Ctrl with a letter 1 to 26), 0 when it types none.
uint16_t controlCharacterFor(int32_t scancode, bool ctrlHeld);
}
