/*
 * Builds a resizable bubble from nine tiles and a set of pointer quads, all children of one node.
 * Size and pivot setters store their value and call refresh(), which measures changed textures,
 * resolves automatic sizes, lays out columns and rows, places tiles and then pointers, and finally
 * shifts all the parts so that the chosen origin sits at minus the pivot. setPartTexture() and
 * modPointerSettings() only record a change, so refresh() has to run afterwards before the layout
 * shows it.
 */
#include "engine/internals/engine/gui/renderable_widget_core_bubble.h"

#include "engine/internals/engine/helpers2d.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"

#include <algorithm>
#include <cmath>

namespace Gui
{
namespace
{
constexpr const char* kBubbleCoreClassName = "RenderableWidgetCoreBubble";
using Core = RenderableWidgetCoreBubble;

// Has the signature of DimensionGetter, as does textureHeight(), so measureTextures() can use one
// helper for both axes. The sizes start at 0 to give a defined result even if the helper writes
// nothing.
unsigned textureWidth(const SceneObject2d& part)
{
    unsigned width = 0;
    unsigned height = 0;
    Helpers::getTextureSize(part, width, height);
    return width;
}

unsigned textureHeight(const SceneObject2d& part)
{
    unsigned width = 0;
    unsigned height = 0;
    Helpers::getTextureSize(part, width, height);
    return height;
}

// Half of a pixel size, rounded half away from zero.
float roundedHalf(float size)
{
    return std::round(size * 0.5f);
}

// Values outside 0 to 2 fall to the nearer end: -1 acts as 0 and 5 acts as 2.
float alignmentFactor(int alignment)
{
    return alignment <= 0 ? 0.0f : (alignment == 1 ? 0.5f : 1.0f);
}

// Left, middle and right column (or top, middle and bottom row) of the frame.
struct Strip
{
    unsigned first[3];
    unsigned middle[3];
    unsigned last[3];
};

// Entries with the same index in first, middle and last lie in the same row, and for kRows in the
// same column. The layout loops and measureTextures() both read these tables, so a tile moved in
// one place moves in both.
constexpr Strip kColumns{{Core::BTT_LeftTopCorner, Core::BTT_LeftTile, Core::BTT_LeftBottomCorner},
                         {Core::BTT_TopTile, Core::BTT_CenterTile, Core::BTT_BottomTile},
                         {Core::BTT_RightTopCorner, Core::BTT_RightTile, Core::BTT_RightBottomCorner}};
constexpr Strip kRows{{Core::BTT_LeftTopCorner, Core::BTT_TopTile, Core::BTT_RightTopCorner},
                      {Core::BTT_LeftTile, Core::BTT_CenterTile, Core::BTT_RightTile},
                      {Core::BTT_LeftBottomCorner, Core::BTT_BottomTile, Core::BTT_RightBottomCorner}};
} // namespace

RenderableWidgetCoreBubble::RenderableWidgetCoreBubble(const std::string& name, Scene& scene)
    : node_(*scene.createObject2d(CrcString(name)))
{
    node_.setRoundWorldXY(true);
    // Every slot is filled here and stays filled, which is why the other methods dereference
    // parts_ without a null check. As children of node_, the parts take positions relative to it.
    for (SceneObject2d*& part : parts_)
    {
        part = scene.createObject2d(CrcString(""));
        node_.attachChild(*part);
    }
}

// The quads belong to the node, which the widget releases.
RenderableWidgetCoreBubble::~RenderableWidgetCoreBubble() = default;

SceneNode& RenderableWidgetCoreBubble::getSceneNode() const
{
    return node_;
}

SceneObject2d& RenderableWidgetCoreBubble::getPart(unsigned texType) const
{
    ORB_CHECK(texType < BTT_Count);
    // An index past the end yields the last part, so the returned reference stays within the
    // array.
    return *parts_[std::min<unsigned>(texType, BTT_Count - 1)];
}

bool RenderableWidgetCoreBubble::isVisible() const
{
    return node_.isVisible();
}

void RenderableWidgetCoreBubble::setPivot(int x, int y)
{
    // The pivot is part of the shift computed in refresh(), so a change means a new layout, and an
    // unchanged pivot can skip it.
    if (x == pivotX_ && y == pivotY_)
        return;
    pivotX_ = x;
    pivotY_ = y;
    refresh();
}

void RenderableWidgetCoreBubble::setTexCoordsLeft(float)
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kBubbleCoreClassName);
}

