#pragma once

#include "engine/internals/engine/gui/renderable_widget_core.h"

#include <string>

class Scene;
class SceneObject2d;

namespace Gui
{
// A textured quad; it sits on whole pixels unless the layout says otherwise.
class RenderableWidgetCore2d : public RenderableWidgetCore
{
public:
    RenderableWidgetCore2d(const std::string& name, Scene& scene);

    SceneNode& getSceneNode() const override;
    SceneObject2d& getObject() const { return object_; }
    bool isVisible() const override;
    void setPivot(int x, int y) override;
    void setTexCoordsLeft(float value) override;
    void setTexCoordsTop(float value) override;
    void setTexCoordsRight(float value) override;
    void setTexCoordsBottom(float value) override;
    void getContentOffset(int& x, int& y) const override;
    void setTexture(TextureInst* texture) override;
    TextureInst* getTexture() const override;
    void setMaterial(Material& material) override;
    Material* getMaterial() const override;
    void setAlpha(float alpha) override;
    bool isPointInside(int x, int y) const override;
    void setWidth(unsigned width) override;
    void setHeight(unsigned height) override;
    int getWidth() const override;
    int getHeight() const override;
    void setAutoWidth() override;
    void setAutoHeight() override;
    int getContentWidth() const override;
    int getContentHeight() const override;

private:
    SceneObject2d& object_;
    // The quad follows its texture natively until a size is set; from then
    // on the automatic size is copied from the texture.
    bool fixedWidth_ = false;
    bool fixedHeight_ = false;
};
}
