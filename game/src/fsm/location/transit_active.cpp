#include "fsm/location/transit_active.h"

#include "fsm/fsm_game_script_context.h"
#include "fsm/fsm_transiter.h"
#include "fsm/game_base.h"
#include "fsm/location/transit_inactive.h"

#include "fini/state_registration.h"
#include "gamecore/section.h"
#include "logger/logger.h"

namespace FsmStates::LocationStates::TransitStates
{
namespace
{
const Fini::StateRegistration<Active> activeRegistration;

LocationEvents::Transit takeTransit(const Fini::Fsm& fsm)
{
    const Active::Parameters* parameters = fsm.getParameters<Active::Parameters>();
    ORB_CHECK(parameters);
    return parameters ? *parameters : Active::Parameters(nullptr, nullptr, std::nullopt, nullptr, nullptr);
}

constexpr const char* blockedMessage = "GotoSection attampt blocked during transit!";
}

Active::Active() : location_(ancestor<Location>()), transit_(takeTransit(getFsm()))
{
    location_.setTransitActive(true);
    postEvent(EventFinished());
}

Active::~Active()
{
    location_.setTransitActive(false);
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, EventFinished, LocationEvents::GotoSection, LocationEvents::GotoLocation>(desc);
}

void Active::postInsetChange()
{
    const auto isInset = [](const Gamecore::Section* section) {
        return section && section->getContentMode() == Gamecore::Section::CM_Inset;
    };
    // The render region brings the inset's back scene in, or takes it and the frame away.
    if (isInset(transit_.to) && !isInset(transit_.from))
        postEvent(LocationEvents::InsetIn(transit_.to->getInsetBackScenePath()));
    else if (isInset(transit_.from) && !isInset(transit_.to))
        postEvent(LocationEvents::InsetOut());
}

Fini::Result Active::react(const EventFinished&)
{
    postInsetChange();
    Gamecore::ScriptContext& scripts = location_.getGame().getScriptContext();
    if (Gamecore::Section* target = transit_.to)
    {
        if (!target->isFirstEntryDone())
        {
            target->setFirstEntryDone(true);
            if (const std::optional<std::string>& script = target->getOnFirstEnterScript())
                scripts.executeLuaScriptReference(*script);
        }
        if (transit_.onEnterScript)
            scripts.executeLuaScriptReference(*transit_.onEnterScript);
        postEvent(LocationEvents::ActivateSection(target));
    }
    postEvent(LocationEvents::ApplyTransit(transit_.transiter, transit_.requester));
    return transit<Inactive>();
}

Fini::Result Active::react(const LocationEvents::GotoSection&)
{
    ORB_LOG_WARNING(blockedMessage);
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::GotoLocation&)
{
    ORB_LOG_WARNING(blockedMessage);
    return Fini::Result::handled();
}
}
