/*
 * Loads a menu layout into a GUI manager and stands between it and the screen that owns it. Time,
 * mouse and key events go down to the manager; widget events come back through the manager
 * callback and are posted with the screen as their target. A reloaded layout runs the screen's
 * stored set-up function again.
 */
#include "game/src/spec/menu/menu_screen_gui.h"

#include "game/src/fsm/layout_loading.h"
#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::MenuStates
{
void askForIdleCursor(const FsmEvents::UpdateCursor& event)
{
    static const CrcString idle("idle");
    *event.cursor = idle;
}

ScreenGui::ScreenGui(Fini::StateBase& screen, const std::string& name, const std::string& layout,
                     std::function<void()> setUp, std::optional<std::uint64_t> groups)
    : screen_(screen), manager_(loadLayoutAtOnce(layout, name, groups)), setUp_(std::move(setUp))
{
    // The set-up function is only stored, not run: the layout is already loaded here, so the
    // screen has to make its first set-up itself once this constructor returns.
    manager_->addManagerCallback(*this);
}

ScreenGui::~ScreenGui() = default;

Gui::Widget* ScreenGui::findWidget(const char* id) const
{
    return manager_->getRootWidget().findWidget(CrcString(id), false);
}

void ScreenGui::addReaction(const char* id, Gui::WidgetEventCallback& reaction)
{
    manager_->addWidgetEventCallback(CrcString(id), reaction, true);
}

void ScreenGui::hoverAt(const Vector2& cursor)
{
    manager_->onMouseEvent(FsmEvents::MouseEvent::Move, static_cast<int>(cursor.x), static_cast<int>(cursor.y), 0);
}

void ScreenGui::update(float dt)
{
    manager_->update(dt);
}

void ScreenGui::draw()
{
    // Without a render system the clear is skipped, but the widgets are still refreshed.
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    // A step of zero seconds brings the widgets up to date without advancing them; time passes in
    // update().
    manager_->getRootWidget().update(0.0f, false);
    if (SceneCamera* camera = manager_->getScene().getCamera())
        camera->render(1.0f);
}

// The manager's answer becomes the result, so a caller can tell input that a widget used from
// input that it may pass on.
Fini::Result ScreenGui::feed(const FsmEvents::MouseEvent& event)
{
    return manager_->onMouseEvent(event.kind, event.x, event.y, 0) ? Fini::Result::handled()
                                                                   : Fini::Result::unhandled();
}

Fini::Result ScreenGui::feed(const FsmEvents::KeyboardEvent& event)
{
    return manager_->onKeyEvent(event.kind, event.key) ? Fini::Result::handled() : Fini::Result::unhandled();
}

void ScreenGui::onGuiReloaded(Gui::GuiManager& manager)
{
    ORB_CHECK(&manager == manager_.get());
    if (setUp_)
        setUp_();
}

void ScreenGui::onWidgetEvent(Gui::GuiManager&, Gui::CommonEvent event, Gui::WidgetType type)
{
    Helpers::postGuiCallbackEvent(type, screen_, event);
}
}
