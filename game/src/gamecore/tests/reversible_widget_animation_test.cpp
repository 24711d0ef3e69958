// The widget kinds of reversible animations on real widgets, with animation
// sets loaded by the real manager on the headless device.
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/reversible_widget_fade.h"
#include "game/src/gamecore/reversible_widget_movement_damped.h"
#include "game/src/gamecore/reversible_widget_scale.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Gamecore::ReversibleAnimation;
using Gamecore::ReversibleWidgetFade;
using Gamecore::ReversibleWidgetMovementDamped;
using Gamecore::ReversibleWidgetScale;
using Gamecore::ReversibleWidgetTextureAnim;

namespace
{
// Slides its node from x 0 to x 100 in one second.
constexpr const char* kSlideSet = "/reversible/slide.animset";
// The last key at time 1 is what gives the set the length of 1 second the texture test expects.
// With x running to 100, a position reads directly as a percentage: 0.25 s shows x 25.
constexpr const char* kSlideSetText = R"(<?xml version="1.0" encoding="utf-8"?>
<animation_set looped="0">
  <animation applier="position" priority="0" weight="1" start="0" looped="0" type="keys">
    <keys type="vector3"><vector3>
      <key time="0">0 0 0</key><key time="1">100 0 0</key>
    </vector3></keys>
  </animation>
</animation_set>
)";

// Each test gets its own widget tree and a temporary folder mounted as the root of the virtual
// file system, so the real animation manager finds the set under kSlideSet. PhysicsFS must already
// be initialised when the fixture is built.
class ReversibleWidgetTest : public ::testing::Test
{
protected:
    ReversibleWidgetTest() : manager_("reversible")
    {
        // The capture is one shared instance, so messages of earlier tests would otherwise count
        // against this one.
        LogCapture::instance().clear();
        std::filesystem::create_directories(folder_ / "reversible");
        // The stream is a temporary: it closes, and so flushes the file, at the end of this
        // statement, before anything can read it through the mount.
        std::ofstream(folder_ / "reversible/slide.animset") << kSlideSetText;
        // The last argument 0 puts the folder at the front of the search path, ahead of folders
        // mounted before.
        PHYSFS_mount(folder_.path().c_str(), "/", 0);
    }
    // The body runs before the members are destroyed, so the folder still exists while it is
    // unmounted. Then manager_ goes first and folder_ last, the reverse of their declaration.
    ~ReversibleWidgetTest() override { PHYSFS_unmount(folder_.path().c_str()); }

    Gui::Image& image(const char* id, Gui::Widget* parent = nullptr)
    {
        // Nothing here deletes the widget: addChild hands it to its parent, or to the root when
        // none is given. Tests that need it gone sooner call destroyChild on the root.
        auto* widget = new Gui::Image(manager_, CrcString(id));
        (parent ? *parent : manager_.getRootWidget()).addChild(widget);
        return *widget;
    }

    static std::vector<std::string> failedChecks() { return LogCapture::instance().messagesAtLevel(1); }

    TemporaryFolder folder_;
    Gui::GuiManager manager_;
};

