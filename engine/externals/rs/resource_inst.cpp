#include "rs/resource_inst.h"

#include "rs/resource.h"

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
    resource.instances_.push_back(*this);
}

void ResourceInst::release()
{
    if (instanceHook_.is_linked())
        resource_->instances_.erase(resource_->instances_.iterator_to(*this));
    resource_.reset();
}
}
