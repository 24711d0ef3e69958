/*
 * Drives buttons and check boxes in small screens loaded from markup and compares what they report
 * with expected traces. run() plays mouse steps and merges two records: the ids of influences that
 * ran, taken from trace(), and the callback lines that a RecordingCallback writes to log_. Reading
 * trace() also empties it, while log_ must be cleared by hand, so a check sees just what happened
 * since the last read. Other tests look at drawn pixels, at shortcut keys sent to the manager and
 * at log messages after a reload or a failed load.
 */
#include "engine/internals/engine/gui/tests/interactive_test_world.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <gtest/gtest.h>

using namespace GuiTest;
using Gui::Button;
using Gui::CheckBox;
using Gui::GuiManager;

namespace
{
// Registered while statics are initialised, because googletest must know an environment before the
// tests run. googletest owns the object and deletes it, so nothing here may.
const auto* const world = ::testing::AddGlobalTestEnvironment(new GuiDrawingWorld);

using Trace = std::vector<std::string>;

// One input step at (x, y): a mouse event type, or an update by seconds.
struct Step
{
    int mouse; // -1: update
    int x;
    int y;
    float seconds = 0.0f;
};

constexpr int kOut = 500; // an empty spot

// Influences of each state and event aimed at missing ids named after them.
std::string influenceLists(const std::vector<std::string>& looks)
{
    // The look hover, for instance, gets an onEnter list holding hover_enter and an onLeave list
    // holding hover_leave, so the trace tells both the state and the direction.
    std::string text = "<influence>";
    for (const std::string& look : looks)
        text.append("<")
            .append(look)
            .append("><onEnter><")
            .append(look)
            .append("_enter/></onEnter><onLeave><")
            .append(look)
            .append("_leave/></onLeave></")
            .append(look)
            .append(">");
    return text + "<onCheck><check/></onCheck><onUncheck><uncheck/></onUncheck></influence>";
}

class ButtonCheckBoxTest : public InteractiveTest
{
protected:
    // Runs the steps and answers the influence trace interleaved with what
    // the id's callbacks heard.
    Trace run(GuiManager& manager, const std::vector<Step>& steps)
    {
        // Drops influences left over from setup or from direct calls, so the answer starts with
        // the first step.
        trace();
        log_.clear();
        Trace all;
        for (const Step& step : steps)
        {
            if (step.mouse < 0)
                manager.update(step.seconds);
            else
                manager.onMouseEvent(step.mouse, step.x, step.y, 0);
            // Within one step the influence ids come first and the callback lines second, whatever
            // order they happened in. The result shows the order between steps and inside each
            // kind, but not between an influence and a callback of the same step.
            for (const std::string& id : trace())
                all.push_back(id);
            // Keeps just the click, drag and changed lines; rfind with position 0 acts as a
            // starts-with test. Other lines, such as those for entering, would otherwise have to
            // appear in the expected traces.
            for (const std::string& line : log_)
                if (line.rfind("cb click", 0) == 0 || line.rfind("cb drag", 0) == 0 || line.rfind("cb changed", 0) == 0)
                    all.push_back(line);
            log_.clear();
        }
        return all;
    }
};

TEST_F(ButtonCheckBoxTest, ButtonStatesRunTheirInfluencesInOrder)
{
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <button id="b"><position x="100" y="100"/>
            <view><normal src="pics/red.tga"/><hover src="pics/green.tga"/></view>
            )" + influenceLists({"normal", "hover", "clicked", "disabled"}) +
                                                           R"(</button></gui>)");
    Button& button = find<Button>(*manager, "b");
    RecordingCallback callback(log_);
    manager->addWidgetEventCallback(CrcString("b"), callback, false);
    using namespace Gui;
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        Trace expected;
        Button::State endState;
    } cases[] = {
        {"enter", {{MET_MouseMove, 110, 110}}, {"normal_leave", "hover_enter"}, Button::BS_Hover},
        {"press and release inside",
         {{MET_MouseMove, 110, 110}, {MET_LeftButtonDown, 110, 110}, {MET_LeftButtonUp, 110, 110}},
         {"normal_leave", "hover_enter", "hover_leave", "clicked_enter", "clicked_leave", "hover_enter", "cb click b"},
         Button::BS_Hover},
        {"press, out, back in, release: no click",
         {{MET_MouseMove, 110, 110},
          {MET_LeftButtonDown, 110, 110},
          {MET_MouseMove, kOut, kOut},
          {MET_MouseMove, 110, 110},
          {MET_LeftButtonUp, 110, 110}},
         {"normal_leave", "hover_enter", "hover_leave", "clicked_enter", "clicked_leave", "normal_enter",
          "normal_leave", "hover_enter"},
         Button::BS_Hover},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Brings the button back to normal, as the case before may have left it hovered. What this
        // move triggers is discarded when run() starts.
        manager->onMouseEvent(MET_MouseMove, kOut, kOut, 0);
        // A press gives hover_leave then clicked_enter, and a release inside gives clicked_leave
        // then hover_enter before the click line. Moving out while pressed goes to normal, and
        // coming back goes to hover, not clicked, so the release that follows is no click.
        EXPECT_EQ(run(*manager, c.steps), c.expected);
        EXPECT_EQ(button.getState(), c.endState);
    }

    // Views: the hover picture stays while clicked; leaving shows the normal one.
    run(*manager, {{MET_LeftButtonDown, 110, 110}});
    EXPECT_EQ(button.getCurrentView(), button.getStateView(Button::BS_Hover).get());
    run(*manager, {{MET_MouseMove, kOut, kOut}});
    EXPECT_EQ(button.getCurrentView(), button.getStateView(Button::BS_Normal).get());

    // Disabling under the mouse, then enabling there again.
    run(*manager, {{MET_MouseMove, 110, 110}});
    button.disable();
    // No release was sent since the press above, yet the button is in hover when disabled, because
    // moving out had ended its clicked state.
    EXPECT_EQ(trace(), (Trace{"hover_leave", "disabled_enter"}));
    EXPECT_FALSE(button.isMouseSensitive());
    EXPECT_TRUE(run(*manager, {{MET_LeftButtonDown, 110, 110}, {MET_LeftButtonUp, 110, 110}}).empty());
    button.enable();
    // The pointer has not moved, so enabling goes straight to hover and normal_enter does not
    // appear.
    EXPECT_EQ(trace(), (Trace{"disabled_leave", "hover_enter"}));

    // A new view of the current state shows at once, one of another state waits.
    const Gui::RenderableResourcePtr blue = Gui::RenderableResource::create("/pics/blue.tga");
    button.setStateView(blue, Button::BS_Clicked);
    EXPECT_EQ(button.getCurrentView(), button.getStateView(Button::BS_Hover).get());
    button.setStateView(blue, Button::BS_Hover);
    EXPECT_EQ(button.getCurrentView(), blue.get());

    // A forced state holds against the mouse until it is let go.
    button.forceState(Button::BS_Clicked);
    // run() first drops the influences of forceState itself, so the empty answer is about the two
    // moves alone.
    EXPECT_TRUE(run(*manager, {{MET_MouseMove, kOut, kOut}, {MET_MouseMove, 110, 110}}).empty());
    EXPECT_EQ(button.getState(), Button::BS_Clicked);
    button.unforceState();
    EXPECT_FALSE(button.isStateForced());
    // The last ignored move ended on the button, so letting go lands in hover.
    EXPECT_EQ(button.getState(), Button::BS_Hover);
}

