#pragma once

#include "game/src/fsm/fsm_events.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "fini/result.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Fini
{
class StateBase;
}

namespace Gui
{
class GuiManager;
class Widget;
}

namespace FsmStates::MenuStates
{
// Every menu screen shows the plain cursor.
void askForIdleCursor(const FsmEvents::UpdateCursor& event);

// The GUI of one menu screen: its layout, loaded with its pictures before the
// screen shows, the interface sounds of its widgets, and the drawing and
// input that every screen shares.
class ScreenGui : public Gui::GuiManagerCallback
{
public:
    // setUp runs the screen's widget set-up again whenever the layout reloads.
    ScreenGui(Fini::StateBase& screen, const std::string& name, const std::string& layout,
              std::function<void()> setUp = {}, std::optional<std::uint64_t> groups = std::nullopt);
    ~ScreenGui() override;
    ScreenGui(const ScreenGui&) = delete;
    ScreenGui& operator=(const ScreenGui&) = delete;

    Gui::GuiManager& manager() const { return *manager_; }

    // The widget of that id as a T; null when missing or of another class.
    template <class T>
    T* find(const char* id) const
    {
        return dynamic_cast<T*>(findWidget(id));
    }

    // Reaction<F> (a click, change, enter or leave reaction) of the widgets
    // of that id. The function must only post events or set what a later
    // reaction acts on: no transit happens inside a widget callback.
    template <template <class> class Reaction, class F>
    void on(const char* id, F function)
    {
        addReaction(id, *new Reaction<F>(std::move(function)));
    }

    // The control under the resting cursor is hovered from the first frame.
    void hoverAt(const Vector2& cursor);
    // The widget tree and the layout's scene.
    void update(float dt);
    // Over what was drawn before: the depth cleared, the widgets refreshed
    // and the scene drawn at full opacity.
    void draw();
    // Handled when the GUI used it.
    Fini::Result feed(const FsmEvents::MouseEvent& event);
    Fini::Result feed(const FsmEvents::KeyboardEvent& event);

    void onGuiReloaded(Gui::GuiManager& manager) override;
    void onWidgetEvent(Gui::GuiManager& manager, Gui::CommonEvent event, Gui::WidgetType type) override;

private:
    Gui::Widget* findWidget(const char* id) const;
    void addReaction(const char* id, Gui::WidgetEventCallback& reaction);

    Fini::StateBase& screen_;
    std::unique_ptr<Gui::GuiManager> manager_;
    std::function<void()> setUp_;
};
}
