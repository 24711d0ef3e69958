#pragma once

#include "engine/internals/engine/material_core.h"
#include "engine/externals/rs/typed/engine_resource.h"

#include <boost/intrusive_ptr.hpp>

class MaterialInst;

// A named material resource, read from a ".mat" file by the material manager.
class Material : public EngineResource<Material, MaterialCore>
{
public:
    Material(Rs::ResourceManTyped<Material>& manager, const CrcString& name);

    boost::intrusive_ptr<MaterialInst> createInst();
};

using MaterialPtr = boost::intrusive_ptr<Material>;
