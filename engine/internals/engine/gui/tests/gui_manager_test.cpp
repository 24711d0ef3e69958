/*
 * Drives a GUI manager through its mouse, key and notification entry points and compares the
 * resulting event log with an expected one. Widgets, id callbacks and manager callbacks mostly
 * write to one shared log, so a single comparison checks both who was told and in which order. The
 * widgets find that log through a static pointer, which the fixture sets before it creates them
 * and clears at the end. Mouse routing replays lists of steps on a new manager per case; the other
 * tests cover shortcuts, focus, locking, destruction, keyboard layouts and alphabets.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/shortcut.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GuiTest;
using Gui::GuiManager;
using Gui::Shortcut;

namespace
{
// Two boxes: "a" covers (0, 0) to (100, 100), "b" (200, 200) to (300, 300);
// every event of both ids is logged.
class GuiManagerTest : public ::testing::Test
{
protected:
    // The captured messages are shared between tests, so they are cleared first and errors() then
    // reports just this test's. The static log pointer is set before the first box exists.
    GuiManagerTest() : manager_("test"), callback_(log_), managerCallback_(log_)
    {
        LogCapture::instance().clear();
        BoxWidget::log = &log_;
        a_ = addBox("a", 0, 0);
        b_ = addBox("b", 200, 200);
        manager_.addWidgetEventCallback(CrcString("a"), callback_, false);
        manager_.addWidgetEventCallback(CrcString("b"), callback_, false);
        manager_.addManagerCallback(managerCallback_);
    }
    // Members are destroyed in reverse order, so log_ goes before manager_ and the widgets in it.
    // The static pointer must not keep pointing at the dead log meanwhile.
    ~GuiManagerTest() override { BoxWidget::log = nullptr; }

    // A null id makes a widget without one, and a null parent means the root. The type parameter
    // lets a test add a plain Gui::Widget in place of a logging box.
    template <class W = BoxWidget>
    W* addBox(const char* id, int x, int y, Gui::Widget* parent = nullptr)
    {
        auto* box = new W(manager_, id ? std::optional<CrcString>(CrcString(id)) : std::nullopt);
        box->setPosition(x, y);
        box->setSize(100, 100);
        (parent ? *parent : manager_.getRootWidget()).addChild(box);
        return box;
    }

    // The shortcut is set before addChild, so it is in place when the widget joins the manager's
    // tree. The default x of 400 is clear of both boxes; a test with several keys passes other
    // positions to keep them apart.
    KeyWidget* addKey(const char* id, Shortcut shortcut, int x = 400)
    {
        auto* key = new KeyWidget(manager_, id ? std::optional<CrcString>(CrcString(id)) : std::nullopt);
        key->shortcut = shortcut;
        key->setPosition(x, 0);
        key->setSize(100, 100);
        manager_.getRootWidget().addChild(key);
        if (id)
            manager_.addWidgetEventCallback(CrcString(id), callback_, false);
        return key;
    }

    static std::vector<std::string> errors() { return LogCapture::instance().messagesAtLevel(3); }

    GuiManager manager_;
    EventLog log_;
    RecordingCallback callback_;
    RecordingManagerCallback managerCallback_;
    BoxWidget* a_;
    BoxWidget* b_;
};

// Either an event with its expected answer or an action. When action is set, the loop runs it and
// reads none of the other fields.
struct MouseStep
{
    int type;
    std::optional<int> x;
    std::optional<int> y;
    bool expected;
    std::function<void(GuiManager&, BoxWidget&, BoxWidget&)> action;
};

// In the table below, type 0 is a left press, 1 a left release, 6 a move, 9 leaving the window and
// 10 a poll of the position.
MouseStep at(int type, int x, int y, bool expected)
{
    return {type, x, y, expected, {}};
}

MouseStep nowhere(int type, bool expected)
{
    return {type, std::nullopt, std::nullopt, expected, {}};
}

MouseStep then(std::function<void(GuiManager&, BoxWidget&, BoxWidget&)> action)
{
    return {0, std::nullopt, std::nullopt, false, std::move(action)};
}

// For each event the widget's own handler runs before the callback, and entering is complete
// before the move itself is delivered.
const EventLog kEnterA = {"a:enter", "cb enter a(50,50)", "a:move(50,50)", "cb event a(50,50)"};

EventLog operator+(EventLog first, const EventLog& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(GuiManagerTest, MouseEventsReachTheHoverLockedOrDraggedWidget)
{
    using G = GuiManager;
    using B = BoxWidget;
    // Builds an action that leaves one box in the filter. With false as first argument the list
    // names the widgets that may still get events. The flag is captured by value because the
    // returned action runs after this call has ended.
    const auto filterOnly = [](bool a) {
        return [a](G& m, B& boxA, B& boxB) {
            Gui::Widget* only = a ? static_cast<Gui::Widget*>(&boxA) : &boxB;
            m.setInputFilter(false, &only, 1);
        };
    };
    // A poll at (50,50) after a move there does nothing and answers false, but one at (250,250)
    // counts as a move: a is left at the new position, then b is entered. An event without a
    // position reports the leave at the last known one, (50,50). A locked widget gets (250,250)
    // although it ends at 100, and no hover widget is set. During a drag a release without a
    // position is swallowed and answers true, but the drag goes on until a release that has one.
    const struct
    {
        const char* what;
        std::vector<MouseStep> steps;
        EventLog expectedLog;
        const char* expectedHover;
    } cases[] = {
        {"a move onto a widget enters it", {at(6, 50, 50, true)}, kEnterA, "a"},
        {"a poll at the last position changes nothing", {at(6, 50, 50, true), at(10, 50, 50, false)}, kEnterA, "a"},
        {"a poll at a new position is a move",
         {at(6, 50, 50, true), at(10, 250, 250, true)},
         kEnterA + EventLog{"a:leave", "cb leave a(250,250)", "b:enter", "cb enter b(250,250)", "b:move(250,250)",
                            "cb event b(250,250)"},
         "b"},
        {"an event without a position leaves the hover widget",
         {at(6, 50, 50, true), nowhere(6, false)},
         kEnterA + EventLog{"a:leave", "cb leave a(50,50)"},
         nullptr},
        {"leaving the window keeps the hover widget and calls no handler",
         {at(6, 50, 50, true), at(9, 50, 50, false)},
         kEnterA + EventLog{"cb event a(50,50)"},
         "a"},
        {"nothing under the mouse", {at(0, 150, 150, false)}, {}, nullptr},
        {"the widget's own answer is the manager's",
         {then([](G&, B& a, B&) { a.mouseAnswer = false; }), at(0, 50, 50, false)},
         {"a:enter", "cb enter a(50,50)", "a:down(50,50)", "cb event a(50,50)"},
         "a"},
        {"a locked widget gets every event with raw coordinates",
         {then([](G& m, B& a, B&) { m.lockEventsOnWidget(&a); }), at(6, 250, 250, true), at(0, 400, 400, true),
          nowhere(1, true)},
         {"a:move(250,250)", "a:down(400,400)"},
         nullptr},
        {"a locked widget outside the filter gets nothing",
         {then(filterOnly(false)), then([](G& m, B& a, B&) { m.lockEventsOnWidget(&a); }), at(6, 50, 50, true)},
         {},
         nullptr},
        {"the filter drops widgets outside it",
         {then(filterOnly(true)), at(6, 250, 250, true), at(6, 50, 50, true)},
         kEnterA,
         "a"},
        {"a filtered-out widget leaves the former hover widget",
         {at(6, 250, 250, true), then(filterOnly(true)), at(6, 260, 260, true)},
         {"b:enter", "cb enter b(250,250)", "b:move(250,250)", "cb event b(250,250)", "b:leave", "cb leave b(260,260)"},
         nullptr},
        {"a drag swallows events until a left release over the window drops",
         {then([](G& m, B& a, B&) { m.onWidgetDrag(a, false); }), at(6, 250, 250, true), at(3, 250, 250, true),
          nowhere(1, true), at(1, 260, 270, true), at(6, 250, 250, true)},
         {"cb drag a", "cb drop a(260,270)", "b:enter", "cb enter b(250,250)", "b:move(250,250)",
          "cb event b(250,250)"},
         "b"},
        {"a drag outside the filter is not dropped",
         {then(filterOnly(false)), then([](G& m, B& a, B&) { m.onWidgetDrag(a, false); }), at(1, 50, 50, true)},
         {"cb drag a"},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log_.clear();
        // A new manager per case keeps lock, filter, drag and hover from leaking into the next
        // one. It gets no manager callback, so the expected logs hold no "common" lines.
        GuiManager manager("mouse");
        BoxWidget* a = nullptr;
        BoxWidget* b = nullptr;
        for (const auto& [id, x] : {std::pair{"a", 0}, std::pair{"b", 200}})
        {
            auto* box = new BoxWidget(manager, CrcString(id));
            box->setPosition(x, x);
            box->setSize(100, 100);
            manager.getRootWidget().addChild(box);
            (x ? b : a) = box;
        }
        RecordingCallback callback(log_);
        manager.addWidgetEventCallback(CrcString("a"), callback, false);
        manager.addWidgetEventCallback(CrcString("b"), callback, false);
        for (const MouseStep& step : c.steps)
        {
            if (step.action)
                step.action(manager, *a, *b);
            else
                EXPECT_EQ(manager.onMouseEvent(step.type, step.x, step.y, 0), step.expected) << "type " << step.type;
        }
        EXPECT_EQ(log_, c.expectedLog);
        const Gui::Widget* hover = manager.getHoverWidget();
        // No hover widget is compared as an empty name, so a null pointer is not followed on
        // either side.
        EXPECT_EQ(hover ? hover->getId()->text : std::string(), std::string(c.expectedHover ? c.expectedHover : ""))
            << "hover";
    }
}

// The widget without an id is logged as "?" and produces "common" lines but no "cb" lines, as id
// callbacks have nothing to match. The other one has its common click event switched off, so the
// reverse holds: its id callback is told of the click and the manager callback is not.
TEST_F(GuiManagerTest, WidgetsWithoutIdsTellOnlyTheManagerObservers)
{
    KeyWidget* anonymous = addKey(nullptr, {Shortcut::Character, 'x'});
    KeyWidget* quiet = addKey("quiet", {Shortcut::Character, 'y'}, 600);
    quiet->setCommonEventEnabled(Gui::CE_Click, false);
    log_.clear();

    manager_.onMouseEvent(6, 450, 50, 0);
    manager_.onWidgetClick(*anonymous, Gui::WT_Button);
    manager_.onWidgetClick(*quiet, Gui::WT_Button);

    EXPECT_EQ(log_, (EventLog{"?:enter", "common 2 type 0", "?:move(450,50)", "common 0 type 0", "cb click quiet"}));
}

TEST_F(GuiManagerTest, ChangesReachTheIdListThenTheListOfAllWidgets)
{
    // The callback for all widgets writes to a log of its own, since its lines would look the same
    // as those of the id callback. Switching off the common event silences the manager callback
    // alone; both widget callbacks still see the second change.
    EventLog allLog;
    RecordingCallback all(allLog);
    manager_.addAllWidgetsEventCallback(all, false);
    KeyWidget* key = addKey("k", {Shortcut::Character, 'k'});
    log_.clear();

    manager_.onWidgetChange(*key, Gui::WT_Slider);
    key->setCommonEventEnabled(Gui::CE_ChangeValue, false);
    manager_.onWidgetChange(*key, Gui::WT_Slider);
    key->notifyStateChange();
    EXPECT_EQ(log_, (EventLog{"common 1 type 2", "cb changed k", "cb changed k", "cb state k"}));
    EXPECT_EQ(allLog, (EventLog{"cb changed k", "cb changed k", "cb state k"}));
}

TEST_F(GuiManagerTest, MouseOverWidgetNeedsAVisibleSensitiveAllowedWidget)
{
    // The plain base widget does not react to the mouse, so (450,450) counts as empty although it
    // lies inside it.
    addBox<Gui::Widget>("plain", 400, 400);
    EXPECT_TRUE(manager_.isMouseOverWidget(50, 50));
    EXPECT_FALSE(manager_.isMouseOverWidget(150, 150));
    EXPECT_FALSE(manager_.isMouseOverWidget(450, 450));
    Gui::Widget* only = b_;
    manager_.setInputFilter(false, &only, 1);
    EXPECT_FALSE(manager_.isMouseOverWidget(50, 50));
    EXPECT_TRUE(manager_.isMouseOverWidget(250, 250));
    b_->setVisible(false);
    EXPECT_FALSE(manager_.isMouseOverWidget(250, 250));
}

TEST_F(GuiManagerTest, KeyCodeShortcutsAreLookedUpAsTheyCome)
{
    // P is 0x50; lower-cased as a character it would be 0x70, the code of F1.
    addKey("p", {Shortcut::KeyCode, 0x50});
    addKey("f1", {Shortcut::KeyCode, 0x70}, 600);
    addKey("z", {Shortcut::KeyCode, 'Z'}, 800);
    // The trap for Z: its code 0x5A lower-cased as a character would be 0x7A, the code of F11. The
    // expected log has no click on it.
    addKey("f11", {Shortcut::KeyCode, 0x7A}, 900);
    log_.clear();

    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyDown, 0x50));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyDown, 'Z'));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyDown, 0x70));
    EXPECT_EQ(log_, (EventLog{"common 0 type 0", "cb click p", "common 0 type 0", "cb click z", "common 0 type 0",
                              "cb click f1"}));
}

// Function keys count up from 0x70, so f12 is 0x70 + 11 = 0x7B, while f0 and f13 are refused. A
// lone "f" is a character and not a function key. Key names must be in lower case, so "Enter"
// fails, but a single character keeps its case, as "Q" shows.
TEST_F(GuiManagerTest, ShortcutNamesOfLayouts)
{
    const struct
    {
        const char* name;
        std::optional<Shortcut> expected;
    } cases[] = {
        {"enter", Shortcut{Shortcut::KeyCode, 0x0D}},
        {"return", Shortcut{Shortcut::KeyCode, 0x0D}},
        {"esc", Shortcut{Shortcut::KeyCode, 0x1B}},
        {"space", Shortcut{Shortcut::KeyCode, 0x20}},
        {"pgdn", Shortcut{Shortcut::KeyCode, 0x22}},
        {"backspace", Shortcut{Shortcut::KeyCode, 0x08}},
        {"f1", Shortcut{Shortcut::KeyCode, 0x70}},
        {"f12", Shortcut{Shortcut::KeyCode, 0x7B}},
        {"semicolon", Shortcut{Shortcut::Character, ';'}},
        {"f", Shortcut{Shortcut::Character, 'f'}},
        {"Q", Shortcut{Shortcut::Character, 'Q'}},
        {"f13", std::nullopt},
        {"f0", std::nullopt},
        {"Enter", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
    {
        const std::optional<Shortcut> parsed = Gui::shortcutFromName(c.name);
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
        if (parsed && c.expected)
        {
            EXPECT_EQ(parsed->kind, c.expected->kind) << c.name;
            EXPECT_EQ(parsed->value, c.expected->value) << c.name;
        }
    }
}

TEST_F(GuiManagerTest, SemicolonShortcutFollowsTheTypedCharacter)
{
    // Parsed as a character, so the key-down events pass unused and the character event that
    // follows them fires the click.
    addKey("semi", *Gui::shortcutFromName("semicolon"));
    log_.clear();
    // 0x3B is no key's code; the semicolon key sends 0xBA on a US keyboard.
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyDown, 0x3B));
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyDown, 0xBA));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_Char, ';'));
    EXPECT_EQ(log_, (EventLog{"common 0 type 0", "cb click semi"}));
}

// A key-up belongs to the shortcut only if its key-down fired it. So the first key-up is refused,
// the one after the key-down is used, and a repeated one is refused again.
TEST_F(GuiManagerTest, ShortcutKeyUpIsConsumedOnlyAfterItsKeyDownFired)
{
    addKey("ok", {Shortcut::KeyCode, 0x0D});
    addKey("quit", {Shortcut::Character, 'Q'}, 600);
    log_.clear();

    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyUp, 0x0D));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyDown, 0x0D));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyUp, 0x0D));
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyUp, 0x0D));
    // Both sides are lower-cased: "Q" registered, "q" and "Q" typed.
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_Char, 'q'));
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_Char, 'Q'));
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_Char, 'w'));
    EXPECT_EQ(log_, (EventLog{"common 0 type 0", "cb click ok", "common 0 type 0", "cb click quit", "common 0 type 0",
                              "cb click quit"}));
}

TEST_F(GuiManagerTest, UnavailableShortcutTargetsAreSkipped)
{
    const struct
    {
        const char* what;
        // Applied after the shortcut is in place, so the target has to be checked when the key
        // comes. An empty list with false leaves every widget outside the filter.
        std::function<void(GuiManager&, KeyWidget&)> change;
    } cases[] = {
        {"hidden", [](GuiManager&, KeyWidget& key) { key.setVisible(false); }},
        {"disabled", [](GuiManager&, KeyWidget& key) { key.enabled = false; }},
        {"filtered out", [](GuiManager& m, KeyWidget&) { m.setInputFilter(false, nullptr, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GuiManager manager("keys");
        auto* key = new KeyWidget(manager, CrcString("k"));
        key->shortcut = Shortcut{Shortcut::Character, 'k'};
        manager.getRootWidget().addChild(key);
        RecordingCallback callback(log_);
        manager.addWidgetEventCallback(CrcString("k"), callback, false);
        log_.clear();
        c.change(manager, *key);
        EXPECT_FALSE(manager.onKeyEvent(Gui::KET_Char, 'k'));
        EXPECT_TRUE(log_.empty());
    }
}

// "x" and "X" are the same shortcut once lower-cased, so the second button is refused and the
// first keeps it. Removing 'y', which the first button does not have, logs an error and leaves its
// 'x' working. The key without an id is not registered, so its code 0x20 goes unused.
TEST_F(GuiManagerTest, FirstShortcutRegistrationWinsAndNeedsAnId)
{
    KeyWidget* first = addKey("first", {Shortcut::Character, 'x'});
    addKey("second", {Shortcut::Character, 'X'}, 600);
    addKey(nullptr, {Shortcut::KeyCode, 0x20}, 800);
    manager_.unregisterButtonShortcut(*first, {Shortcut::Character, 'y'});

    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "GuiManager::registerButtonShortcut: 'x' is already a shortcut for another button!",
                            "GuiManager::registerButtonShortcut: can't register a shortcut to button which has no id!",
                            "GuiManager::unregisterButtonShortcut: 'y' is not a shortcut for specified button!",
                        }));
    log_.clear();
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_Char, 'x'));
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyDown, 0x20));
    EXPECT_EQ(log_, (EventLog{"common 0 type 0", "cb click first"}));
}

// Focusing the same box twice logs one focus. The locked box a sees the key first and does not
// take it, then the focused box b, and then the shortcut fires. Once b answers true it keeps the
// key-up, so the shortcut does not see it and its press stays open until the next one.
TEST_F(GuiManagerTest, KeysGoToTheLockedThenTheFocusedWidgetThenShortcuts)
{
    addKey("k", {Shortcut::KeyCode, 'K'});
    manager_.setFocusedWidget(a_);
    manager_.setFocusedWidget(a_);
    manager_.setFocusedWidget(b_);
    manager_.lockEventsOnWidget(a_);
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyDown, 'K'));
    b_->keyAnswer = true;
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyUp, 'K'));
    EXPECT_EQ(log_, (EventLog{"a:focus", "a:blur", "b:focus", "a:keydown 75", "b:keydown 75", "common 0 type 0",
                              "cb click k", "a:keyup 75", "b:keyup 75"}));
    // The focused widget took that key-up; the next one ends the shortcut's press.
    b_->keyAnswer = false;
    EXPECT_TRUE(manager_.onKeyEvent(Gui::KET_KeyUp, 'K'));
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_KeyUp, 'K'));
}

// Box a is hovered, focused, locked and in the filter at once, and the key is in the filter and
// holds a shortcut. Destroying them must clear each of these, or the manager would follow a
// dangling pointer at the next event.
TEST_F(GuiManagerTest, DestroyedWidgetsLeaveNoReferenceInTheManager)
{
    KeyWidget* key = addKey("k", {Shortcut::Character, 'k'});
    manager_.onMouseEvent(6, 50, 50, 0);
    manager_.setFocusedWidget(a_);
    manager_.lockEventsOnWidget(a_);
    Gui::Widget* only[] = {a_, key};
    manager_.setInputFilter(false, only, 2);
    manager_.getRootWidget().destroyChild(a_);
    manager_.getRootWidget().destroyChild(key);

    EXPECT_EQ(manager_.getHoverWidget(), nullptr);
    EXPECT_EQ(manager_.getFocusedWidget(), nullptr);
    EXPECT_EQ(manager_.getLockedWidget(), nullptr);
    log_.clear();
    EXPECT_FALSE(manager_.onKeyEvent(Gui::KET_Char, 'k'));
    // Lifts the filter, whose two widgets are gone; otherwise the move onto b would be dropped.
    manager_.setInputFilter(true, nullptr, 0);
    EXPECT_TRUE(manager_.onMouseEvent(6, 250, 250, 0));

    manager_.onWidgetDrag(*b_, false);
    manager_.getRootWidget().destroyChild(b_);
    EXPECT_EQ(manager_.getDraggedWidget(), nullptr);
    EXPECT_FALSE(manager_.onMouseEvent(1, 250, 250, 0));
}

// Setting the value already in force tells nobody. A real change reaches each widget of a manager
// without its own layout, a parent first, then its child, then the next sibling. The manager with
// its own layout keeps it, and its widget logs nothing.
TEST_F(GuiManagerTest, DefaultKeyboardLayoutReachesManagersWithoutTheirOwn)
{
    GuiManager::setDefaultKeyboardLayout("00000409");
    addBox("child", 10, 10, a_);
    GuiManager own("own");
    own.setKeyboardLayout(std::string("00000419"));
    own.getRootWidget().addChild(new BoxWidget(own, CrcString("other")));
    log_.clear();

    GuiManager::setDefaultKeyboardLayout("00000409");
    EXPECT_TRUE(log_.empty());
    GuiManager::setDefaultKeyboardLayout("00000407");
    EXPECT_EQ(log_, (EventLog{"a:layout 00000409->00000407", "child:layout 00000409->00000407",
                              "b:layout 00000409->00000407"}));
    EXPECT_EQ(manager_.getEffectiveKeyboardLayout(), "00000407");
    EXPECT_EQ(own.getEffectiveKeyboardLayout(), "00000419");
}

// The basic set runs from space to tilde, 126 - 32 + 1 = 95 characters. Adding "é" and "a" gives
// 96, because "a" is already in it. A manager's own alphabet replaces the basic set and does not
// extend it.
TEST_F(GuiManagerTest, AlphabetsAreSortedWithoutDuplicates)
{
    EXPECT_EQ(GuiManager::makeAlphabet(false, L"zaz\u00e9"), L"az\u00e9");
    const std::wstring basic = GuiManager::makeAlphabet(true, L"");
    EXPECT_EQ(basic.size(), 95u);
    EXPECT_EQ(basic.front(), L' ');
    EXPECT_EQ(basic.back(), L'~');
    EXPECT_EQ(GuiManager::makeAlphabet(true, L"\u00e9a").size(), 96u);
    EXPECT_EQ(manager_.getEffectiveAlphabet().size(), 95u);
    manager_.setAlphabet(std::wstring(L"ab"));
    EXPECT_EQ(manager_.getEffectiveAlphabet(), L"ab");
}

TEST_F(GuiManagerTest, ManagersAreListedForTheirLifetime)
{
    // The fixture's manager is already listed, so the counts are compared with this start value
    // and not with fixed numbers.
    const size_t before = GuiManager::getExistingGuiManagers().size();
    {
        GuiManager other("other");
        EXPECT_EQ(GuiManager::getExistingGuiManagers().size(), before + 1);
        EXPECT_EQ(GuiManager::getExistingGuiManagers().back(), &other);
    }
    EXPECT_EQ(GuiManager::getExistingGuiManagers().size(), before);
}
} // namespace
