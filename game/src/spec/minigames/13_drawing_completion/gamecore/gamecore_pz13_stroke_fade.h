#pragma once

namespace Gamecore::Puzzles::DrawingCompletion
{
// A finished stroke fading out over half a second.
class StrokeFade
{
public:
    // A fade already under way goes on from where it is.
    void start() { fading_ = true; }
    bool isFading() const { return fading_; }
    // Returns whether the fade ended in this frame.
    bool advance(float seconds);
    // The stroke's opacity.
    float getAlpha() const { return alpha_; }

private:
    bool fading_ = false;
    float fadeTime_ = 0.0f;
    float alpha_ = 1.0f;
};
}
