#include "spec/menu/menu_loading_wait.h"

#include "spec/menu/menu_main.h"

#include "fini/state_registration.h"
#include "logger/logger.h"
#include "serialize/serializer.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<LoadingWait> loadingWaitRegistration;

// Games save only into a profile: take the first, or make one.
void ensureCurrentProfile(Serializer& serializer)
{
    if (serializer.getCurrentProfileIndex())
        return;
    if (serializer.getNumProfiles() == 0 && !serializer.addProfile(LoadingWait::defaultProfileName))
    {
        ORB_LOG_ERROR("Menu: profile \"%s\" could not be created", LoadingWait::defaultProfileName);
        return;
    }
    if (!serializer.switchToProfile(0))
        ORB_LOG_ERROR("Menu: profile \"%s\" could not be selected", serializer.getProfileName(0).c_str());
}
}

void LoadingWait::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<LoadingWait, GameEvents::LoadingFinished, EventContinue>(desc);
}

Fini::Result LoadingWait::react(const GameEvents::LoadingFinished&)
{
    postEvent(EventContinue());
    // Others wait for the loading screen's end too.
    return Fini::Result::unhandled();
}

Fini::Result LoadingWait::react(const EventContinue&)
{
    Root& root = ancestor<Root>();
    ensureCurrentProfile(root.getSerializer());
    root.loadSettings();
    return transit<Main>();
}
}
