#pragma once

#include "game/src/fsm/root_base.h"
#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/src/spec/menu/menu_select_profile.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

// What the menu's screens show, for those that drive the program as a player
// (the harness, the automated player, benchmarks and fuzzers).
namespace Harness
{
template <class S>
S* activeState(const FsmStates::RootBase& root)
{
    return dynamic_cast<S*>(root.getFsm().findActiveState(&S::getStateDescriptor()));
}

// The layout of the menu screen that shows; null when none with a layout does.
inline Gui::GuiManager* menuScreenGui(const FsmStates::RootBase& root)
{
    using namespace FsmStates::MenuStates::ActiveStates;
    if (const auto* screen = activeState<Main>(root))
        return &screen->getGuiManager();
    if (const auto* screen = activeState<CreateProfile>(root))
        return &screen->getGuiManager();
    if (const auto* screen = activeState<SelectProfile>(root))
        return &screen->getGuiManager();
    if (const auto* screen = activeState<Options>(root))
        return &screen->getGuiManager();
    if (const auto* screen = activeState<Credits>(root))
        return &screen->getGuiManager();
    return nullptr;
}

// The widget of that id in the menu screen that shows; null when it has none.
inline Gui::Widget* menuWidget(const FsmStates::RootBase& root, const char* id)
{
    Gui::GuiManager* gui = menuScreenGui(root);
    return gui ? gui->getRootWidget().findWidget(CrcString(id), false) : nullptr;
}

// The main menu shows with its buttons faded in and taking clicks: the fade
// at its end and no fade-out toward another screen begun.
inline bool isMainMenuAtRest(const FsmStates::RootBase& root)
{
    const auto* menu = activeState<FsmStates::MenuStates::ActiveStates::Main>(root);
    return menu && menu->getFadeValue() == 1.0f && !menu->isTransitPending();
}

// The widget and its ancestors are visible.
inline bool isShown(const Gui::Widget& widget)
{
    for (const Gui::Widget* w = &widget; w; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}
}
