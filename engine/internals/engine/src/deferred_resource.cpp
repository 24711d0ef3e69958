#include "engine/deferred_resource.h"

#include "engine/render_system.h"

DeferredResource::~DeferredResource()
{
    leaveDeferredList();
}

void DeferredResource::leaveDeferredList()
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->removeDeferredResource(this);
}
