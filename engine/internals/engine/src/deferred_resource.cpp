#include "engine/deferred_resource.h"

#include "engine/render_system.h"

DeferredResource::~DeferredResource()
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->removeDeferredResource(this);
}
