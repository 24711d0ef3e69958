#pragma once

#include "engine/internals/engine/gui/renderable_widget_core.h"

#include "engine/internals/engine/font.h"

#include <string>

class Scene;
class SceneText;

namespace Gui
{
// Draws a label through a text node. The node is the widget's scene node and
// dies with it; the core only keeps the text last given to the label, which
// it measures.
class RenderableWidgetCoreText : public RenderableWidgetCore
{
public:
    // Without a node, a text node named after the widget is made in the scene.
    RenderableWidgetCoreText(const std::string& name, Scene& scene, SceneText* node = nullptr);

    SceneText& getTextNode() const { return text_; }
    // Sets the node's font; kept here too, as the node's getter insists on one.
    void setFont(const FontPtr& font);
    void setText(const std::wstring& text) { measuredText_ = text; }
    const std::wstring& getText() const { return measuredText_; }

    SceneNode& getSceneNode() const override;
    bool isVisible() const override;
    void setPivot(int x, int y) override;
    void setTexCoordsLeft(float value) override;
    void setTexCoordsTop(float value) override;
    void setTexCoordsRight(float value) override;
    void setTexCoordsBottom(float value) override;
    // The text's top edge lies one ascender above the widget's position.
    void getContentOffset(int& x, int& y) const override;
    void setTexture(TextureInst* texture) override;
    TextureInst* getTexture() const override { return nullptr; }
    void setMaterial(Material& material) override;
    Material* getMaterial() const override;
    void setAlpha(float alpha) override;
    // The mouse never hits text.
    bool isPointInside(int x, int y) const override { return false; }
    void setWidth(unsigned width) override;
    void setHeight(unsigned height) override;
    int getWidth() const override;
    int getHeight() const override;
    void setAutoWidth() override;
    void setAutoHeight() override;
    int getContentWidth() const override;
    int getContentHeight() const override;

private:
    SceneText& text_;
    FontPtr font_;
    std::wstring measuredText_;
};
}
