/*
 * Attaches a mesh instance to a renderable component as its single subset. Drawing, and the
 * queries for mesh and material, go through the instance and tolerate its absence. The world
 * bounds are derived from the mesh's local bounds and the parent's world matrix. Serialization
 * writes enough about the mesh and material to create both again through the render system and
 * material manager.
 */
#include "engine/internals/engine/mesh_component.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/platform_mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

MeshComponent::MeshComponent() = default;

MeshComponent::MeshComponent(MeshInst* meshInst) : meshInst_(meshInst) {}

// The copy gets its own instance, so replacing the material instance on one component does not
// affect the other.
MeshComponent::MeshComponent(const MeshComponent& other)
    : RenderableComponent(other), meshInst_(other.meshInst_ ? other.meshInst_->clone() : nullptr)
{
}

MeshComponent::~MeshComponent() = default;

void MeshComponent::renderSubset(uint32_t subsetIndex)
{
    ORB_CHECK(subsetIndex == 0);
    if (!meshInst_)
        return;
    Mesh* mesh = meshInst_->getMesh();
    if (mesh && mesh->getPlatformMesh())
        mesh->getPlatformMesh()->renderImpl(*mesh);
}

Mesh* MeshComponent::getSubsetMesh(uint32_t subsetIndex) const
{
    ORB_CHECK(subsetIndex == 0);
    return meshInst_ ? meshInst_->getMesh() : nullptr;
}

MaterialInst* MeshComponent::getSubsetMaterial(uint32_t subsetIndex) const
{
    ORB_CHECK(subsetIndex == 0);
    return meshInst_ ? meshInst_->getMaterialInst() : nullptr;
}

void MeshComponent::makeInstUnique()
{
    // Assigning the clone releases this component's hold on the old instance; other holders keep
    // using it.
    if (meshInst_)
        meshInst_ = meshInst_->clone();
}

void MeshComponent::updateAabb()
{
    ORB_CHECK(getParent());
    if (!getParent())
        return;
    // Reset first, so a component with no mesh, or one made of lines or points, ends with a
    // default box and not last time's.
    worldAabb_ = Aabb();
    if (!meshInst_ || !meshInst_->getMesh())
        return;
    const Mesh& mesh = *meshInst_->getMesh();
    if (mesh.getPrimitiveType() != PT_TriangleList && mesh.getPrimitiveType() != PT_TriangleStrip)
        return;
    const Matrix44& world = getParent()->getWorldMatrix();
    worldAabb_.addTransformedBox(world, mesh.getBoundingBox());
    worldSphere_ = Sphere(world.transformPoint(mesh.getBoundingSphere().center_), mesh.getBoundingSphere().radius_);
}

void MeshComponent::serialize(SerializeArchive& arc)
{
    RenderableComponent::serialize(arc);
    if (arc.isSaving())
    {
        ORB_CHECK(meshInst_);
        if (meshInst_ && meshInst_->getMesh() && meshInst_->getMaterialInst())
        {
            Mesh& mesh = *meshInst_->getMesh();
            MaterialInst& material = *meshInst_->getMaterialInst();
            // The two types go ahead of the mesh because loading needs them to create the right
            // kind of mesh before it can read into it.
            int meshType = mesh.getMeshType();
            int primitiveType = mesh.getPrimitiveType();
            CrcString materialName = material.getMaterial()->getName();
            arc % meshType % primitiveType % static_cast<Serializable&>(mesh) % materialName;
            arc % static_cast<Serializable&>(material.getParams());
        }
    }
    else
    {
        int meshType = 0;
        int primitiveType = 0;
        arc % meshType % primitiveType;
        RenderSystem* renderSystem = RenderSystem::instance();
        MeshPtr mesh;
        // Type 1 makes a static mesh and type 2 a dynamic one. Another value, or no render system,
        // leaves the pointer null and ends the load below.
        if (meshType == 1 && renderSystem)
            mesh = renderSystem->createStaticMesh(primitiveType);
        else if (meshType == 2 && renderSystem)
            mesh = renderSystem->createDynamicMesh(primitiveType);
        if (!mesh)
        {
            ORB_LOG(3, "MeshComponent::serialize - can't create mesh");
            ORB_NOENTRY();
            // The rest of the record cannot be read without its mesh.
            throw TiXmlExt::Exception();
        }
        arc % static_cast<Serializable&>(*mesh);
        CrcString materialName("");
        MaterialParams params;
        // Read even when there is no material manager, so that the bounds at the end of the record
        // are still read from the right place.
        arc % materialName % static_cast<Serializable&>(params);
        boost::intrusive_ptr<MaterialInst> materialInst;
        if (MaterialMan* materials = MaterialMan::instance())
        {
            materialInst = materials->loadResource(materialName.text)->createInst();
            // The loaded parameters replace those the new instance was created with, restoring the
            // saved settings.
            materialInst->getParams() = params;
        }
        // Without a material manager the material instance is null here, and the component still
        // gets its mesh.
        meshInst_ = mesh->createInst(materialInst.get());
    }
    arc % worldAabb_ % worldSphere_;
}
