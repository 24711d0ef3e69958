#include "engine/internals/engine/scene_bone.h"

#include "engine/internals/engine/skin_component.h"

#include <algorithm>

SceneBone::SceneBone(Scene& scene, const CrcString& name) : SceneNode(scene, name) {}

// A copy starts without skins: the copied skins register once they are linked to it.
SceneBone::SceneBone(const SceneBone& source, Scene& scene) : SceneNode(source, scene) {}

SceneBone::~SceneBone()
{
    for (SkinComponent* skin : skins_)
        skin->onBoneDestroyed(this);
}

SceneNode* SceneBone::cloneSelf(Scene& scene) const
{
    return new SceneBone(*this, scene);
}

void SceneBone::addSkin(SkinComponent* skin)
{
    skins_.push_back(skin);
}

void SceneBone::removeSkin(SkinComponent* skin)
{
    auto it = std::find(skins_.begin(), skins_.end(), skin);
    if (it != skins_.end())
        skins_.erase(it);
}
