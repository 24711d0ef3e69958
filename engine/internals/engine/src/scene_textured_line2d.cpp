/*
 * Stretches a textured quad between two points: the width is the line's length, and the rotation
 * turns the x axis along its direction. The node sits at the start point, and refresh() puts the
 * pivot at half the height so the line runs through the middle.
 */
#include "engine/internals/engine/scene_textured_line2d.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

SceneTexturedLine2d* Scene::createTexturedLine2d(const CrcString& name)
{
    auto* line = new SceneTexturedLine2d(*this, name);
    line->onCreated();
    return line;
}

SceneTexturedLine2d::~SceneTexturedLine2d() = default;

void SceneTexturedLine2d::setEndpoints(const Vector2& end, const Vector2& start, float z)
{
    setPosition(Vector3(start.x, start.y, z));
    const Vector2 direction = end - start;
    const float length = direction.length();
    setWidth(length);
    // Equal points have no direction: the old rotation stays and nothing is divided by zero.
    if (length > 0.0f)
        setRotation(Quaternion::fromTwoVectors(Vector3(1.0f, 0.0f, 0.0f),
                                               Vector3(direction.x / length, direction.y / length, 0.0f)));
    setDirty();
}

void SceneTexturedLine2d::refresh()
{
    // The height follows the texture: measure it first, so a new texture is
    // centred on the line at its first refresh.
    refreshSize();
    if (hasTexture() && isMeshDirty())
        setPivot(Vector2(0.0f, getHeight() * 0.5f));
    SceneObject2d::refresh();
}
