#pragma once

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/vector2.h"

// A 2D quad stretched, turned and placed between two points, for wires and
// beams: its start point sits at the middle of its left edge.
class SceneTexturedLine2d : public SceneObject2d
{
public:
    SceneTexturedLine2d(Scene& scene, const CrcString& name) : SceneObject2d(scene, name) {}
    SceneTexturedLine2d(const SceneTexturedLine2d& source, Scene& scene) : SceneObject2d(source, scene) {}
    ~SceneTexturedLine2d() override;

    SceneNode* cloneSelf(Scene& scene) const override { return new SceneTexturedLine2d(*this, scene); }
    void refresh() override;

    void setEndpoints(const Vector2& end, const Vector2& start, float z);
};
