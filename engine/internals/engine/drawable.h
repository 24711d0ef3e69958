#pragma once

#include "engine/internals/math/vector3.h"

#include <cstdint>

class MaterialInst;
class Mesh;
class View;
struct Matrix44;

// What the render queue draws and materials draw with: a thing made of
// subsets, each drawn with its own material instance.
class Drawable
{
public:
    // Prepares the thing for a view; the result is the world transform the
    // material draws it with.
    virtual const Matrix44* viewSpecificUpdate(const View& view) = 0;
    virtual void renderSubset(uint32_t subsetIndex) = 0;
    virtual uint32_t getNumSubsets() const = 0;
    virtual MaterialInst* getSubsetMaterial(uint32_t subsetIndex) const = 0;
    // The mesh renderSubset draws as it is, for materials that draw several
    // subsets at once; null when the subset is drawn some other way.
    virtual Mesh* getSubsetMesh(uint32_t subsetIndex) const { return nullptr; }
    // The point the render queue sorts blended subsets by.
    virtual Vector3 getSortingWorldPivot() const = 0;
    // The opacity materials fade the object by, in 0..1.
    virtual float getFinalOpacity() const = 0;

protected:
    Drawable() = default;
    Drawable(const Drawable&) = default;
    Drawable& operator=(const Drawable&) = default;
    ~Drawable() = default;
};
