/*
 * Connects an explore section's state to the core that plays it. The constructor picks the
 * hidden-object core or the plain one, and the reactions forward events to it, mostly only while
 * the section is current, and turn its answers into handled or unhandled. When the core's update
 * asks for a restart, an ExploreEvents::Reset is posted for the concrete state to act on.
 */
#include "game/src/fsm/location/explore_base.h"

#include "game/src/fsm/fsm_location_explore_core_hob.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/fsm/root_base.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/model.h"

namespace FsmStates::LocationStates
{
ExploreBase::ExploreBase(Gamecore::Sections::Explore* section) : AbstractState(section)
{
    if (!section)
        return;
    LocationBase& location = Fini::requireAncestor<LocationBase>(*this);
    // The choice is made once and holds for the life of the state; getting the other kind of core
    // takes a newly built state.
    if (section->isHobRoundActive())
        core_ = std::make_unique<ExploreCoreHob>(location, location.getGame(), *section, location.getLocationsConfig(),
                                                 location.getRoot().getConfig());
    else
        core_ = std::make_unique<ExploreCore>(location, location.getGame(), *section, location.getLocationsConfig());
    core_->setDriftingRound(location.getGame().getModel().getDriftingHintTarget());
}

ExploreBase::~ExploreBase() = default;

void ExploreBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ExploreBase, FsmEvents::Update, LocationEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       LocationEvents::UpdateCursor, LocationEvents::UpdateCursorTooltip,
                       LocationEvents::NotifyHobObjectClicked, LocationEvents::GotoSection,
                       LocationEvents::GetHoverExploreObject, HudEvents::HintRequested>(desc);
}

Gamecore::Sections::Explore* ExploreBase::getExploreSection() const
{
    return core_ ? &core_->getSection() : nullptr;
}

void ExploreBase::onBeforeExitSection()
{
    if (core_)
        core_->onBeforeExitSection();
}

bool ExploreBase::isHobRoundActive() const
{
    return core_ && core_->getSection().isHobRoundActive();
}

// The core is tested first, so a true answer also means that core_ can be used without another
// check, and the reactions below rely on that.
bool ExploreBase::isCurrent() const
{
    return core_ && isCurrentSection() && getSection()->isViewInited();
}

Fini::Result ExploreBase::react(const FsmEvents::Update& event)
{
    SectionBase::react(event);
    // A pause stops the core but not the section's own update above. The answer 1 is the core's
    // request to have the state entered anew.
    if (core_ && !Fini::requireAncestor<LocationBase>(*this).getGame().isPaused() && core_->react(event) == 1)
        postEvent(ExploreEvents::Reset());
    return Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::MouseEvent& event)
{
    // The core's answer is read the other way round from the keyboard and cursor reactions: true
    // passes the mouse event on, false uses it up.
    if (!isCurrent() || core_->react(event))
        return Fini::Result::unhandled();
    return Fini::Result::handled();
}

Fini::Result ExploreBase::react(const FsmEvents::KeyboardEvent& event)
{
    // Keys need only a core, so they reach it even while the section is not current or its view is
    // not yet set up.
    return core_ && core_->react(event) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::UpdateCursor& event)
{
    return isCurrent() && core_->react(event) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::UpdateCursorTooltip& event)
{
    return isCurrent() && core_->react(event) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::NotifyHobObjectClicked& event)
{
    if (isCurrent())
        core_->react(event);
    return Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::GotoSection& event)
{
    // The core is merely told of the request; answering unhandled leaves the actual change of
    // section to another handler.
    if (isCurrent())
        core_->react(event);
    return Fini::Result::unhandled();
}

Fini::Result ExploreBase::react(const LocationEvents::GetHoverExploreObject& event)
{
    if (isCurrent())
        core_->react(event);
    // The query ends here even when the section is not current, in which case the core adds
    // nothing to it.
    return Fini::Result::handled();
}

Fini::Result ExploreBase::react(const HudEvents::HintRequested& event)
{
    if (!isCurrent())
        return Fini::Result::unhandled();
    // A current section uses up the hint request either way; when the core has no hint to give,
    // the HUD is told so.
    if (!core_->react(event))
        postEvent(HudEvents::NotifyHintUnavailable());
    return Fini::Result::handled();
}
}
