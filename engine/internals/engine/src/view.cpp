/*
 * Holds a camera's view and projection matrices for drawing. Both projection setters first let
 * setCamera() take the axis, position and inverse from the camera's world matrix, then build their
 * projection and the combined matrix.
 */
#include "engine/internals/engine/view.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

Vector3 row(const Matrix44& m, unsigned r)
{
    return Vector3(m(r, 0), m(r, 1), m(r, 2));
}
} // namespace

View::View(SceneCamera* camera) : camera_(camera) {}

void View::serialize(SerializeArchive& arc)
{
    // The order of the fields is their order in the archive, so changing it breaks existing
    // archives.
    arc % viewMatrix_ % projectionMatrix_ % orthographic_ % depthSort_ % forwardAxis_ % viewProjectionMatrix_;
}

void View::setCamera(const Matrix44& cameraWorld, bool depthSort)
{
    depthSort_ = depthSort;
    // Matrices act on row vectors, so row 2 of the world matrix is the forward axis and row 3 the
    // position.
    forwardAxis_ = row(cameraWorld, 2);
    cameraPosition_ = row(cameraWorld, 3);
    viewMatrix_ = cameraWorld.inverse();
}

void View::setPerspective(const Matrix44& cameraWorld, bool depthSort, float fovDegrees, float aspect, float nearPlane,
                          float farPlane)
{
    orthographic_ = false;
    setCamera(cameraWorld, depthSort);
    projectionMatrix_ = Matrix44::perspective(fovDegrees * kDegreesToRadians, aspect, nearPlane, farPlane);
    // View first, then projection. setCamera() must have run before this, as it computes
    // viewMatrix_.
    viewProjectionMatrix_ = Matrix44::multiply(viewMatrix_, projectionMatrix_);
}

void View::setOrtho(const Matrix44& cameraWorld, bool depthSort, float width, float height, float nearPlane,
                    float farPlane)
{
    orthographic_ = true;
    setCamera(cameraWorld, depthSort);
    projectionMatrix_ = Matrix44::orthographic(width, height, nearPlane, farPlane);
    viewProjectionMatrix_ = Matrix44::multiply(viewMatrix_, projectionMatrix_);
}

void View::copyMatricesFrom(const View& other)
{
    viewMatrix_ = other.viewMatrix_;
    projectionMatrix_ = other.projectionMatrix_;
    orthographic_ = other.orthographic_;
    forwardAxis_ = other.forwardAxis_;
    cameraPosition_ = other.cameraPosition_;
}
