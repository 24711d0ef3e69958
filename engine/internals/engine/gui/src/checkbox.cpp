/*
 * Implements a check box whose look depends on two values: the mouse state (normal, hover,
 * clicked, disabled) and whether it is checked. changeState() moves the first and setChecked() the
 * second; both run leaving influences, let showView() swap the picture, then run entering
 * influences. A completed click goes through onClick(), which toggles, leaves the clicked state
 * and only then reports to the manager. Influences live in three tables, common, unchecked and
 * checked, plus a pair of lists for the toggle itself. load() fills all of these before it may
 * disable the box.
 */
#include "engine/internals/engine/gui/checkbox.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/src/shortcut_words.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gui
{
namespace
{
const WidgetFactory::Registration checkBoxRegistration("checkbox", &WidgetFactory::create<CheckBox>);

// Indexed by the enum values and also used to build XML element names, so the order must follow
// the State enum.
constexpr const char* kCheckBoxStateNames[CheckBox::cbsCount] = {"normal", "hover", "clicked", "disabled"};
constexpr const char* kCheckBoxStateEventNames[CheckBox::cbseCount] = {"onEnter", "onLeave"};
} // namespace

// Builds the XML element name for a look: hover gives "hover_common" for influences shared by both
// looks, "hover_checked" for the checked one and plain "hover" for the unchecked one. Common and
// checked exclude each other.
std::string CheckBox::getStateName(bool commonInfluence, State state, bool checked)
{
    ORB_CHECK(!commonInfluence || !checked);
    ORB_CHECK(unsigned(state) < cbsCount);
    std::string name = kCheckBoxStateNames[state];
    if (commonInfluence)
        name += "_common";
    else if (checked)
        name += "_checked";
    return name;
}

CheckBox::CheckBox(GuiManager& manager, const std::optional<CrcString>& id) : RenderableWidget(manager, id) {}

CheckBox::~CheckBox()
{
    // Destroyed together with its parent, the box never hears of leaving it.
    if (getParent())
        for (const Shortcut& shortcut : shortcuts_)
            getGuiManager().unregisterCheckBoxShortcut(*this, shortcut);
    for (const InfluenceTable* table : {&commonInfluences_, &uncheckedInfluences_, &checkedInfluences_})
        for (const auto& lists : *table)
            for (const auto& list : lists)
                forgetOwner(list, *this);
    for (const auto& list : toggleInfluences_)
        forgetOwner(list, *this);
}

void CheckBox::onMouseEnter()
{
    if (state_ == CBS_Normal)
        changeState(CBS_Hover);
}

// Leaving also cancels a press: the state is no longer clicked, so a later release does not toggle
// the box.
void CheckBox::onMouseLeave()
{
    if (state_ != CBS_Disabled)
        changeState(CBS_Normal);
}

void CheckBox::onDetachFromParent(Widget* oldParent)
{
    if (oldParent)
        for (const Shortcut& shortcut : shortcuts_)
            getGuiManager().unregisterCheckBoxShortcut(*this, shortcut);
}

void CheckBox::onAttachToParent(Widget* newParent)
{
    if (newParent)
        for (const Shortcut& shortcut : shortcuts_)
            getGuiManager().registerCheckBoxShortcut(*this, shortcut);
}

bool CheckBox::onLeftButtonDown(int, int)
{
    // A disabled box swallows the press without taking the focus.
    if (state_ != CBS_Disabled)
    {
        // The state's observers may destroy the check box.
        const Liveness::Watch self = watchLiveness();
        changeState(CBS_Clicked);
        if (self.isAlive())
            getGuiManager().setFocusedWidget(this);
    }
    return true;
}

bool CheckBox::onLeftButtonUp(int, int)
{
    // Only a release that follows a press still in force toggles the box.
    if (state_ == CBS_Clicked)
        onClick();
    return true;
}

void CheckBox::load(const TiXmlElement& element, const std::string& layoutPath)
{
    using TiXmlExt::readAttr;
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* views = element.FirstChildElement("view"))
        for (bool checked : {false, true})
            for (int state = 0; state < cbsCount; ++state)
                if (const TiXmlElement* view =
                        views->FirstChildElement(getStateName(false, State(state), checked).c_str()))
                {
                    const std::string source = LayoutAttributes::readRequired<std::string>(*view, "src");
                    setStateView(checked,
                                 RenderableResource::create(makeAbsoluteResourcePath(source.c_str(), layoutPath)),
                                 State(state));
                }

    if (const TiXmlElement* influences = element.FirstChildElement("influence"))
    {
        // An empty optional stands for the common table, false for unchecked and true for checked.
        // In the loop, !checked tests whether the optional is empty, not whether it holds false.
        const std::optional<bool> variants[] = {std::nullopt, false, true};
        for (const std::optional<bool>& checked : variants)
            for (int state = 0; state < cbsCount; ++state)
            {
                const std::string name = getStateName(!checked, State(state), checked.value_or(false));
                const TiXmlElement* look = influences->FirstChildElement(name.c_str());
                if (!look)
                    continue;
                for (int event = 0; event < cbseCount; ++event)
                    if (const TiXmlElement* list = look->FirstChildElement(kCheckBoxStateEventNames[event]))
                        for (const TiXmlElement* child = list->FirstChildElement(); child;
                             child = child->NextSiblingElement())
                            addInfluence(checked, StateEvent(event), State(state),
                                         Influence::createFromXml(*child, layoutPath));
            }
        for (bool checked : {true, false})
            if (const TiXmlElement* list = influences->FirstChildElement(checked ? "onCheck" : "onUncheck"))
                for (const TiXmlElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement())
                    addToggleInfluence(checked, Influence::createFromXml(*child, layoutPath));
    }

    // This waits until the influences are loaded, so the normal state's onLeave and the disabled
    // state's onEnter lists both run.
    if (!readAttr<bool>(&element, "enabled", true))
        changeState(CBS_Disabled);

    for (const Shortcut& shortcut :
         parseShortcutWords(readAttr<std::string>(&element, "shortcuts", ""), "Gui::CheckBox::load"))
        addShortcut(shortcut);
}

