/*
 * Implements a text field that edits text_ at cursorPos_ and draws it through a scene text node
 * with a child node as caret. onKeyDown() handles movement and Delete, onChar() handles typed
 * characters and Backspace. Typed text passes through validateText(), which takes back what does
 * not fit. Edits only change members and request a refresh; updateImpl() later copies them to the
 * scene nodes. Up and Down rely on line data that refreshTextLinesInfo() recomputes on demand.
 * While focused, the box switches the desktop's keyboard layout and puts the saved one back
 * afterwards.
 */
#include "engine/internals/engine/gui/edit_box.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/platform_specific.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace Gui
{
namespace
{
const WidgetFactory::Registration editBoxRegistration("editbox", &WidgetFactory::create<EditBox>);

constexpr const char* kEditBoxClassName = "Gui::EditBox";
// The caret is shown for the first half of each period: at 1.1 s the remainder is 0.1 and it is
// on, at 1.3 s it is 0.3 and it is off.
constexpr float kBlinkPeriod = 0.5f;
constexpr float kBlinkOnTime = 0.25f;

// These codes reach onKeyDown(), while those in Character reach onChar(). The two must not be
// mixed: 46 is Delete here but a full stop as a character.
enum Key : int
{
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyDelete = 46,
};

enum Character : int
{
    CharBackspace = 8,
    CharEnter = 13,
};

constexpr wchar_t kLineBreak = L'\n';

SceneText* createTextNode(GuiManager& manager, const std::optional<CrcString>& id)
{
    return manager.getScene().createText(id ? *id : CrcString(""));
}

// Without a frame timer the time stays 0, which falls in the visible part of the blink, so the
// caret is steady.
float frameTime()
{
    const Timer* timer = Timer::frameTimer();
    return timer ? timer->getTotalTime() : 0.0f;
}
} // namespace

// The caret is a child of the text node, so the position set in updateImpl() is relative to the
// text. The alphabet starts as the manager's and may be replaced in load().
EditBox::EditBox(GuiManager& manager, const std::optional<CrcString>& id)
    : Widget(manager, id, createTextNode(manager, id)),
      caret_(manager.getScene().createText(CrcString("editbox_cursor"))), alphabet_(manager.getEffectiveAlphabet())
{
    SceneText& node = getTextNode();
    node.setAlignment(TAH_Left, TAV_Top);
    node.attachChild(*caret_);
}

SceneText& EditBox::getTextNode() const
{
    // The cast holds because the constructor hands Widget a SceneText as its node.
    return static_cast<SceneText&>(getSceneNode());
}

void EditBox::load(const TiXmlElement& element, const std::string& layoutPath)
{
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);

    if (const TiXmlElement* align = element.FirstChildElement("align"))
    {
        const std::string hor = TiXmlExt::readAttr<std::string>(align, "hor", "");
        const std::string vert = TiXmlExt::readAttr<std::string>(align, "vert", "");
        // An attribute that is absent or empty leaves the present alignment alone.
        if (!hor.empty())
            storeAndRefresh(horAlign_, LayoutAttributes::horizontalAlignment(hor));
        if (!vert.empty())
            storeAndRefresh(vertAlign_, LayoutAttributes::verticalAlignment(vert));
    }
    if (const TiXmlElement* text = element.FirstChildElement("text"))
        loadText(*text, layoutPath);
    if (const TiXmlElement* alphabet = element.FirstChildElement("alphabet"))
        storeAndRefresh(alphabet_, PhysFsExt::utf8ToWString(TiXmlExt::attributeTextChecked(alphabet, "chars")));
    if (const TiXmlElement* material = element.FirstChildElement("material"))
    {
        const char* source = TiXmlExt::attributeTextChecked(material, "src");
        boost::intrusive_ptr<Material> loaded =
            MaterialMan::instance()->loadResource(makeAbsoluteResourcePath(source, layoutPath));
        // If the material does not load, the node keeps the one it has.
        if (loaded)
            getTextNode().setMaterial(*loaded);
    }
}

