#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"

#include "fini/ex/abstract_state.h"

#include <boost/intrusive_ptr.hpp>

class MusicPlayer;
namespace Gamecore
{
class Section;
}

namespace FsmStates::LocationStates
{
// The base of every state that shows a section: it plays the section's own
// music over the location's while the section shows.
class SectionBase : public Fini::Ex::AbstractState<SectionBase>
{
public:
    static constexpr float musicForcedFadeOut = 2.0f;

    static void declare(Fini::StateDesc& desc);

    ~SectionBase() override;

    // None only in a location that could not be found.
    Gamecore::Section* getSection() const { return section_; }
    MusicPlayer* getMusicPlayer() const { return musicPlayer_.get(); }

    // The section state shown is about to be left.
    virtual void onBeforeExitSection() {}

    // Performs the transiter when the event names state; shared with the
    // region-1 states that show no section of their own.
    static Fini::Result applyTransit(const LocationEvents::ApplyTransit& event, Fini::StateBase& state);

    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::BeforeExitSection& event);
    Fini::Result react(const LocationEvents::ApplyTransit& event);

protected:
    explicit SectionBase(Gamecore::Section* section);

    // Whether the location shows this state's section.
    bool isCurrentSection() const;

private:
    Gamecore::Section* section_;
    boost::intrusive_ptr<MusicPlayer> musicPlayer_;
};
}
