#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_base.h"

#include "fini/ex/abstract_state.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"

// The open child of a HUD section: only while it is active does the section
// react to its controls. It shows the section on entry and hides it when it
// closes; the hide runs on under the closed state, since the hider is the
// section's.
namespace FsmStates::HudStates
{
template <class HideEvent, class OpenState, class ClosedState, class Section>
class SectionOpenBase : public Fini::Ex::AbstractState<SectionOpenBase<HideEvent, OpenState, ClosedState, Section>>
{
public:
    struct Parameters
    {
        bool immediate;
    };

    // The first show of the open state whose id it carries.
    struct EventInit : Fini::EventTyped<EventInit>
    {
        EventInit(int id, bool immediate) : id(id), immediate(immediate) {}
        int id;
        bool immediate;
    };

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<SectionOpenBase, EventInit, HudEvents::ShowAllOpenSections, HudEvents::HideAllOpenSections,
                           HideEvent>(desc);
    }

    Section& getSection() const { return section_; }

    Fini::Result react(const EventInit& event)
    {
        if (event.id != id_)
            return Fini::Result::unhandled();
        asSectionBase().animate(shouldShow(), event.immediate);
        onOpened();
        return Fini::Result::handled();
    }

    Fini::Result react(const HudEvents::ShowAllOpenSections& event)
    {
        if (shouldShow())
            asSectionBase().animate(true, event.immediate);
        return Fini::Result::unhandled();
    }

    Fini::Result react(const HudEvents::HideAllOpenSections& event)
    {
        asSectionBase().animate(false, event.immediate);
        return Fini::Result::unhandled();
    }

    Fini::Result react(const HideEvent& event) { return close(event.immediate); }

protected:
    // The region's default is entered with the HUD, without parameters: it
    // shows at once.
    SectionOpenBase() : section_(Fini::requireAncestor<Section>(*this)), id_(++counter_)
    {
        const Parameters* parameters = this->getFsm().template getParameters<Parameters>();
        this->postEvent(EventInit(id_, parameters ? parameters->immediate : true));
    }

    virtual void onOpened() {}
    virtual bool shouldShow() { return true; }
    virtual void onClose() {}

    Fini::Result close(bool immediate)
    {
        onClose();
        asSectionBase().animate(false, immediate);
        return this->template transit<ClosedState>();
    }

private:
    SectionBase& asSectionBase() const { return section_; }

    Section& section_;
    int id_;
    inline static int counter_ = 0;
};

template <class HideEvent, class OpenState, class ClosedState, class Section>
class ExclusiveSectionOpenBase
    : public Fini::Ex::AbstractState<ExclusiveSectionOpenBase<HideEvent, OpenState, ClosedState, Section>,
                                     SectionOpenBase<HideEvent, OpenState, ClosedState, Section>>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<ExclusiveSectionOpenBase, HudEvents::HideAllExclusiveSections>(desc);
    }

    Fini::Result react(const HudEvents::HideAllExclusiveSections& event) { return this->close(event.immediate); }
};
}
