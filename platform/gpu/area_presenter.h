#pragma once

#include "platform/gpu/gpu_types.h"

#include <cstdint>
#include <memory>
#include <span>

struct SDL_Window;

namespace Platform::Gpu
{
// Shows parts of a window's back buffer alone, leaving the rest of the window
// as it was and the back buffer as drawn, where the window system offers it
// (an X11 window whose GLX copies parts of the back buffer).
class AreaPresenter
{
public:
    // Null where parts cannot be shown alone.
    static std::unique_ptr<AreaPresenter> create(SDL_Window* window);

    // The areas in rows from the top of a window height rows high.
    void present(std::span<const PixelRect> areas, uint32_t height);

private:
    AreaPresenter(void* display, unsigned long drawable) : display_(display), drawable_(drawable) {}

    void* display_;
    unsigned long drawable_;
};
}
