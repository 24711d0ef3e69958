#include "spec/menu/menu_credits.h"

#include "fsm/credits_core.h"
#include "fsm/game_base.h"
#include "spec/menu/menu_loading_wait.h"
#include "spec/menu/menu_main.h"

#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "fini/state_registration.h"

#include <optional>
#include <string>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Credits> creditsRegistration;
}

Credits::Credits()
    : game_(ancestor<Game>())
    , overMainMenuGame_(game_.isMainMenuGameLoaded())
    , core_(std::make_unique<CreditsCore>(ancestor<Root>().getConfig().credits_, !overMainMenuGame_,
                                          overMainMenuGame_ ? std::nullopt
                                                            : std::optional<std::string>(faderTexture)))
{
}

Credits::~Credits() = default;

void Credits::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Credits, FsmEvents::Update, FsmEvents::Render, FsmEvents::KeyboardEvent,
                       FsmEvents::MouseEvent, FsmEvents::UpdateCursor, EventLeave>(desc);
}

void Credits::leave()
{
    core_->startExitFade(overMainMenuGame_);
}

Fini::Result Credits::react(const FsmEvents::Update& event)
{
    core_->update(event.dt);
    if (core_->areAllLinesFinished())
        leave();
    if (core_->isExitFadeFinished() && !leavePosted_)
    {
        leavePosted_ = true;
        postEvent(EventLeave());
    }
    return Fini::Result::unhandled();
}

Fini::Result Credits::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = core_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result Credits::react(const FsmEvents::KeyboardEvent& event)
{
    if (event.kind == FsmEvents::KeyboardEvent::KeyDown && event.key == escapeKey)
        leave();
    return Fini::Result::handled();
}

Fini::Result Credits::react(const FsmEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        leave();
    return Fini::Result::handled();
}

Fini::Result Credits::react(const FsmEvents::UpdateCursor&)
{
    return Fini::Result::handled();
}

Fini::Result Credits::react(const EventLeave&)
{
    if (overMainMenuGame_)
        return transit<Main>();
    // The ended game gives way to the main-menu game, which the menu waits for.
    game_.resetGame(ancestor<Root>().getConfig().mainMenuGameRootPath_, true);
    return transit<LoadingWait>();
}
}
