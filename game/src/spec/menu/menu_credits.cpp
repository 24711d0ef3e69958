#include "spec/menu/menu_credits.h"

#include "fsm/credits_core.h"
#include "fsm/game_base.h"
#include "fsm/hud/hud_events.h"
#include "fsm/layout_loading.h"
#include "spec/menu/menu_loading_wait.h"
#include "spec/menu/menu_main.h"

#include "engine/gui/gui_manager.h"
#include "engine/render_system.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "fini/state_registration.h"
#include "rs/resource_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Credits> creditsRegistration;

// Over what was drawn before, whatever depth it left.
void drawOver(Scene2d& scene)
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = scene.getCamera())
        camera->render(1.0f);
}

std::optional<std::uint64_t> maskOf(const std::optional<Rs::Group>& group)
{
    return group ? std::optional(group->mask_) : std::nullopt;
}
}

Credits::Credits()
    : game_(ancestor<Game>())
    , overMainMenuGame_(game_.isMainMenuGameLoaded())
    , core_(std::make_unique<CreditsCore>(ancestor<Root>().getConfig().credits_, !overMainMenuGame_,
                                          overMainMenuGame_ ? std::nullopt
                                                            : std::optional<std::string>(faderTexture)))
    , resGroup_(Rs::ResourceSystem::instance().createGroup())
    , gui_(loadLayoutAtOnce(layout, "", maskOf(resGroup_)))
{
    // The ended game's HUD would show through wherever the background leaves a gap.
    if (!overMainMenuGame_)
        postEvent(HudEvents::Hide(true));
}

Credits::~Credits()
{
    if (resGroup_)
    {
        Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
        resources.unloadGroups(resGroup_->mask_);
        resources.releaseGroup(*resGroup_);
    }
}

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
    gui_->update(event.dt);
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
    if (core_->isTextShown())
        drawOver(gui_->getScene());
    drawOver(core_->getScene());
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
