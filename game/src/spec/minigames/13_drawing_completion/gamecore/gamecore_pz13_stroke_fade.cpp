/*
 * Lowers a stroke's opacity by 2 a second: after 0.25 s alpha_ is 0.5, at 0.5 s the fade ends.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke_fade.h"

#include <algorithm>

namespace Gamecore::Puzzles::DrawingCompletion
{
bool StrokeFade::advance(float seconds)
{
    if (!fading_)
        return false;
    fadeTime_ += seconds;
    alpha_ = std::clamp(1.0f - 2.0f * fadeTime_, 0.0f, 1.0f);
    if (alpha_ > 0.0f)
        return false;
    // alpha_ stays 0 until the next fade recomputes it.
    fadeTime_ = 0.0f;
    fading_ = false;
    return true;
}
}