// One fade runs through all rows, so each row starts where the last one ended. Over 0.5 s alpha is
// 1 - position / 0.5: 0.2 s forward gives 0.6, and 0.1 s back leaves position 0.1 and alpha 0.8.
TEST_F(ReversibleWidgetTest, FadeTurnsAroundAndHidesOnlyWhenFullyTransparent)
{
    Gui::Image& panel = image("panel");
    Gui::Image& label = image("label", &panel);
    ReversibleWidgetFade fade(&panel, 0.5f);

    using Step = std::function<void(ReversibleAnimation&)>;
    // Captured by value, because the returned step runs long after this call's parameter is gone.
    const auto play = [](bool forward) -> Step { return [=](ReversibleAnimation& a) { a.play(forward, false); }; };
    const auto update = [](float dt) -> Step { return [=](ReversibleAnimation& a) { a.update(dt); }; };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        float alpha;
        bool visible;
    } steps[] = {
        {"forward 0.2 s", {play(true), update(0.2f)}, 0.6f, true},
        {"back 0.1 s", {play(false), update(0.1f)}, 0.8f, true},
        {"back another 0.1 s: opaque again", {update(0.1f)}, 1.0f, true},
        {"forward to nearly the end", {play(true), update(0.49f)}, 0.02f, true},
        {"forward to the end", {update(0.01f)}, 0.0f, false},
        {"back a little shows it again", {play(false), update(0.05f)}, 0.1f, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        for (const Step& step : s.steps)
            step(fade);
        EXPECT_NEAR(panel.getAlpha(), s.alpha, 1e-5f);
        // The label has no animation of its own; it must follow because it is a child of the faded
        // panel.
        EXPECT_NEAR(label.getAlpha(), s.alpha, 1e-5f);
        // At alpha 0.02 the panel still counts as visible; just the row that reaches 0 hides it,
        // and the first move back shows it again.
        EXPECT_EQ(panel.isVisible(), s.visible);
    }
    EXPECT_TRUE(failedChecks().empty());
}

