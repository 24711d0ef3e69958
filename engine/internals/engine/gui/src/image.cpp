/*
 * Implements the picture widget, which shows a texture or another renderable resource, optionally
 * tiled and with a pivot that follows its size. Setters only store values and ask for a refresh.
 * The next refreshing update then works out the pivot and the texture coordinates and hands them
 * to the core, which does the drawing.
 */
#include "engine/internals/engine/gui/image.h"

#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstring>

namespace Gui
{
namespace
{
// Registered during static initialisation, which lets the widget factory build an Image for each
// <image> element.
const WidgetFactory::Registration imageRegistration("image", &WidgetFactory::create<Image>);

struct AutoPivotWord
{
    const char* word;
    int flags;
};

constexpr AutoPivotWord kAutoPivotWords[] = {
    {"hcenter", Image::AP_HorizontalCenter},
    {"vcenter", Image::AP_VerticalCenter},
    {"center", Image::AP_Center},
};
} // namespace

Image::Image(GuiManager& manager, const std::optional<CrcString>& id) : RenderableWidget(manager, id) {}

Image::~Image() = default;

void Image::setAutoPivot(int flags)
{
    storeAndRefresh(autoPivot_, flags);
}

void Image::setTiling(bool enabled)
{
    storeAndRefresh(tiling_, enabled);
}

// The offset is kept even while tiling is off, but a refresh is asked for only when the offset can
// be seen.
void Image::setTilingOffset(int x, int y)
{
    if (x == tilingOffsetX_ && y == tilingOffsetY_)
        return;
    tilingOffsetX_ = x;
    tilingOffsetY_ = y;
    if (tiling_)
        raiseNeedsRefresh();
}

void Image::load(const TiXmlElement& element, const std::string& layoutPath)
{
    using LayoutAttributes::readOptional;
    using LayoutAttributes::readRequired;
    // The template goes first, so that what the element itself states overrides it.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* file = element.FirstChildElement("file"))
    {
        const std::string source = readRequired<std::string>(*file, "src");
        RenderableResource::create(makeAbsoluteResourcePath(source.c_str(), layoutPath))->applyTo(*this);
    }

    if (const TiXmlElement* pivot = element.FirstChildElement("pivot"))
        if (const char* word = TiXmlExt::attributeText(pivot, "auto"))
        {
            // An unknown word is logged and leaves the pivot setting as it was.
            const AutoPivotWord* known = nullptr;
            for (const AutoPivotWord& entry : kAutoPivotWords)
                if (std::strcmp(entry.word, word) == 0)
                    known = &entry;
            if (known)
                setAutoPivot(known->flags);
            else
                ORB_LOG_ERROR("Image: unrecognized autopivot flags: \"%s\"", word);
        }

    if (const TiXmlElement* tiling = element.FirstChildElement("tiling"))
    {
        // Once <tiling> is present, "enabled" is required; a missing offset counts as 0.
        setTiling(readRequired<bool>(*tiling, "enabled"));
        setTilingOffset(readOptional<int>(*tiling, "offset_x").value_or(0),
                        readOptional<int>(*tiling, "offset_y").value_or(0));
    }
}

// The base class updates first, since the size read below may depend on it.
void Image::updateImpl(float seconds, bool refresh)
{
    RenderableWidget::updateImpl(seconds, refresh);
    if (!refresh)
        return;
    if (autoPivot_ != AP_None)
        applyAutoPivot();
    applyTexCoords();
}

void Image::applyAutoPivot()
{
    // With automatic size the pivot follows the measured width, otherwise the width that was set.
    // Halving is in whole pixels: a width of 101 gives 50. An axis without its flag gets 0.
    const unsigned width = unsigned(isAutoWidth() ? getWidth() : getWidthField());
    const unsigned height = unsigned(isAutoHeight() ? getHeight() : getHeightField());
    const int x = (autoPivot_ & AP_HorizontalCenter) ? int(width / 2) : 0;
    const int y = (autoPivot_ & AP_VerticalCenter) ? int(height / 2) : 0;
    // Following the size must not ask for yet another refresh.
    setRefreshLock(true);
    setPivot(x, y);
    setRefreshLock(false);
    // Passed on directly, because the lock has kept setPivot() from asking for the refresh that
    // would do it.
    getCore().setPivot(x, y);
}

void Image::applyTexCoords()
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    const unsigned textureWidth = unsigned(getWidth());
    const unsigned textureHeight = unsigned(getHeight());
    // Without a texture size there is nothing to repeat.
    if (tiling_ && textureWidth && textureHeight)
    {
        const unsigned width = isAutoWidth() ? textureWidth : unsigned(getWidthField());
        const unsigned height = isAutoHeight() ? textureHeight : unsigned(getHeightField());
        // Coordinates are in units of one texture, so values outside 0 to 1 repeat it. With a
        // texture 64 wide, a widget 160 wide and an offset of 16, left is -16/64 = -0.25 and right
        // is -0.25 + 160/64 = 2.25; the picture moves right by 16 pixels.
        left = -float(tilingOffsetX_) / float(textureWidth);
        top = -float(tilingOffsetY_) / float(textureHeight);
        right = left + float(width) / float(textureWidth);
        bottom = top + float(height) / float(textureHeight);
    }
    RenderableWidgetCore& core = getCore();
    core.setTexCoordsLeft(left);
    core.setTexCoordsTop(top);
    core.setTexCoordsRight(right);
    core.setTexCoordsBottom(bottom);
}
}
