#pragma once

class Material;
class SceneNode;
class TextureInst;

namespace Gui
{
// The drawing part of a renderable widget. A core owns the node it draws
// with only until the widget takes it as its own scene node; destroying the
// core never deletes the node.
class RenderableWidgetCore
{
public:
    RenderableWidgetCore() = default;
    RenderableWidgetCore(const RenderableWidgetCore&) = delete;
    RenderableWidgetCore& operator=(const RenderableWidgetCore&) = delete;
    virtual ~RenderableWidgetCore() = default;

    virtual SceneNode& getSceneNode() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setPivot(int x, int y) = 0;
    virtual void setTexCoordsLeft(float value) = 0;
    virtual void setTexCoordsTop(float value) = 0;
    virtual void setTexCoordsRight(float value) = 0;
    virtual void setTexCoordsBottom(float value) = 0;
    virtual void getContentOffset(int& x, int& y) const = 0;
    virtual void setTexture(TextureInst* texture) = 0;
    virtual TextureInst* getTexture() const = 0;
    virtual void setMaterial(Material& material) = 0;
    virtual Material* getMaterial() const = 0;
    virtual void setAlpha(float alpha) = 0;
    // Absolute logical coordinates.
    virtual bool isPointInside(int x, int y) const = 0;
    virtual void setWidth(unsigned width) = 0;
    virtual void setHeight(unsigned height) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The size follows the content again.
    virtual void setAutoWidth() = 0;
    virtual void setAutoHeight() = 0;
    virtual int getContentWidth() const = 0;
    virtual int getContentHeight() const = 0;
};
}
