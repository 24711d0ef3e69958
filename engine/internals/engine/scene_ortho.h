#pragma once

#include "engine/internals/engine/scene.h"

// A scene with an orthographic camera "camera" sized in logical pixels:
// world (x, y) is drawn at pixel (x, y) from the top-left corner.
class SceneOrtho : public Scene, public CameraGetter
{
public:
    explicit SceneOrtho(const std::string& name);

    SceneCamera* getCamera() override;
    SceneCameraOrtho* getOrthoCamera() const { return camera_; }
    void adjustCamera(float width, float height);

private:
    SceneCameraOrtho* camera_;
};