// Switches the checked flag within the same mouse state. The toggle influences run first, then the
// old look is left and the new one entered; common influences are skipped because the state itself
// has not changed. The manager is not told here, so a call from code raises no onWidgetChange();
// onClick() does that.
void CheckBox::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    // Slot 1 holds the onCheck influences and slot 0 the onUncheck ones, as in
    // addToggleInfluence().
    Gui::applyInfluences(toggleInfluences_[checked ? 1 : 0], *this);
    applyInfluences(state_, CBSE_OnLeave, false, checked_);
    checked_ = checked;
    showView(state_, checked_);
    applyInfluences(state_, CBSE_OnEnter, false, checked_);
}

// Toggles while still in the clicked state, then moves to hover or normal. For an unchecked box
// under the pointer the lists run as: onCheck, "clicked" onLeave, "clicked_checked" onEnter, then
// onLeave of "clicked_common" and "clicked_checked", then onEnter of "hover_common" and
// "hover_checked".
void CheckBox::onClick()
{
    ORB_CHECK(isEnabled());
    // Both the state change and the click notice can end in the destruction of the box, so the
    // watch is asked after each before a member is used again.
    const Liveness::Watch self = watchLiveness();
    setChecked(!checked_);
    changeState(stateByMousePosition());
    if (!self.isAlive())
        return;
    notifyClick(WT_CheckBox);
    if (self.isAlive())
        getGuiManager().onWidgetChange(*this, WT_CheckBox);
}

