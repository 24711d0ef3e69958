#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/fade_overlay.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <optional>
#include <string>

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

    float getOpacity() const { return overlay_.getOpacity(); }
    float getTargetOpacity() const { return overlay_.getTargetOpacity(); }
    SceneObject2d* getQuad() const { return overlay_.getQuad(); }
    bool hidesLocation() const { return overlay_.hidesWhatIsUnder(); }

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
    // Cuts the running fade short for one the other way, from the opacity reached.
    template <class Request>
    Fini::Result restart(bool fadeIn, const Request& event);

    FadeOverlay overlay_;
};
}
