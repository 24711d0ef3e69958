// Edit boxes driven through their manager's key and mouse entry points:
// caret keys, the alphabet, the character limit, the fit rule, moving
// between lines, the caret's blink and the keyboard layout while focused.
#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/edit_box.h"
#include "engine/internals/engine/gui/gui_types.h"
#include "engine/internals/engine/gui/platform_specific.h"
#include "engine/internals/engine/gui/tests/label_test_world.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "platform/system/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

using Gui::EditBox;

namespace
{
// Runs during static initialization, before the tests start. GoogleTest takes ownership of the
// world and calls its SetUp and TearDown around the whole run.
const auto* const world = ::testing::AddGlobalTestEnvironment(new LabelWorld);

// An attribute to paste into a text element, with no space at either end, so what follows it must
// bring its own. A box built without it has no font.
constexpr const char* kFont = R"(font="/engine/fonts/system")";

// A frame timer whose total time the test sets.
class SetTimer : public Timer
{
public:
    void reset() override { total = 0.0f; }
    float getTotalTime() const override { return total; }
    float tick() override { return 0.0f; }
    float total = 0.0f;
};

class EditBoxTest : public LabelTest
{
protected:
    // Takes out the timer that the blink test installs, so that later tests do not run on its
    // clock.
    ~EditBoxTest() override { Timer::setFrameTimer(nullptr); }

    // A screen with the box "e", focused, one frame drawn, its changes counted.
    EditBox& open(const std::string& element)
    {
        // A second call replaces the screen, so a box reference from an earlier call dangles
        // afterwards. The old manager is destroyed here, before callback_ is replaced below, and
        // so does not outlive the callback registered with it.
        manager_ = loadScreen(element);
        EXPECT_EQ(errors(), std::vector<std::string>());
        EditBox& box = find<EditBox>(*manager_, "e");
        callback_ = std::make_unique<GuiTest::RecordingCallback>(log_);
        manager_->addWidgetEventCallback(CrcString("e"), *callback_, false);
        manager_->setFocusedWidget(&box);
        manager_->update(0.0f);
        return box;
    }

    // Words: "t:abc" types characters, "c:13" sends a character code,
    // "k:37" presses a key. Answers whether each event was used, "1" or "0".
    std::string play(const std::string& script)
    {
        // Gets one digit per event, not per word: "t:ab k:37 t:x" gives four. Words end at
        // whitespace, so a space has to be sent as "c:32".
        std::string used;
        std::istringstream words(script);
        for (std::string word; words >> word;)
        {
            const std::string argument = word.substr(2);
            if (word[0] == 't')
                for (const wchar_t character : PhysFsExt::utf8ToWString(argument.c_str()))
                    used += send(Gui::KET_Char, int(character));
            else
                used += send(word[0] == 'c' ? Gui::KET_Char : Gui::KET_KeyDown, std::stoi(argument));
        }
        return used;
    }

    // open does not clear log_, so a test that loops over cases has to do it, or the counts add up
    // from case to case.
    size_t changes() const { return size_t(std::count(log_.begin(), log_.end(), "cb changed e")); }

    static float textWidth(const std::wstring& text) { return systemFont()->measureText(text, false).x; }
    static float lineHeight() { return systemFont()->getLineHeight() * systemFont()->getLineIntervalMul(); }

    std::unique_ptr<Gui::GuiManager> manager_;

private:
    // Each event gets its own update, so a script behaves like keys that arrive in separate
    // frames.
    char send(int type, int code)
    {
        const bool used = manager_->onKeyEvent(type, code);
        manager_->update(0.0f);
        return used ? '1' : '0';
    }

    std::unique_ptr<GuiTest::RecordingCallback> callback_;
};

std::string fixedBox(const std::string& textAttributes, int width, int height)
{
    return R"(<editbox id="e"><size width=")" + std::to_string(width) + R"(" height=")" + std::to_string(height) +
           R"("/><text )" + textAttributes + "/></editbox>";
}

struct KeyCase
{
    const char* what;
    const char* children;
    const char* script;
    const wchar_t* text;
    unsigned caret;
    const char* used;
    size_t changes;
};

