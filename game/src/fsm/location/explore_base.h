#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/section_base.h"

#include "fini/ex/abstract_state.h"

#include <memory>

namespace Gamecore::Sections
{
class Explore;
}

namespace FsmStates::LocationStates
{
class ExploreCore;

// The base of the states that show an explore section: it owns the section's
// explore core and routes the section's input, queries and updates to it.
class ExploreBase : public Fini::Ex::AbstractState<ExploreBase, SectionBase>
{
public:
    static void declare(Fini::StateDesc& desc);

    ~ExploreBase() override;

    // None only in a location that could not be found.
    ExploreCore* getCore() const { return core_.get(); }
    Gamecore::Sections::Explore* getExploreSection() const;

    void onBeforeExitSection() override;

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::UpdateCursorTooltip& event);
    Fini::Result react(const LocationEvents::NotifyHobObjectClicked& event);
    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::GetHoverExploreObject& event);
    Fini::Result react(const HudEvents::HintRequested& event);

protected:
    explicit ExploreBase(Gamecore::Sections::Explore* section);

    // Whether the section has a hidden-object round going on.
    bool isHobRoundActive() const;

private:
    // The location shows this section and its view is set up.
    bool isCurrent() const;

    std::unique_ptr<ExploreCore> core_;
};
}
