/*
 * Updates and draws the journal's stack of GUI layouts and keeps the game paused on its behalf.
 * Before each update or render it sends a request event through the FSM at once: if the event
 * reaches the reaction here, acceptRequest clears requestDiscarded_ and the work goes on; if not,
 * the flag stays set and that step is skipped. Update and render events are left unhandled in both
 * cases, so others still receive them.
 */
#include "game/src/fsm/fsm_journal_base.h"

#include "game/src/fsm/game_events.h"
#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "engine/internals/logger/logger.h"

#include <optional>

namespace FsmStates
{
namespace
{
constexpr std::uint32_t clearDepth = 2;
}

void JournalBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalBase, FsmEvents::Update, FsmEvents::Render, JournalEvents::Render,
                       JournalEvents::RequestUpdate, JournalEvents::RequestRender>(desc);
}

JournalBase::~JournalBase()
{
    // Leaving the gameplay with the journal up must not leave the game paused.
    setPaused(false);
}

void JournalBase::setPaused(bool paused)
{
    // Repeated calls post nothing, so each Pause is matched by a single Unpause: setPaused(true)
    // twice and then false gives one of each.
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused)
        postEvent(GameEvents::Pause(false));
    else
        postEvent(GameEvents::Unpause(false));
}

void JournalBase::addGuiManager(std::unique_ptr<Gui::GuiManager> manager)
{
    // The raw pointer is taken first, because the manager argument is empty once release has
    // handed the layout to guiManagers_.
    Gui::GuiManager* added = manager.get();
    guiManagers_.push_back(manager.release());
    added->addManagerCallback(*this);
}

bool JournalBase::isWidgetAt(int x, int y) const
{
    for (const Gui::GuiManager& manager : guiManagers_)
        if (manager.getRootWidget().pickWidget(x, y, false))
            return true;
    return false;
}

void JournalBase::onWidgetEvent(Gui::GuiManager&, Gui::CommonEvent event, Gui::WidgetType type)
{
    Helpers::postGuiCallbackEvent(type, *this, event);
}

template <class Request>
bool JournalBase::request()
{
    // The flag must be set before the event goes out, and processEvent must have delivered it by
    // the time the flag is read.
    requestDiscarded_ = true;
    getFsm().processEvent(Request());
    return !requestDiscarded_;
}

bool JournalBase::requestUpdate()
{
    return request<JournalEvents::RequestUpdate>();
}

bool JournalBase::requestRender()
{
    return request<JournalEvents::RequestRender>();
}

Fini::Result JournalBase::acceptRequest()
{
    // An accept is valid only while a request is open; a second one for the same request fails
    // this check.
    ORB_CHECK(requestDiscarded_);
    requestDiscarded_ = false;
    return Fini::Result::handled();
}

Fini::Result JournalBase::react(const FsmEvents::Update& event)
{
    if (!requestUpdate())
        return Fini::Result::unhandled();
    beforeUpdate(event.dt);
    for (Gui::GuiManager& manager : guiManagers_)
        manager.update(event.dt);
    afterUpdate(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result JournalBase::react(const FsmEvents::Render&)
{
    if (!requestRender())
        return Fini::Result::unhandled();
    beforeRender();
    for (Gui::GuiManager& manager : guiManagers_)
    {
        // Each layout is drawn over the ones below as a flat picture.
        if (RenderSystem* renderSystem = RenderSystem::instance())
            renderSystem->clear(clearDepth, 0, 1.0f, std::nullopt);
        if (SceneCamera* camera = manager.getScene().getCamera())
            camera->render(1.0f);
    }
    afterRender();
    // This goes out after the layouts and afterRender, so whatever handles it draws on top of
    // them. If nothing else does, the reaction below ends it.
    getFsm().processEvent(JournalEvents::Render());
    return Fini::Result::unhandled();
}

Fini::Result JournalBase::react(const JournalEvents::Render&)
{
    return Fini::Result::handled();
}

Fini::Result JournalBase::react(const JournalEvents::RequestUpdate&)
{
    return acceptRequest();
}

Fini::Result JournalBase::react(const JournalEvents::RequestRender&)
{
    return acceptRequest();
}
}