TEST_F(EditBoxTest, KeysCharactersAlphabetAndLimit)
{
    // In the first row "ab" leaves the caret at 2, key 37 moves it to 1 and x goes in there:
    // "axb", caret 2, four events used but three changes. In "backspace and delete inside" code 8
    // removes c, 36 goes to the start and 46 removes a, so four insertions and two removals make 6
    // changes. A character outside the alphabet answers 0; one refused by the limit answers 1, yet
    // causes no change callback.
    const KeyCase cases[] = {
        {"typing in the middle", "", "t:ab k:37 t:x", L"axb", 2, "1111", 3},
        {"caret keys at the ends", "", "t:ab k:36 k:37 k:35 k:39 k:38 k:40", L"ab", 2, "11111111", 2},
        {"backspace at 0 and delete at the end", "", "t:ab k:36 c:8 k:35 k:46", L"ab", 2, "111111", 2},
        {"backspace and delete inside", "", "t:abcd k:37 c:8 k:36 k:46", L"bd", 0, "11111111", 6},
        {"other keys are not used", "", "k:65 k:13", L"", 0, "00", 0},
        {"enter in a single line", "", "t:a c:13", L"a", 1, "10", 1},
        {"enter in several lines skips the alphabet", R"(<text multiline="1"/><alphabet chars="a"/>)", "t:a c:13 t:a",
         L"a\na", 3, "111", 3},
        {"outside the alphabet", R"(<alphabet chars="aä"/>)", "t:abä", L"aä", 2, "101", 2},
        {"tab and escape are not in the default alphabet", "", "c:9 c:27 t:~", L"~", 1, "001", 1},
        {"the limit refuses the sixth", R"(<text max_num_chars="5"/>)", "t:abcdef", L"abcde", 5, "111111", 5},
        {"typing into a full text removes the new character", R"(<text max_num_chars="3"/>)", "t:abc k:36 k:39 t:x",
         L"abc", 1, "111111", 3},
        // Without a font nothing is measured: a fixed size does not refuse.
        {"no font, fixed size", R"(<size width="1" height="1"/>)", "t:abc", L"abc", 3, "111", 3},
        {"no font, fixed size and a limit", R"(<size width="1" height="1"/><text max_num_chars="2"/>)", "t:abc", L"ab",
         2, "111", 2},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        log_.clear();
        EditBox& box = open(std::string(R"(<editbox id="e">)") + c.children + "</editbox>");
        EXPECT_EQ(play(c.script), c.used);
        EXPECT_EQ(box.getText(), c.text);
        EXPECT_EQ(box.getCursorPos(), c.caret);
        EXPECT_EQ(changes(), c.changes);
    }
}

TEST_F(EditBoxTest, TheFitRuleRefusesWhatWouldOverflow)
{
    // The conversion cuts off the fraction, and the added 1 makes the box at least as wide as
    // "abc", so the fourth character is the one that would wrap.
    const int width = int(textWidth(L"abc")) + 1;
    const int tall = int(lineHeight() * 4);
    // Room for one line but not for a second, even an empty one: Enter is refused, and the b typed
    // after it joins the a.
    const int oneAndHalfLines = int(lineHeight() * 1.5f);
    const std::string multiline = std::string(kFont) + R"( multiline="1")";
    const struct
    {
        const char* what;
        std::string element;
        const char* script;
        const wchar_t* text;
        size_t changes;
    } cases[] = {
        {"a single line stops before it wraps", fixedBox(kFont, width, tall), "t:abcd", L"abc", 3},
        {"the typed character goes, not the last", fixedBox(kFont, width, tall), "t:abc k:37 t:x", L"abc", 3},
        {"a second line needs room for the caret", fixedBox(multiline, 200, oneAndHalfLines), "t:a c:13 t:b", L"ab", 2},
        {"a tall box wraps and takes more lines", fixedBox(multiline, width, tall), "t:ab c:32 t:cd c:13", L"ab cd\n",
         6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log_.clear();
        EditBox& box = open(c.element);
        // Refused characters are used all the same.
        const std::string used = play(c.script);
        EXPECT_EQ(used, std::string(used.size(), '1'));
        EXPECT_EQ(box.getText(), c.text);
        EXPECT_EQ(changes(), c.changes);
    }
}

TEST_F(EditBoxTest, TheFitRuleStopsAtTheStartOfTheText)
{
    EditBox& box = open(fixedBox(kFont, int(textWidth(L"abc")) + 1, int(lineHeight() * 4)));
    play("t:abc k:36");
    // A narrower box no longer holds the text: the new character goes, the old text stays.
    box.setWidth(2);
    // The x goes in at 0 and comes out again, which puts the caret back at 0. The old text alone
    // still does not fit, but nothing is left before the caret to remove, so the box stops there
    // and logs the failed check.
    EXPECT_EQ(play("t:x"), "1");
    EXPECT_EQ(box.getText(), L"abc");
    EXPECT_EQ(box.getCursorPos(), 0u);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("cursorPos_ > 0"));
}