void EditBox::loadText(const TiXmlElement& text, const std::string& layoutPath)
{
    using LayoutAttributes::readOptional;
    if (const char* font = TiXmlExt::attributeText(&text, "font"))
        storeAndRefresh(font_, FontMan::instance()->getFont(makeAbsoluteResourcePath(font, layoutPath)));
    if (const char* colour = TiXmlExt::attributeText(&text, "color"))
        storeAndRefresh(colour_, LayoutAttributes::colourOr(colour, LayoutAttributes::kOpaqueBlack));
    if (const auto interval = readOptional<float>(text, "interval_mul"))
        storeAndRefresh(intervalMul_, *interval);
    if (const auto multiline = readOptional<bool>(text, "multiline"))
        storeAndRefresh(multiline_, *multiline);
    if (const auto maxChars = readOptional<unsigned>(text, "max_num_chars"))
        storeAndRefresh(maxNumChars_, std::optional<unsigned>(*maxChars));
}

// Needs a font, so callers check font_ first. A font line height of 20 with a font multiplier of
// 1.2 and intervalMul_ of 1.5 gives 36.
float EditBox::lineHeight() const
{
    return font_->getLineHeight() * font_->getLineIntervalMul() * intervalMul_;
}

// An empty result means that the width follows the text and sets no limit.
std::optional<float> EditBox::fixedWidth() const
{
    return isAutoWidth() ? std::nullopt : std::optional<float>(float(getWidth()));
}

// Deletes characters before the caret, one at a time, until the text meets the length limit and
// the fixed sizes. With a limit of 5, typing x at position 2 of "hello" gives "hexllo" with the
// caret at 3; one pass removes the x and returns the caret to 2.
void EditBox::validateText()
{
    if (isAutoWidth() && isAutoHeight() && !maxNumChars_)
        return;
    while (!text_.empty())
    {
        bool fits = !maxNumChars_ || text_.length() <= *maxNumChars_;
        // Without a font nothing can be measured: only the limit applies.
        if (fits && font_)
        {
            const float height = lineHeight();
            const Vector2 size = font_->measureText(text_, false, nullptr, float(getWidth()), height);
            const Vector2 end = font_->getCharPosition(text_, unsigned(text_.length()), TAH_Left, fixedWidth(), height);
            // In a single-line box the end of the text must still lie at height 0, so wrapping
            // onto a second line counts as not fitting.
            fits = (multiline_ || end.y == 0.0f) && (isAutoWidth() || size.x <= float(getWidth())) &&
                   (isAutoHeight() || size.y <= float(getHeight()));
            // With both sizes fixed, the caret itself must also fit below the top of the last
            // line.
            if (fits && !isAutoWidth() && !isAutoHeight())
                fits = caret_->getHeight() + end.y < float(getHeight());
        }
        if (fits)
            break;
        // Only a font or size changed after typing gets here; nothing lies before the start.
        ORB_CHECK(cursorPos_ > 0);
        // Stops the loop with the text still too long, as going on would wrap the unsigned
        // position below zero.
        if (cursorPos_ == 0)
            break;
        --cursorPos_;
        text_.erase(cursorPos_, 1);
    }
    ORB_CHECK(cursorPos_ <= text_.length());
}

// Finds the caret position on a line whose x is closest to rememberedColumn_. The end is included,
// so the caret can stand after the last character. On a tie the earlier one wins: with positions
// at 30 and 40 and a remembered 35, it picks 30.
unsigned EditBox::nearestOnLine(const std::wstring& text, const LineInfo& line, std::optional<float> maxWidth) const
{
    unsigned nearest = line.first;
    float best = std::numeric_limits<float>::infinity();
    for (unsigned index = line.first; index <= line.first + line.count; ++index)
    {
        const float distance =
            std::fabs(font_->getCharPosition(text, index, TAH_Left, maxWidth, lineHeight()).x - rememberedColumn_);
        if (distance < best)
        {
            best = distance;
            nearest = index;
        }
    }
    return nearest;
}

