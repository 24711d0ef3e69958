#pragma once

#include "engine/internals/math/vector3.h"

#include <cstdint>
#include <functional>
#include <memory>

class Texture;

// What a full-screen window draws on its back buffer: the render-target
// texture on a quad placed in logical pixels, together with the scene that
// draws it. The scene layer provides it through the factory that
// RenderWnd::setFinalRenderObjectFactory installs.
class FinalRenderObject
{
public:
    // Makes the object for a window of the given logical size, showing the
    // texture with its top-left corner at the position.
    using Factory = std::function<std::unique_ptr<FinalRenderObject>(uint32_t logicalWidth, uint32_t logicalHeight,
                                                                     Texture& texture, const Vector3& position)>;

    virtual ~FinalRenderObject() = default;

    virtual void update(float dt) = 0;
    // Draws the picture into the current render target at full opacity.
    virtual void render() = 0;
    virtual const Vector3& getPosition() const = 0;
    // Moves and sizes the picture, in logical pixels.
    virtual void place(const Vector3& position, float width, float height) = 0;
};
