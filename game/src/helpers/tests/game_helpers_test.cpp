/*
 * Checks two helpers by what they leave behind. The fade-out helper is run on an empty animation
 * set, and the track it adds is sampled through a cursor at chosen times; bad durations and delays
 * are looked for in the captured log. The GUI helper is run against a small state machine that has
 * been started, and the type ids waiting in the machine's post queue are compared with a table of
 * widget and notification pairs.
 */
#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "fini/fsm.h"
#include "fini/state_impl.h"
#include "fini/state_registration.h"
#include "game/src/fsm/fsm_events.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
// One parameter row: the delay goes into the helper, while the key count, length and alphas are
// what the resulting track must show.
struct Fade
{
    float delay;
    // Two keys are enough for a plain fall; a delay needs a third, so that the start alpha is held
    // before the fall begins.
    std::uint32_t keys;
    float length;
    // Alpha at times along the track.
    std::vector<std::pair<float, float>> alphas;
};

class LinearFadeOutTest : public ::testing::TestWithParam<Fade>
{
};

TEST_P(LinearFadeOutTest, HoldsTheStartAlphaForTheDelayThenFallsToZero)
{
    const Fade fade = GetParam();
    SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("fade"));
    Helpers::addLinearFadeOutAnimation(*set, 1.0f, 1.0f, fade.delay, 7);

    ASSERT_EQ(set->getNumAnimations(), 1u);
    const auto& member = set->getMember(0);
    EXPECT_EQ(member.applier, &SceneObject2dAlphaApplier::instance());
    EXPECT_EQ(member.priority, 7u);
    EXPECT_FALSE(member.looped);
    EXPECT_EQ(member.start, 0.0f);
    EXPECT_EQ(member.weight, 1.0f);
    EXPECT_FLOAT_EQ(set->getLength(), fade.length);

    // The cast to a reference throws std::bad_cast if the helper stored another kind of animation,
    // which fails the test instead of reading a wrong type.
    const auto& keys = dynamic_cast<const AnimationKeys<float>&>(*member.animation);
    EXPECT_EQ(keys.getNumKeys(), fade.keys);
    EXPECT_FLOAT_EQ(keys.getLength(), fade.length);
    // The test owns the cursor that createCursor() returns, hence the unique_ptr.
    std::unique_ptr<AnimationCursor> cursor(keys.createCursor());
    for (const auto& [time, alpha] : fade.alphas)
    {
        keys.moveCursor(*cursor, time);
        EXPECT_NEAR(keys.getValue(*cursor), alpha, 2e-3f) << "at " << time;
    }
}

// In the second row the length is 0.5 delay + 1.0 duration = 1.5. At 1.0 the fade is half done,
// giving 0.5, and at 1.25 a quarter is left. The sample at 2.0 lies past the end and must still
// read 0.
INSTANTIATE_TEST_SUITE_P(
    Delays, LinearFadeOutTest,
    ::testing::Values(Fade{0.0f, 2, 1.0f, {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}},
                      Fade{0.5f, 3, 1.5f, {{0.0f, 1.0f}, {0.4f, 1.0f}, {1.0f, 0.5f}, {1.25f, 0.25f}, {2.0f, 0.0f}}}));

TEST(LinearFadeOut, ADurationOfZeroOrANegativeDelayIsAFailedCheck)
{
    LogCapture log;
    SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("fade"));
    Helpers::addLinearFadeOutAnimation(*set, 0.0f, 1.0f, 0.0f, 0);
    EXPECT_TRUE(log.hasFailedCheck("durationSeconds > 0.0"));
    EXPECT_FALSE(log.hasFailedCheck("delaySeconds >= 0.0"));
    // Without clearing, the duration failure from the first call would still be found by the last
    // expectation.
    log.clear();
    Helpers::addLinearFadeOutAnimation(*set, 1.0f, 1.0f, -1.0f, 0);
    EXPECT_TRUE(log.hasFailedCheck("delaySeconds >= 0.0"));
    EXPECT_FALSE(log.hasFailedCheck("durationSeconds > 0.0"));
}

// A machine of one state, to read what the helper posts.
class GuiProbe : public Fini::StateImpl<Fini::VoidParentState, GuiProbe, 0, false>
{
};
const Fini::StateRegistration<GuiProbe> guiProbeRegistration;

struct Notification
{
    Gui::WidgetType widget;
    Gui::CommonEvent kind;
    // An empty value means that the notification must post nothing.
    std::optional<int> posted; // the event's type id
};

// Collects the ids in queue order, so comparing the vectors checks the number of posted events as
// well as their types.
std::vector<int> postedTypeIds(Fini::Fsm& fsm)
{
    std::vector<int> ids;
    for (Fini::ByteQueue<Fini::Event>::Reader record(fsm.getPostQueue()); !record.atEnd(); record.next())
        ids.push_back(record.object().getTypeId());
    return ids;
}

// Sliders have events of their own, while the other widgets share the button events. A check box
// reports a click through its value change, so its plain click posts nothing; for a button it is
// the other way round.
TEST(PostGuiCallbackEvent, PostsTheEventOfEachNotification)
{
    using namespace FsmEvents::Callbacks;
    const int click = GuiButtonClick::typeId();
    const int enter = GuiButtonMouseEnter::typeId();
    const int leave = GuiButtonMouseLeave::typeId();
    const int sliderClick = GuiSliderClick::typeId();
    const int sliderEnter = GuiSliderMouseEnter::typeId();
    const int sliderLeave = GuiSliderMouseLeave::typeId();
    const Notification table[] = {
        {Gui::WT_Slider, Gui::CE_Click, sliderClick},        {Gui::WT_Button, Gui::CE_Click, click},
        {Gui::WT_CheckBox, Gui::CE_Click, std::nullopt},     {Gui::WT_EditBox, Gui::CE_Click, std::nullopt},
        {Gui::WT_CheckBox, Gui::CE_ChangeValue, click},      {Gui::WT_Slider, Gui::CE_ChangeValue, std::nullopt},
        {Gui::WT_Button, Gui::CE_ChangeValue, std::nullopt}, {Gui::WT_EditBox, Gui::CE_ChangeValue, std::nullopt},
        {Gui::WT_Slider, Gui::CE_MouseEnter, sliderEnter},   {Gui::WT_EditBox, Gui::CE_MouseEnter, enter},
        {Gui::WT_Button, Gui::CE_MouseEnter, enter},         {Gui::WT_CheckBox, Gui::CE_MouseEnter, enter},
        {Gui::WT_Slider, Gui::CE_MouseLeave, sliderLeave},   {Gui::WT_CheckBox, Gui::CE_MouseLeave, leave},
        {Gui::WT_Button, Gui::CE_MouseLeave, leave},
    };
    for (const Notification& notification : table)
    {
        // A fresh machine for each row keeps the events of earlier rows out of the queue.
        Fini::Fsm fsm(&GuiProbe::getStateDescriptor());
        fsm.start();
        Fini::StateBase* state = fsm.findActiveState(&GuiProbe::getStateDescriptor());
        // The state is dereferenced below, so a machine that did not enter it has to end the test
        // here.
        ASSERT_TRUE(state);
        Helpers::postGuiCallbackEvent(notification.widget, *state, notification.kind);
        std::vector<int> expected;
        if (notification.posted)
            expected.push_back(*notification.posted);
        EXPECT_EQ(postedTypeIds(fsm), expected) << "widget " << notification.widget << ", kind " << notification.kind;
    }
}
}
