#pragma once

#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

class SceneCamera;

// The matrices of one camera, and the pass that draws what it sees.
// Accessors are inline: the render queue and materials read them.
class View : public Serializable
{
public:
    explicit View(SceneCamera* camera);
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void serialize(SerializeArchive& arc) override;
    virtual ~View() = default;
    virtual void render() = 0;
    // A copy for another camera.
    virtual View* clone(SceneCamera* camera) const = 0;

    void setPerspective(const Matrix44& cameraWorld, bool depthSort, float fovDegrees, float aspect, float nearPlane,
                        float farPlane);
    void setOrtho(const Matrix44& cameraWorld, bool depthSort, float width, float height, float nearPlane,
                  float farPlane);

    SceneCamera* getCamera() const { return camera_; }
    const Matrix44& getViewMatrix() const { return viewMatrix_; }
    const Matrix44& getProjectionMatrix() const { return projectionMatrix_; }
    const Matrix44& getViewProjectionMatrix() const { return viewProjectionMatrix_; }
    bool isOrthographic() const { return orthographic_; }
    // Set: blended subsets are sorted by depth along the forward axis;
    // clear: by squared distance from the camera.
    bool isDepthSorted() const { return depthSort_; }
    const Vector3& getForwardAxis() const { return forwardAxis_; }
    // The camera's world position at the last update.
    const Vector3& getCameraPosition() const { return cameraPosition_; }

protected:
    void copyMatricesFrom(const View& other);

private:
    void setCamera(const Matrix44& cameraWorld, bool depthSort);

    SceneCamera* camera_;
    Matrix44 viewMatrix_;
    Matrix44 projectionMatrix_;
    bool orthographic_ = false;
    bool depthSort_ = false;
    Vector3 forwardAxis_;
    Matrix44 viewProjectionMatrix_;
    Vector3 cameraPosition_;
};
