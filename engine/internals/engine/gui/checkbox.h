/*
 * Keeps a mouse state and a separate checked flag, which together select the picture to show and
 * the influences to run. Changing one does not imply changing the other: a box can be hovered or
 * disabled in either look. Influences are stored in three tables of the same shape, one common and
 * one per look, with two more lists for the toggle itself.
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
// A box that toggles its checked flag when clicked: the button's four
// states, each in an unchecked and a checked look, with influences per look,
// common to both looks, and on checking and unchecking.
class CheckBox : public RenderableWidget, public ShortcutTarget
{
public:
    enum State : int
    {
        // These values are positions in arrays of cbsCount entries, so they have to stay
        // consecutive from 0 and in step with that count.
        CBS_Normal = 0,
        CBS_Hover = 1,
        CBS_Clicked = 2,
        CBS_Disabled = 3,
    };
    static constexpr int cbsCount = 4;

    enum StateEvent : int
    {
        CBSE_OnEnter = 0,
        CBSE_OnLeave = 1,
    };
    static constexpr int cbseCount = 2;

    static std::string getStateName(bool commonInfluence, State state, bool checked);

    CheckBox(GuiManager& manager, const std::optional<CrcString>& id);
    ~CheckBox() override;

    void onMouseEnter() override;
    void onMouseLeave() override;
    std::optional<WidgetType> getWidgetType() const override { return WT_CheckBox; }
    void onDetachFromParent(Widget* oldParent) override;
    void onAttachToParent(Widget* newParent) override;
    // The checked flag plays no part here: a disabled box ignores the mouse in both looks.
    bool isMouseSensitive() const override { return state_ != CBS_Disabled; }
    bool onLeftButtonDown(int x, int y) override;
    bool onLeftButtonUp(int x, int y) override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    State getState() const { return state_; }
    bool isEnabled() const { return state_ != CBS_Disabled; }
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    // Toggles, then reports the click and the change.
    void onClick();

    void setStateView(bool checked, RenderableResourcePtr resource, State state);
    // The flag comes last here but first in setStateView; a call with the two swapped does not
    // compile, as a bool does not convert to State.
    RenderableResourcePtr getStateView(State state, bool checked) const;
    const RenderableResource* getCurrentView() const { return currentView_.get(); }

    // Without checked the influence runs in both looks.
    void addInfluence(std::optional<bool> checked, StateEvent event, State state, InfluencePtr influence);
    void addToggleInfluence(bool checked, InfluencePtr influence);
    // The common table is chosen by withCommon and the per-look table by checked, so a caller can
    // run the influences of one look without those shared by both.
    void applyInfluences(State state, StateEvent event, bool withCommon, bool checked);

    void addShortcut(Shortcut shortcut);
    const std::vector<Shortcut>& getShortcuts() const { return shortcuts_; }

    Widget& getShortcutWidget() override { return *this; }
    bool isShortcutEnabled() const override { return isEnabled(); }
    // A shortcut goes straight to onClick, with no mouse press or release and no position
    // involved.
    void fireShortcut() override { onClick(); }

private:
    using InfluenceTable = std::array<std::array<std::vector<InfluencePtr>, cbseCount>, cbsCount>;

    void changeState(State state);
    // Takes the flag as well as the state, because a picture is identified by both; changeState
    // above takes the state alone.
    void showView(State state, bool checked);
    State stateByMousePosition() const;

    State state_ = CBS_Normal;
    bool checked_ = false;
    // This pair describes the look on show, apart from the logical state_ and checked_. Both pairs
    // start as normal and unchecked, so they agree before the first change.
    State viewState_ = CBS_Normal;
    bool viewChecked_ = false;
    // With the checked array below this gives 2 * 4 = 8 picture slots, each empty until
    // setStateView fills it.
    std::array<RenderableResourcePtr, cbsCount> uncheckedViews_;
    std::array<RenderableResourcePtr, cbsCount> checkedViews_;
    RenderableResourcePtr currentView_;
    // Indexed by state, then by event: entering hover is [CBS_Hover][CBSE_OnEnter]. The three
    // tables hold 4 * 2 = 8 lists each, 24 together.
    InfluenceTable commonInfluences_;
    InfluenceTable uncheckedInfluences_;
    InfluenceTable checkedInfluences_;
    // Index 0 on unchecking, 1 on checking.
    std::array<std::vector<InfluencePtr>, 2> toggleInfluences_;
    std::vector<Shortcut> shortcuts_;
};
}
