#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/transit_active.h"
#include "game/src/spec/game.h"

#include "fini/state_impl.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace TransitTesting
{
// Beside the location in the gameplay state, in a region after its own: it
// sees every event the location's section changes and the script functions
// post, after the location did, and notes each as one line of name and fields.
class TransitProbe : public Fini::DefaultState<FsmStates::Gameplay, TransitProbe, FsmStates::Gameplay::regionCount>
{
public:
    static std::vector<std::string>& seen();
    // The lines whose first word is one of names, in order.
    static std::vector<std::string> seenOf(const std::set<std::string>& names);

    // Called with each line as it is noted, inside the dispatch: a test's way
    // to post something at a given step of a change.
    static std::function<void(const std::string&)>& onSeen();

    static void declare(Fini::StateDesc& desc);

    template <class E>
    Fini::Result react(const E& event)
    {
        seen().push_back(describe(event));
        if (onSeen())
            onSeen()(seen().back());
        return Fini::Result::unhandled();
    }

private:
    static std::string describe(const LocationEvents::Transit& event);
    static std::string describe(const LocationEvents::ActivateSection& event);
    static std::string describe(const LocationEvents::FadeOut& event);
    static std::string describe(const LocationEvents::FadeIn& event);
    static std::string describe(const LocationEvents::FadeOutFinished& event);
    static std::string describe(const LocationEvents::FadeInFinished& event);
    static std::string describe(const LocationEvents::InsetIn& event);
    static std::string describe(const LocationEvents::InsetOut& event);
    static std::string describe(const LocationEvents::InsetInFinished& event);
    static std::string describe(const LocationEvents::InsetOutFinished& event);
    static std::string describe(const LocationEvents::CreateInsetFrame& event);
    static std::string describe(const LocationEvents::ApplyTransit& event);
    static std::string describe(const LocationEvents::SwitchScreenEffect& event);
    static std::string describe(const FsmStates::LocationStates::TransitStates::Active::EventContinue& event);
    static std::string describe(const LocationEvents::GotoSection& event);
    static std::string describe(const LocationEvents::GotoLocation& event);
    static std::string describe(const LocationEvents::StartHobRound& event);
    static std::string describe(const LocationEvents::NotifyHobObjectClicked& event);
    static std::string describe(const LocationEvents::NotifyHobObjectFound& event);
    static std::string describe(const LocationEvents::LockControls& event);
    static std::string describe(const FsmEvents::Callbacks::HobItemFound& event);
    static std::string describe(const HudEvents::UpdateHob& event);
};
}