TEST_F(ButtonCheckBoxTest, CheckBoxClickRunsCommonVariantAndToggleInfluencesInOrder)
{
    std::vector<std::string> looks;
    for (const char* suffix : {"_common", "", "_checked"})
        for (const char* state : {"normal", "hover", "clicked", "disabled"})
            looks.push_back(std::string(state) + suffix);
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <checkbox id="c"><position x="100" y="100"/>
            <view><normal src="pics/red.tga"/><hover_checked src="pics/green.tga"/>
                <normal_common src="pics/missing.tga"/></view>
            )" + influenceLists(looks) + R"(</checkbox></gui>)");
    CheckBox& box = find<CheckBox>(*manager, "c");
    RecordingCallback callback(log_);
    manager->addWidgetEventCallback(CrcString("c"), callback, false);
    // Hovering first keeps the entering influences out of the click trace below.
    run(*manager, {{Gui::MET_MouseMove, 110, 110}});

    // The press leaves and enters the common look before the unchecked one. On release the box
    // toggles while still clicked: check runs, then clicked_leave and clicked_checked_enter swap
    // the variant, with no common influence because the state is the same. Only then does it move
    // to hover, now in the checked variant, and the callbacks hear the click before the change.
    EXPECT_EQ(run(*manager, {{Gui::MET_LeftButtonDown, 110, 110}, {Gui::MET_LeftButtonUp, 110, 110}}),
              (Trace{"hover_common_leave", "hover_leave", "clicked_common_enter", "clicked_enter", "check",
                     "clicked_leave", "clicked_checked_enter", "clicked_common_leave", "clicked_checked_leave",
                     "hover_common_enter", "hover_checked_enter", "cb click c", "cb changed c"}));
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.getCurrentView(), box.getStateView(CheckBox::CBS_Hover, true).get());

    // Set by the game: the look follows, callbacks hear nothing.
    box.setChecked(true);
    // The click already checked the box, so setting the same value runs nothing, not even check.
    EXPECT_TRUE(trace().empty());
    log_.clear();
    box.setChecked(false);
    // The state stays hover, so only the variant changes and hover_common is neither left nor
    // entered.
    EXPECT_EQ(trace(), (Trace{"uncheck", "hover_checked_leave", "hover_enter"}));
    EXPECT_TRUE(log_.empty());
    // No unchecked hover picture: the last one stays; views of common looks are not read.
    EXPECT_EQ(box.getCurrentView(), box.getStateView(CheckBox::CBS_Hover, true).get());
    EXPECT_EQ(CheckBox::getStateName(true, CheckBox::CBS_Normal, false), "normal_common");
}

