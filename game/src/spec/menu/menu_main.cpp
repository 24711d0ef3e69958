#include "spec/menu/menu_main.h"

#include "fsm/game_base.h"
#include "fsm/layout_loading.h"
#include "fsm/player_messages.h"

#include "engine/gui/gui_callbacks.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/widget.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "fini/state_registration.h"
#include "logger/logger.h"
#include "tinyxml_ext/crc_string.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Main> mainRegistration;

constexpr const char* startButton = "button_start_game";
constexpr const char* resumeButton = "button_resume_game";
constexpr const char* exitButton = "button_exit";

// Clicks come in while the GUI handles an input event: they are answered
// by posted events, once the dispatch is over.
template <class F>
void onClick(Gui::GuiManager& gui, const char* id, F function)
{
    gui.addWidgetEventCallback(CrcString(id), *new Gui::WidgetClickReaction<F>(std::move(function)), true);
}
}

Main::Main() : game_(ancestor<Game>())
{
    initGui();
}

Main::~Main() = default;

void Main::initGui()
{
    gui_ = loadLayoutAtOnce(layout);
    if (!hasEveryButton())
        postEvent(PlayerMessages::messageDialog(PlayerMessages::gameDataDamaged));
    if (Gui::Widget* resume = gui_->getRootWidget().findWidget(CrcString(resumeButton), false))
        resume->setVisible(game_.isLoadGamePossible());
    onClick(*gui_, startButton, [this] { postEvent(EventStartNewGame()); });
    onClick(*gui_, resumeButton, [this] { postEvent(EventResumeGame()); });
    onClick(*gui_, exitButton, [this] { postEvent(FsmEvents::Quit()); });
}

// A layout that failed to load, or lost a button, would leave the player a
// menu without a way to play or leave.
bool Main::hasEveryButton() const
{
    bool every = true;
    for (const char* id : {startButton, resumeButton, exitButton})
        if (!gui_->getRootWidget().findWidget(CrcString(id), false))
        {
            ORB_LOG_ERROR("Menu: widget \"%s\" not found!", id);
            every = false;
        }
    return every;
}

void Main::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Main, FsmEvents::Update, FsmEvents::Render, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent,
                       FsmEvents::UpdateCursor, EventStartNewGame, EventResumeGame>(desc);
}

Fini::Result Main::react(const FsmEvents::Update& event)
{
    gui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = gui_->getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::MouseEvent& event)
{
    return gui_->onMouseEvent(event.kind, event.x, event.y, 0) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::KeyboardEvent& event)
{
    return gui_->onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::UpdateCursor&)
{
    // Over the menu's own widgets the plain cursor stays.
    return gui_->getHoverWidget() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Main::react(const EventStartNewGame&)
{
    game_.resetGame(ancestor<Root>().getConfig().gameRootPath_, true);
    postEvent(Events::Close(true));
    return Fini::Result::handled();
}

Fini::Result Main::react(const EventResumeGame&)
{
    bool unreadable = false;
    if (!game_.isSaveCompatibleWithCurrentEdition(&unreadable))
    {
        const char* text = unreadable ? PlayerMessages::saveCorrupted : PlayerMessages::saveIncompatible;
        postEvent(PlayerMessages::messageDialog(text));
        return Fini::Result::handled();
    }
    game_.resetGame(ancestor<Root>().getConfig().gameRootPath_, false);
    postEvent(Events::Close(true));
    return Fini::Result::handled();
}
}
