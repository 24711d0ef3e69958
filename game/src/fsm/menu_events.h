#pragma once

#include "fini/event.h"

// The menus' events. They sit with the shell, below the menus, so that the
// shell can post the opening requests without reaching up into the product.
namespace FsmStates::MenuStates::Events
{
// waitForLoading: a game is being loaded; the menu shows once it has.
struct OpenMain : Fini::EventTyped<OpenMain>
{
    explicit OpenMain(bool waitForLoading = false) : waitForLoading(waitForLoading) {}
    bool waitForLoading;
};

// The pause menu: the HUD's menu button, or the window losing its focus
// with auto-pause on.
struct OpenOptions : Fini::EventTyped<OpenOptions>
{
};

// The credits after a completed game.
struct OpenCredits : Fini::EventTyped<OpenCredits>
{
};

// Leaves the active menu; mainMenu tells which closing sound plays.
struct Close : Fini::EventTyped<Close>
{
    explicit Close(bool mainMenu = false) : mainMenu(mainMenu) {}
    bool mainMenu;
};

// Holders of the menu music post these in pairs.
struct PlayMenuMusic : Fini::EventTyped<PlayMenuMusic>
{
};

struct StopMenuMusic : Fini::EventTyped<StopMenuMusic>
{
};

// Starts the menu playlist over from its first track.
struct RestartMenuMusic : Fini::EventTyped<RestartMenuMusic>
{
};

// Processed at once by the active menu on every frame's drawing, after its
// back scene: the screens draw on it, never on the render event itself.
struct RenderActive : Fini::EventTyped<RenderActive>
{
};
}
