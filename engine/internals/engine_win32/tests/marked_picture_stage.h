#pragma once

#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"

#include <cstdint>

// A logical picture whose place on the screen can be read back: one colour
// with a 16 x 16 square of another in its top-left corner, so a picture moved
// or cut shows in the screen's pixels.
class MarkedPictureStage : public RenderStage
{
public:
    static constexpr uint32_t picture = 0x3366CC;
    static constexpr uint32_t mark = 0xCC6633;
    static constexpr uint32_t markSize = 16;

    void execute() override
    {
        RenderSystem& renderSystem = *RenderSystem::instance();
        renderSystem.clear(1, 0xFF000000 | picture, 1.0f, std::nullopt);
        renderSystem.setViewport(0, 0, markSize, markSize);
        renderSystem.clear(1, 0xFF000000 | mark, 1.0f, std::nullopt);
        renderSystem.setViewport(0, 0, window->getLogicalWidth(), window->getLogicalHeight());
    }
};
