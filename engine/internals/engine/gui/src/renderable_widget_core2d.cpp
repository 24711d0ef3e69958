/*
 * Wraps a single 2D scene object as the drawable core of a widget. The scene creates the object in
 * the constructor, and the methods forward to it, adding null handling, integer conversion and
 * checks that skip redundant size and pivot changes. Explicit sizes are remembered in fixedWidth_
 * and fixedHeight_, which decide whether the auto-size methods act. Auto size comes from the first
 * frame of the current texture, so the texture has to be set before setAutoWidth() or
 * setAutoHeight() is called.
 */
#include "engine/internals/engine/gui/renderable_widget_core2d.h"
#include "engine/internals/math/vector2.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"

namespace Gui
{
namespace
{
// Walks from texture instance to core to first frame, stopping with null at the first missing
// link. A texture without frames, or whose first frame is not a plain one, also gives null, which
// callers turn into size 0.
const TextureFramePlain* firstPlainFrame(const TextureInst* texture)
{
    const TextureCore* core = texture ? texture->getTexture() : nullptr;
    const TextureFrame* frame = core && core->getFrameCount() ? core->getFrame(0) : nullptr;
    return frame ? frame->asPlain() : nullptr;
}
} // namespace

RenderableWidgetCore2d::RenderableWidgetCore2d(const std::string& name, Scene& scene)
    : object_(*scene.createObject2d(CrcString(name)))
{
    object_.setRoundWorldXY(true);
}

SceneNode& RenderableWidgetCore2d::getSceneNode() const
{
    return object_;
}

bool RenderableWidgetCore2d::isVisible() const
{
    return object_.isVisible();
}

void RenderableWidgetCore2d::setPivot(int x, int y)
{
    const Vector2 pivot(static_cast<float>(x), static_cast<float>(y));
    if (object_.getPivot().x != pivot.x || object_.getPivot().y != pivot.y)
        object_.setPivot(pivot);
}

void RenderableWidgetCore2d::setTexCoordsLeft(float value)
{
    object_.setTexCoordLeft(value);
}

void RenderableWidgetCore2d::setTexCoordsTop(float value)
{
    object_.setTexCoordTop(value);
}

void RenderableWidgetCore2d::setTexCoordsRight(float value)
{
    object_.setTexCoordRight(value);
}

void RenderableWidgetCore2d::setTexCoordsBottom(float value)
{
    object_.setTexCoordBottom(value);
}

void RenderableWidgetCore2d::getContentOffset(int& x, int& y) const
{
    x = 0;
    y = 0;
}

void RenderableWidgetCore2d::setTexture(TextureInst* texture)
{
    // Null is a valid argument and means "show no picture", so it takes the removal path instead
    // of being passed on to the object.
    if (texture)
        object_.setTexture(texture);
    else
        object_.removeTexture();
}

// Widgets ask whether a picture is shown; a quad without one is no error.
TextureInst* RenderableWidgetCore2d::getTexture() const
{
    return object_.hasTexture() ? object_.getTexture() : nullptr;
}

void RenderableWidgetCore2d::setMaterial(Material& material)
{
    // Without a material instance the request is dropped, and getMaterial() then returns null.
    if (MaterialInst* instance = object_.getMaterialInst())
        instance->setMaterial(material);
}

Material* RenderableWidgetCore2d::getMaterial() const
{
    MaterialInst* instance = object_.getMaterialInst();
    return instance ? instance->getMaterial() : nullptr;
}

void RenderableWidgetCore2d::setAlpha(float alpha)
{
    object_.setAlphaBase(alpha);
}

bool RenderableWidgetCore2d::isPointInside(int x, int y) const
{
    return object_.hitTest(float(x), float(y));
}

void RenderableWidgetCore2d::setWidth(unsigned width)
{
    // Recorded even when the size already matches, because setAutoWidth() does nothing until a
    // width has been set explicitly.
    fixedWidth_ = true;
    if (object_.getWidth() != float(width))
        object_.setWidth(float(width));
}

void RenderableWidgetCore2d::setHeight(unsigned height)
{
    fixedHeight_ = true;
    if (object_.getHeight() != float(height))
        object_.setHeight(float(height));
}

int RenderableWidgetCore2d::getWidth() const
{
    // The fraction is cut off, not rounded: 10.9 gives 10.
    return int(object_.getWidth());
}

int RenderableWidgetCore2d::getHeight() const
{
    return int(object_.getHeight());
}

void RenderableWidgetCore2d::setAutoWidth()
{
    // Without a plain first frame the content width is 0, so a quad with an explicit width shrinks
    // to 0 here.
    if (fixedWidth_ && object_.getWidth() != float(getContentWidth()))
        object_.setWidth(float(getContentWidth()));
}

void RenderableWidgetCore2d::setAutoHeight()
{
    if (fixedHeight_ && object_.getHeight() != float(getContentHeight()))
        object_.setHeight(float(getContentHeight()));
}

int RenderableWidgetCore2d::getContentWidth() const
{
    const TextureFramePlain* frame = firstPlainFrame(getTexture());
    return frame ? int(frame->getWidth()) : 0;
}

int RenderableWidgetCore2d::getContentHeight() const
{
    const TextureFramePlain* frame = firstPlainFrame(getTexture());
    return frame ? int(frame->getHeight()) : 0;
}
}
