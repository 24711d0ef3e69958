// Sliders held and dragged: the projection of the mouse onto the slide
// line, clamping, values set by the owner, the event lock while held and
// the state influences.
#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Gui::Slider;

namespace
{
// Tests open a small layout with one slider, press the thumb with grab, move and release through
// the manager, then read the value, position and recorded callbacks. Each input helper runs an
// update, so the thumb has followed before a test looks.
class SliderTest : public GuiTest::LayoutTest
{
protected:
    // The screen with the slider "s" on the given line and a box "other"
    // far from it; one frame has placed the slider.
    Slider& open(const std::string& line, const std::string& more = "")
    {
        write("screen.gui", R"(<gui><box id="other"><position x="600" y="600"/><size width="100" height="100"/></box>)"
                            R"(<slider id="s"><slideline>)" +
                                line + "</slideline>" + more + "</slider></gui>");
        // Each call replaces the manager together with its widgets, so a slider returned by an
        // earlier call must not be used any more.
        manager_ = load("screen.gui");
        EXPECT_EQ(errors(), std::vector<std::string>());
        callback_ = std::make_unique<GuiTest::RecordingCallback>(log_);
        manager_->addWidgetEventCallback(CrcString("s"), *callback_, false);
        manager_->update(0.0f);
        return find<Slider>(*manager_, "s");
    }

    // The thumb has no picture to be hit through, so the press goes to it
    // directly; everything after it comes through the manager.
    void grab(Slider& slider, int x, int y)
    {
        slider.onMouseEvent(Gui::MET_LeftButtonDown, x, y, 0);
        manager_->update(0.0f);
    }
    void moveTo(int x, int y)
    {
        // The point may lie anywhere on the screen, because the manager passes events to the
        // slider while it is held.
        manager_->onMouseEvent(Gui::MET_MouseMove, x, y, 0);
        manager_->update(0.0f);
    }
    void release(int x, int y)
    {
        manager_->onMouseEvent(Gui::MET_LeftButtonUp, x, y, 0);
        manager_->update(0.0f);
    }

    size_t count(const std::string& line) const { return size_t(std::count(log_.begin(), log_.end(), line)); }

    std::unique_ptr<Gui::GuiManager> manager_;
    std::unique_ptr<GuiTest::RecordingCallback> callback_;
};

std::string line(int x0, int y0, int x1, int y1)
{
    return R"(<start x=")" + std::to_string(x0) + R"(" y=")" + std::to_string(y0) + R"("/><end x=")" +
           std::to_string(x1) + R"(" y=")" + std::to_string(y1) + R"("/>)";
}

