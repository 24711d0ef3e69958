#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/internals/engine/gui/gui_types.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <type_traits>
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
class WidgetReaction : public WidgetEventCallback
{
protected:
    explicit WidgetReaction(F function) : function_(std::move(function)) {}

    // The enter and leave reactions pass the id when the function takes it.
    void callWithId(const CrcString& id)
    {
        if constexpr (std::is_invocable_v<F&, const CrcString&>)
            function_(id);
        else
            function_();
    }

    F function_;
};

template <class F>
class WidgetClickReaction : public WidgetReaction<F>
{
public:
    explicit WidgetClickReaction(F function) : WidgetReaction<F>(std::move(function)) {}
    void onClick(const CrcString&) override { this->function_(); }
};

template <class F>
class WidgetChangedReaction : public WidgetReaction<F>
{
public:
    explicit WidgetChangedReaction(F function) : WidgetReaction<F>(std::move(function)) {}
    void onChanged(const CrcString&) override { this->function_(); }
};

template <class F>
class WidgetMouseEnterReaction : public WidgetReaction<F>
{
public:
    explicit WidgetMouseEnterReaction(F function) : WidgetReaction<F>(std::move(function)) {}
    void onMouseEnter(const CrcString& id, int, int) override { this->callWithId(id); }
};

template <class F>
class WidgetMouseLeaveReaction : public WidgetReaction<F>
{
public:
    explicit WidgetMouseLeaveReaction(F function) : WidgetReaction<F>(std::move(function)) {}
    void onMouseLeave(const CrcString& id, int, int) override { this->callWithId(id); }
};
}
