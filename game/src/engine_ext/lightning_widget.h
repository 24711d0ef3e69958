#pragma once

#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"

#include <optional>
#include <string>

class Lightning;
class Scene;

namespace Gui
{
// A core around a scene node of a special type instead of a textured quad.
template <class T>
class RenderableWidgetCoreSpecial;

// An electric bolt: no size, no hit area, no pivot and no texture coordinates.
template <>
class RenderableWidgetCoreSpecial<Lightning> : public RenderableWidgetCore
{
public:
    // The bolt is made in the scene, named after the widget.
    RenderableWidgetCoreSpecial(Scene& scene, const std::string& name);

    Lightning& getNode() const { return node_; }

    SceneNode& getSceneNode() const override;
    bool isVisible() const override { return true; }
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
    bool isPointInside(int x, int y) const override { return false; }
    void setWidth(unsigned width) override {}
    void setHeight(unsigned height) override {}
    int getWidth() const override { return 0; }
    int getHeight() const override { return 0; }
    void setAutoWidth() override {}
    void setAutoHeight() override {}
    int getContentWidth() const override { return 0; }
    int getContentHeight() const override { return 0; }

private:
    void logTexCoordsUnsupported() const;

    Lightning& node_;
};
}

namespace GuiExt
{
// A layout's lightning bolt (element "lightning"): a renderable widget whose
// core is a lightning node.
class Lightning : public Gui::RenderableWidget
{
public:
    Lightning(Gui::GuiManager& manager, const std::optional<CrcString>& id);
    ~Lightning() override;

    ::Lightning& getBolt() const;
    void load(const TiXmlElement& element, const std::string& layoutPath) override;
};
}

// Makes "lightning" known to the widget factory, replacing any earlier entry;
// layouts read before this skip the element.
void registerLightningWidget();
