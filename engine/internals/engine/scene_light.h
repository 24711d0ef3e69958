#pragma once

#include "engine/internals/math/aabb.h"
#include "engine/internals/math/vector3.h"

class Light;

// A light source registered with a scene for one frame. The view weighs it
// against each renderable and hands one of its records to the renderable.
class SceneLight
{
public:
    virtual ~SceneLight() = default;
    virtual Vector3 getColour() const = 0;
    virtual float getIntensityAt(const Aabb& box) const = 0;
    // The record of the first kind of light, or null.
    virtual const Light* getFirstRecord() const = 0;
    // The record of the second kind, used when there is no first one.
    virtual const Light* getSecondRecord() const = 0;
};
