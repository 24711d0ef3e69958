/*
 * Implements a handle that is dragged along a straight line and reports its place on it as a value
 * from 0 to 1. Mouse events only switch the state and record where the handle was grabbed; the
 * dragging happens in updateImpl(), which polls the mouse, updates value_ and derives the position
 * from it. Each state can have its own view and lists of influences, applied by changeState().
 * Observers called on the way may destroy the slider, so handlers check a liveness watch before
 * touching members again.
 */
#include "engine/internals/engine/gui/slider.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gui
{
namespace
{
// Constructing this object at program start registers the type, so layouts can name a "slider".
const WidgetFactory::Registration sliderRegistration("slider", &WidgetFactory::create<Slider>);

// Indexed by State, and also the element names that load() looks for, so order and spelling both
// matter.
constexpr const char* kSliderStateNames[Slider::ssCount] = {"normal", "hover", "clicked", "disabled"};
constexpr const char* kSliderStateEventNames[Slider::sseCount] = {"onEnter", "onLeave"};

// An absent coordinate keeps the point's.
void readPoint(const TiXmlElement* element, Vector2& point)
{
    if (!element)
        return;
    if (const auto x = LayoutAttributes::readOptional<float>(*element, "x"))
        point.x = *x;
    if (const auto y = LayoutAttributes::readOptional<float>(*element, "y"))
        point.y = *y;
}
} // namespace

const char* Slider::getStateName(State state)
{
    // The unsigned cast lets one comparison reject negative values too.
    if (unsigned(state) < ssCount)
        return kSliderStateNames[state];
    ORB_NOENTRY();
    return nullptr;
}

Slider::Slider(GuiManager& manager, const std::optional<CrcString>& id) : RenderableWidget(manager, id) {}

Slider::~Slider()
{
    for (const auto& lists : influences_)
        for (const auto& list : lists)
            forgetOwner(list, *this);
}

void Slider::onMouseEnter()
{
    // Entering changes only a normal slider, so a held or disabled one keeps its state.
    if (state_ == SS_Normal)
        changeState(SS_Hover);
}

void Slider::onMouseLeave()
{
    // A held slider stays held: the event lock brings it the release.
    if (state_ != SS_Disabled && state_ != SS_Clicked)
        changeState(SS_Normal);
}

bool Slider::onLeftButtonDown(int x, int y)
{
    if (state_ == SS_Disabled)
        return true;
    // The state's observers may destroy the slider.
    const Liveness::Watch self = watchLiveness();
    changeState(SS_Clicked);
    if (!self.isAlive())
        return true;
    // Remembers where on the handle the press landed, so it does not jump to the mouse. Pressed at
    // x = 108 with the slider at 100, the offset is 8, and a mouse at 150 later puts the free
    // point at 142.
    grabOffset_ = Vector2(float(x - getX()), float(y - getY()));
    GuiManager& manager = getGuiManager();
    manager.setFocusedWidget(this);
    manager.lockEventsOnWidget(this);
    return true;
}

bool Slider::onLeftButtonUp(int, int)
{
    if (state_ == SS_Clicked)
    {
        // The lock and the grab are undone before onClick(), since neither can be touched once
        // observers have destroyed the slider.
        unlockEventsOnSelf();
        grabOffset_.reset();
        // Last: the click's observers may destroy the slider.
        onClick();
    }
    return true;
}

void Slider::onClick()
{
    ORB_CHECK(isEnabled());
    const GuiManager& manager = getGuiManager();
    const std::optional<int> x = manager.getMouseX();
    const std::optional<int> y = manager.getMouseY();
    const Liveness::Watch self = watchLiveness();
    // The mouse may have left during the drag, so the next state depends on where it is now. With
    // no known mouse position the slider goes to normal.
    changeState(x && y && isPointInside(*x, *y) ? SS_Hover : SS_Normal);
    if (self.isAlive())
        notifyClick(WT_Slider);
}

void Slider::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // The template comes first, so that values in the element itself can override it.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* views = element.FirstChildElement("view"))
        for (int state = 0; state < ssCount; ++state)
            if (const TiXmlElement* view = views->FirstChildElement(kSliderStateNames[state]))
            {
                const std::string source = LayoutAttributes::readRequired<std::string>(*view, "src");
                setStateView(RenderableResource::create(makeAbsoluteResourcePath(source.c_str(), layoutPath)),
                             State(state));
            }

    if (const TiXmlElement* influences = element.FirstChildElement("influence"))
        for (int state = 0; state < ssCount; ++state)
            if (const TiXmlElement* stateElement = influences->FirstChildElement(kSliderStateNames[state]))
                for (int event = 0; event < sseCount; ++event)
                    if (const TiXmlElement* list = stateElement->FirstChildElement(kSliderStateEventNames[event]))
                        for (const TiXmlElement* child = list->FirstChildElement(); child;
                             child = child->NextSiblingElement())
                            addInfluence(State(state), StateEvent(event), Influence::createFromXml(*child, layoutPath));

    // Done after views and influences are loaded, so that entering the disabled state can already
    // use them.
    if (!TiXmlExt::readAttr<bool>(&element, "enabled", true))
        changeState(SS_Disabled);

    if (const TiXmlElement* line = element.FirstChildElement("slideline"))
    {
        readPoint(line->FirstChildElement("start"), start_);
        readPoint(line->FirstChildElement("end"), end_);
    }
}

