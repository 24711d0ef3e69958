/*
 * Holds a field of view in degrees, a size mode and an aspect for a perspective projection, while
 * the base camera keeps the planes and the view.
 */
#pragma once

#include "engine/internals/engine/scene_camera.h"

// A camera with a perspective projection; its view follows every refresh.
class SceneCameraPerspective : public SceneCamera
{
public:
    enum SizeMode : int
    {
        SM_FovAsSet = 0,
        SM_FovByAspect = 1,
    };

    SceneCameraPerspective(Scene& scene, const CrcString& name, float fovDegrees, float nearPlane, float farPlane);
    SceneCameraPerspective(const SceneCameraPerspective& source, Scene& scene);

    static SceneCameraPerspective* create(SerializeArchive& arc, Scene& scene);

    int getType() const override { return SNT_CameraPerspective; }
    SceneNode* cloneSelf(Scene& scene) const override { return new SceneCameraPerspective(*this, scene); }
    void serialize(SerializeArchive& arc) override;
    void refresh() override;
    void updateView(float aspect) override;
    // The base version returns null, so a caller holding a SceneCamera can test the result instead
    // of casting.
    SceneCameraPerspective* asPerspective() override { return this; }

    float getFov() const { return fovDegrees_; }
    // Stores the angle only, as setSizeMode does the mode; neither setter touches the view's
    // matrices itself.
    void setFov(float fovDegrees) { fovDegrees_ = fovDegrees; }
    int getSizeMode() const { return sizeMode_; }
    void setSizeMode(int sizeMode) { sizeMode_ = sizeMode; }
    float getLastAspect() const { return lastAspect_; }

private:
    explicit SceneCameraPerspective(Scene& scene);

    float fovDegrees_;
    int sizeMode_ = SM_FovAsSet;
    // refresh takes no aspect while updateView needs one; 1 stands for a square picture.
    float lastAspect_ = 1.0f;
};
