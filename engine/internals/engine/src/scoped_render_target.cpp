/*
 * Redirects rendering to a target for the object's lifetime, then restores the previous target, or
 * the window's if there was none; nested scopes must end in reverse order.
 */
#include "engine/internals/engine/scoped_render_target.h"

#include "engine/internals/engine/render_system.h"

ScopedRenderTarget::ScopedRenderTarget(TextureFramePlain& target)
    : previous_(RenderSystem::instance()->getCurrentRenderTarget())
{
    RenderSystem::instance()->setRenderTarget(&target);
}

ScopedRenderTarget::~ScopedRenderTarget()
{
    RenderSystem& renderSystem = *RenderSystem::instance();
    if (previous_)
        renderSystem.setRenderTarget(previous_);
    else
        renderSystem.setWindowRenderTargets();
}
