/*
 * Plays the credits to their end or to a click on the back button, fades out and moves on. Both
 * ways meet in startExit; Update then waits for the fade and posts EventContinue, whose reaction
 * picks Main or PostCredits. The flags exiting_ and continued_ only ever turn from false to true,
 * which keeps the fade and the event from being started twice. The text and fader live in
 * CreditsCore, the button in gui_.
 */
#include "game/src/spec/menu/menu_credits.h"

#include "game/src/fsm/credits_core.h"
#include "game/src/fsm/game_base.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_post_credits.h"
#include "game/src/spec/root.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "engine/externals/rs/resource_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Credits> creditsRegistration;

void clearDepth()
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
}

std::optional<std::uint64_t> maskOf(const std::optional<Rs::Group>& group)
{
    return group ? std::optional(group->mask_) : std::nullopt;
}
}

// mainMenuGame_ is declared before creditsCore_ and so is ready for its arguments. It is read once
// and kept, so that the start, the exit fade and the state that follows agree with each other.
Credits::Credits()
    : root_(ancestor<Root>()), mainMenuGame_(ancestor<Game>().isMainMenuGameLoaded()),
      creditsCore_(
          std::make_unique<CreditsCore>(root_.getConfig().credits_, !mainMenuGame_,
                                        mainMenuGame_ ? std::nullopt : std::optional<std::string>(gameEndFaderTexture)))
      // The layout's pictures join the credits group, which the main menu's
      // credits button may already have started loading.
      ,
      gui_(std::make_unique<ScreenGui>(*this, "", layout, nullptr, maskOf(ancestor<Active>().getCreditsResGroup())))
{
    // Gives the new layout the pointer's present place, without waiting for the next mouse event.
    gui_->hoverAt(root_.getMousePos());
    gui_->on<Gui::WidgetClickReaction>(backButton, [this] { startExit(); });
    // Building the screen is no frame step.
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

Credits::~Credits()
{
    // Only the contents are unloaded. The group itself belongs to Active, which releases it, so
    // the credits can be opened again under the same menu.
    if (const std::optional<Rs::Group>& group = ancestor<Active>().getCreditsResGroup())
        Rs::ResourceSystem::instance().unloadGroups(group->mask_);
}

void Credits::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Credits, FsmEvents::Update, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, Events::RenderActive, EventContinue>(desc);
}

void Credits::startExit()
{
    creditsCore_->startExitFade(mainMenuGame_);
    // From here on takesInput is false, so a second click cannot restart the fade.
    exiting_ = true;
}

bool Credits::takesInput() const
{
    return creditsCore_->isTextShown() && !exiting_;
}

Fini::Result Credits::react(const FsmEvents::Update& event)
{
    gui_->update(event.dt);
    // The layout is still updated after the end, but the core is not.
    if (continued_)
        return Fini::Result::unhandled();
    creditsCore_->update(event.dt);
    if (creditsCore_->areAllLinesFinished() && !exiting_)
        startExit();
    if (exiting_ && creditsCore_->isExitFadeFinished())
    {
        // Set before posting: the fade stays finished, so a further Update ahead of the transition
        // would otherwise post the event again.
        continued_ = true;
        postEvent(EventContinue());
    }
    return Fini::Result::unhandled();
}

Fini::Result Credits::react(const FsmEvents::MouseEvent& event)
{
    if (takesInput())
        gui_->feed(event);
    // Handled even when the layout was not given the event: input during the exit fade is dropped,
    // not passed outwards.
    return Fini::Result::handled();
}

Fini::Result Credits::react(const FsmEvents::KeyboardEvent& event)
{
    if (takesInput())
        gui_->feed(event);
    return Fini::Result::handled();
}

Fini::Result Credits::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    // Unlike the mouse and the keyboard, the cursor request goes on to Active, which lets it
    // through only over the main-menu game.
    return Fini::Result::unhandled();
}

Fini::Result Credits::react(const Events::RenderActive&)
{
    // The credits scene lies over the layout. It is drawn after the last
    // line too: its fader shows the exit fade of credits that ran out.
    if (creditsCore_->isTextShown())
        gui_->draw();
    // Depth left behind by the layout could hide parts of the credits scene, which has to cover
    // it.
    clearDepth();
    if (SceneCamera* camera = creditsCore_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result Credits::react(const EventContinue&)
{
    if (mainMenuGame_)
        return transit<Main>();
    return transit<PostCredits>();
}
}