TEST_F(SliderTest, TheMouseIsProjectedOntoTheLineAndClamped)
{
    const struct
    {
        const char* what;
        int x0, y0, x1, y1;
        // Mouse movement counted from the point of the press, not a target position.
        int dx, dy;
        // Movement along the line divided by the line's length. The vertical case runs 200
        // upwards; of the move (7, -50) only 50 lies along it, and 50 / 200 = 0.25.
        float value;
        float tolerance;
        // Expected change reports: 0 where the result equals the starting value of 0.
        size_t changes;
    } cases[] = {
        // The fast normalisation leaves values slightly small.
        {"along with a sideways part", 100, 200, 300, 200, 80, 40, 0.39934f, 1e-5f, 1},
        {"onto the end point", 100, 200, 300, 200, 200, 0, 0.99836f, 1e-5f, 1},
        {"far past the end", 100, 200, 300, 200, 500, 0, 1.0f, 0.0f, 1},
        {"far before the start", 100, 200, 300, 200, -500, 0, 0.0f, 0.0f, 0},
        {"along the normal only", 100, 200, 300, 200, 0, 30, 0.0f, 0.0f, 0},
        {"across a diagonal", 0, 0, 100, 100, 100, 0, 0.5f, 2e-3f, 1},
        {"up a vertical line", 50, 300, 50, 100, 7, -50, 0.25f, 1e-3f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log outlives each manager, so the previous case's lines have to go first.
        log_.clear();
        Slider& slider = open(line(c.x0, c.y0, c.x1, c.y1));
        ASSERT_EQ(slider.getX(), c.x0);
        ASSERT_EQ(slider.getY(), c.y0);
        // The press is (3, 4) away from the thumb's position and the move carries the same offset,
        // which must cancel out.
        grab(slider, c.x0 + 3, c.y0 + 4);
        moveTo(c.x0 + 3 + c.dx, c.y0 + 4 + c.dy);
        EXPECT_NEAR(slider.getValue(), c.value, c.tolerance);
        EXPECT_GE(slider.getValue(), 0.0f);
        EXPECT_LE(slider.getValue(), 1.0f);
        EXPECT_EQ(count("cb changed s"), c.changes);
        // The thumb sits on the line at its value, truncated.
        const float v = slider.getValue();
        // In the first case 100 * 0.60066 + 300 * 0.39934 is about 179.87, so the thumb is at 179,
        // not 180.
        EXPECT_EQ(slider.getX(), int(float(c.x0) * (1.0f - v) + float(c.x1) * v));
        EXPECT_EQ(slider.getY(), int(float(c.y0) * (1.0f - v) + float(c.y1) * v));
        // Letting go far away at (0, 0) must report a click but leave the value alone, hence the
        // unchanged count below.
        release(0, 0);
        EXPECT_EQ(count("cb click s"), 1u);
        EXPECT_EQ(count("cb changed s"), c.changes);
    }
}

TEST_F(SliderTest, TheOwnersValueMovesTheThumbWithoutAReport)
{
    Slider& slider = open(line(100, 200, 300, 200), R"(<position x="5" y="5"/>)");
    // The layout's position gives way to the start point at the first update.
    EXPECT_EQ(std::make_pair(slider.getX(), slider.getY()), std::make_pair(100, 200));
    // Unlike a dragged value, the owner's is not clamped: 1.5 gives 100 * -0.5 + 300 * 1.5 = 400,
    // past the end at 300.
    for (const auto& [value, x] : {std::pair{0.25f, 150}, {0.5f, 200}, {1.5f, 400}})
    {
        slider.setValue(value);
        manager_->update(0.0f);
        EXPECT_EQ(std::make_pair(slider.getX(), slider.getY()), std::make_pair(x, 200));
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(SliderTest, AHeldSliderWithoutALineKeepsItsValue)
{
    // Start and end coincide, so there is no direction to project onto and no length to divide by.
    // The value must stay as set, and the click is still reported.
    Slider& slider = open(line(50, 50, 50, 50));
    slider.setValue(0.25f);
    manager_->update(0.0f);
    grab(slider, 50, 50);
    moveTo(90, 70);
    EXPECT_EQ(slider.getValue(), 0.25f);
    EXPECT_EQ(count("cb changed s"), 0u);
    release(90, 70);
    EXPECT_EQ(count("cb click s"), 1u);
}

TEST_F(SliderTest, WhileHeldEveryMouseEventComesToTheSlider)
{
    // The influence hides the other box on entering the clicked state and shows it on leaving,
    // which makes the state change visible outside the slider.
    Slider& slider = open(line(100, 200, 300, 200), R"(<influence><clicked><onEnter><other visible="0"/></onEnter>)"
                                                    R"(<onLeave><other visible="1"/></onLeave></clicked></influence>)");
    Gui::Widget& other = find(*manager_, "other");
    grab(slider, 100, 200);
    EXPECT_EQ(slider.getState(), Slider::SS_Clicked);
    EXPECT_EQ(manager_->getLockedWidget(), &slider);
    EXPECT_EQ(manager_->getFocusedWidget(), &slider);
    EXPECT_FALSE(other.isVisible());

    // Over the other box, the events still reach the slider only.
    other.setVisible(true);
    // The box covers 600 to 700 both ways and is visible again, so without the lock it could take
    // these events. The move is 550 along a line of 200, which clamps to 1.
    moveTo(650, 650);
    release(650, 650);
    EXPECT_EQ(slider.getValue(), 1.0f);
    // The order matters: state on the press, change on the move, then state before click on the
    // release.
    EXPECT_EQ(log_, (GuiTest::EventLog{"cb state s", "cb changed s", "cb state s", "cb click s"}));
    EXPECT_EQ(manager_->getLockedWidget(), nullptr);
    EXPECT_EQ(slider.getState(), Slider::SS_Normal);
    EXPECT_TRUE(other.isVisible());

    // A release that no press began is not a click; a press and release without movement changes nothing.
    log_.clear();
    // Sent directly, since a slider that is not held has no lock to bring it the event.
    slider.onMouseEvent(Gui::MET_LeftButtonUp, 300, 200, 0);
    grab(slider, 300, 200);
    release(300, 200);
    EXPECT_EQ(count("cb click s"), 1u);
    EXPECT_EQ(count("cb changed s"), 0u);
}

TEST_F(SliderTest, ADisabledSliderIgnoresTheMouse)
{
    write("screen.gui", R"(<gui><slider id="s" enabled="0"/></gui>)");
    manager_ = load("screen.gui");
    Slider& slider = find<Slider>(*manager_, "s");
    EXPECT_EQ(slider.getState(), Slider::SS_Disabled);
    EXPECT_FALSE(slider.isMouseSensitive());
    // grab bypasses the manager's choice of widget, so the slider's own handler has to turn the
    // press away.
    grab(slider, 0, 0);
    EXPECT_EQ(manager_->getLockedWidget(), nullptr);
    EXPECT_EQ(slider.getState(), Slider::SS_Disabled);
}

TEST_F(SliderTest, BadElementsFailTheLoad)
{
    for (const char* children : {R"(<slideline><start x="1.5px"/></slideline>)",
                                 R"(<slideline><end y="down"/></slideline>)", R"(<view><normal/></view>)"})
    {
        SCOPED_TRACE(children);
        // Removes what the previous case logged, so the count below covers a single load.
        LogCapture::instance().clear();
        write("bad.gui", std::string(R"(<gui><box id="before"/><slider id="bad">)") + children + "</slider></gui>");
        const auto manager = load("bad.gui");
        // A failed widget costs only itself: the manager is still returned and the box before it
        // stays in the tree.
        EXPECT_TRUE(manager->getRootWidget().findWidget(CrcString("before"), false));
        EXPECT_FALSE(manager->getRootWidget().findWidget(CrcString("bad"), false));
        const std::vector<std::string> lines = errors();
        // Other errors may accompany the failure, but exactly one line may say that the load
        // failed.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("load failed") != std::string::npos; }),
                  1)
            << ::testing::PrintToString(lines);
    }
}
} // namespace
