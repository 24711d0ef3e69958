// The least a windowed OpenGL program does: a 1024x768 window with the
// context the engine asks for, cleared and swapped each frame until it is
// asked to quit. The baseline of the idle game. With "--full-screen" the
// window then covers the desktop, as the engine's full screen does.
#include "bench/bare_gl_attributes.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    requestBareGlAttributes();
    SDL_Window* window = SDL_CreateWindow("bare window", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr)
    {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    if (argc > 1 && std::strcmp(argv[1], "--full-screen") == 0)
    {
        // Placed first, as the engine's window is: on a server without a
        // window manager nobody answers the request.
        SDL_Rect display{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowSize(window, display.w, display.h);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (bool running = true; running;)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            running = running && event.type != SDL_QUIT;
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
