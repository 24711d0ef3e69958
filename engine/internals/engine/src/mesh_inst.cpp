/*
 * Pairs a mesh with a material instance. Cloning keeps the same mesh but clones the material
 * instance, if there is one, so clones can differ in material.
 */
#include "engine/internals/engine/mesh_inst.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh.h"

MeshInst::MeshInst(Mesh* mesh, MaterialInst* materialInst) : mesh_(mesh), materialInst_(materialInst) {}

MeshInst::~MeshInst() = default;

boost::intrusive_ptr<MeshInst> MeshInst::clone() const
{
    boost::intrusive_ptr<MaterialInst> material = materialInst_ ? materialInst_->clone() : nullptr;
    return new MeshInst(mesh_.get(), material.get());
}

void MeshInst::setMaterialInst(MaterialInst* materialInst)
{
    materialInst_ = materialInst;
}
