#pragma once

#include "engine/internals/math/rect.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <optional>

namespace FsmStates::LocationStates::Puzzles::CryptoBook
{
// A float towards zero, held within int's range (none for not a number).
int truncated(float value);

// The stencil's picture about its position: the pivot and the size.
struct StencilShape
{
    Vector2 pivot;
    float width = 0.0f;
    float height = 0.0f;
};

// Where the cursor may go while the stencil hangs at it by the grab offset:
// the whole stencil stays on the 1024 by 768 screen and above the top of the
// HUD's exit rectangle. Without a stencil, the screen above that top.
Rect stencilClipRect(const std::optional<StencilShape>& stencil, const Vector2& grabOffset, int exitTop);

// The hint's user value: the stencil's position packed as 16-bit halves, y high.
std::int32_t packedHintValue(const Vector2& position);
}
