/*
 * Implements a push button as a small state machine with the states normal, hover, clicked and
 * disabled. Mouse handlers, enable(), disable() and forceState() all work through changeState(),
 * which runs the influences for leaving the old state, swaps the picture, runs those for entering
 * the new one and then tells the manager. While a state is forced, the mouse handlers leave it
 * alone. load() fills views and influences from XML before it may disable the button. Shortcuts
 * are withdrawn from the manager on detaching, or in the destructor if the button still has a
 * parent.
 */
#include "engine/internals/engine/gui/button.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/src/shortcut_words.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdlib>

namespace Gui
{
namespace
{
// Nothing refers to this object by name: it exists for the effect of its constructor during static
// initialisation, so it must not be removed as unused.
const WidgetFactory::Registration buttonRegistration("button", &WidgetFactory::create<Button>);

// The index is the enum value, and load() uses the same strings as XML element names, so the order
// here must follow the State enum.
constexpr const char* kButtonStateNames[Button::bsCount] = {"normal", "hover", "clicked", "disabled"};
constexpr const char* kButtonStateEventNames[Button::bseCount] = {"onEnter", "onLeave"};
} // namespace

const char* Button::getStateName(State state)
{
    // The cast turns a negative value into a huge one, so one comparison covers both ends of the
    // range.
    ORB_CHECK(unsigned(state) < bsCount);
    return unsigned(state) < bsCount ? kButtonStateNames[state] : nullptr;
}

Button::Button(GuiManager& manager, const std::optional<CrcString>& id) : RenderableWidget(manager, id) {}

Button::~Button()
{
    // Destroyed together with its parent, the button never hears of leaving it.
    if (getParent())
        unregisterShortcuts();
    for (const auto& lists : influences_)
        for (const auto& list : lists)
            forgetOwner(list, *this);
}

// Only a normal button reacts, so a pointer passing over a clicked or disabled one changes
// nothing.
void Button::onMouseEnter()
{
    if (state_ == BS_Normal && !isStateForced())
        changeState(BS_Hover);
}

// A clicked button also falls back to normal here, which cancels the press: press, move off,
// release gives no click, because onLeftButtonUp() wants the clicked state.
void Button::onMouseLeave()
{
    if (state_ != BS_Disabled && !isStateForced())
        changeState(BS_Normal);
}

void Button::onDetachFromParent(Widget* oldParent)
{
    if (oldParent)
        unregisterShortcuts();
}

void Button::onAttachToParent(Widget* newParent)
{
    if (newParent)
        registerShortcuts();
}

bool Button::onLeftButtonDown(int x, int y)
{
    // The press still counts as handled, but the button neither takes the focus nor reaches the
    // base class.
    if (state_ == BS_Disabled || isStateForced())
        return true;
    // The state's observers may destroy the button.
    const Liveness::Watch self = watchLiveness();
    // The watch has to be taken before this call; once the button is gone, not even
    // getGuiManager() may be called on it.
    changeState(BS_Clicked);
    if (!self.isAlive())
        return true;
    getGuiManager().setFocusedWidget(this);
    return RenderableWidget::onLeftButtonDown(x, y);
}

bool Button::onLeftButtonUp(int x, int y)
{
    if (state_ == BS_Clicked && !isStateForced())
        RenderableWidget::onLeftButtonUp(x, y);
    return true;
}

// Ends the clicked state: the button settles on hover if the pointer is still over it, otherwise
// on normal. A forced state stays as it is.
void Button::onClickImpl()
{
    if (isStateForced())
        return;
    ORB_CHECK(isEnabled());
    changeState(stateByMousePosition());
}

void Button::onDragImpl()
{
    if (isStateForced())
        return;
    ORB_CHECK(isEnabled() && isDragAndDropEnabled());
    if (!isAutoMove())
        changeState(stateByMousePosition());
}

void Button::load(const TiXmlElement& element, const std::string& layoutPath)
{
    using TiXmlExt::readAttr;
    // The template goes first, so values set from this element afterwards replace the ones it
    // left; influences are appended instead, as addInfluence() never clears a list.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* views = element.FirstChildElement("view"))
        for (int state = 0; state < bsCount; ++state)
            if (const TiXmlElement* view = views->FirstChildElement(kButtonStateNames[state]))
            {
                const std::string source = LayoutAttributes::readRequired<std::string>(*view, "src");
                setStateView(RenderableResource::create(makeAbsoluteResourcePath(source.c_str(), layoutPath)),
                             State(state));
            }

    if (const TiXmlElement* influences = element.FirstChildElement("influence"))
        for (int state = 0; state < bsCount; ++state)
            if (const TiXmlElement* stateElement = influences->FirstChildElement(kButtonStateNames[state]))
                for (int event = 0; event < bseCount; ++event)
                    if (const TiXmlElement* list = stateElement->FirstChildElement(kButtonStateEventNames[event]))
                        for (const TiXmlElement* child = list->FirstChildElement(); child;
                             child = child->NextSiblingElement())
                            addInfluence(State(state), StateEvent(event), Influence::createFromXml(*child, layoutPath));

    if (const TiXmlElement* drag = element.FirstChildElement("drag_and_drop"))
    {
        setDragAndDropEnabled(readAttr<bool>(drag, "enabled", false));
        setAutoMove(readAttr<bool>(drag, "auto_move", false));
        if (const char* time = TiXmlExt::attributeText(drag, "start_drag_time_ms"))
        {
            // The XML gives milliseconds and the setter takes seconds: "250" becomes 0.25. Zero is
            // accepted, a negative number throws.
            const double milliseconds = std::atof(time);
            if (milliseconds < 0.0)
                throw ExceptionXml_BadValueFormat();
            setDragStartTime(float(milliseconds * 0.001));
        }
    }

    // Disabling comes after the views and influences are loaded, so the change to the disabled
    // state already finds its picture and its onEnter list.
    if (!readAttr<bool>(&element, "enabled", true))
        disable();

    for (const Shortcut& shortcut :
         parseShortcutWords(readAttr<std::string>(&element, "shortcuts", ""), "Gui::Button::load"))
        addShortcut(shortcut);
}

// Does nothing unless the button is disabled, so a hover or clicked state survives a needless
// call.
void Button::enable()
{
    ORB_CHECK(!isStateForced());
    if (state_ == BS_Disabled)
        changeState(stateByMousePosition());
}

void Button::disable()
{
    ORB_CHECK(!isStateForced());
    changeState(BS_Disabled);
}

// Stores the view and, if it concerns what is on screen, swaps it in at once. viewState_ names the
// state whose picture is shown, which lags behind state_ when the current state has no view. For
// example, a hovered button without a hover view shows the normal one: a new normal view replaces
// it, and a later hover view takes over and moves viewState_ to hover. A null resource clears the
// slot but leaves the shown picture.
void Button::setStateView(RenderableResourcePtr resource, State state)
{
    ORB_CHECK(unsigned(state) < bsCount);
    views_[state] = resource;
    if (resource && (state == state_ || state == viewState_))
    {
        replaceResource(currentView_.get(), resource.get());
        currentView_ = std::move(resource);
        if (state == state_)
            viewState_ = state;
    }
}

RenderableResourcePtr Button::getStateView(State state) const
{
    ORB_CHECK(unsigned(state) < bsCount);
    return views_[state];
}

void Button::addInfluence(State state, StateEvent event, InfluencePtr influence)
{
    ORB_CHECK(unsigned(state) < bsCount);
    ORB_CHECK(unsigned(event) < bseCount);
    influences_[state][event].push_back(std::move(influence));
}

void Button::applyInfluences(State state, StateEvent event)
{
    ORB_CHECK(unsigned(state) < bsCount);
    ORB_CHECK(unsigned(event) < bseCount);
    Gui::applyInfluences(influences_[state][event], *this);
}

void Button::addShortcut(Shortcut shortcut)
{
    for (const Shortcut& known : shortcuts_)
        if (known == shortcut)
        {
            ORB_LOG_ERROR("Button::addShortcut(): %s is already a shortcut for this button!",
                          shortcutKeyName(shortcut).c_str());
            return;
        }
    shortcuts_.push_back(shortcut);
    getGuiManager().registerButtonShortcut(*this, shortcut);
}

// forcedState_ holds the state to return to, not the one shown, and only the first call sets it.
// Forcing clicked and then disabled on a hovered button still returns to hover in unforceState().
void Button::forceState(State shown)
{
    if (!forcedState_)
        forcedState_ = state_;
    changeState(shown);
}

void Button::unforceState()
{
    if (!forcedState_)
        return;
    changeState(*forcedState_);
    forcedState_.reset();
}

void Button::fireShortcut()
{
    getGuiManager().onWidgetClick(*this, WT_Button);
}

// Does nothing if the state stays the same, so influences and the manager's notice run only on
// real changes. The order matters: the leaving influences still see the old state and picture, the
// entering ones see the new.
void Button::changeState(State state)
{
    if (state == state_)
        return;
    applyInfluences(state_, BSE_OnLeave);
    state_ = state;
    // A state without a view keeps the previous picture, and viewState_ keeps naming its owner.
    if (RenderableResourcePtr view = views_[state])
    {
        viewState_ = state;
        replaceResource(currentView_.get(), view.get());
        currentView_ = std::move(view);
    }
    // The manager is told last, because its observers may destroy the button and no member is
    // touched afterwards.
    applyInfluences(state, BSE_OnEnter);
    if (getId())
        getGuiManager().onWidgetStateChange(*getId());
}

Button::State Button::stateByMousePosition() const
{
    const GuiManager& manager = getGuiManager();
    const std::optional<int> x = manager.getMouseX();
    const std::optional<int> y = manager.getMouseY();
    // If either coordinate is unknown, the pointer counts as being elsewhere and the result is
    // normal.
    return x && y && isPointInside(*x, *y) ? BS_Hover : BS_Normal;
}

void Button::registerShortcuts()
{
    for (const Shortcut& shortcut : shortcuts_)
        getGuiManager().registerButtonShortcut(*this, shortcut);
}

void Button::unregisterShortcuts()
{
    for (const Shortcut& shortcut : shortcuts_)
        getGuiManager().unregisterButtonShortcut(*this, shortcut);
}
}
