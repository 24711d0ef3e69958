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
    resource.linkInstance(*this);
}

void ResourceInst::release()
{
    if (resource_)
        resource_->unlinkInstance(*this);
    resource_.reset();
}
}