TEST_F(ButtonCheckBoxTest, DrawnButtonSwapsItsPicturesOnHoverAndPress)
{
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <button id="b"><position x="100" y="100"/>
            <view><normal src="pics/red.tga"/><hover src="pics/green.tga"/><clicked src="pics/blue.tga"/></view>
        </button></gui>)");
    using namespace Gui;
    const struct
    {
        const char* what;
        Step step;
        uint32_t rgb;
    } frames[] = {
        {"normal", {MET_MouseMove, kOut, kOut}, 0xFF0000u},     {"hovered", {MET_MouseMove, 110, 110}, 0x00FF00u},
        {"pressed", {MET_LeftButtonDown, 110, 110}, 0x0000FFu}, {"released", {MET_LeftButtonUp, 110, 110}, 0x00FF00u},
        {"left", {MET_MouseMove, kOut, kOut}, 0xFF0000u},
    };
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.what);
        manager->onMouseEvent(f.step.mouse, f.step.x, f.step.y, 0);
        manager->update(0.0f);
        const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(manager->getScene());
        // The 32 by 32 picture at (100, 100) covers 100 to 131 on both axes, so these are its
        // first and last pixels and one inside.
        for (const auto& [x, y] : {std::pair{100, 100}, {131, 131}, {115, 120}})
            EXPECT_TRUE(DrawingTest::closeRgb(frame->rgbAt(x, y), f.rgb)) << std::hex << frame->rgbAt(x, y);
        // One pixel past the right edge, 100 + 32 = 132, must still be black.
        EXPECT_TRUE(DrawingTest::closeRgb(frame->rgbAt(132, 110), 0)) << std::hex << frame->rgbAt(132, 110);
    }
}

TEST_F(ButtonCheckBoxTest, HoldingLongEnoughDragsInsteadOfClicking)
{
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <button id="d"><position x="100" y="100"/><view><normal src="pics/red.tga"/></view>
            <drag_and_drop enabled="1" start_drag_time_ms="250"/></button>
        <button id="z"><position x="200" y="100"/><view><normal src="pics/red.tga"/></view>
            <drag_and_drop enabled="1" start_drag_time_ms="0"/></button>
    </gui>)");
    RecordingCallback callback(log_);
    manager->addWidgetEventCallback(CrcString("d"), callback, false);
    manager->addWidgetEventCallback(CrcString("z"), callback, false);
    using namespace Gui;
    const struct
    {
        const char* what;
        int x;
        float held;
        Trace expected;
    } cases[] = {
        {"a press held 0.25 s drags", 110, 0.25f, {"cb drag d"}},
        {"a release after 0.1 s clicks", 110, 0.1f, {"cb click d"}},
        {"no hold time: neither", 210, 1.0f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The update between press and release is what passes the time. 0.25 s equals the 250 ms
        // limit, which is enough for a drag, and the release then gives no click; 0.1 s is 100 ms
        // and stays a click. A limit of 0 gives neither, even after a full second. The closing
        // move takes the pointer off the button for the next case.
        EXPECT_EQ(run(*manager, {{MET_MouseMove, c.x, 110},
                                 {MET_LeftButtonDown, c.x, 110},
                                 {-1, 0, 0, c.held},
                                 {MET_LeftButtonUp, c.x, 110},
                                 {MET_MouseMove, kOut, kOut}}),
                  c.expected);
    }
}

