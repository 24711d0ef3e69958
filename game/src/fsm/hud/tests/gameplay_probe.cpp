/*
 * Puts a listener inside the gameplay state that writes down passing requests and can hold back
 * two questions on demand. The list and both switches are function-local statics, so a test
 * reaches them without the active state, and what it leaves there carries over.
 */
#include "fsm/hud/tests/gameplay_probe.h"

#include "fini/state_registration.h"

namespace HudTest
{
namespace
{
const Fini::StateRegistration<GameplayProbe> gameplayProbeRegistration;
}

std::string errorsBesideYardIdle(GameHarness& game)
{
    std::string text;
    // Goes level by level, so the text is grouped by level and not in the order of logging.
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : game.log().messagesAtLevel(level))
            if (line.find("/scenes/yard/idle.lua") == std::string::npos)
                text += line + "\n";
    return text;
}

std::vector<std::string>& GameplayProbe::seen()
{
    static std::vector<std::string> events;
    return events;
}

bool& GameplayProbe::refuseExit()
{
    static bool refuse = false;
    return refuse;
}

bool& GameplayProbe::refuseSkipOrHint()
{
    static bool refuse = false;
    return refuse;
}

void GameplayProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<GameplayProbe, GameplayEvents::QueryExitCurrentSection, GameplayEvents::QueryPuzzleSkipOrHint,
                       GameEvents::ShowIngameDialog, GameEvents::HelpMinigame, GameplayEvents::OpenJournal,
                       GameplayEvents::CloseJournal>(desc);
}

// Handling a question keeps it from the gameplay state, which takes that as a refusal.
Fini::Result GameplayProbe::react(const GameplayEvents::QueryExitCurrentSection&)
{
    return refuseExit() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result GameplayProbe::react(const GameplayEvents::QueryPuzzleSkipOrHint&)
{
    return refuseSkipOrHint() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result GameplayProbe::note(const char* name)
{
    seen().emplace_back(name);
    // Unhandled, so noting a request doesn't keep it from the states that act on it.
    return Fini::Result::unhandled();
}
}