// The lines "abcdef", "ab" and "abcdef" start at 0, 7 and 10, so the caret begins at 16, column 6.
// Going up, the short line clips the column to 2 and the caret lands on 7 + 2 = 9; the next step
// up is back in column 6. After key 37 the column is 5, so two steps up end at 5.
TEST_F(EditBoxTest, UpAndDownKeepTheRememberedColumn)
{
    EditBox& box = open(std::string(R"(<editbox id="e"><text multiline="1" )") + kFont + "/></editbox>");
    play("t:abcdef c:13 t:ab c:13 t:abcdef");
    ASSERT_EQ(box.getCursorPos(), 16u);
    const struct
    {
        int key;
        unsigned caret;
        unsigned line;
    } steps[] = {
        {38, 9, 1},  // the end of the short line
        {38, 6, 0},  // back to the column of the last horizontal move
        {38, 6, 0},  // nothing above the first line
        {40, 9, 1},  //
        {40, 16, 2}, //
        {40, 16, 2}, // nothing below the last line
        {37, 15, 2}, // a horizontal move renews the column
        {38, 9, 1},  //
        {38, 5, 0},  //
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(play("k:" + std::to_string(step.key)), "1");
        EXPECT_EQ(box.getCursorPos(), step.caret);
        EXPECT_EQ(box.getCurrentLine(), step.line);
    }
    EXPECT_EQ(box.getNumTextLines(), 3u);
}

// Without a font no lines are measured, so a text with a newline in it counts as one. The up key
// is still used, but the caret stays at 5, the end of the text.
TEST_F(EditBoxTest, LineInformationWithoutAFontIsOneEmptyLine)
{
    EditBox& box = open(R"(<editbox id="e"><text multiline="1"/></editbox>)");
    play("t:ab c:13 t:cd");
    EXPECT_EQ(play("k:38"), "1");
    EXPECT_EQ(box.getCursorPos(), 5u);
    EXPECT_EQ(box.getNumTextLines(), 1u);
}

TEST_F(EditBoxTest, TheCaretBlinksOnlyWhileFocused)
{
    auto timer = std::make_unique<SetTimer>();
    // Taken before the pointer is moved away; the move changes the owner and not the address, so
    // clock stays valid while the timer is installed.
    SetTimer& clock = *timer;
    Timer::setFrameTimer(std::move(timer));
    EditBox& box = open(std::string(R"(<editbox id="e"><text )") + kFont + "/></editbox><box id=\"other\"/>");
    // The caret shows during the first quarter second of each half second: 0.24 is visible, 0.26
    // is not, and 7.3 is 14 half seconds plus 0.3, so hidden. The last two times would be visible
    // ones, so there it is the lost focus that hides it.
    const struct
    {
        float time;
        bool focused;
        bool visible;
    } frames[] = {
        {0.1f, true, true},  {0.24f, true, true}, {0.26f, true, false}, {0.49f, true, false},
        {0.51f, true, true}, {7.3f, true, false}, {0.1f, false, false}, {0.6f, false, false},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        clock.total = frame.time;
        manager_->setFocusedWidget(frame.focused ? static_cast<Gui::Widget*>(&box) : &find(*manager_, "other"));
        manager_->update(0.0f);
        EXPECT_EQ(box.getCaretNode().isVisible(), frame.visible);
    }
}

// Starts each test from the same three installed layouts. "00000411" is not among them, which is
// why setting it fails below.
class EditBoxLayoutTest : public EditBoxTest
{
protected:
    EditBoxLayoutTest()
    {
        Platform::KeyboardLayouts::reset();
        Platform::KeyboardLayouts::setInstalledLayouts({"00000409", "00000407", "00000419"});
    }
    ~EditBoxLayoutTest() override
    {
        // The default layout is static, so a value set by one test would otherwise reach the next.
        Gui::GuiManager::setDefaultKeyboardLayout("");
        Platform::KeyboardLayouts::reset();
    }
};

TEST_F(EditBoxLayoutTest, AClickOnTheFirstLineTakesTheFocusAndItsLayout)
{
    EditBox& box = open(std::string(R"(<editbox id="e"><position x="100" y="200"/><text multiline="1" )") + kFont +
                        "/></editbox>");
    play("t:ab");
    manager_->setFocusedWidget(nullptr);
    manager_->setKeyboardLayout(std::string("00000407"));
    // The y of 200 is the baseline of the first line, so the band that can be hit starts one
    // ascender higher. With an ascender of 12 and a height of 15 it would start at 188: a click at
    // 189 hits, one at 205 misses.
    const int ascender = int(systemFont()->getAscender());
    const int height = int(lineHeight());

    // Below the first line's band nothing is hit.
    manager_->onMouseEvent(Gui::MET_LeftButtonDown, 101, 200 - ascender + height + 2, 0);
    EXPECT_FALSE(box.isFocused());
    manager_->onMouseEvent(Gui::MET_LeftButtonDown, 101, 200 - ascender + 1, 0);
    EXPECT_TRUE(box.isFocused());
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000407");

    manager_->setFocusedWidget(nullptr);
    EXPECT_FALSE(box.isFocused());
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000409");
}