TEST_F(ButtonCheckBoxTest, ShortcutsReachButtonsAndCheckBoxesThroughTheManager)
{
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <button id="b" shortcuts="esc;Enter;x"><view><normal src="pics/red.tga"/></view></button>
        <button id="off" shortcuts="f2" enabled="0"><view><normal src="pics/red.tga"/></view></button>
        <button id="spaced" shortcuts="esc; enter;;"><view><normal src="pics/red.tga"/></view></button>
        <checkbox id="c" shortcuts="c"><view><normal src="pics/red.tga"/></view></checkbox>
        <box id="group"><button id="inner" shortcuts="q"/><checkbox id="inner_box" shortcuts="w"/></box>
    </gui>)");
    EXPECT_EQ(find<Button>(*manager, "b").getShortcuts().size(), 3u);
    // The list is split at semicolons without trimming, so the space makes " enter" an unknown
    // name. Capitals do not matter: b lists Enter and has all three of its shortcuts.
    EXPECT_EQ(LogCapture::instance().count("unrecognized shortcut key \" enter\""), 1u);
    RecordingCallback callback(log_);
    manager->addAllWidgetsEventCallback(callback, false);
    using namespace Gui;
    // Named keys are sent as key downs and letters as characters. The capital X matches the
    // shortcut x. Both b and spaced list esc, but one press clicks b alone.
    const struct
    {
        int type;
        int key;
        bool used;
        Trace expected;
    } cases[] = {
        {KET_KeyDown, 0x1B, true, {"cb click b"}},
        {KET_KeyDown, 0x0D, true, {"cb click b"}},
        {KET_Char, 'X', true, {"cb click b"}},
        {KET_KeyDown, 0x71, false, {}}, // f2 of a disabled button
        {KET_Char, 'c', true, {"cb click c", "cb changed c"}},
        {KET_Char, 'q', true, {"cb click inner"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        log_.clear();
        EXPECT_EQ(manager->onKeyEvent(c.type, c.key), c.used);
        manager->onKeyEvent(KET_KeyUp, c.key);
        Trace heard;
        for (const std::string& line : log_)
            if (line.rfind("cb click", 0) == 0 || line.rfind("cb changed", 0) == 0)
                heard.push_back(line);
        EXPECT_EQ(heard, c.expected);
    }
    EXPECT_TRUE(find<CheckBox>(*manager, "c").isChecked());
    EXPECT_EQ(find<Button>(*manager, "b").getState(), Button::BS_Normal);

    // Destroyed together with their parent, they leave the tables quietly.
    LogCapture::instance().clear();
    manager->getRootWidget().destroyChild(&find<Gui::Widget>(*manager, "group"));
    EXPECT_TRUE(LogCapture::instance().messagesAtLevel(3).empty());
    EXPECT_FALSE(manager->onKeyEvent(KET_Char, 'q'));
    EXPECT_FALSE(manager->onKeyEvent(KET_Char, 'w'));
}

// The widgets a reload drops take their shortcuts out of the tables, and
// the new tree's come in.
TEST_F(ButtonCheckBoxTest, AReloadTradesTheShortcutsQuietly)
{
    const std::unique_ptr<GuiManager> manager = loadScreen(R"(<gui>
        <button id="b" shortcuts="esc"><view><normal src="pics/red.tga"/></view></button>
        <box id="group"><button id="inner" shortcuts="q"/><checkbox id="inner_box" shortcuts="w"/></box>
    </gui>)");
    LogCapture::instance().clear();
    manager->reload();
    EXPECT_TRUE(LogCapture::instance().messagesAtLevel(3).empty())
        << testing::PrintToString(LogCapture::instance().messagesAtLevel(3));
    using namespace Gui;
    for (const auto& [type, key] :
         {std::pair{KET_KeyDown, 0x1B}, std::pair{KET_Char, int('q')}, std::pair{KET_Char, int('w')}})
    {
        SCOPED_TRACE(key);
        // The widgets that held these keys died in the reload, so a used key shows that its
        // successor was registered.
        EXPECT_TRUE(manager->onKeyEvent(type, key));
        manager->onKeyEvent(KET_KeyUp, key);
    }
}

TEST_F(ButtonCheckBoxTest, BadElementsFailTheLoadOnceAndKeepWhatWasBuilt)
{
    const char* bad[] = {
        R"(<button id="bad"><drag_and_drop start_drag_time_ms="-1"/></button>)",
        R"(<button id="bad"><view><hover/></view></button>)",
        R"(<checkbox id="bad"><view><clicked_checked/></view></checkbox>)",
    };
    for (const char* element : bad)
    {
        SCOPED_TRACE(element);
        LogCapture::instance().clear();
        const std::unique_ptr<GuiManager> manager =
            loadScreen(std::string(R"(<gui><button id="good"/><checkbox id="fine"/>)") + element + "</gui>");
        EXPECT_EQ(LogCapture::instance().count("load failed"), 1u);
        // The load still hands back a manager: the two elements before the bad one remain and the
        // bad one is not added.
        EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"good", "fine"}));
    }
}
} // namespace
