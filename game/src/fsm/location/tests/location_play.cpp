#include "fsm/location/tests/location_play.h"

#include "fsm/location/empty.h"
#include "fsm/location/fade_hidden.h"
#include "fsm/location/main_explore.h"
#include "fsm/location/render.h"
#include "fsm/location/transit_inactive.h"
#include "fsm/location/wait_section.h"
#include "fsm/loading.h"
#include "gamecore/location_base.h"
#include "spec/menu/menu_main.h"

#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <utility>

namespace LocationPlay
{
namespace
{
const Fini::StateRegistration<EventProbe> eventProbeRegistration;
}

FsmStates::Location& location(const GameHarness& game)
{
    return *active<FsmStates::Location>(game);
}

void GameSuite::startGame(GameHarness::Options options)
{
    game_ = std::make_unique<GameHarness>(std::move(options));
    enterNewGame(*game_);
}

bool settled(const GameHarness& game)
{
    const auto* render = active<FsmStates::LocationStates::Render>(game);
    return active<FsmStates::LocationStates::FadeHidden>(game) && render && !render->isCrossfading() &&
           active<FsmStates::LocationStates::TransitStates::Inactive>(game);
}

void enterNewGame(GameHarness& game)
{
    ASSERT_TRUE(Harness::skipSplashes(game, 300));
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::MenuStates::ActiveStates::Main>(game) != nullptr; }))
        << "the main menu shows";
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::Loading>(game) != nullptr; }, 10));
    ASSERT_TRUE(stepUntil(game,
                          [&] {
                              return active<FsmStates::LocationStates::Empty>(game) &&
                                     active<FsmStates::LocationStates::FadeHidden>(game);
                          }))
        << "the location shows its main section";
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
}

void goToLocation(GameHarness& game, const std::string& name)
{
    Harness::post(game, LocationEvents::GotoLocation(name, true, false));
    ASSERT_TRUE(stepUntil(game, [&] {
        const auto* main = active<FsmStates::LocationStates::MainExplore>(game);
        return main && main->getCore() && !active<FsmStates::LocationStates::WaitSection>(game) && settled(game) &&
               location(game).getLocation()->getName() == name;
    })) << name;
}

std::vector<std::string>& EventProbe::seen()
{
    static std::vector<std::string> events;
    return events;
}

void EventProbe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<EventProbe, LocationEvents::FadeInFinished, LocationEvents::FadeOutFinished,
                       LocationEvents::ActivateSection, LocationEvents::Transit, LocationEvents::ExitCurrentSection,
                       LocationEvents::RenderToTexture, LocationEvents::RestartCrossfade,
                       HudEvents::NotifyHintUnavailable>(desc);
}

Fini::Result EventProbe::note(const char* name)
{
    seen().emplace_back(name);
    return Fini::Result::unhandled();
}
}
