#pragma once

#include "platform/gpu/frame_pacer.h"
#include "platform/gpu/gpu_types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct SDL_Window;

namespace Platform::Gpu
{
class AreaPresenter;

// An OpenGL 3.3 core context made current on the calling thread.
class GlContext
{
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Null with the driver's reason in error when no 3.3 core context can be made.
    static std::unique_ptr<GlContext> create(SDL_Window* window, std::string* error);

    // Presents the back buffer, at most once per display refresh (see FramePacer).
    void swap();
    // For a frame that leaves the window as it is: nothing is swapped, and
    // the frame is paced all the same.
    void keep();
    // Shows only those areas of the back buffer (rows from the top of a
    // window height rows high), paced as a swap; the rest of the window is
    // left as it was. False, and nothing shown, where the window system
    // cannot show parts alone.
    bool presentAreas(std::span<const PixelRect> areas, uint32_t height);
    bool presentsAreas() const { return areas_ != nullptr; }
    // 0 presents at once, 1 waits for the display.
    void setSwapInterval(int interval);

    const FramePacer& pacer() const { return pacer_; }

private:
    GlContext(SDL_Window* window, void* context);

    SDL_Window* window_;
    void* context_;
    FramePacer pacer_;
    std::unique_ptr<AreaPresenter> areas_;
};
}
