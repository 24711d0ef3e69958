#pragma once

#include "callback/callback.h"
#include "engine/gui/gui_types.h"
#include "tinyxml_ext/crc_string.h"

#include <utility>

namespace Gui
{
class GuiManager;

// Observer of one manager: reloads, and the common events of buttons, check
// boxes, sliders and edit boxes (the game plays interface sounds on them).
class GuiManagerCallback : public Callback<GuiManagerCallback>
{
public:
    virtual void onGuiReloaded(GuiManager& manager) {}
    virtual void onWidgetEvent(GuiManager& manager, CommonEvent event, WidgetType type) = 0;
};

// Observer of the widgets of one id; x and y are logical coordinates.
class WidgetEventCallback : public Callback<WidgetEventCallback>
{
public:
    virtual void onClick(const CrcString& id) {}
    virtual void onDragStart(const CrcString& id) {}
    virtual void onDrop(const CrcString& id, int x, int y) {}
    virtual void onMouseEnter(const CrcString& id, int x, int y) {}
    virtual void onMouseEvent(const CrcString& id, int x, int y) {}
    virtual void onMouseLeave(const CrcString& id, int x, int y) {}
    virtual void onChanged(const CrcString& id) {}
    virtual void onStateChanged(const CrcString& id) {}
};

// One reaction bound to a function object.
template <class F>
class WidgetClickReaction : public WidgetEventCallback
{
public:
    explicit WidgetClickReaction(F function) : function_(std::move(function)) {}
    void onClick(const CrcString&) override { function_(); }

private:
    F function_;
};

template <class F>
class WidgetChangedReaction : public WidgetEventCallback
{
public:
    explicit WidgetChangedReaction(F function) : function_(std::move(function)) {}
    void onChanged(const CrcString&) override { function_(); }

private:
    F function_;
};

// The enter and leave reactions pass the id when the function takes it.
template <class F>
class WidgetMouseEnterReaction : public WidgetEventCallback
{
public:
    explicit WidgetMouseEnterReaction(F function) : function_(std::move(function)) {}
    void onMouseEnter(const CrcString& id, int, int) override
    {
        if constexpr (std::is_invocable_v<F&, const CrcString&>)
            function_(id);
        else
            function_();
    }

private:
    F function_;
};

template <class F>
class WidgetMouseLeaveReaction : public WidgetEventCallback
{
public:
    explicit WidgetMouseLeaveReaction(F function) : function_(std::move(function)) {}
    void onMouseLeave(const CrcString& id, int, int) override
    {
        if constexpr (std::is_invocable_v<F&, const CrcString&>)
            function_(id);
        else
            function_();
    }

private:
    F function_;
};
}
