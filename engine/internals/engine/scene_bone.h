#pragma once

#include "engine/internals/engine/scene_node.h"

#include <vector>

class SkinComponent;

// A joint of a skeleton: a plain node that skins deform their meshes by.
// It tells the skins that use it when it goes away, so none keeps a
// dangling pointer to it.
class SceneBone : public SceneNode
{
public:
    SceneBone(Scene& scene, const CrcString& name);
    SceneBone(const SceneBone& source, Scene& scene);
    ~SceneBone() override;

    int getType() const override { return SNT_Bone; }
    SceneNode* cloneSelf(Scene& scene) const override;

    // Skins register once per bone entry that refers to this bone.
    void addSkin(SkinComponent* skin);
    void removeSkin(SkinComponent* skin);

private:
    std::vector<SkinComponent*> skins_;
};
