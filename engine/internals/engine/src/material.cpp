/*
 * Binds a named material to its resource manager and creates new instances of it.
 */
#include "engine/internals/engine/material.h"

#include "engine/internals/engine/material_inst.h"

Material::Material(Rs::ResourceManTyped<Material>& manager, const CrcString& name) : EngineResource(manager, name) {}

boost::intrusive_ptr<MaterialInst> Material::createInst()
{
    return new MaterialInst(*this);
}