TEST_F(EditBoxLayoutTest, ANewDefaultLayoutReachesTheFocusedBox)
{
    // This manager has no layout of its own, so it follows the default, and a new default is
    // passed on to the focused box at once.
    EditBox& box = open(std::string(R"(<editbox id="e"><text )") + kFont + "/></editbox>");
    ASSERT_TRUE(box.isFocused());
    Gui::GuiManager::setDefaultKeyboardLayout("00000419");
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000419");

    Gui::GuiManager::setDefaultKeyboardLayout("00000411");
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000419");
    EXPECT_EQ(errors(), std::vector<std::string>{"Gui::EditBox: failed to set keyboard layout \"00000411\"!"});

    // The layout in force before the focus came back when it goes.
    manager_->setFocusedWidget(nullptr);
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000409");
    LogCapture::instance().clear();
    Gui::GuiManager::setDefaultKeyboardLayout("00000407");
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000409");
    EXPECT_TRUE(errors().empty());
}

TEST_F(EditBoxLayoutTest, AFocusedBoxDestroyedWithItsScreenGivesTheLayoutBack)
{
    Gui::GuiManager::setDefaultKeyboardLayout("00000419");
    ASSERT_TRUE(open(std::string(R"(<editbox id="e"><text )") + kFont + "/></editbox>").isFocused());
    ASSERT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000419");

    // Nothing takes the focus away first, so the old layout has to come back through the
    // destruction of the box itself.
    manager_.reset();
    EXPECT_EQ(Gui::PlatformSpecific::getKeyboardLayout(), "00000409");
}

TEST_F(EditBoxTest, ElementsAreRead)
{
    EditBox& box = open(std::string(R"(<editbox id="e"><align hor="right" vert="bottom"/><text )") + kFont +
                        R"( color="FF0000" interval_mul="2" multiline="true" max_num_chars="7"/>)" +
                        R"(<alphabet chars="xyzé"/></editbox>)");
    EXPECT_EQ(box.getHorAlignment(), TAH_Right);
    EXPECT_EQ(box.getVertAlignment(), TAV_Bottom);
    // Six digits leave the alpha byte 0.
    EXPECT_EQ(box.getColor(), 0x00FF0000u);
    EXPECT_EQ(box.getIntervalMul(), 2.0f);
    EXPECT_TRUE(box.isMultiline());
    EXPECT_EQ(box.getMaxNumChars(), std::optional<unsigned>(7));
    EXPECT_EQ(box.getAlphabet(), L"xyzé");
    EXPECT_EQ(box.getWidgetType(), std::optional<Gui::WidgetType>(Gui::WT_EditBox));
    EXPECT_FALSE(box.isMouseSensitive());
    EXPECT_EQ(box.getTextNode().getFont(), systemFont().get());
    EXPECT_EQ(box.getCaretNode().getText(), L"|");
}

TEST_F(EditBoxTest, BadElementsFailTheLoad)
{
    for (const char* children : {R"(<align hor="Left"/>)", R"(<align vert="middle"/>)", R"(<alphabet/>)",
                                 R"(<material/>)", R"(<text max_num_chars="many"/>)", R"(<text interval_mul="x"/>)"})
    {
        SCOPED_TRACE(children);
        LogCapture::instance().clear();
        const auto manager =
            loadScreen(std::string(R"(<box id="before"/><editbox id="bad">)") + children + "</editbox>");
        // The sibling read before the bad element survives: the failure drops that one widget and
        // not the whole screen.
        EXPECT_TRUE(manager->getRootWidget().findWidget(CrcString("before"), false));
        EXPECT_FALSE(manager->getRootWidget().findWidget(CrcString("bad"), false));
        const std::vector<std::string> lines = errors();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("load failed") != std::string::npos; }),
                  1)
            << ::testing::PrintToString(lines);
    }
}

TEST_F(EditBoxTest, ASizeThatFollowsTheTextRefreshesEveryFrame)
{
    EditBox& automatic = open(std::string(R"(<editbox id="e"><text )") + kFont + "/></editbox>");
    play("t:abc");
    // One more frame without a key event: the box still asks for a refresh, since its width
    // follows the text node.
    manager_->update(0.0f);
    EXPECT_TRUE(automatic.needsRefresh());
    EXPECT_EQ(automatic.getWidthField(), int(automatic.getTextNode().getWidth()));
    EXPECT_GT(automatic.getWidthField(), 0);

    // This destroys the first screen, so automatic must not be used from here on. The fixed box
    // keeps its 100 whatever is typed.
    EditBox& fixed = open(fixedBox(kFont, 100, 100));
    play("t:abc");
    EXPECT_FALSE(fixed.needsRefresh());
    EXPECT_EQ(fixed.getWidthField(), 100);
}
} // namespace
