#pragma once

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/text_layout.h"

#include <cstdint>
#include <optional>
#include <string>

class SceneText;

namespace Gui
{
class RenderableWidgetCoreText;

// A drawn text, given as a localisation key or as ready text, in a font, a
// colour, an alignment and a line spacing. Nothing is drawn without a font;
// the text reaches the node at the widget's next refresh. Layout element "label".
class Label : public RenderableWidget
{
public:
    Label(GuiManager& manager, const std::optional<CrcString>& id);
    // Shows its text through a node made by the caller.
    Label(GuiManager& manager, const std::optional<CrcString>& id, SceneText& node);

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    // The localizer's text for the key; asked again at every refresh.
    void setTextId(const std::string& key);
    void setText(const std::wstring& text);
    // Ignored, colour included, while the node's flag already equals draw.
    void setDrawBorder(bool draw, std::uint32_t borderColour);
    void setFont(FontPtr font);
    void setColor(std::uint32_t colour);
    void setAlignment(TextAlignHor horizontal, TextAlignVert vertical);
    void setLineIntervalMul(float factor);

    Font* getFont() const { return font_.get(); }
    std::uint32_t getColor() const { return colour_; }
    bool isTextKey() const { return textIsKey_; }
    const std::string& getTextKey() const { return key_; }
    const std::wstring& getText() const { return text_; }
    TextAlignHor getHorAlignment() const { return horAlign_; }
    TextAlignVert getVertAlignment() const { return vertAlign_; }
    float getLineIntervalMul() const { return lineIntervalMul_; }
    SceneText& getTextNode() const;

protected:
    void updateImpl(float seconds, bool refresh) override;
    RenderableWidgetCoreText& getTextCore() const;

private:
    void loadText(const TiXmlElement& text, const std::string& layoutPath);

    FontPtr font_;
    std::uint32_t colour_ = 0xFF000000u;
    bool textIsKey_ = false;
    std::string key_;
    std::wstring text_;
    TextAlignHor horAlign_ = TAH_Center;
    TextAlignVert vertAlign_ = TAV_Center;
    float lineIntervalMul_ = 1.0f;
};
}
