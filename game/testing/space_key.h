#pragma once

#include <SDL.h>

#include <initializer_list>

// A press and a release of the space bar queued as the window sends them: a
// key skips a splash screen.
inline void pushSpaceKeyPress()
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_SPACE;
        event.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&event);
    }
}
