#pragma once

// A second OpenGL context on the engine's window, sharing the engine's
// textures, for baselines that draw the engine's pictures with nothing but
// SDL2 and OpenGL: the state the engine's device keeps of its own context
// stays as it was.
#include <SDL.h>

#include <functional>
#include <string>

class BareSharedContext
{
public:
    // Made while the engine's context is current on the window.
    explicit BareSharedContext(SDL_Window* window);
    ~BareSharedContext();
    BareSharedContext(const BareSharedContext&) = delete;
    BareSharedContext& operator=(const BareSharedContext&) = delete;

    // Empty once the context is ready.
    const std::string& error() const { return error_; }
    SDL_Window* window() const { return window_; }

    // Runs draw with this context current, once the engine's drawing so far
    // is finished, and gives the window back to the engine's context.
    void run(const std::function<void()>& draw);

private:
    SDL_Window* window_;
    SDL_GLContext engine_;
    SDL_GLContext bare_ = nullptr;
    std::string error_;
};
