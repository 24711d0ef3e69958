/*
 * Ties what the rest of the game must do for an open menu to one object's lifetime: the
 * constructor posts the pause, the hiding of the HUD and the request for music, and the destructor
 * posts the opposites. In between, the four input reactions share one answer, and Render draws the
 * back scene before RenderActive lets the current screen draw. The resource group for the credits
 * is created and given back here too, so it outlasts any single credits screen.
 */
#include "game/src/spec/menu/menu_active.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/helpers/scene_loader.h"
#include "game/src/spec/menu/menu_closed.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"

namespace FsmStates::MenuStates
{
namespace
{
const Fini::StateRegistration<Active> activeRegistration;
}

Active::Active()
    : game_(ancestor<Game>()), backScene_(std::make_unique<Scene2d>("ingame_menu_back", 1024, 768)),
      creditsResGroup_(Rs::ResourceSystem::instance().createGroup())
{
    ORB_CHECK(creditsResGroup_);
    try
    {
        Helpers::loadSceneFromXml(*backScene_, backScenePath);
    }
    catch (const std::exception& error)
    {
        // A back scene that fails to load costs only the picture: the scene object still exists,
        // and Render draws it only if it has a camera.
        ORB_LOG_ERROR("Menu: back scene \"%s\" not loaded: %s", backScenePath, error.what());
    }
    // A cutscene hid the HUD itself and shows it again when it ends.
    if (!game_.isCutsceneActive())
        postEvent(HudEvents::Hide(true));
    postEvent(GameEvents::Pause(true));
    // Adds one to the count in Menu, and the destructor takes it off again. Menu looks at the
    // count on Update only, so a menu closed and reopened before the next one (1, 0, 1) does not
    // interrupt the music.
    postEvent(Events::PlayMenuMusic());
}

Active::~Active()
{
    if (!game_.isCutsceneActive())
        postEvent(HudEvents::Show(true));
    postEvent(GameEvents::Unpause(true));
    postEvent(Events::StopMenuMusic());
    if (creditsResGroup_)
    {
        Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
        // The contents go first, while the mask still belongs to a group held here.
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
    Fini::addReactions<Active, Events::Close, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor,
                       FsmEvents::UpdateCursorTooltip, FsmEvents::Update, FsmEvents::Render, Events::RenderActive>(
        desc);
    Fini::addRoute<FsmEvents::Render, &Active::routeRender>(desc);
}

Fini::Result Active::react(const Events::Close& event)
{
    // Posted before the transition, and so ahead of the events the destructor posts on leaving.
    if (event.mainMenu)
        postEvent(FsmEvents::Callbacks::MainMenuClosing());
    else
        postEvent(FsmEvents::Callbacks::PauseMenuClosing());
    return transit<Closed>();
}

Fini::Result Active::inputResult() const
{
    // The main-menu game behind the menu may answer the input; a game in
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

Fini::Result Active::react(const FsmEvents::UpdateCursorTooltip&)
{
    return inputResult();
}

Fini::Result Active::react(const FsmEvents::Update& event)
{
    backScene_->update(event.dt);
    // Left unhandled so that Menu gets the Update as well: it starts, stops and steps the music
    // there.
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const FsmEvents::Render&)
{
    if (!game_.isMainMenuGameLoaded())
        if (SceneCamera* camera = backScene_->getCamera())
            camera->render(1.0f);
    // The screen draws over the back scene.
    dispatch(Events::RenderActive());
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const Events::RenderActive&)
{
    // Screens return this event unhandled after drawing; it ends here, as it means nothing further
    // out.
    return Fini::Result::handled();
}
}
