/*
 * Combines a four-state widget with a shortcut target: the state selects the picture to show and
 * the influences to run, and the mouse handlers, enable, disable and forceState are the entry
 * points around it. Code that handles shortcuts can work through the second base alone, asking for
 * the widget, whether it is enabled, and firing it.
 */
#pragma once

#include "engine/internals/engine/gui/influence.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/shortcut.h"
#include "engine/internals/engine/gui/shortcut_target.h"

#include <array>
#include <optional>
#include <vector>

namespace Gui
{
// A clickable picture with normal, hover, clicked and disabled looks,
// influences run on entering and leaving each state, keyboard shortcuts
// and optional press-and-hold dragging.
class Button : public RenderableWidget, public ShortcutTarget
{
public:
    enum State : int
    {
        // The values double as positions in arrays of bsCount entries, so they must run from 0
        // without gaps, and a new state needs bsCount raised with it.
        BS_Normal = 0,
        BS_Hover = 1,
        BS_Clicked = 2,
        BS_Disabled = 3,
    };
    static constexpr int bsCount = 4;

    enum StateEvent : int
    {
        BSE_OnEnter = 0,
        BSE_OnLeave = 1,
    };
    static constexpr int bseCount = 2;

    static const char* getStateName(State state);

    Button(GuiManager& manager, const std::optional<CrcString>& id);
    ~Button() override;

    void onMouseEnter() override;
    void onMouseLeave() override;
    std::optional<WidgetType> getWidgetType() const override { return WT_Button; }
    void onDetachFromParent(Widget* oldParent) override;
    void onAttachToParent(Widget* newParent) override;
    // Disabled is the single state that shuts the mouse out; this is the same test as isEnabled,
    // so mouse and shortcuts are switched off together.
    bool isMouseSensitive() const override { return state_ != BS_Disabled; }
    bool onLeftButtonDown(int x, int y) override;
    bool onLeftButtonUp(int x, int y) override;
    void onClickImpl() override;
    void onDragImpl() override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    State getState() const { return state_; }
    bool isEnabled() const { return state_ != BS_Disabled; }
    void enable();
    void disable();

    void setStateView(RenderableResourcePtr resource, State state);
    RenderableResourcePtr getStateView(State state) const;
    // The pointer is borrowed from currentView_, so a caller should not keep it across a change of
    // view.
    const RenderableResource* getCurrentView() const { return currentView_.get(); }

    void addInfluence(State state, StateEvent event, InfluencePtr influence);
    void applyInfluences(State state, StateEvent event);

    void addShortcut(Shortcut shortcut);
    const std::vector<Shortcut>& getShortcuts() const { return shortcuts_; }

    // Shows the given state until unforceState, which returns to the state
    // the button had; meanwhile input leaves the state alone.
    void forceState(State shown);
    // An optional is needed because BS_Normal, with value 0, is itself a state that can be forced
    // and could not mean "none".
    bool isStateForced() const { return forcedState_.has_value(); }
    void unforceState();

    // Gives code that holds only a ShortcutTarget the way back to the widget.
    Widget& getShortcutWidget() override { return *this; }
    bool isShortcutEnabled() const override { return isEnabled(); }
    void fireShortcut() override;

private:
    void changeState(State state);
    State stateByMousePosition() const;
    void registerShortcuts();
    void unregisterShortcuts();

    State state_ = BS_Normal;
    // Kept apart from state_, so the look on show can differ from the state that isEnabled reads.
    State viewState_ = BS_Normal;
    std::optional<State> forcedState_;
    // One slot per state, empty until a picture is set for it.
    std::array<RenderableResourcePtr, bsCount> views_;
    RenderableResourcePtr currentView_;
    // Indexed by state, then by event: influences_[BS_Clicked][BSE_OnLeave] is the list for
    // leaving the clicked state, one of 4 * 2 = 8 lists.
    std::array<std::array<std::vector<InfluencePtr>, bseCount>, bsCount> influences_;
    std::vector<Shortcut> shortcuts_;
};
}
