/*
 * Frame stages that select the windows' render targets and clear them, forwarding to the render
 * system and doing nothing if there is none.
 */
#include "engine/internals/engine/render_stage.h"

#include "engine/internals/engine/render_system.h"

void RenderStageSetWindowRenderTarget::execute()
{
    if (RenderSystem* renderSystem = RenderSystem::instance())
        renderSystem->setWindowRenderTargets();
}

void RenderStageClear::execute()
{
    if (RenderSystem* renderSystem = RenderSystem::instance())
        renderSystem->clear(flags, colour, depth, std::nullopt);
}
