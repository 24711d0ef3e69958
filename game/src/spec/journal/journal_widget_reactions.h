#pragma once

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <utility>

// Reactions the journal's states register on a layout's widget by id; the
// layout owns them and frees them with removeWidgetEventCallbacks.
namespace JournalWidgetReactions
{
template <class F>
void onClick(Gui::GuiManager& gui, const CrcString& id, F function)
{
    gui.addWidgetEventCallback(id, *new Gui::WidgetClickReaction<F>(std::move(function)), true);
}

template <class F>
void onMouseEnter(Gui::GuiManager& gui, const CrcString& id, F function)
{
    gui.addWidgetEventCallback(id, *new Gui::WidgetMouseEnterReaction<F>(std::move(function)), true);
}

template <class F>
void onMouseLeave(Gui::GuiManager& gui, const CrcString& id, F function)
{
    gui.addWidgetEventCallback(id, *new Gui::WidgetMouseLeaveReaction<F>(std::move(function)), true);
}
}