void RenderableWidgetCoreBubble::setTexCoordsTop(float)
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kBubbleCoreClassName);
}

void RenderableWidgetCoreBubble::setTexCoordsRight(float)
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kBubbleCoreClassName);
}

void RenderableWidgetCoreBubble::setTexCoordsBottom(float)
{
    ORB_LOG_ERROR("%s: setting texture coords is not supported!", kBubbleCoreClassName);
}

void RenderableWidgetCoreBubble::getContentOffset(int& x, int& y) const
{
    // Starting from 0 means the offset is never positive: with all the parts right of and below
    // the origin it stays (0, 0). Adding the pivot back undoes its share of the shift made in
    // refresh(). With a right-bottom origin, a 100 by 40 frame and pivot (5, 0), the left-top tile
    // sits at (-105, -40) and the offset is (-100, -40), if no visible pointer reaches further.
    float left = 0.0f;
    float top = 0.0f;
    for (const SceneObject2d* part : parts_)
        if (part->isVisible())
        {
            left = std::min(left, part->getPosition().x + float(pivotX_));
            top = std::min(top, part->getPosition().y + float(pivotY_));
        }
    x = int(left);
    y = int(top);
}

void RenderableWidgetCoreBubble::setTexture(TextureInst* texture)
{
    if (texture)
        ORB_LOG_ERROR("%s: can't set a non-null texture on bubble node!", kBubbleCoreClassName);
}

void RenderableWidgetCoreBubble::setMaterial(Material& material)
{
    for (SceneObject2d* part : parts_)
        part->getMaterialInst()->setMaterial(material);
}

Material* RenderableWidgetCoreBubble::getMaterial() const
{
    // One tile can answer for the whole bubble because setMaterial() gives the same material to
    // every part.
    MaterialInst* instance = parts_[BTT_LeftTopCorner]->getMaterialInst();
    return instance ? instance->getMaterial() : nullptr;
}

void RenderableWidgetCoreBubble::setAlpha(float alpha)
{
    for (SceneObject2d* part : parts_)
        part->setAlphaBase(alpha);
}

bool RenderableWidgetCoreBubble::isPointInside(int x, int y) const
{
    // The pointers count as well as the tiles, so a point on a pointer outside the frame can hit
    // the bubble.
    return std::any_of(parts_.begin(), parts_.end(),
                       [x, y](const SceneObject2d* part) { return part->hitTest(float(x), float(y)); });
}

void RenderableWidgetCoreBubble::setWidth(unsigned width)
{
    // Being in automatic mode forces the update even for an equal number. If the automatic width
    // is 54 and the caller asks for 54, the flag still has to be cleared, or the next refresh()
    // after a texture change would resize the bubble.
    if (!autoWidth_ && width == width_)
        return;
    autoWidth_ = false;
    width_ = width;
    refresh();
}

void RenderableWidgetCoreBubble::setHeight(unsigned height)
{
    if (!autoHeight_ && height == height_)
        return;
    autoHeight_ = false;
    height_ = height;
    refresh();
}

void RenderableWidgetCoreBubble::setAutoWidth()
{
    // Already automatic means width_ was derived by an earlier refresh(). This call does not pick
    // up textures replaced since then.
    if (autoWidth_)
        return;
    autoWidth_ = true;
    refresh();
}

void RenderableWidgetCoreBubble::setAutoHeight()
{
    if (autoHeight_)
        return;
    autoHeight_ = true;
    refresh();
}

int RenderableWidgetCoreBubble::getContentWidth() const
{
    // Reads the textures directly, so the result is the natural width and does not depend on
    // width_ or on refresh() having run.
    return int(textureWidth(*parts_[BTT_LeftTopCorner]) + textureWidth(*parts_[BTT_TopTile]) +
               textureWidth(*parts_[BTT_RightTopCorner]));
}

