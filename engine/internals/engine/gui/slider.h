#pragma once

#include "engine/internals/engine/gui/influence.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/math/vector2.h"

#include <array>
#include <optional>
#include <vector>

namespace Gui
{
// The thumb of a slider: dragged along a straight line from a start point
// to an end point, its value is the fraction of the way, 0 to 1. Looks and
// influences per state as a button's; while held it gets every mouse event
// of its manager. Layout element "slider".
class Slider : public RenderableWidget
{
public:
    enum State : int
    {
        SS_Normal = 0,
        SS_Hover = 1,
        SS_Clicked = 2,
        SS_Disabled = 3,
    };
    static constexpr int ssCount = 4;

    enum StateEvent : int
    {
        SSE_OnEnter = 0,
        SSE_OnLeave = 1,
    };
    static constexpr int sseCount = 2;

    static const char* getStateName(State state);

    Slider(GuiManager& manager, const std::optional<CrcString>& id);
    ~Slider() override;

    void onMouseEnter() override;
    void onMouseLeave() override;
    std::optional<WidgetType> getWidgetType() const override { return WT_Slider; }
    bool isMouseSensitive() const override { return state_ != SS_Disabled; }
    bool onLeftButtonDown(int x, int y) override;
    bool onLeftButtonUp(int x, int y) override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    State getState() const { return state_; }
    bool isEnabled() const { return state_ != SS_Disabled; }
    // The owner's value is used as given and reported to nobody; the widget
    // moves to its point at the next update.
    float getValue() const { return value_; }
    void setValue(float value) { value_ = value; }
    const Vector2& getStart() const { return start_; }
    const Vector2& getEnd() const { return end_; }

    void setStateView(RenderableResourcePtr resource, State state);
    RenderableResourcePtr getStateView(State state) const;
    void addInfluence(State state, StateEvent event, InfluencePtr influence);
    void applyInfluences(State state, StateEvent event);
    // Ends a grab.
    void onClick();

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    void changeState(State state);
    void followMouse(int mouseX, int mouseY);

    State state_ = SS_Normal;
    Vector2 start_{0.0f, 0.0f};
    Vector2 end_{0.0f, 0.0f};
    float value_ = 0.0f;
    std::optional<Vector2> grabOffset_;
    std::array<RenderableResourcePtr, ssCount> views_;
    RenderableResourcePtr currentView_;
    std::array<std::array<std::vector<InfluencePtr>, sseCount>, ssCount> influences_;
};
}
