/*
 * Holds the width, height, size mode and vertical flip of a parallel projection, while the base
 * camera keeps the planes and the view. The aspect is not stored here but arrives with each
 * updateView call.
 */
#pragma once

#include "engine/internals/engine/scene_camera.h"

// A camera with an orthographic projection; 2D scenes use one sized in
// logical pixels.
class SceneCameraOrtho : public SceneCamera
{
public:
    enum SizeMode : int
    {
        SM_AsSet = 0,
        SM_HeightFromAspect = 1,
        SM_WidthFromAspect = 2,
    };

    SceneCameraOrtho(Scene& scene, const CrcString& name, float width, float height, float nearPlane, float farPlane,
                     int sizeMode);
    SceneCameraOrtho(const SceneCameraOrtho& source, Scene& scene);

    static SceneCameraOrtho* create(SerializeArchive& arc, Scene& scene);

    int getType() const override { return SNT_CameraOrtho; }
    // A derived class must override this again, or its copies would be plain SceneCameraOrtho
    // objects.
    SceneNode* cloneSelf(Scene& scene) const override { return new SceneCameraOrtho(*this, scene); }
    void serialize(SerializeArchive& arc) override;
    void updateView(float aspect) override;

    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setSize(float width, float height);
    bool getYFlip() const { return yFlip_; }
    void setYFlip(bool flip) { yFlip_ = flip; }
    int getSizeMode() const { return sizeMode_; }

private:
    explicit SceneCameraOrtho(Scene& scene);

    // No default here, nor for height_ and sizeMode_, so every constructor has to set all three.
    float width_;
    float height_;
    bool yFlip_ = false;
    int sizeMode_;
};