void Slider::setStateView(RenderableResourcePtr resource, State state)
{
    ORB_CHECK(unsigned(state) < ssCount);
    if (unsigned(state) >= ssCount)
        return;
    // The view is stored for later in any case, but shown at once only if its state is the current
    // one. A null view for the current state leaves the shown picture in place.
    views_[state] = resource;
    if (resource && state == state_)
    {
        // currentView_ is reassigned only after the swap, so the old resource is still held while
        // it is being replaced.
        replaceResource(currentView_.get(), resource.get());
        currentView_ = std::move(resource);
    }
}

RenderableResourcePtr Slider::getStateView(State state) const
{
    ORB_CHECK(unsigned(state) < ssCount);
    return unsigned(state) < ssCount ? views_[state] : nullptr;
}

void Slider::addInfluence(State state, StateEvent event, InfluencePtr influence)
{
    ORB_CHECK(unsigned(state) < ssCount);
    ORB_CHECK(unsigned(event) < sseCount);
    if (unsigned(state) < ssCount && unsigned(event) < sseCount)
        influences_[state][event].push_back(std::move(influence));
}

void Slider::applyInfluences(State state, StateEvent event)
{
    ORB_CHECK(unsigned(state) < ssCount);
    ORB_CHECK(unsigned(event) < sseCount);
    if (unsigned(state) < ssCount && unsigned(event) < sseCount)
        Gui::applyInfluences(influences_[state][event], *this);
}

void Slider::changeState(State state)
{
    if (state == state_)
        return;
    // Leave influences run while state_ still holds the old state; enter influences run with the
    // new state and its view in place.
    applyInfluences(state_, SSE_OnLeave);
    state_ = state;
    // A state without a view of its own keeps showing the previous one.
    if (RenderableResourcePtr view = views_[state])
    {
        replaceResource(currentView_.get(), view.get());
        currentView_ = std::move(view);
    }
    applyInfluences(state, SSE_OnEnter);
    // Only a slider with an id is reported, as the manager is told the id alone.
    if (getId())
        getGuiManager().onWidgetStateChange(*getId());
}

// Projects the mouse onto the line and turns the foot point into a value. The caller has to make
// sure grabOffset_ is set, as updateImpl() does.
void Slider::followMouse(int mouseX, int mouseY)
{
    const Vector2 direction = end_ - start_;
    const float length = direction.length();
    // A line without length has no direction: the value stays.
    if (!(length > 0.0f))
        return;
    const Vector2 free(float(mouseX) - grabOffset_->x, float(mouseY) - grabOffset_->y);
    // Perpendicular to the line; the distance along it is taken away to reach the foot. For a line
    // from (0, 0) to (100, 0) and a free point (30, 20), the normal is (0, -1), the distance -20
    // and the foot (30, 0).
    Vector2 normal(direction.y, -direction.x);
    normal.normalizeFast();
    const float distance = Math::dot(normal, free) - Math::dot(normal, start_);
    const Vector2 foot = free - normal * distance;
    Vector2 unit = direction;
    unit.normalizeFast();
    const float fromStart = Math::dot(unit, foot) - Math::dot(unit, start_);
    const float toEnd = Math::dot(unit, end_) - Math::dot(unit, foot);
    // Clamps to the ends of the line: in that example the foot gives 30 / 100 = 0.3, while x = -10
    // gives 0 and x = 130 gives 1.
    const float value = fromStart < 0.0f ? 0.0f : toEnd < 0.0f ? 1.0f : fromStart / length;
    // A held but unmoved mouse comes through here on every update, so only a real change is
    // reported.
    if (value != value_)
    {
        value_ = value;
        getGuiManager().onWidgetChange(*this, WT_Slider);
    }
}

void Slider::updateImpl(float seconds, bool refresh)
{
    RenderableWidget::updateImpl(seconds, refresh);
    const GuiManager& manager = getGuiManager();
    const std::optional<int> mouseX = manager.getMouseX();
    const std::optional<int> mouseY = manager.getMouseY();
    if (state_ == SS_Clicked && grabOffset_ && mouseX && mouseY)
        followMouse(*mouseX, *mouseY);

    // Computed on every update from value_, after any drag, so a new value shows in the same
    // update and a position set elsewhere is overwritten. Fractions of a pixel are cut off.
    const Vector2 point = start_ * (1.0f - value_) + end_ * value_;
    setPosition(int(point.x), int(point.y));
}
}
