/*
 * Builds a speech bubble widget from its layout element and keeps it laid out. Loading turns
 * layout words into the part, anchor, origin and alignment numbers of the bubble core, which holds
 * the textures and settings and does the measuring and placing. Setters and loaders only store
 * values in the core and raise the refresh flag; the drawing follows when the core is refreshed,
 * at the end of a load or in an update that asks for it.
 */
#include "engine/internals/engine/gui/bubble.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <iterator>

namespace Gui
{
namespace
{
using Core = RenderableWidgetCoreBubble;

const WidgetFactory::Registration bubbleRegistration("bubble", &WidgetFactory::create<Bubble>);

// A layout word and the number it stands for. The number is an enum value whose meaning depends on
// the table: "center" is 8 among the tiles but 4 among the origins, so a word must be looked up in
// its own table.
struct Word
{
    const char* text;
    unsigned value;
};

// Corner and tile values are already part numbers, so they index the core's parts without an
// offset.
constexpr Word kCorners[] = {{"left_top", Core::BTT_LeftTopCorner},
                             {"right_top", Core::BTT_RightTopCorner},
                             {"left_bottom", Core::BTT_LeftBottomCorner},
                             {"right_bottom", Core::BTT_RightBottomCorner}};
constexpr Word kTiles[] = {{"left", Core::BTT_LeftTile},
                           {"right", Core::BTT_RightTile},
                           {"top", Core::BTT_TopTile},
                           {"bottom", Core::BTT_BottomTile},
                           {"center", Core::BTT_CenterTile}};
// Also the pointer children of "textures", by anchor.
constexpr Word kAnchors[] = {{"left_top", Core::BPA_LeftTop},
                             {"right_top", Core::BPA_RightTop},
                             {"left_bottom", Core::BPA_LeftBottom},
                             {"right_bottom", Core::BPA_RightBottom},
                             {"top", Core::BPA_Top},
                             {"bottom", Core::BPA_Bottom},
                             {"left", Core::BPA_Left},
                             {"right", Core::BPA_Right}};
constexpr Word kOrigins[] = {{"left_top", Core::BO_LeftTop},       {"right_top", Core::BO_RightTop},
                             {"left_bottom", Core::BO_LeftBottom}, {"right_bottom", Core::BO_RightBottom},
                             {"center", Core::BO_Center},          {"pointer", Core::BO_Pointer}};
constexpr Word kHorizontal[] = {{"left", Core::HA_Left}, {"center", Core::HA_Center}, {"right", Core::HA_Right}};
constexpr Word kVertical[] = {{"top", Core::VA_Top}, {"center", Core::VA_Center}, {"bottom", Core::VA_Bottom}};

// Matches the whole word, case included. The result points into the constant table and stays
// valid; null means the word is unknown, and callers then log it and keep the value they had.
template <size_t N>
const Word* findWord(const Word (&words)[N], const std::string& text)
{
    for (const Word& word : words)
        if (text == word.text)
            return &word;
    return nullptr;
}
} // namespace

// The base class takes ownership of the core. A bubble without an id gets a core with an empty
// name.
Bubble::Bubble(GuiManager& manager, const std::optional<CrcString>& id)
    : RenderableWidget(manager, id, new RenderableWidgetCoreBubble(id ? id->text : std::string(), manager.getScene()))
{
}

Bubble::~Bubble() = default;

// The cast holds because the constructor hands the base a bubble core; a different core there
// would break every use of this method.
RenderableWidgetCoreBubble& Bubble::getBubbleCore() const
{
    return static_cast<RenderableWidgetCoreBubble&>(getCore());
}

// The core merely stores the anchor, so the flag is what gets the bubble laid out again. An
// unchanged anchor returns early and costs no layout.
void Bubble::setAnchor(unsigned anchor)
{
    if (anchor == getAnchor())
        return;
    getBubbleCore().setAnchor(anchor);
    raiseNeedsRefresh();
}

void Bubble::setOrigin(unsigned origin)
{
    if (origin == getOrigin())
        return;
    getBubbleCore().setOrigin(origin);
    raiseNeedsRefresh();
}

void Bubble::load(const TiXmlElement& element, const std::string& layoutPath)
{
    using LayoutAttributes::readRequired;
    // The template comes first so that values read from the element itself afterwards take
    // precedence.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* textures = element.FirstChildElement("textures"))
        loadTextures(*textures, layoutPath);

    if (const TiXmlElement* pointer = element.FirstChildElement("pointer"))
    {
        // Once a "pointer" element is present its anchor is required; leaving out the whole
        // element keeps the current anchor.
        const std::string text = readRequired<std::string>(*pointer, "anchor");
        if (const Word* anchor = findWord(kAnchors, text))
            setAnchor(anchor->value);
        else
            ORB_LOG_ERROR("Invalid bubble anchor: \"%s\"", text.c_str());
    }

    if (const TiXmlElement* origin = element.FirstChildElement("origin"))
    {
        const std::string text = readRequired<std::string>(*origin, "at");
        if (const Word* at = findWord(kOrigins, text))
            setOrigin(at->value);
        else
            ORB_LOG_ERROR("Invalid bubble origin: \"%s\"", text.c_str());
    }

    // Lays the bubble out before load returns, so its size doesn't have to wait for the next
    // update.
    refreshNow();
}

void Bubble::loadTextures(const TiXmlElement& textures, const std::string& layoutPath)
{
    // Loads one group of part textures. A missing group or part is skipped and keeps its texture,
    // but a part that is present must name its "src", resolved against the layout's path. The part
    // number is firstType plus the word's value: for pointers, "left" is anchor 6, giving part 9 +
    // 6 = 15.
    const auto loadGroup = [&](const char* groupName, const Word* words, size_t count, unsigned firstType) {
        const TiXmlElement* group = textures.FirstChildElement(groupName);
        if (!group)
            return;
        for (size_t i = 0; i < count; ++i)
        {
            const TiXmlElement* part = group->FirstChildElement(words[i].text);
            if (!part)
                continue;
            const std::string source = LayoutAttributes::readRequired<std::string>(*part, "src");
            const boost::intrusive_ptr<Texture> texture =
                TextureMan::instance()->loadResource(makeAbsoluteResourcePath(source.c_str(), layoutPath));
            // A part that already shows this instance reports false and asks for no new layout.
            if (getBubbleCore().setPartTexture(firstType + words[i].value, texture->createInst().get()))
                raiseNeedsRefresh();
        }
    };
    loadGroup("corners", kCorners, std::size(kCorners), 0);
    loadGroup("tiles", kTiles, std::size(kTiles), 0);
    loadGroup("pointers", kAnchors, std::size(kAnchors), Core::BTT_FirstPointer);

    // The same pointer elements are read a second time, now for their placement.
    if (const TiXmlElement* pointers = textures.FirstChildElement("pointers"))
        for (const Word& anchor : kAnchors)
            if (const TiXmlElement* pointer = pointers->FirstChildElement(anchor.text))
                loadPointerSettings(*pointer, anchor.value);
}

void Bubble::loadPointerSettings(const TiXmlElement& pointer, unsigned anchor)
{
    using LayoutAttributes::readOptional;
    // A reference to the core's own record, so the writes below take effect in place. Anchors come
    // from kAnchors and stay within 0 to 7, which keeps them off the core's spare record.
    Core::PointerSettings& settings = getBubbleCore().modPointerSettings(anchor);
    if (const std::optional<std::string> text = readOptional<std::string>(pointer, "align_hor"))
    {
        if (const Word* word = findWord(kHorizontal, *text))
            settings.alignHor = Core::HorizontalAlignment(word->value);
        else
            ORB_LOG_ERROR("Invalid bubble pointer horizontal alignment: \"%s\"", text->c_str());
    }
    if (const std::optional<std::string> text = readOptional<std::string>(pointer, "align_vert"))
    {
        if (const Word* word = findWord(kVertical, *text))
            settings.alignVert = Core::VerticalAlignment(word->value);
        else
            ORB_LOG_ERROR("Invalid bubble pointer vertical alignment: \"%s\"", text->c_str());
    }
    // An absent attribute keeps the present value: with only offset_x="5" on a fresh record,
    // offsetX becomes 5 and offsetZ stays 0.01.
    settings.offsetX = readOptional<int32_t>(pointer, "offset_x").value_or(settings.offsetX);
    settings.offsetY = readOptional<int32_t>(pointer, "offset_y").value_or(settings.offsetY);
    settings.offsetZ = readOptional<float>(pointer, "offset_z").value_or(settings.offsetZ);
    settings.pivotX = readOptional<int32_t>(pointer, "pivot_x").value_or(settings.pivotX);
    settings.pivotY = readOptional<int32_t>(pointer, "pivot_y").value_or(settings.pivotY);
    // Raised unconditionally, since the core isn't told about writes made through the reference.
    raiseNeedsRefresh();
}

void Bubble::updateImpl(float seconds, bool refresh)
{
    RenderableWidget::updateImpl(seconds, refresh);
    if (refresh)
        refreshNow();
}

// The whole layout once more, so the bubble is measured against widgets and
// nodes that are up to date.
void Bubble::refreshNow()
{
    // Zero seconds brings positions up to date without letting time pass. The core must come last,
    // because it measures what the two updates leave behind. The walk starts at the root, so each
    // refresh costs more than this one bubble.
    GuiManager& manager = getGuiManager();
    manager.getRootWidget().update(0.0f, false);
    manager.getScene().update(0.0f);
    getBubbleCore().refresh();
}
}