// Stores a view and shows it at once if it belongs to the current look, or to the look whose
// picture is standing in for a missing one. Only in the first case do viewState_ and viewChecked_
// move. Null clears the slot without touching the shown picture.
void CheckBox::setStateView(bool checked, RenderableResourcePtr resource, State state)
{
    ORB_CHECK(unsigned(state) < cbsCount);
    (checked ? checkedViews_ : uncheckedViews_)[state] = resource;
    const bool current = state == state_ && checked == checked_;
    const bool shown = state == viewState_ && checked == viewChecked_;
    if (resource && (current || shown))
    {
        replaceResource(currentView_.get(), resource.get());
        currentView_ = std::move(resource);
        if (current)
        {
            viewState_ = state;
            viewChecked_ = checked;
        }
    }
}

RenderableResourcePtr CheckBox::getStateView(State state, bool checked) const
{
    ORB_CHECK(unsigned(state) < cbsCount);
    return (checked ? checkedViews_ : uncheckedViews_)[state];
}

void CheckBox::addInfluence(std::optional<bool> checked, StateEvent event, State state, InfluencePtr influence)
{
    ORB_CHECK(unsigned(state) < cbsCount);
    ORB_CHECK(unsigned(event) < cbseCount);
    // The test for an empty optional has to come first, since reading the value of an empty one is
    // undefined.
    InfluenceTable& table = !checked ? commonInfluences_ : *checked ? checkedInfluences_ : uncheckedInfluences_;
    table[state][event].push_back(std::move(influence));
}

void CheckBox::addToggleInfluence(bool checked, InfluencePtr influence)
{
    toggleInfluences_[checked ? 1 : 0].push_back(std::move(influence));
}

// Runs the common list before the one for the checked or unchecked look. setChecked() passes false
// for withCommon, changeState() passes true.
void CheckBox::applyInfluences(State state, StateEvent event, bool withCommon, bool checked)
{
    ORB_CHECK(unsigned(state) < cbsCount);
    ORB_CHECK(unsigned(event) < cbseCount);
    if (withCommon)
        Gui::applyInfluences(commonInfluences_[state][event], *this);
    Gui::applyInfluences((checked ? checkedInfluences_ : uncheckedInfluences_)[state][event], *this);
}

// A repeated shortcut is logged and dropped, so shortcuts_ holds each one once and unregistering
// visits it once.
void CheckBox::addShortcut(Shortcut shortcut)
{
    for (const Shortcut& known : shortcuts_)
        if (known == shortcut)
        {
            ORB_LOG_ERROR("CheckBox::addShortcut(): %s is already a shortcut for this check box!",
                          shortcutKeyName(shortcut).c_str());
            return;
        }
    shortcuts_.push_back(shortcut);
    getGuiManager().registerCheckBoxShortcut(*this, shortcut);
}

// Influences take checked_ as it stands, so a caller that changes both values must call
// setChecked() first if the new state is to be entered with the new look.
void CheckBox::changeState(State state)
{
    if (state == state_)
        return;
    applyInfluences(state_, CBSE_OnLeave, true, checked_);
    state_ = state;
    showView(state_, checked_);
    applyInfluences(state_, CBSE_OnEnter, true, checked_);
    // This stays the last step, because observers may destroy the box.
    if (getId())
        getGuiManager().onWidgetStateChange(*getId());
}

// Without a view for the requested look the old picture stays, and viewState_ and viewChecked_ go
// on naming the look it came from; setStateView() relies on that pair.
void CheckBox::showView(State state, bool checked)
{
    RenderableResourcePtr view = (checked ? checkedViews_ : uncheckedViews_)[state];
    if (!view)
        return;
    viewState_ = state;
    viewChecked_ = checked;
    replaceResource(currentView_.get(), view.get());
    currentView_ = std::move(view);
}

// Gives hover only if both coordinates are known and the point lies inside the box.
CheckBox::State CheckBox::stateByMousePosition() const
{
    const GuiManager& manager = getGuiManager();
    const std::optional<int> x = manager.getMouseX();
    const std::optional<int> y = manager.getMouseY();
    return x && y && isPointInside(*x, *y) ? CBS_Hover : CBS_Normal;
}
}
