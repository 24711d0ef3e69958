/*
 * Builds a scene around one orthographic camera attached to its world; adjustCamera sizes and
 * places it.
 */
#include "engine/internals/engine/scene_ortho.h"

#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/logger/logger.h"

SceneOrtho::SceneOrtho(const std::string& name) : Scene(name)
{
    camera_ = createCameraOrtho(CrcString("camera"), 1.0f, 1.0f, 1.0f, 1000.0f, SceneCameraOrtho::SM_AsSet);
    camera_->setYFlip(true);
    getWorld().attachChild(*camera_);
}

SceneCamera* SceneOrtho::getCamera()
{
    return camera_;
}

void SceneOrtho::adjustCamera(float width, float height)
{
    ORB_CHECK(camera_);
    if (!camera_)
        return;
    camera_->setSize(width, height);
    // Half the size in x and y: 800 by 600 puts the camera at (400, 300).
    camera_->setPosition(Vector3(width * 0.5f, height * 0.5f, -499.5f));
}
