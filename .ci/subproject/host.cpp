/*
 * Exits with 0 if a Vector2 built as (1, 2) has positive x.
 */
#include "engine/internals/math/vector2.h"

int main()
{
    return Vector2(1.0f, 2.0f).x > 0.0f ? 0 : 1;
}
