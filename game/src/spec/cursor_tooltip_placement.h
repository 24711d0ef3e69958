#pragma once

#include <cstdint>

// Where a cursor's tooltip goes: an offset from the cursor's position in
// pixels, and which side of the tooltip that point holds. A cursor without a
// placement gets the default one: no offset, left and top.
struct CursorTooltipPlacement
{
    // alignH: left, centre, right; alignV: top, centre, bottom.
    static constexpr std::int32_t alignStart = 0;
    static constexpr std::int32_t alignCenter = 1;
    static constexpr std::int32_t alignEnd = 2;

    float offsetX = 0.0f;
    float offsetY = 0.0f;
    std::int32_t alignH = alignStart;
    std::int32_t alignV = alignStart;

    bool operator==(const CursorTooltipPlacement&) const = default;
};