void EditBox::refreshTextLinesInfo()
{
    // With one line and the caret on it, Up and Down find nowhere to go and never ask the missing
    // font.
    if (!font_)
    {
        numTextLines_ = 1;
        currentLine_ = 0;
        upTarget_ = 0;
        downTarget_ = 0;
        return;
    }
    const std::optional<float> maxWidth = fixedWidth();
    std::vector<LineInfo> lines;
    font_->measureText(text_, false, &lines, maxWidth, lineHeight());
    // Empty text still needs a line for the caret, and so does the place after a final line break:
    // "ab\n" gets an empty line starting at 3.
    if (lines.empty() || text_.empty() || text_.back() == kLineBreak)
        lines.push_back(LineInfo{unsigned(text_.length()), 0, 0.0f});
    numTextLines_ = unsigned(lines.size());
    ORB_CHECK(numTextLines_ > 0);

    currentLine_ = 0;
    for (unsigned line = 0; line < numTextLines_; ++line)
        if (lines[line].first <= cursorPos_)
            currentLine_ = line;

    // The column is measured anew only when flagged. Vertical moves do not set the flag, so
    // passing through a short line does not lose the original column.
    if (columnMoved_)
    {
        rememberedColumn_ = font_->getCharPosition(text_, cursorPos_, TAH_Left, maxWidth, lineHeight()).x;
        columnMoved_ = false;
    }
    upTarget_ = currentLine_ > 0 ? nearestOnLine(text_, lines[currentLine_ - 1], maxWidth) : cursorPos_;
    downTarget_ =
        currentLine_ + 1 < numTextLines_ ? nearestOnLine(text_, lines[currentLine_ + 1], maxWidth) : cursorPos_;
}

bool EditBox::moveCaret(unsigned position)
{
    if (position == cursorPos_)
        return false;
    cursorPos_ = position;
    raiseNeedsRefresh();
    return true;
}

void EditBox::notifyChange()
{
    getGuiManager().onWidgetChange(*this, WT_EditBox);
}

// The index must not exceed the text length. The caret is the caller's business: Backspace moves
// it back first, Delete leaves it.
void EditBox::removeCharacter(unsigned index)
{
    text_.erase(index, 1);
    raiseNeedsRefresh();
    notifyChange();
}

bool EditBox::onKeyDown(int keyCode)
{
    const unsigned length = unsigned(text_.length());
    switch (keyCode)
    {
    // End and Home go to the ends of the whole text, not of the current line.
    case KeyEnd:
        moveCaret(length);
        columnMoved_ = true;
        return true;
    case KeyHome:
        moveCaret(0);
        columnMoved_ = true;
        return true;
    case KeyLeft:
        moveCaret(cursorPos_ > 0 ? cursorPos_ - 1 : 0);
        columnMoved_ = true;
        return true;
    case KeyRight:
        moveCaret(cursorPos_ < length ? cursorPos_ + 1 : length);
        columnMoved_ = true;
        return true;
    case KeyUp:
        // The line data may be stale after edits or moves, so it is recomputed before the target
        // is used.
        refreshTextLinesInfo();
        if (currentLine_ > 0)
        {
            moveCaret(upTarget_);
            --currentLine_;
        }
        return true;
    case KeyDown:
        refreshTextLinesInfo();
        if (currentLine_ + 1 < numTextLines_)
        {
            moveCaret(downTarget_);
            ++currentLine_;
        }
        return true;
    case KeyDelete:
        if (cursorPos_ < length)
        {
            // Set beforehand, because removeCharacter() ends with the notice to the manager.
            columnMoved_ = true;
            removeCharacter(cursorPos_);
        }
        return true;
    default:
        return false;
    }
}

bool EditBox::onChar(int character)
{
    if (character == CharBackspace)
    {
        if (cursorPos_ > 0 && cursorPos_ <= text_.length())
        {
            --cursorPos_;
            removeCharacter(cursorPos_);
        }
        return true;
    }
    // Enter skips the alphabet check, and a single-line box leaves it unhandled.
    if (character == CharEnter)
        return multiline_ && insertCharacter(kLineBreak);
    if (alphabet_.find(wchar_t(character)) == std::wstring::npos)
        return false;
    return insertCharacter(wchar_t(character));
}

// Inserts first and lets validateText() take it back. If the text ends up as before, nobody is
// notified, yet the key still counts as handled.
bool EditBox::insertCharacter(wchar_t character)
{
    const std::wstring before = text_;
    text_.insert(cursorPos_, 1, character);
    ++cursorPos_;
    validateText();
    if (text_ != before)
    {
        columnMoved_ = true;
        raiseNeedsRefresh();
        notifyChange();
    }
    return true;
}

