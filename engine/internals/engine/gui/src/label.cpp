/*
 * Implements the text widget, which shows either a fixed string or the translation of a key.
 * Setters store the new value and ask for a refresh; the next refreshing update writes font,
 * spacing, alignment, text and colour to the scene's text node. The node is owned by a text core
 * that the constructors pass to the base class, and the other methods reach it through that core.
 */
#include "engine/internals/engine/gui/label.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_widget_core_text.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>

namespace Gui
{
namespace
{
const WidgetFactory::Registration labelRegistration("label", &WidgetFactory::create<Label>);

// A label without an id gives its core an empty name.
std::string nameOf(const std::optional<CrcString>& id)
{
    return id ? id->text : std::string();
}

// Opaque black when the attribute is absent or unreadable.
std::uint32_t readColour(const TiXmlElement& element, const char* name)
{
    return LayoutAttributes::colourOr(TiXmlExt::attributeText(&element, name), LayoutAttributes::kOpaqueBlack);
}
} // namespace

Label::Label(GuiManager& manager, const std::optional<CrcString>& id)
    : RenderableWidget(manager, id, new RenderableWidgetCoreText(nameOf(id), manager.getScene()))
{
}

// Wraps a text node that already exists, where the other constructor leaves the node to the core.
Label::Label(GuiManager& manager, const std::optional<CrcString>& id, SceneText& node)
    : RenderableWidget(manager, id, new RenderableWidgetCoreText(nameOf(id), manager.getScene(), &node))
{
}

RenderableWidgetCoreText& Label::getTextCore() const
{
    // The static cast relies on both constructors handing a RenderableWidgetCoreText to the base
    // class. A constructor that passes another core would make it undefined.
    return static_cast<RenderableWidgetCoreText&>(getCore());
}

SceneText& Label::getTextNode() const
{
    return getTextCore().getTextNode();
}

void Label::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // Template first, then the element, so that the element's own values win.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
    loadXml(element, layoutPath);

    if (const TiXmlElement* align = element.FirstChildElement("align"))
    {
        const std::string hor = TiXmlExt::readAttr<std::string>(align, "hor", "");
        const std::string vert = TiXmlExt::readAttr<std::string>(align, "vert", "");
        // An attribute that is missing or empty keeps the current alignment of its axis, which a
        // template may have set.
        setAlignment(hor.empty() ? horAlign_ : LayoutAttributes::horizontalAlignment(hor),
                     vert.empty() ? vertAlign_ : LayoutAttributes::verticalAlignment(vert));
    }
    if (const TiXmlElement* text = element.FirstChildElement("text"))
        loadText(*text, layoutPath);
}

// Attributes that are absent leave their setting alone, but the text itself is always set: an
// empty <text> element sets an empty key.
void Label::loadText(const TiXmlElement& text, const std::string& layoutPath)
{
    if (const char* font = TiXmlExt::attributeText(&text, "font"))
        setFont(FontMan::instance()->getFont(makeAbsoluteResourcePath(font, layoutPath)));
    if (TiXmlExt::attributeText(&text, "draw_border"))
    {
        // The border colour is read only together with "draw_border"; on its own it has no effect.
        const std::uint32_t borderColour = readColour(text, "border_color");
        setDrawBorder(TiXmlExt::readAttrChecked<bool>(&text, "draw_border"), borderColour);
    }
    if (TiXmlExt::attributeText(&text, "color"))
        setColor(readColour(text, "color"));
    if (TiXmlExt::attributeText(&text, "interval_mul"))
        setLineIntervalMul(TiXmlExt::readAttrChecked<float>(&text, "interval_mul"));
    // The text of a layout is always a localisation key.
    const char* key = text.GetText();
    setTextId(key ? key : "");
}

// Switches the label to a key. The same key again is ignored, but a key set after a fixed text
// always counts as a change, even if it equals an older one, because setText() turned textIsKey_
// off.
void Label::setTextId(const std::string& key)
{
    if (textIsKey_ && key == key_)
        return;
    textIsKey_ = true;
    key_ = key;
    // Given to the core at once, not only at the next refresh; updateImpl() translates the key
    // again.
    getTextCore().setText(getGuiManager().getLocalizer().localize(key_));
    raiseNeedsRefresh();
}

// Switches the label to a fixed text and drops the key, so a later refresh does not bring the
// translation back.
void Label::setText(const std::wstring& text)
{
    if (!textIsKey_ && text == text_)
        return;
    textIsKey_ = false;
    key_.clear();
    text_ = text;
    getTextCore().setText(text_);
    raiseNeedsRefresh();
}

void Label::setDrawBorder(bool draw, std::uint32_t borderColour)
{
    SceneText& node = getTextNode();
    if (node.getDrawBorders() == draw)
        return;
    node.setDrawBorders(draw);
    node.setBorderColor(borderColour);
    raiseNeedsRefresh();
}

void Label::setFont(FontPtr font)
{
    if (font != font_)
    {
        font_ = std::move(font);
        raiseNeedsRefresh();
    }
}

void Label::setColor(std::uint32_t colour)
{
    storeAndRefresh(colour_, colour);
}

void Label::setAlignment(TextAlignHor horizontal, TextAlignVert vertical)
{
    if (horizontal != horAlign_ || vertical != vertAlign_)
    {
        horAlign_ = horizontal;
        vertAlign_ = vertical;
        raiseNeedsRefresh();
    }
}

void Label::setLineIntervalMul(float factor)
{
    storeAndRefresh(lineIntervalMul_, factor);
}

void Label::updateImpl(float seconds, bool refresh)
{
    RenderableWidgetCoreText& core = getTextCore();
    if (refresh)
    {
        // Done before the base class updates, so that it already works with a core set to
        // automatic size.
        if (isAutoWidth())
            core.setAutoWidth();
        if (isAutoHeight())
            core.setAutoHeight();
    }
    RenderableWidget::updateImpl(seconds, refresh);
    // Without a font nothing is written to the node. The values stay in the members and reach it
    // at the first refresh after setFont(), which asks for one.
    if (!refresh || !font_)
        return;

    SceneText& node = core.getTextNode();
    core.setFont(font_);
    // Writes back the node's own text and colour only to change the line spacing. The calls below
    // read that spacing from the node when they set the final text and colour.
    node.setWideText(node.getText(), node.getColor(), lineIntervalMul_);
    node.setAlignment(horAlign_, vertAlign_);
    // Asked again each time, so a new localizer shows at the next refresh.
    if (textIsKey_)
        node.setWideText(getGuiManager().getLocalizer().localize(key_), colour_, node.getInterval());
    else
        node.setWideText(text_, colour_, node.getInterval());
}
}