int RenderableWidgetCoreBubble::getContentHeight() const
{
    return int(textureHeight(*parts_[BTT_LeftTopCorner]) + textureHeight(*parts_[BTT_LeftTile]) +
               textureHeight(*parts_[BTT_RightBottomCorner]));
}

bool RenderableWidgetCoreBubble::setPartTexture(unsigned texType, TextureInst* texture)
{
    ORB_CHECK(texType < BTT_Count);
    if (texType >= BTT_Count)
        return false;
    SceneObject2d& part = *parts_[texType];
    // The hasTexture() test comes first, so getTexture() is asked only when there is a texture to
    // compare.
    if (part.hasTexture() && part.getTexture() == texture)
        return false;
    part.setTexture(texture);
    // Measuring is put off until refresh(), so several tiles can be exchanged at the cost of one
    // measurement and one layout. The true result tells the caller that something changed.
    texturesChanged_ = true;
    return true;
}

RenderableWidgetCoreBubble::PointerSettings& RenderableWidgetCoreBubble::modPointerSettings(unsigned anchor)
{
    ORB_CHECK(anchor < BPA_Count);
    // A bad anchor gets a spare settings object, so the caller can write through the reference
    // without touching a real pointer. placePointers() never reads that object.
    return anchor < BPA_Count ? pointerSettings_[anchor] : invalidSettings_;
}

// Reduces three tiles that share a column or row to one size. Widths 12, 10 and 12 log a warning
// and give 10, the smallest, and the layout then sizes the outer tiles from that common value.
unsigned RenderableWidgetCoreBubble::helperGetTexturesDimension(DimensionGetter getDim, const unsigned* texTypes) const
{
    ORB_CHECK(texTypes);
    ORB_CHECK(getDim);
    if (!texTypes || !getDim)
        return 0;
    const unsigned a = getDim(getPart(texTypes[0]));
    const unsigned b = getDim(getPart(texTypes[1]));
    const unsigned c = getDim(getPart(texTypes[2]));
    if (a != b || b != c)
        ORB_LOG_WARNING("textures have different widths, using min!");
    return std::min({a, b, c});
}

void RenderableWidgetCoreBubble::measureTextures()
{
    const LoggerPrefix prefix("refreshing textures");
    const auto measure = [this](const char* member, DimensionGetter getDim, const unsigned(&texTypes)[3]) {
        const LoggerPrefix memberPrefix("%s", member);
        return helperGetTexturesDimension(getDim, texTypes);
    };
    leftWidth_ = measure("leftWidth_", &textureWidth, kColumns.first);
    rightWidth_ = measure("rightWidth_", &textureWidth, kColumns.last);
    topHeight_ = measure("topHeight_", &textureHeight, kRows.first);
    bottomHeight_ = measure("bottomHeight_", &textureHeight, kRows.last);
    tileWidth_ = measure("tileWidth_", &textureWidth, kColumns.middle);
    tileHeight_ = helperGetTexturesDimension(&textureHeight, kRows.middle);
    // Cleared only after all six sizes are stored, so later refreshes reuse them until
    // setPartTexture() raises the flag again.
    texturesChanged_ = false;
}

