#include "spec/menu/menu_active.h"

#include "spec/menu/menu_closed.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "logger/logger.h"
#include "rs/resource_system.h"

namespace FsmStates::MenuStates
{
namespace
{
const Fini::StateRegistration<Active> activeRegistration;
}

Active::Active() : game_(ancestor<Game>()), creditsResGroup_(Rs::ResourceSystem::instance().createGroup())
{
    ORB_CHECK(creditsResGroup_);
    postEvent(GameEvents::Pause(true));
}

Active::~Active()
{
    postEvent(GameEvents::Unpause(true));
    if (creditsResGroup_)
    {
        Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
        resources.unloadGroups(creditsResGroup_->mask_);
        resources.releaseGroup(*creditsResGroup_);
    }
}

const std::optional<Rs::Group>& Active::getCreditsResGroup() const
{
    ORB_CHECK(creditsResGroup_);
    return creditsResGroup_;
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, Events::Close, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, FsmEvents::Render, Events::RenderActive>(desc);
}

Fini::Result Active::react(const Events::Close&)
{
    return transit<Closed>();
}

Fini::Result Active::inputResult() const
{
    // The main-menu game behind the menu may answer the mouse; a game in
    // progress waits until the menu closes.
    return game_.isMainMenuGameLoaded() ? Fini::Result::unhandled() : Fini::Result::handled();
}

Fini::Result Active::react(const FsmEvents::MouseEvent&)
{
    return inputResult();
}

Fini::Result Active::react(const FsmEvents::KeyboardEvent&)
{
    return inputResult();
}

Fini::Result Active::react(const FsmEvents::UpdateCursor&)
{
    return inputResult();
}

Fini::Result Active::react(const FsmEvents::Render&)
{
    getFsm().processEvent(Events::RenderActive());
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const Events::RenderActive&)
{
    return Fini::Result::handled();
}
}
