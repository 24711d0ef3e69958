#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneObject2d;

namespace FsmStates::LocationStates
{
// The full-screen quad of a fade and the opacity it runs: towards opaque for
// a fade-out, towards transparent for a fade-in. The location's fade and the
// gameplay's fade both draw with it.
class FadeOverlay
{
public:
    // A time of 0 or less ends the fade on the next frame.
    static constexpr float instantSpeed = 10000.0f;

    // Opacity change per second for a fade of the given time.
    static float speedFor(float duration) { return duration > 0.0f ? 1.0f / duration : instantSpeed; }

    // Times in seconds, taken when a request names none.
    FadeOverlay(const char* sceneName, float configuredFadeInTime, float configuredFadeOutTime);
    ~FadeOverlay();
    FadeOverlay(const FadeOverlay&) = delete;
    FadeOverlay& operator=(const FadeOverlay&) = delete;

    // A new quad, opaque for a fade-in and clear for a fade-out.
    void start(bool fadeIn, std::optional<float> duration, const std::string& texture,
               const std::optional<std::string>& material);
    // Drops the running quad for one fading the other way from the opacity reached.
    void reverse(bool fadeIn, std::optional<float> duration, const std::string& texture,
                 const std::optional<std::string>& material);
    // True once the opacity stands at its target.
    bool update(float dt);
    void render() const;

    // Whether nothing drawn before the quad shows: its pixels are opaque and
    // it stands at full opacity with its usual material.
    bool hidesWhatIsUnder() const;
    bool isFadingIn() const { return getTargetOpacity() == 0.0f; }
    float getOpacity() const { return opacity_.current_.x; }
    float getTargetOpacity() const { return opacity_.target_.x; }
    SceneObject2d* getQuad() const { return fadeObj_; }

private:
    const float configuredFadeInTime_;
    const float configuredFadeOutTime_;
    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* fadeObj_ = nullptr;
    bool materialChosen_ = false;
    ValueChanger<Vector1> opacity_{Vector1(0.0f), Vector1(1.0f), 1.0f};
};
}
