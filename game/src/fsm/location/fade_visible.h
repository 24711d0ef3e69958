#pragma once

#include "fsm/fsm_events.h"
#include "fsm/gameplay_events.h"
#include "fsm/location/location_events.h"
#include "spec/location/location.h"

#include "fini/state_impl.h"
#include "interp/value_changer.h"
#include "math/vector1.h"

#include <memory>
#include <optional>
#include <string>

class Scene2d;
class SceneObject2d;

namespace FsmStates::LocationStates
{
// A full-screen quad whose opacity runs to opaque (fade out) or back to
// transparent (fade in). While it shows, the player's input goes no further.
class FadeVisible : public Fini::State<Location, FadeVisible, 8>
{
public:
    static constexpr int fadeOutKind = 0;
    static constexpr int fadeInKind = 1;
    static constexpr const char* defaultTexture = "common/black";
    // A time of 0 or less ends the fade on the next frame.
    static constexpr float instantSpeed = 10000.0f;

    // Also what the gameplay's own fade is started with.
    struct Parameters
    {
        int kind = fadeOutKind;
        // Seconds; none takes the configuration's.
        std::optional<float> duration;
        std::string texture = defaultTexture;
        std::optional<std::string> material;
    };

    struct EventGotoHidden : Fini::EventTyped<EventGotoHidden>
    {
    };

    FadeVisible();
    ~FadeVisible() override;

    static void declare(Fini::StateDesc& desc);

    // Opacity change per second for a fade of the given time.
    static float speedFor(float duration) { return duration > 0.0f ? 1.0f / duration : instantSpeed; }

    float getOpacity() const { return opacity_.current_.x; }
    float getTargetOpacity() const { return opacity_.target_.x; }
    SceneObject2d* getQuad() const { return fadeObj_; }

    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryPuzzleSkipOrHint& event);
    Fini::Result react(const LocationEvents::FadeIn& event);
    Fini::Result react(const LocationEvents::FadeOut& event);
    Fini::Result react(const EventGotoHidden& event);

private:
    void startFade(bool fadeIn, std::optional<float> duration, const std::string& texture,
                   const std::optional<std::string>& material);
    // Cuts the running fade short for one the other way, from the opacity reached.
    template <class Request>
    Fini::Result restart(bool fadeIn, const Request& event);

    const float configuredFadeInTime_;
    const float configuredFadeOutTime_;
    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* fadeObj_ = nullptr;
    ValueChanger<Vector1> opacity_{Vector1(0.0f), Vector1(1.0f), 1.0f};
};
}