// Positions are seconds, not fractions. With ends 1 and 3 and a length of 2 s, position 0.5 gives
// 1 + (3 - 1) * 0.5 / 2 = 1.5. The second row sets the same position again and must leave the
// widget unflagged.
TEST_F(ReversibleWidgetTest, ScaleMovesBetweenItsEndsAndFlagsOnlyChanges)
{
    Gui::Image& button = image("button");
    ReversibleWidgetScale scale(&button, 1.0f, 3.0f, 2.0f);
    const struct
    {
        float position;
        float scale;
        bool flagged;
    } cases[] = {
        {0.5f, 1.5f, true},
        {0.5f, 1.5f, false},
        {2.0f, 3.0f, true},
        {0.0f, 1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        button.update(0.0f, false); // clears the changed flag
        // If the flag were still set here, the row that expects no change could not tell an old
        // flag from one raised by setPos.
        ASSERT_FALSE(button.needsRefresh());
        scale.setPos(c.position);
        EXPECT_FLOAT_EQ(button.getScale(), c.scale);
        EXPECT_EQ(button.needsRefresh(), c.flagged);
    }
}

TEST_F(ReversibleWidgetTest, TextureAnimationShowsItsSetAndItsEndWidgets)
{
    Gui::Image& door = image("door");
    Gui::Image& closed = image("closed");
    Gui::Image& open = image("open");
    // The end widgets start the wrong way round on purpose, so the "built" row shows that
    // constructing the animation sets them for position 0.
    open.setVisible(true);
    closed.setVisible(false);
    ReversibleWidgetTextureAnim animation(&door, kSlideSet, &closed, &open);
    const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->findAnimationSet(kSlideSet);
    ASSERT_TRUE(set);
    SceneNode::Controller& controller = door.getSceneNode().getAnimationController();
    // The lambda below dereferences this lookup without a check, so the test has to stop here if
    // the door's controller does not hold the set.
    ASSERT_TRUE(controller.findAnimationSet(set.get()));
    const auto playing = [&] { return controller.findAnimationSet(set.get())->instance->isPlaying(); };
    EXPECT_FLOAT_EQ(animation.getLength(), 1.0f);

    using Step = std::function<void(ReversibleAnimation&)>;
    const struct
    {
        const char* what;
        Step step;
        float x;
        bool closedShown;
        bool openShown;
        // True just while a play without a jump is under way; setPos, stop and both jumps leave
        // the set not playing.
        bool setPlaying;
    } steps[] = {
        {"built", [](ReversibleAnimation&) {}, 0.0f, true, false, false},
        {"half way", [](ReversibleAnimation& a) { a.setPos(0.5f); }, 50.0f, false, false, false},
        {"jumped to the end", [](ReversibleAnimation& a) { a.play(true, true); }, 100.0f, false, true, false},
        {"playing back",
         [](ReversibleAnimation& a) {
             // Starts from the end the previous row jumped to: 1.0 s less 0.25 s is position 0.75,
             // hence x 75. Turning around and stopping afterwards must not move the door.
             a.play(false, false);
             a.update(0.25f);
         },
         75.0f, false, false, true},
        {"turned around", [](ReversibleAnimation& a) { a.play(true, false); }, 75.0f, false, false, true},
        {"stopped", [](ReversibleAnimation& a) { a.stop(); }, 75.0f, false, false, false},
        {"jumped to the start", [](ReversibleAnimation& a) { a.play(false, true); }, 0.0f, true, false, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.step(animation);
        // The key track's own interpolation is not what is tested here.
        EXPECT_NEAR(door.getSceneNode().getPosition().x, s.x, 0.5f);
        EXPECT_EQ(closed.isVisible(), s.closedShown);
        EXPECT_EQ(open.isVisible(), s.openShown);
        EXPECT_EQ(playing(), s.setPlaying);
    }
    EXPECT_TRUE(failedChecks().empty());
}

TEST_F(ReversibleWidgetTest, KindsWithoutAWidgetOnlyKeepTheirPosition)
{
    const struct
    {
        const char* what;
        // A factory rather than a ready animation, so that each kind is constructed inside its own
        // trace and a message from the constructor comes with the others.
        std::function<std::unique_ptr<ReversibleAnimation>()> make;
    } kinds[] = {
        {"fade", [] { return std::make_unique<ReversibleWidgetFade>(nullptr, 1.0f); }},
        {"scale", [] { return std::make_unique<ReversibleWidgetScale>(nullptr, 1.0f, 2.0f, 1.0f); }},
        {"texture", [] { return std::make_unique<ReversibleWidgetTextureAnim>(nullptr, kSlideSet, nullptr, nullptr); }},
        {"damped",
         [] {
             return std::make_unique<ReversibleWidgetMovementDamped>(Vector3(10, 0, 0), nullptr, 100.0f, 20.0f, 1.0f,
                                                                     0.001f, 1.0f, true);
         }},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        std::unique_ptr<ReversibleAnimation> animation = kind.make();
        animation->play(true, false);
        animation->update(0.5f);
        // The jump back to the start must bring the position from wherever the update left it to
        // exactly 0, with no widget to move.
        animation->play(false, true);
        EXPECT_EQ(animation->getPos(), 0.0f);
    }
    EXPECT_TRUE(failedChecks().empty());
}

// A spring without overshoot: stiffness 100, damping 20, mass 1.
std::unique_ptr<ReversibleWidgetMovementDamped> drawerSpring(Gui::Widget& widget, bool followsDirection)
{
    // Critical damping is 2 * sqrt(stiffness * mass) = 2 * sqrt(100 * 1) = 20, so the spring comes
    // to its target without passing it. The run below relies on this when it checks that x never
    // turns back.
    return std::make_unique<ReversibleWidgetMovementDamped>(Vector3(200, 0, 0), &widget, 100.0f, 20.0f, 1.0f, 0.001f,
                                                            1.0f, followsDirection);
}

TEST_F(ReversibleWidgetTest, DampedMovementBackwardRunsTheSpringItsDirectionAsks)
{
    constexpr float kFrame = 0.02f;
    const struct
    {
        const char* what;
        bool followsDirection;
        // Where the drawer is half way through its way back.
        int halfWayBackX;
    } cases[] = {
        // The spring from the end covers most of the way in its first half.
        {"following the direction", true, 100},
        // The forward movement played backward lingers near the end.
        {"not following it", false, 300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Gui::Image& drawer = image("drawer");
        // Placed before the movement is built, which goes by an offset of 200 in x: the drawer
        // travels from 100 to 300, while y and z must come back untouched.
        drawer.setPosition(100, 200, 0.5f);
        std::unique_ptr<ReversibleWidgetMovementDamped> movement = drawerSpring(drawer, c.followsDirection);

        // Runs the play to its end frame by frame; answers the seconds it took.
        const auto run = [&](bool forward) {
            EXPECT_TRUE(movement->play(forward, false));
            const float length = movement->getLength();
            float seconds = 0.0f;
            int previousX = drawer.getX();
            bool halfWaySeen = false;
            // The 10 second limit keeps a movement that never stops from hanging the test.
            while (!movement->isStopped() && seconds < 10.0f)
            {
                movement->update(kFrame);
                seconds += kFrame;
                // Equal neighbours are allowed because x is kept in whole numbers, and near the
                // rest point a frame moves the drawer by less than one.
                EXPECT_TRUE(forward ? drawer.getX() >= previousX : drawer.getX() <= previousX) << seconds;
                previousX = drawer.getX();
                // Checks just the first frame at or past the half, which can be up to one frame
                // late; the tolerance of 10 leaves room for that.
                if (!forward && !halfWaySeen && seconds >= length / 2)
                {
                    halfWaySeen = true;
                    EXPECT_NEAR(drawer.getX(), c.halfWayBackX, 10) << "at " << seconds << " of " << length;
                }
            }
            // Time is counted in whole frames, so the last one may run past the length by up to
            // 0.02 s.
            EXPECT_NEAR(seconds, length, kFrame);
            return length;
        };

        const float forwardLength = run(true);
        EXPECT_GT(forwardLength, 0.5f);
        EXPECT_EQ(drawer.getX(), 300);
        const float backwardLength = run(false);
        // The spring is symmetric: the way back takes as long, up to rounding.
        EXPECT_NEAR(backwardLength, forwardLength, 0.05f);
        EXPECT_EQ(drawer.getX(), 100);
        EXPECT_EQ(drawer.getY(), 200);
        EXPECT_EQ(drawer.getZ(), 0.5f);
        // The next case adds a drawer with the same id under the same root.
        manager_.getRootWidget().destroyChild(&drawer);
    }
    EXPECT_TRUE(failedChecks().empty());
}

TEST_F(ReversibleWidgetTest, DampedMovementThatDoesNotRestIsCutOff)
{
    const struct
    {
        const char* what;
        // The swing shrinks as exp(-damping / (2 * mass) * t). With 0.05 and mass 1, falling to a
        // thousandth takes ln(1000) / 0.025, about 276 s; with 20 it is gone in about a second.
        float damping;
        float restThreshold;
        float timeMultiplier;
        bool cutOff;
    } cases[] = {
        {"no damping and no threshold: never rests", 0.0f, 0.0f, 1.0f, true},
        {"light damping: rests only after minutes", 0.05f, 0.001f, 1.0f, true},
        {"damped: rests in about a second", 20.0f, 0.001f, 1.0f, false},
        {"a time multiplier of 0 would stretch it for ever: 1 is used", 20.0f, 0.001f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case names its widget 'drawer', so a warning left from the case before would make
        // a damped one look cut off.
        LogCapture::instance().clear();
        Gui::Image& drawer = image("drawer");
        ReversibleWidgetMovementDamped movement(Vector3(200, 0, 0), &drawer, 100.0f, c.damping, 1.0f, c.restThreshold,
                                                c.timeMultiplier, true);
        const float length = movement.getLength();
        const bool warned = LogCapture::instance().contains("damped movement of widget 'drawer'");
        EXPECT_EQ(warned, c.cutOff);
        // A cut-off movement has exactly the limit as its length, since both such rows use a time
        // multiplier of 1.
        if (c.cutOff)
            EXPECT_EQ(length, ReversibleWidgetMovementDamped::kLongestSimulatedSeconds);
        else
            EXPECT_LT(length, 2.0f);
        // Either way the movement plays to its end.
        EXPECT_TRUE(movement.play(true, true));
        // The new drawer starts at x 0, so the whole offset of 200 must be reached even when the
        // simulation was cut off.
        EXPECT_EQ(drawer.getX(), 200);
        manager_.getRootWidget().destroyChild(&drawer);
    }
    EXPECT_TRUE(failedChecks().empty());
}
}
