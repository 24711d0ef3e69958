#pragma once

#include "platform/gpu/frame_pacer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Platform::Gpu
{
// An OpenGL 3.3 core context made current on the calling thread.
class GlContext
{
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Null with the driver's reason in error when no 3.3 core context can be made.
    static std::unique_ptr<GlContext> create(SDL_Window* window, std::string* error);

    void makeCurrent();
    // Presents the back buffer, at most once per display refresh (see FramePacer).
    void swap();
    // For a frame that leaves the window as it is: nothing is swapped, and
    // the frame is paced all the same.
    void keep();
    // 0 presents at once, 1 waits for the display.
    void setSwapInterval(int interval);

    const FramePacer& pacer() const { return pacer_; }

private:
    GlContext(SDL_Window* window, void* context);

    SDL_Window* window_;
    void* context_;
    FramePacer pacer_;
};
}
