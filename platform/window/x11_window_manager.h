#pragma once

struct SDL_Window;
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for a display

namespace Platform
{
// Whether someone answers the window's requests to the window manager (full
// screen among them). False only on an X server without a window manager;
// other video drivers place their windows themselves.
bool windowManagerAnswers(SDL_Window* window);

// Whether a window manager runs on the display's X server.
bool windowManagerRunning(_XDisplay* display);
}