bool EditBox::isPointInside(int x, int y) const
{
    if (!font_)
        return false;
    int left = 0;
    int top = 0;
    // Positions are relative to the parent, so they are summed up to the root.
    for (const Widget* widget = this; widget; widget = widget->getParent())
    {
        left += widget->getX();
        top += widget->getY();
    }
    const int width = isAutoWidth() ? int(getTextNode().getWidth()) : getWidth();
    const int ascender = int(font_->getAscender());
    // With top at 100, an ascender of 16 and a height of 20, y from 84 to 104 is a hit.
    const int height = int(font_->getLineHeight() * font_->getLineIntervalMul());
    // Only the first line's band answers.
    return left <= x && x <= left + width && top - ascender <= y && y <= top - ascender + height;
}

bool EditBox::onLeftButtonDown(int, int)
{
    getGuiManager().setFocusedWidget(this);
    raiseNeedsRefresh();
    return true;
}

// The manager forgets a dying widget without telling it of the lost focus;
// the desktop must not keep the layout this box switched to.
EditBox::~EditBox()
{
    if (focused_)
        PlatformSpecific::setKeyboardLayout(savedKeyboardLayout_);
}

void EditBox::onFocusGained()
{
    ORB_CHECK(!focused_);
    focused_ = true;
    // The old layout must be read before the next line replaces it, as onFocusLost() and the
    // destructor restore it.
    savedKeyboardLayout_ = PlatformSpecific::getKeyboardLayout();
    PlatformSpecific::setKeyboardLayout(getGuiManager().getEffectiveKeyboardLayout());
    raiseNeedsRefresh();
}

void EditBox::onFocusLost()
{
    ORB_CHECK(focused_);
    focused_ = false;
    PlatformSpecific::setKeyboardLayout(savedKeyboardLayout_);
    raiseNeedsRefresh();
}

void EditBox::onKeyboardLayoutChangeImpl(const std::string&, const std::string& newLayout)
{
    ORB_CHECK(getGuiManager().getEffectiveKeyboardLayout() == newLayout);
    // Only the focused box touches the desktop's layout; another one picks up the new layout when
    // it gains the focus.
    if (focused_ && !PlatformSpecific::setKeyboardLayout(newLayout))
        ORB_LOG_ERROR("%s: failed to set keyboard layout \"%s\"!", kEditBoxClassName, newLayout.c_str());
}

void EditBox::updateImpl(float seconds, bool refresh)
{
    Widget::updateImpl(seconds, refresh);
    SceneText& node = getTextNode();
    ORB_CHECK(!isVisible() || node.isVisible());
    ORB_CHECK(caret_);

    // A size that follows the content is taken from the node every frame, so
    // such a box refreshes on every frame.
    if (isAutoWidth())
    {
        if (refresh)
            node.setAutoWidth(true);
        // The fraction is cut off: a node width of 120.7 is stored as 120.
        storeWidth(int(node.getWidth()));
        raiseNeedsRefresh();
    }
    else if (refresh)
    {
        node.setWidth(float(getWidth()));
    }
    if (isAutoHeight())
    {
        if (refresh)
            node.setAutoHeight(true);
        storeHeight(int(node.getHeight()));
        raiseNeedsRefresh();
    }
    else if (refresh)
    {
        node.setHeight(float(getHeight()));
    }

    if (refresh && font_)
    {
        node.setFont(font_);
        node.setWideText(node.getText(), node.getColor(), intervalMul_);
        node.setAlignment(horAlign_, vertAlign_);
        node.setWideText(text_, colour_, node.getInterval());
        caret_->setFont(font_);
        caret_->setWideText(L"|", colour_, caret_->getInterval());
        // The caret uses the same alignment and line height as the text, so it stays on its
        // character when the text is centred or right-aligned.
        const Vector2 position = font_->getCharPosition(text_, cursorPos_, horAlign_, float(getWidth()), lineHeight());
        caret_->setPosition(Vector3(position.x, position.y, 0.0f));
    }

    // This is outside the refresh branch because blinking goes on while nothing else changes.
    const bool blinkOn = std::fmod(frameTime(), kBlinkPeriod) < kBlinkOnTime;
    caret_->setVisible(getGuiManager().getFocusedWidget() == this && blinkOn);
}
}
