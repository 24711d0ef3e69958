/*
 * Takes a resource off the render system's deferred list, at the latest on destruction, if that
 * system exists.
 */
#include "engine/internals/engine/deferred_resource.h"

#include "engine/internals/engine/render_system.h"

DeferredResource::~DeferredResource()
{
    leaveDeferredList();
}

void DeferredResource::leaveDeferredList()
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->removeDeferredResource(this);
}
