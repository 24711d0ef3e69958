/*
 * Registers a gameplay region state that appends the name of each fade event reaching it to one
 * static list, and answers unhandled so that watching does not use the event up.
 */
#include "fsm/tests/gameplay_probe.h"

#include "fini/state_registration.h"

namespace
{
const Fini::StateRegistration<GameplayProbe> gameplayProbeRegistration;
}

std::vector<std::string>& GameplayProbe::seen()
{
    static std::vector<std::string> events;
    return events;
}

void GameplayProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<GameplayProbe, GameplayEvents::FadeInFinished, GameplayEvents::FadeOutFinished,
                       GameplayEvents::ForceRemoveFade>(desc);
}

Fini::Result GameplayProbe::note(const char* name)
{
    seen().emplace_back(name);
    return Fini::Result::unhandled();
}
