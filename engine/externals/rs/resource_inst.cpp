/*
 * Binds a handle by taking the reference first and joining the list second, and releases in the
 * opposite order, since dropping the last reference deletes the resource that owns the list.
 */
#include "engine/externals/rs/resource_inst.h"

#include "engine/externals/rs/resource.h"
#include "engine/externals/rs/resource_system.h"

namespace Rs
{
ResourceInst::~ResourceInst()
{
    release();
}

void ResourceInst::bind(Resource& resource)
{
    release();
    resource_.reset(&resource);
    resource.linkInstance(*this, ResourceSystem::currentStep());
}

void ResourceInst::release()
{
    if (resource_)
        resource_->unlinkInstance(*this);
    resource_.reset();
}
}
