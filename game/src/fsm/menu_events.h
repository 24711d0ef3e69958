#pragma once

#include "fini/event.h"

// The menus' own events that the shell posts. They sit with the shell, below
// the menus, so that the shell need not reach up into the product layer.
namespace FsmStates::MenuStates::Events
{
struct OpenMain : Fini::EventTyped<OpenMain>
{
    explicit OpenMain(bool flag = false) : flag(flag) {}
    bool flag;
};

// Posted when the window loses focus with auto-pause on.
struct OpenOptions : Fini::EventTyped<OpenOptions>
{
};

struct RestartMenuMusic : Fini::EventTyped<RestartMenuMusic>
{
};

struct OpenCredits : Fini::EventTyped<OpenCredits>
{
};

// Leaves the active menu.
struct Close : Fini::EventTyped<Close>
{
    explicit Close(bool mainMenu = false) : mainMenu(mainMenu) {}
    bool mainMenu;
};
}
