/*
 * Connects a mesh instance to a scene node and offers it to the renderer as a single subset. The
 * world box and sphere are cached: a node refresh runs updateAabb, and the getters return the
 * stored values without computing anything.
 */
#pragma once

#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/renderable_component.h"

// Draws one mesh instance and keeps the world bounds of its mesh.
class MeshComponent : public RenderableComponent
{
public:
    MeshComponent();
    explicit MeshComponent(MeshInst* meshInst);
    MeshComponent(const MeshComponent& other);
    ~MeshComponent() override;

    void onNodeRefreshed() override { updateAabb(); }
    int getTypeId() const override { return CT_Mesh; }
    MeshComponent* asMeshComponent() override { return this; }
    SceneNodeComponent* clone() const override { return new MeshComponent(*this); }

    void renderSubset(uint32_t subsetIndex) override;
    uint32_t getNumSubsets() const override { return 1; }
    MaterialInst* getSubsetMaterial(uint32_t subsetIndex) const override;
    Mesh* getSubsetMesh(uint32_t subsetIndex) const override;
    const Aabb& getWorldAabb() const override { return worldAabb_; }
    const Sphere& getWorldSphere() const override { return worldSphere_; }

    void serialize(SerializeArchive& arc) override;

    MeshInst* getMeshInst() const { return meshInst_.get(); }
    // Only swaps the pointer. The cached bounds stay as they were until updateAabb runs, so call
    // it when the new instance has another mesh.
    void setMeshInst(MeshInst* meshInst) { meshInst_ = meshInst; }
    // Gives this component its own material instance.
    void makeInstUnique();
    void updateAabb();

private:
    MeshInstPtr meshInst_;
    Aabb worldAabb_;
    Sphere worldSphere_;
};