void RenderableWidgetCoreBubble::layOutColumns()
{
    unsigned leftWidth = leftWidth_;
    unsigned rightWidth = rightWidth_;
    // Tested before any subtraction because the sizes are unsigned: with width_ 15 and two 10
    // pixel sides, the middle would wrap round to a huge number instead of becoming -5.
    const bool narrow = width_ < leftWidth_ + rightWidth_;
    if (narrow)
    {
        // The sides share what there is, and the odd pixel goes to the left. A width of 15 gives
        // round(7.5) = 8 on the left and 15 - 8 = 7 on the right, so the two always add up to
        // width_.
        leftWidth = unsigned(roundedHalf(float(width_)));
        rightWidth = width_ - leftWidth;
    }
    for (unsigned i = 0; i < 3; ++i)
    {
        parts_[kColumns.first[i]]->setWidth(float(leftWidth));
        parts_[kColumns.last[i]]->setWidth(float(rightWidth));
    }
    const unsigned middle = narrow ? 0 : width_ - leftWidth_ - rightWidth_;
    for (unsigned type : kColumns.middle)
    {
        SceneObject2d& part = *parts_[type];
        // Visibility is set on every pass, so a middle column hidden by a narrow width comes back
        // once the bubble is wide enough.
        part.setVisible(!narrow);
        // Rounding up shows a whole number of repeats, slightly squeezed, instead of cutting the
        // last one. With width_ 100 and sides of 10 and 12 the middle is 78; a 32 pixel tile gives
        // ceil(2.44) = 3 repeats of 26 pixels each.
        part.setWidth(float(middle));
        if (!narrow)
            part.setTexCoordsHorizontal(0.0f, std::ceil(float(middle) / float(Helpers::getTextureWidth(part))));
    }
    // refresh() takes the tile positions from these. In the narrow case both equal the left width,
    // so the right column starts exactly where the left one ends.
    middleX_ = float(leftWidth);
    rightX_ = narrow ? float(leftWidth) : float(width_ - rightWidth_);
}

// The vertical counterpart of layOutColumns(). It touches only heights, vertical texture
// coordinates and row positions, but both methods set the visibility of the centre tile, and this
// one runs second.
void RenderableWidgetCoreBubble::layOutRows()
{
    unsigned topHeight = topHeight_;
    unsigned bottomHeight = bottomHeight_;
    const bool narrow = height_ < topHeight_ + bottomHeight_;
    if (narrow)
    {
        // Here the odd pixel goes to the top: a height of 9 with 6 pixel edges gives 5 above and 4
        // below.
        topHeight = unsigned(roundedHalf(float(height_)));
        bottomHeight = height_ - topHeight;
    }
    for (unsigned i = 0; i < 3; ++i)
    {
        parts_[kRows.first[i]]->setHeight(float(topHeight));
        parts_[kRows.last[i]]->setHeight(float(bottomHeight));
    }
    const unsigned middle = narrow ? 0 : height_ - topHeight_ - bottomHeight_;
    for (unsigned type : kRows.middle)
    {
        SceneObject2d& part = *parts_[type];
        part.setVisible(!narrow);
        part.setHeight(float(middle));
        if (!narrow)
            part.setTexCoordsVertical(0.0f, std::ceil(float(middle) / float(Helpers::getTextureHeight(part))));
    }
    middleY_ = float(topHeight);
    bottomY_ = narrow ? float(topHeight) : float(height_ - bottomHeight_);
}

// Needs the tiles already sized and positioned by refresh(), since each pointer is placed relative
// to its host tile. Hidden pointers are placed too, but only the one at anchor_ is shown and may
// supply the origin. If anchor_ matches no index, none is shown and the origin keeps the value
// passed in.
void RenderableWidgetCoreBubble::placePointers(float& originX, float& originY)
{
    for (unsigned i = 0; i < BPA_Count; ++i)
    {
        const PointerSettings& s = pointerSettings_[i];
        SceneObject2d& pointer = *parts_[BTT_FirstPointer + i];
        // Anchors and tiles are paired by index: pointer i hangs on tile i, so the anchor values
        // have to follow the order of the tile types.
        const SceneObject2d& host = *parts_[i];
        unsigned tw = 0;
        unsigned th = 0;
        Helpers::getTextureSize(pointer, tw, th);

        // Left or top 0, centre 0.5, right or bottom 1.
        const float alongX = alignmentFactor(s.alignHor);
        const float alongY = alignmentFactor(s.alignVert);
        // Left anchors are then pulled back by the whole pointer width so the pointer hangs
        // outside the frame, while top and bottom anchors slide along the edge. For a bottom
        // anchor on a 78 pixel tile, centred, with a 16 pixel pointer and no offset, x = 39 - 8 =
        // 31.
        float x = float(s.offsetX) + host.getWidth() * alongX;
        float y = float(s.offsetY) + host.getHeight() * alongY;
        if (i == BPA_LeftTop || i == BPA_LeftBottom || i == BPA_Left)
            x -= float(tw);
        else if (i == BPA_Top || i == BPA_Bottom)
            x -= float(tw) * alongX;
        if (i == BPA_LeftTop || i == BPA_RightTop || i == BPA_Top)
            y -= float(th);
        else if (i == BPA_Left || i == BPA_Right)
            y -= float(th) * alongY;

        // Only the offset is rounded. The host position is still the one before the final shift,
        // which refresh() later applies to tiles and pointers alike.
        const Vector3 position = host.getPosition() + Vector3(std::round(x), std::round(y), s.offsetZ);
        pointer.setPosition(position);
        pointer.setVisible(i == anchor_);
        if (i == anchor_ && origin_ == BO_Pointer)
        {
            originX = position.x + float(s.pivotX);
            originY = position.y + float(s.pivotY);
        }
    }
}

