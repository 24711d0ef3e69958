#pragma once

#include "game/src/fsm/hud/hud_events.h"

#include "fini/ex/abstract_state.h"
#include "fini/fsm.h"
#include "fini/reaction.h"

// The closed child of a HUD section: it waits for the section's show event
// and then opens, handing the show's immediate flag to the open state.
namespace FsmStates::HudStates
{
// Opening it closes every other open exclusive section first: the close-all
// request is posted before this section's own opening, so it is handled first.
template <class ShowEvent, class OpenState>
class ExclusiveSectionClosedBase : public Fini::Ex::AbstractState<ExclusiveSectionClosedBase<ShowEvent, OpenState>>
{
public:
    struct EventOpen : Fini::EventTyped<EventOpen>
    {
        explicit EventOpen(bool immediate) : immediate(immediate) {}
        bool immediate;
    };

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<ExclusiveSectionClosedBase, ShowEvent, EventOpen>(desc);
    }

    Fini::Result react(const ShowEvent& event)
    {
        this->postEvent(HudEvents::HideAllExclusiveSections(event.immediate));
        this->postEvent(EventOpen(event.immediate));
        return Fini::Result::handled();
    }

    Fini::Result react(const EventOpen& event)
    {
        onOpen();
        this->getFsm().setParameters(typename OpenState::Parameters{event.immediate});
        return this->template transit<OpenState>();
    }

protected:
    // Just before the open state is entered.
    virtual void onOpen() {}
};

template <class ShowEvent, class OpenState>
class IndependentSectionClosedBase : public Fini::Ex::AbstractState<IndependentSectionClosedBase<ShowEvent, OpenState>>
{
public:
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<IndependentSectionClosedBase, ShowEvent>(desc); }

    Fini::Result react(const ShowEvent& event)
    {
        onOpen();
        this->getFsm().setParameters(typename OpenState::Parameters{event.immediate});
        return this->template transit<OpenState>();
    }

protected:
    virtual void onOpen() {}
};
}
