#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/fade_overlay.h"
#include "game/src/fsm/location/fade_visible.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// A full-screen overlay over everything the gameplay draws, fading out to
// opaque or in to clear. While it exists the player's input goes no further.
// A finished fade-out stays until a fade-in or ForceRemoveFade takes it away.
class GameplayFadeVisible : public Fini::State<Gameplay, GameplayFadeVisible, Gameplay::FadeRegion>
{
public:
    // The location fade's request, kept apart by type so either fade reads only its own.
    struct Parameters : LocationStates::FadeVisible::Parameters
    {
    };

    GameplayFadeVisible();
    ~GameplayFadeVisible() override;

    static void declare(Fini::StateDesc& desc);

    const LocationStates::FadeOverlay& getOverlay() const { return overlay_; }

    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const GameplayEvents::FadeIn& event);
    Fini::Result react(const GameplayEvents::FadeOut& event);
    Fini::Result react(const GameplayEvents::ForceRemoveFade& event);

private:
    // Turns the fade the other way from the opacity reached; refused when it already runs that way.
    template <class Request>
    Fini::Result reverse(bool fadeIn, const Request& event);

    LocationStates::FadeOverlay overlay_;
};
}
