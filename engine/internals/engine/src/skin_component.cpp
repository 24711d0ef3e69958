/*
 * Deforms a mesh on the CPU so that it follows a set of bones. A copy of the mesh made at
 * construction keeps the rest pose; update() computes a matrix per bone and blends the rest
 * positions by weight into the drawn mesh. The component registers with its bones of type
 * SceneBone, and onBoneDestroyed() clears pointers to a bone that goes away. After copying, link()
 * swaps the source's bones for their clones.
 */
#include "engine/internals/engine/skin_component.h"

#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <shared_mutex>

namespace
{
constexpr uint32_t kMaxWeights = 4;
} // namespace

// Skinning reads from this separate copy, since starting from already deformed positions would add
// up the deformation with each update. Without a mesh there is no rest pose and update() skips the
// skinning.
SkinComponent::SkinComponent(MeshInst* meshInst)
    : MeshComponent(meshInst), restMesh_(meshInst && meshInst->getMesh() ? new Mesh(*meshInst->getMesh()) : nullptr)
{
}

SkinComponent::SkinComponent(const SkinComponent& other)
    : MeshComponent(other), bones_(other.bones_), skinningMatrices_(other.skinningMatrices_), restMesh_(other.restMesh_)
{
    // The copied entries still point to the source's bones, so this skin must be registered with
    // them until link() replaces them.
    for (const BoneEntry& entry : bones_)
        watch(entry.bone);
}

SkinComponent::~SkinComponent()
{
    for (const BoneEntry& entry : bones_)
        unwatch(entry.bone);
}

// bones_ and skinningMatrices_ grow together because update() uses one index for both. The order
// of calls fixes the index by which vertices refer to a bone.
void SkinComponent::addBone(SceneNode* bone, const Matrix44& bind)
{
    bones_.push_back({bone, bind});
    skinningMatrices_.emplace_back();
    watch(bone);
}

void SkinComponent::watch(SceneNode* bone)
{
    if (auto* sceneBone = dynamic_cast<SceneBone*>(bone))
        sceneBone->addSkin(this);
}

void SkinComponent::unwatch(SceneNode* bone)
{
    if (auto* sceneBone = dynamic_cast<SceneBone*>(bone))
        sceneBone->removeSkin(this);
}

void SkinComponent::onBoneDestroyed(const SceneBone* bone)
{
    // The entry is cleared, not erased: erasing would shift the later bones away from the indices
    // stored in the vertices.
    for (BoneEntry& entry : bones_)
        if (entry.bone == bone)
            entry.bone = nullptr;
}

void SkinComponent::link(const SceneNode::ClonePairs& pairs)
{
    for (BoneEntry& entry : bones_)
    {
        if (!entry.bone)
            continue;
        // A bone without a clone in the pairs becomes null, and update() then leaves it out of the
        // blend.
        auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == entry.bone; });
        SceneNode* copy = it != pairs.end() ? it->second : nullptr;
        const bool linkBone = copy != nullptr;
        ORB_CHECK(linkBone);
        unwatch(entry.bone);
        entry.bone = copy;
        watch(copy);
    }
}

void SkinComponent::update(float dt)
{
    MeshComponent::update(dt);
    Mesh* drawn = getMeshInst() ? getMeshInst()->getMesh() : nullptr;
    if (!drawn || !restMesh_)
        return;

    // The inverse brings the skinned points into the owner's space, so the owner's own transform
    // is not applied twice when the mesh is drawn at its node.
    const Matrix44 toOwner = getParent() ? getParent()->getWorldMatrix().inverse() : Matrix44();
    for (size_t b = 0; b < bones_.size(); ++b)
        if (const SceneNode* bone = bones_[b].bone)
            skinningMatrices_[b] =
                Matrix44::multiply(Matrix44::multiply(bones_[b].bind, bone->getWorldMatrix()), toOwner);

    // Copied skins use the same rest mesh; a shared lock lets them read it at the same time.
    std::shared_lock restLock(restMesh_->getVertexMutex());
    const MeshVertexData& rest = restMesh_->getVertexData();
    MeshVertexData& target = drawn->lockVertices();

    const uint32_t numWeights = rest.getNumWeights();
    ORB_CHECK(numWeights <= 4);
    const uint32_t usedWeights = std::min(numWeights, kMaxWeights);
    const Vector3* restPositions = rest.getPositions();
    const uint32_t* boneIndices = rest.getBoneIndices();
    const float* weights = rest.getWeights();
    Vector3* positions = target.getPositions();
    const uint32_t numVertices = std::min(rest.getNumVertices(), target.getNumVertices());
    const bool hasBlendData = usedWeights == 0 || (boneIndices && weights);

    if (positions && restPositions && hasBlendData)
    {
        const size_t numBones = bones_.size();
        for (uint32_t i = 0; i < numVertices; ++i)
        {
            const Vector3& p = restPositions[i];
            Vector3 blended;
            for (uint32_t k = 0; k < usedWeights; ++k)
            {
                // Bone indices are packed as bytes, lowest first: 0x00000301 gives bone 1 for k =
                // 0 and bone 3 for k = 1.
                const uint32_t b = (boneIndices[i] >> (8 * k)) & 255u;
                // Missing and destroyed bones do not contribute.
                if (b >= numBones || !bones_[b].bone)
                    continue;
                // The stride is numWeights, the stored count per vertex, even when fewer weights
                // are used.
                blended += skinningMatrices_[b].transformPoint(p) * weights[size_t(i) * numWeights + k];
            }
            positions[i] = blended;
        }
    }
    restLock.unlock();
    drawn->unlockVertices();
}

void SkinComponent::serialize(SerializeArchive& arc)
{
    MeshComponent::serialize(arc);
    // Skins are never stored: the node record skips them by their type id.
    ORB_NOENTRY();
}
