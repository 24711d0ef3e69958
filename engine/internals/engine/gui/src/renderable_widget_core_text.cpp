/*
 * Adapts a scene text node to the interface of a widget core. Display settings go straight to the
 * node, while content size and offset are computed from font_ and measuredText_. Until setFont()
 * has supplied a font, those results are 0. Texture coordinates and non-null textures do not apply
 * to text and are only logged as errors.
 */
#include "engine/internals/engine/gui/renderable_widget_core_text.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/logger/logger.h"

#include <cmath>

namespace Gui
{
namespace
{
constexpr const char* kTextCoreClassName = "Gui::RenderableWidgetCoreText";

void rejectTexCoords()
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kTextCoreClassName);
}
} // namespace

// A node passed in is adopted as it is and name goes unused; only without one does the scene
// create a new text.
RenderableWidgetCoreText::RenderableWidgetCoreText(const std::string& name, Scene& scene, SceneText* node)
    : text_(node ? *node : *scene.createText(CrcString(name)))
{
    text_.setRoundWorldXY(true);
}

void RenderableWidgetCoreText::setFont(const FontPtr& font)
{
    // Kept here as well as in the node, because the measuring methods work on the font directly.
    font_ = font;
    text_.setFont(font);
}

SceneNode& RenderableWidgetCoreText::getSceneNode() const
{
    return text_;
}

bool RenderableWidgetCoreText::isVisible() const
{
    return text_.isVisible();
}

void RenderableWidgetCoreText::setPivot(int x, int y)
{
    text_.setPivot(Vector2(float(x), float(y)));
}

void RenderableWidgetCoreText::setTexCoordsLeft(float)
{
    rejectTexCoords();
}

void RenderableWidgetCoreText::setTexCoordsTop(float)
{
    rejectTexCoords();
}

void RenderableWidgetCoreText::setTexCoordsRight(float)
{
    rejectTexCoords();
}

void RenderableWidgetCoreText::setTexCoordsBottom(float)
{
    rejectTexCoords();
}

void RenderableWidgetCoreText::getContentOffset(int& x, int& y) const
{
    x = 0;
    // Text extends above its baseline, so the content starts at minus the ascender: 14.6 rounds to
    // 15 and gives y = -15.
    y = font_ ? -int(std::lround(font_->getAscender())) : 0;
}

void RenderableWidgetCoreText::setTexture(TextureInst* texture)
{
    if (texture)
        ORB_LOG_ERROR("%s: can't set a non-null texture on text node!", kTextCoreClassName);
}

void RenderableWidgetCoreText::setMaterial(Material& material)
{
    text_.setMaterial(material);
}

Material* RenderableWidgetCoreText::getMaterial() const
{
    // Reads the material of the characters, and gives null when they have no material instance.
    MaterialInst* instance = text_.getCharsMaterialInst();
    return instance ? instance->getMaterial() : nullptr;
}

void RenderableWidgetCoreText::setAlpha(float alpha)
{
    text_.setAlpha(alpha);
}

void RenderableWidgetCoreText::setWidth(unsigned width)
{
    text_.setWidth(float(width));
}

void RenderableWidgetCoreText::setHeight(unsigned height)
{
    text_.setHeight(float(height));
}

int RenderableWidgetCoreText::getWidth() const
{
    return int(text_.getWidth());
}

int RenderableWidgetCoreText::getHeight() const
{
    return int(text_.getHeight());
}

void RenderableWidgetCoreText::setAutoWidth()
{
    text_.setAutoWidth(true);
}

void RenderableWidgetCoreText::setAutoHeight()
{
    text_.setAutoHeight(true);
}

int RenderableWidgetCoreText::getContentWidth() const
{
    if (!font_)
        return 0;
    return int(font_->measureText(measuredText_, text_.getHorAlignment() == TAH_Center).x);
}

int RenderableWidgetCoreText::getContentHeight() const
{
    if (!font_)
        return 0;
    // A limit is passed only when the width is not automatic, since a fixed width can wrap the
    // text onto more lines and make it taller. The alignment test is the same as in
    // getContentWidth().
    std::optional<float> maxWidth;
    if (!text_.getAutoWidth())
        maxWidth = text_.getWidth();
    return int(font_->measureText(measuredText_, text_.getHorAlignment() == TAH_Center, nullptr, maxWidth).y);
}
}