// Finds the origin on the laid-out tiles, before the final shift. Corner origins use the outer
// corner of the matching tile. BO_Pointer is not handled here and would return false, because
// placePointers() has already supplied that point.
bool RenderableWidgetCoreBubble::originPoint(float& originX, float& originY) const
{
    const auto corner = [this](unsigned type, bool right, bool bottom) {
        const SceneObject2d& part = *parts_[type];
        return Vector3(part.getPosition().x + (right ? part.getWidth() : 0.0f),
                       part.getPosition().y + (bottom ? part.getHeight() : 0.0f), 0.0f);
    };
    Vector3 point;
    switch (origin_)
    {
    case BO_LeftTop:
        point = corner(BTT_LeftTopCorner, false, false);
        break;
    case BO_RightTop:
        point = corner(BTT_RightTopCorner, true, false);
        break;
    case BO_LeftBottom:
        point = corner(BTT_LeftBottomCorner, false, true);
        break;
    case BO_RightBottom:
        point = corner(BTT_RightBottomCorner, true, true);
        break;
    case BO_Center:
    {
        const SceneObject2d& center = *parts_[BTT_CenterTile];
        point = center.getPosition() + Vector3(roundedHalf(center.getWidth()), roundedHalf(center.getHeight()), 0.0f);
        break;
    }
    default:
        return false;
    }
    originX = point.x;
    originY = point.y;
    return true;
}

void RenderableWidgetCoreBubble::refresh()
{
    // The steps depend on each other: automatic sizes need the measurements, the layout needs the
    // final size, tile positions need the layout, and pointers need placed tiles.
    const LoggerPrefix prefix("%s::refresh()", kBubbleCoreClassName);
    if (texturesChanged_)
        measureTextures();
    // Overwrites width_ on each pass, so an automatic width follows the textures. Sides of 10 and
    // 12 around a 32 pixel tile give 54, exactly one repeat.
    if (autoWidth_)
        width_ = leftWidth_ + tileWidth_ + rightWidth_;
    if (autoHeight_)
        height_ = topHeight_ + tileHeight_ + bottomHeight_;
    layOutColumns();
    layOutRows();

    // Indexed by tile type, so the entries have to stay in the order of the BTT_ values: four
    // corners, then top, bottom, left, right and centre.
    const float positions[9][2] = {
        {0.0f, 0.0f},         {rightX_, 0.0f},  {0.0f, bottomY_},    {rightX_, bottomY_},  {middleX_, 0.0f},
        {middleX_, bottomY_}, {0.0f, middleY_}, {rightX_, middleY_}, {middleX_, middleY_},
    };
    for (unsigned type = 0; type < BTT_FirstPointer; ++type)
        parts_[type]->setPosition(Vector3(positions[type][0], positions[type][1], 0.0f));

    float originX = 0.0f;
    float originY = 0.0f;
    placePointers(originX, originY);
    if (origin_ != BO_Pointer && !originPoint(originX, originY))
        ORB_NOENTRY();

    // Moves the origin point to minus the pivot. Every part was given a fresh position above, so
    // repeated refreshes do not add up their shifts. With the origin at (100, 40) and pivot (5, 0)
    // the shift is (-105, -40).
    const Vector3 shift(-originX - float(pivotX_), -originY - float(pivotY_), 0.0f);
    for (SceneObject2d* part : parts_)
        part->setPosition(part->getPosition() + shift);
}
}
