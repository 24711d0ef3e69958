#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/spec/game.h"

#include "fini/state_impl.h"

#include <memory>

namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
class GameBase;

// The loading screen: shows the layout of the current location's resource
// group for at least three seconds and until that location and its main
// section are loaded, then enters the location.
class Loading : public Fini::State<Game, Loading, 0>
{
public:
    static constexpr float minimumShowTime = 3.0f;
    static constexpr const char* defaultLayout = "loading/chapter1.gui";

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Loading();
    ~Loading() override;

    static void declare(Fini::StateDesc& desc);

    // True once the player's location and its main section are loaded; the
    // first time the location is found loaded it raises the section
    // priorities and answers false.
    bool checkForAllResourcesLoaded();
    float getRemainingTime() const { return remainingTime_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const EventContinue& event);
    // A reset while loading leaves through NotInited, as gameplay does.
    Fini::Result react(const GameEvents::GameResetChain_0_ShutdownGameplay& event);

private:
    std::unique_ptr<Gui::GuiManager> gui_;
    GameBase& game_;
    bool sectionPrioritiesUpdated_ = false;
    float remainingTime_ = minimumShowTime;
};
}
