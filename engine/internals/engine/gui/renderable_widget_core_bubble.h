#pragma once

#include "engine/internals/engine/gui/renderable_widget_core.h"

#include <array>
#include <cstdint>
#include <string>

class Scene;
class SceneObject2d;

namespace Gui
{
// A speech bubble of any size built from small textures: corners, edge and
// centre tiles repeated over the size, and one of eight pointers. Each part
// is a 2D quad beneath a root quad; the whole drawing is shifted so the
// chosen origin lies at the node's origin less the pivot.
class RenderableWidgetCoreBubble : public RenderableWidgetCore
{
public:
    enum BubbleTextureType : unsigned
    {
        BTT_LeftTopCorner = 0,
        BTT_RightTopCorner = 1,
        BTT_LeftBottomCorner = 2,
        BTT_RightBottomCorner = 3,
        BTT_TopTile = 4,
        BTT_BottomTile = 5,
        BTT_LeftTile = 6,
        BTT_RightTile = 7,
        BTT_CenterTile = 8,
        // The pointer of anchor i is part BTT_FirstPointer + i, hung on part i.
        BTT_FirstPointer = 9,
        BTT_Count = 17,
    };

    enum BubblePointerAnchor : unsigned
    {
        BPA_LeftTop = 0,
        BPA_RightTop = 1,
        BPA_LeftBottom = 2,
        BPA_RightBottom = 3,
        BPA_Top = 4,
        BPA_Bottom = 5,
        BPA_Left = 6,
        BPA_Right = 7,
        BPA_Count = 8,
    };

    enum BubbleOrigin : unsigned
    {
        BO_LeftTop = 0,
        BO_RightTop = 1,
        BO_LeftBottom = 2,
        BO_RightBottom = 3,
        BO_Center = 4,
        BO_Pointer = 5,
    };

    enum HorizontalAlignment : int
    {
        HA_Left = 0,
        HA_Center = 1,
        HA_Right = 2,
    };

    enum VerticalAlignment : int
    {
        VA_Top = 0,
        VA_Center = 1,
        VA_Bottom = 2,
    };

    // Where a pointer sits on its host part, and its tip inside its texture.
    struct PointerSettings
    {
        HorizontalAlignment alignHor = HA_Center;
        VerticalAlignment alignVert = VA_Center;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        float offsetZ = 0.01f;
        int32_t pivotX = 0;
        int32_t pivotY = 0;
    };

    using DimensionGetter = unsigned (*)(const SceneObject2d& part);

    RenderableWidgetCoreBubble(const std::string& name, Scene& scene);
    ~RenderableWidgetCoreBubble() override;

    SceneNode& getSceneNode() const override;
    bool isVisible() const override;
    void setPivot(int x, int y) override;
    void setTexCoordsLeft(float value) override;
    void setTexCoordsTop(float value) override;
    void setTexCoordsRight(float value) override;
    void setTexCoordsBottom(float value) override;
    void getContentOffset(int& x, int& y) const override;
    void setTexture(TextureInst* texture) override;
    TextureInst* getTexture() const override { return nullptr; }
    void setMaterial(Material& material) override;
    Material* getMaterial() const override;
    void setAlpha(float alpha) override;
    bool isPointInside(int x, int y) const override;
    void setWidth(unsigned width) override;
    void setHeight(unsigned height) override;
    int getWidth() const override { return int(width_); }
    int getHeight() const override { return int(height_); }
    void setAutoWidth() override;
    void setAutoHeight() override;
    int getContentWidth() const override;
    int getContentHeight() const override;

    // False when the part already shows this instance.
    bool setPartTexture(unsigned texType, TextureInst* texture);
    SceneObject2d& getPart(unsigned texType) const;
    PointerSettings& modPointerSettings(unsigned anchor);
    unsigned getAnchor() const { return anchor_; }
    void setAnchor(unsigned anchor) { anchor_ = anchor; }
    unsigned getOrigin() const { return origin_; }
    void setOrigin(unsigned origin) { origin_ = origin; }

    // The smallest of the three parts' sizes; a level-4 line when they differ.
    unsigned helperGetTexturesDimension(DimensionGetter getDim, const unsigned* texTypes) const;
    // Measures the textures when they changed, then sizes and places every part.
    void refresh();

private:
    void measureTextures();
    void layOutColumns();
    void layOutRows();
    void placePointers(float& originX, float& originY);
    bool originPoint(float& originX, float& originY) const;

    SceneObject2d& node_;
    std::array<SceneObject2d*, BTT_Count> parts_;
    unsigned leftWidth_ = 0;
    unsigned rightWidth_ = 0;
    unsigned topHeight_ = 0;
    unsigned bottomHeight_ = 0;
    unsigned tileWidth_ = 0;
    unsigned tileHeight_ = 0;
    bool autoWidth_ = true;
    bool autoHeight_ = true;
    unsigned width_ = 0;
    unsigned height_ = 0;
    int32_t pivotX_ = 0;
    int32_t pivotY_ = 0;
    std::array<PointerSettings, BPA_Count> pointerSettings_;
    // Written instead of a settings record when an anchor is out of range.
    PointerSettings invalidSettings_;
    unsigned anchor_ = BPA_Left;
    unsigned origin_ = BO_Pointer;
    bool texturesChanged_ = false;
    // Layout results shared by the steps of one refresh.
    float middleX_ = 0.0f;
    float rightX_ = 0.0f;
    float middleY_ = 0.0f;
    float bottomY_ = 0.0f;
};
}
