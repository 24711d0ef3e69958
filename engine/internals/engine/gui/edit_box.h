#pragma once

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/text_layout.h"

#include <cstdint>
#include <optional>
#include <string>

class SceneText;

namespace Gui
{
// A field the player types into: one or several lines of text in a font,
// with a blinking caret, caret keys, an alphabet of accepted characters, an
// optional character limit and a fit rule that refuses what would overflow
// a fixed size. While focused it switches the system keyboard layout to its
// manager's. Layout element "editbox".
class EditBox : public Widget
{
public:
    EditBox(GuiManager& manager, const std::optional<CrcString>& id);
    ~EditBox() override;

    std::optional<WidgetType> getWidgetType() const override { return WT_EditBox; }
    bool isPointInside(int x, int y) const override;
    bool onLeftButtonDown(int x, int y) override;
    bool onKeyDown(int keyCode) override;
    bool onChar(int character) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void onKeyboardLayoutChangeImpl(const std::string& oldLayout, const std::string& newLayout) override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    // Removes characters before the caret until the text fits the box.
    void validateText();
    // Line count, the caret's line and the caret targets of Up and Down.
    void refreshTextLinesInfo();

    const std::wstring& getText() const { return text_; }
    unsigned getCursorPos() const { return cursorPos_; }
    unsigned getNumTextLines() const { return numTextLines_; }
    unsigned getCurrentLine() const { return currentLine_; }
    bool isFocused() const { return focused_; }
    const std::wstring& getAlphabet() const { return alphabet_; }
    Font* getFont() const { return font_.get(); }
    std::uint32_t getColor() const { return colour_; }
    TextAlignHor getHorAlignment() const { return horAlign_; }
    TextAlignVert getVertAlignment() const { return vertAlign_; }
    float getIntervalMul() const { return intervalMul_; }
    bool isMultiline() const { return multiline_; }
    const std::optional<unsigned>& getMaxNumChars() const { return maxNumChars_; }
    SceneText& getTextNode() const;
    SceneText& getCaretNode() const { return *caret_; }

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    void loadText(const TiXmlElement& text, const std::string& layoutPath);
    bool moveCaret(unsigned position);
    bool insertCharacter(wchar_t character);
    void removeCharacter(unsigned index);
    void notifyChange();
    float lineHeight() const;
    std::optional<float> fixedWidth() const;
    unsigned nearestOnLine(const std::wstring& text, const LineInfo& line, std::optional<float> maxWidth) const;

    SceneText* caret_;
    std::wstring alphabet_;
    FontPtr font_;
    std::uint32_t colour_ = 0xFF000000u;
    TextAlignHor horAlign_ = TAH_Left;
    TextAlignVert vertAlign_ = TAV_Top;
    float intervalMul_ = 1.0f;
    bool multiline_ = false;
    std::optional<unsigned> maxNumChars_;
    std::wstring text_;
    unsigned numTextLines_ = 1;
    unsigned cursorPos_ = 0;
    unsigned currentLine_ = 0;
    unsigned upTarget_ = 0;
    unsigned downTarget_ = 0;
    bool columnMoved_ = true;
    float rememberedColumn_ = 0.0f;
    bool focused_ = false;
    std::string savedKeyboardLayout_;
};
}
