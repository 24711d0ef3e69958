/*
 * Orthographic camera that hands its size and planes to the view before each draw, working out one
 * side from the aspect ratio if the size mode asks for it.
 */
#include "engine/internals/engine/scene_camera_ortho.h"

#include "engine/internals/engine/view.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <memory>

SceneCameraOrtho::SceneCameraOrtho(Scene& scene, const CrcString& name, float width, float height, float nearPlane,
                                   float farPlane, int sizeMode)
    : SceneCamera(scene, name, nearPlane, farPlane, true), width_(width), height_(height), sizeMode_(sizeMode)
{
}

SceneCameraOrtho::SceneCameraOrtho(const SceneCameraOrtho& source, Scene& scene)
    : SceneCamera(source, scene, true), width_(source.width_), height_(source.height_), yFlip_(source.yFlip_),
      sizeMode_(source.sizeMode_)
{
}

SceneCameraOrtho::SceneCameraOrtho(Scene& scene) : SceneCamera(scene), width_(0.0f), height_(0.0f), sizeMode_(SM_AsSet)
{
}

// Reads the camera first and calls onCreated only afterwards, so that this step sees the loaded
// values.
SceneCameraOrtho* SceneCameraOrtho::create(SerializeArchive& arc, Scene& scene)
{
    ORB_CHECK(arc.isLoading());
    // A damaged record throws: the half-read camera goes with it.
    std::unique_ptr<SceneCameraOrtho> camera(new SceneCameraOrtho(scene));
    arc % static_cast<Serializable&>(*camera);
    camera->onCreated();
    return camera.release();
}

void SceneCameraOrtho::serialize(SerializeArchive& arc)
{
    SceneCamera::serialize(arc);
    arc % width_ % height_ % yFlip_ % sizeMode_;
}

void SceneCameraOrtho::setSize(float width, float height)
{
    width_ = width;
    height_ = height;
}

// width_ and height_ stay as set; only the local copies change. With SM_HeightFromAspect, width
// 800 and aspect 1.6 give height 500, and yFlip_ makes it -500, which mirrors the picture
// vertically. The aspect must not be zero in that mode.
void SceneCameraOrtho::updateView(float aspect)
{
    float w = width_;
    float h = height_;
    if (sizeMode_ == SM_HeightFromAspect)
        h = w / aspect;
    else if (sizeMode_ == SM_WidthFromAspect)
        w = h * aspect;
    if (yFlip_)
        h = -h;
    getView().setOrtho(getWorldMatrix(), isDepthSorted(), w, h, getNearPlane(), getFarPlane());
}
