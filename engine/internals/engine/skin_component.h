#pragma once

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/math/matrix44.h"

#include <vector>

class SceneBone;

// Deforms the positions of its mesh instance's mesh on the CPU every frame
// from the world transforms of its bones, blending up to four bones per
// vertex. The untouched rest data is kept in a copy shared between clones.
class SkinComponent : public MeshComponent
{
public:
    struct BoneEntry
    {
        SceneNode* bone;
        Matrix44 bind; // bind-pose mesh space into the bone's space
    };

    explicit SkinComponent(MeshInst* meshInst);
    SkinComponent(const SkinComponent& other);
    ~SkinComponent() override;

    void update(float dt) override;
    int getTypeId() const override { return CT_Skin; }
    SceneNodeComponent* clone() const override { return new SkinComponent(*this); }
    void link(const SceneNode::ClonePairs& pairs) override;
    void serialize(SerializeArchive& arc) override;

    // Bone b of the vertex data refers to the b-th bone added.
    void addBone(SceneNode* bone, const Matrix44& bind);
    const std::vector<BoneEntry>& getBones() const { return bones_; }
    const Mesh* getRestMesh() const { return restMesh_.get(); }

    // Called by a bone being destroyed; its entries become null and are skipped.
    void onBoneDestroyed(const SceneBone* bone);

private:
    void watch(SceneNode* bone);
    void unwatch(SceneNode* bone);

    std::vector<BoneEntry> bones_;
    std::vector<Matrix44> skinningMatrices_;
    MeshPtr restMesh_;
};
