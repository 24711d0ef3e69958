/*
 * Checks how lists of timed keys are built, walked and interpolated, and how playing instances
 * built on them keep time. Most tests make a small float list with floatKeys, move a fresh cursor
 * through given times with valueAfterMoves, and compare the value and cursor with hand-worked
 * numbers. Those numbers include the 0.001 s that the walk adds to the local time when it passes a
 * real key. Errors are checked through the shared log capture, which the fixture empties before
 * each test. The last test drives two instances with the same keys side by side, one free to take
 * the linear shortcut and one kept on the full walk, and demands equal bits and equal log lines.
 */
#include "engine/internals/animation/animation_constant.h"
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct KeySpec
{
    float value;
    // Absolute time from the start of the animation, as insertKey takes it. Reading a key back
    // gives the step from the key before it instead.
    float time;
    // A fictive key shapes the curve, but its step is left out of the length.
    bool fictive = false;
};

// Inserts the keys in the order given, not sorted by time, so a case can also test out-of-order
// insertion. The result is counted by reference, which lets instances made from it hold on to
// their animation.
boost::intrusive_ptr<AnimationKeysFloat> floatKeys(const std::vector<KeySpec>& keys,
                                                   const AnimationKeysInterpolator<float>& interpolator,
                                                   bool cyclic = false)
{
    boost::intrusive_ptr<AnimationKeysFloat> animation = new AnimationKeysFloat;
    animation->setInterpolator(interpolator);
    animation->setCyclic(cyclic);
    for (const KeySpec& key : keys)
        animation->insertKey(key.value, key.time, key.fictive);
    return animation;
}

// Bound by reference so that the case tables can take their addresses; each row then points at the
// interpolator object itself and no copy is made.
const auto& linear = AnimationKeysInterpolatorLinear<float>::instance();
const auto& hold = AnimationKeysInterpolatorConst<float>::instance();
const auto& catmullRom = AnimationKeysInterpolatorCatmullRom<float>::instance();

// The value a fresh cursor gives after moving through the times in order.
float valueAfterMoves(const AnimationKeysFloat& animation, std::initializer_list<float> times,
                      AnimationKeysCursor* out = nullptr)
{
    // A new cursor for every call: no position carries over between calls, so a test of a backward
    // move has to list the earlier time too, as {0.9, 0.25} does.
    std::unique_ptr<AnimationCursor> cursor(animation.createCursor());
    for (float t : times)
        animation.moveCursor(*cursor, t);
    // Copied out because the cursor dies with this call. The cast holds because the cursor was
    // created by a key list, whose cursors are AnimationKeysCursor.
    if (out)
        *out = static_cast<AnimationKeysCursor&>(*cursor);
    return animation.getValue(*cursor);
}

class AnimationKeysTest : public ::testing::Test
{
protected:
    // The log capture is one object shared by all tests, so lines left by an earlier test could
    // satisfy or break the checks of the next one.
    void SetUp() override { LogCapture::instance().clear(); }
};

TEST_F(AnimationKeysTest, InsertedKeysKeepTheirAbsoluteTimesAsSteps)
{
    // Steps are differences of neighbouring absolute times. Inserting 0.5 between 0 and 1 splits
    // the step of 1 into 0.5 and 0.5 and leaves the total at 2. In the fictive row the times 1, 3,
    // 4 give steps 1, 2, 1, and the length is 1 + 1 = 2 because the fictive key's own step of 2 is
    // not counted.
    const struct
    {
        std::vector<KeySpec> keys;
        std::vector<float> steps;
        float length;
        const char* what;
    } cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}}, {0, 1, 1}, 2, "in order"},
        {{{0, 0}, {1, 1}, {2, 2}, {9, 0.5f}}, {0, 0.5f, 0.5f, 1}, 2, "inserted between: the next step shrinks"},
        {{{2, 2}, {0, 0}}, {0, 2}, 2, "out of order"},
        {{{0, 1}, {1, 1}}, {1, 0}, 1, "same time: after the existing key, step 0"},
        {{{0, 1}, {5, 3, true}, {1, 4}}, {1, 2, 1}, 2, "fictive key at the end adds no length"},
    };
    for (const auto& c : cases)
    {
        const auto animation = floatKeys(c.keys, linear);
        // An assertion that ends the test, since the loop below indexes c.steps by the animation's
        // key count and would read past its end if the counts differed.
        ASSERT_EQ(animation->getNumKeys(), c.steps.size()) << c.what;
        for (std::uint32_t i = 0; i < animation->getNumKeys(); ++i)
            EXPECT_FLOAT_EQ(animation->getKey(i).time, c.steps[i]) << c.what << " key " << i;
        EXPECT_FLOAT_EQ(animation->getLength(), c.length) << c.what;
    }
}

TEST_F(AnimationKeysTest, NegativeKeyTimeIsReportedAndKept)
{
    // With no key before it, the step equals the absolute time, so -1 comes back unchanged: the
    // list reports the key but neither drops nor clamps it.
    const auto animation = floatKeys({{1, -1}}, linear);
    EXPECT_TRUE(LogCapture::instance().contains("!!! animation: negative key time !!!"));
    EXPECT_FLOAT_EQ(animation->getKey(0).time, -1.0f);
}

TEST_F(AnimationKeysTest, CursorLeavesEachSegmentAMillisecondEarly)
{
    const auto animation = floatKeys({{0, 0}, {10, 1}}, linear);
    AnimationKeysCursor cursor;
    // The first key has step 0 and is passed at once, which adds 0.001 s to the local time: 0.5
    // becomes 0.501, and 10 · 0.501 gives 5.01. The index names the key being approached, here 1,
    // while the cursor's overall time stays at 0.5 without the addition.
    EXPECT_NEAR(valueAfterMoves(*animation, {0.5f}, &cursor), 5.01f, 1e-4f);
    EXPECT_EQ(cursor.index, 1u);
    EXPECT_NEAR(cursor.localTime, 0.501f, 1e-6f);
    EXPECT_FLOAT_EQ(cursor.time, 0.5f);

    // Past the end the index equals the number of keys and the time is held at the length, 1, not
    // at the 1.5 asked for.
    EXPECT_FLOAT_EQ(valueAfterMoves(*animation, {0.5f, 1.5f}, &cursor), 10.0f);
    EXPECT_EQ(cursor.index, 2u);
    EXPECT_FLOAT_EQ(cursor.time, 1.0f);

    // Backwards: restarts from 0 and walks again.
    EXPECT_NEAR(valueAfterMoves(*animation, {0.9f, 0.25f}, &cursor), 2.51f, 1e-4f);
    EXPECT_NEAR(cursor.localTime, 0.251f, 1e-6f);

    // Passed 0.001 s before the key's time.
    EXPECT_FLOAT_EQ(valueAfterMoves(*animation, {0.9995f}, &cursor), 10.0f);
    EXPECT_EQ(cursor.index, 2u);
}

TEST_F(AnimationKeysTest, InterpolatorsBetweenAndBeyondKeys)
{
    // The extra 0.001 s comes once per key passed. Linear at 1.0 has passed one key, so it gives
    // 10 · 1.001 / 2 = 5.005; Catmull-Rom on the line at 1.5 has passed two, so it gives 10 + 10 ·
    // 0.502 = 15.02. Before the first key nothing is passed and nothing is added: cyclic linear at
    // 0.5 is exactly halfway from the last key, 10, to the first, 0.
    const struct
    {
        std::vector<KeySpec> keys;
        const AnimationKeysInterpolator<float>* interpolator;
        bool cyclic;
        float time;
        float expected;
        const char* what;
    } cases[] = {
        {{{0, 0}, {10, 2}}, &linear, false, 1.0f, 5.005f, "linear: first key passed at once"},
        {{{0, 0}, {10, 2}}, &linear, false, 3.0f, 10.0f, "linear past the end"},
        {{{0, 1}, {10, 2}}, &linear, false, 0.5f, 0.0f, "linear before the first key"},
        {{{0, 0}, {10, 1}, {20, 2}}, &hold, false, 0.5f, 0.0f, "hold: previous key"},
        {{{0, 0}, {10, 1}, {20, 2}}, &hold, false, 0.9995f, 10.0f, "hold: steps 0.001 s early"},
        {{{0, 0}, {10, 1}, {20, 2}}, &hold, false, 5.0f, 20.0f, "hold past the end"},
        {{{0, 1}, {10, 2}}, &hold, false, 0.5f, 0.0f, "hold before the first key: first key"},
        {{{0, 1}, {10, 2}}, &linear, true, 0.5f, 5.0f, "cyclic linear: from the last key over the first step"},
        {{{0, 1}, {10, 2}}, &hold, true, 0.5f, 10.0f, "cyclic hold before the first key: the last key"},
        {{{0, 0}, {10, 1}, {20, 2}, {30, 3}},
         &catmullRom,
         false,
         1.5f,
         15.02f,
         "catmull-rom on a line, two keys passed"},
        {{{0, 0}, {10, 1}, {0, 2}}, &catmullRom, false, 1.0f, 10.0f, "catmull-rom at a key"},
        {{{0, 0}, {10, 1}, {0, 2}}, &catmullRom, false, 9.0f, 0.0f, "catmull-rom past the end"},
    };
    for (const auto& c : cases)
    {
        const auto animation = floatKeys(c.keys, *c.interpolator, c.cyclic);
        // The tolerance is tight enough to tell a missing millisecond, which shifts the sloped
        // cases by 0.005 or more. At the peak of 0, 10, 0 the curve is flat, so there the added
        // time hardly changes the value.
        EXPECT_NEAR(valueAfterMoves(*animation, {c.time}), c.expected, 1e-3f) << c.what;
    }
}

TEST_F(AnimationKeysTest, CyclicCatmullRomUsesTheLastKeyBeforeTheFirst)
{
    // Keys 0, 10, 0, -10 one second apart; halfway through the second segment
    // the outer points are the first key's predecessor (the last key, -10)
    // and the third key.
    const auto cyclic = floatKeys({{0, 1}, {10, 2}, {0, 3}, {-10, 4}}, catmullRom, true);
    const auto open = floatKeys({{0, 1}, {10, 2}, {0, 3}, {-10, 4}}, catmullRom, false);
    // Time 1.5 lies 0.5 s after the first key, and passing that key adds 0.001. The segment lasts
    // one second, so the local time is also the curve parameter.
    const float t = 0.501f;
    // The uniform Catmull-Rom cubic written out separately from the interpolator: it runs from p1
    // at t = 0 to p2 at t = 1, and p0 and p3 only bend it.
    const auto curve = [t](float p0, float p1, float p2, float p3) {
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                       (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    };
    // The two results are about 6.26 and 5.64, far enough apart to show which outer point was
    // used. Without cycling, the first key stands in for its own predecessor, so p0 equals p1.
    EXPECT_NEAR(valueAfterMoves(*cyclic, {1.5f}), curve(-10, 0, 10, 0), 1e-3f);
    EXPECT_NEAR(valueAfterMoves(*open, {1.5f}), curve(0, 0, 10, 0), 1e-3f);
}

TEST_F(AnimationKeysTest, FictiveKeysShapeTheCurveButAreNeverPlayed)
{
    // Control points before the first and after the last real key.
    const auto animation = floatKeys({{-10, 0, true}, {0, 0}, {10, 1}, {20, 2, true}}, catmullRom);
    EXPECT_FLOAT_EQ(animation->getLength(), 1.0f);
    AnimationKeysCursor cursor;
    // Both the leading fictive key and the first real key have step 0, so a move to time 0 already
    // passes them and the cursor approaches key 2.
    EXPECT_NEAR(valueAfterMoves(*animation, {0.0f}, &cursor), 0.0f, 0.02f);
    EXPECT_EQ(cursor.index, 2u);
    // The outer points continue the line: no overshoot.
    EXPECT_NEAR(valueAfterMoves(*animation, {0.5f}), 5.01f, 1e-3f);
    // Reaching the trailing fictive key stops on it at the length.
    EXPECT_NEAR(valueAfterMoves(*animation, {5.0f}, &cursor), 10.0f, 1e-4f);
    // The index stays on the fictive key, 3, instead of going on to 4, the number of keys, as it
    // would after a real last key.
    EXPECT_EQ(cursor.index, 3u);
    EXPECT_FLOAT_EQ(cursor.time, 1.0f);
}

TEST_F(AnimationKeysTest, KeyAnimationWithoutKeysReportsAndGivesZero)
{
    // The failed check has to log and let the call return: the test goes on to read the value and
    // then looks for the check's text in the log.
    AnimationKeysFloat empty;
    std::unique_ptr<AnimationCursor> cursor(empty.createCursor());
    empty.moveCursor(*cursor, 1.0f);
    EXPECT_EQ(empty.getValue(*cursor), 0.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("getNumKeys() > 0"));
}

TEST_F(AnimationKeysTest, QuaternionKeysSlerp)
{
    AnimationKeysQuaternion rotation;
    rotation.setInterpolator(AnimationKeysInterpolatorLinear<Quaternion>::instance());
    rotation.insertKey(Quaternion(), 0.0f, false);
    // The odd time makes the fraction exact: 0.4995 plus the 0.001 for the first key is 0.5005,
    // which is half of 1.001. The result can then be compared with a slerp at 0.5.
    rotation.insertKey(Quaternion::fromRotationZ(2.0f), 1.001f, false);
    std::unique_ptr<AnimationCursor> cursor(rotation.createCursor());
    rotation.moveCursor(*cursor, 0.4995f);
    const Quaternion half = rotation.getValue(*cursor);
    const Quaternion expected = Quaternion::slerp(Quaternion(), Quaternion::fromRotationZ(2.0f), 0.5f);
    // A rotation about Z has no x or y part, so z and w describe it fully.
    EXPECT_NEAR(half.z, expected.z, 1e-5f);
    EXPECT_NEAR(half.w, expected.w, 1e-5f);
}

TEST_F(AnimationKeysTest, SeparatedAndConstantAnimations)
{
    AnimationVec3Separated onlyY;
    // Tracks 0 and 2 stay unset; their components must come out as 0 and add nothing to the
    // length.
    onlyY.setTrack(1, floatKeys({{0, 0}, {10, 2}}, linear));
    EXPECT_FLOAT_EQ(onlyY.getLength(), 2.0f);
    std::unique_ptr<AnimationCursor> cursor(onlyY.createCursor());
    onlyY.moveCursor(*cursor, 3.0f);
    EXPECT_EQ(onlyY.getValue(*cursor), (Vector3{0, 10, 0}));

    AnimationEulerSeparated euler;
    euler.setTrack(0, floatKeys({{0, 0}}, linear));
    euler.setTrack(1, floatKeys({{0, 0}}, linear));
    // The other two tracks hold a single key at time 0, so the length of 3 comes from this one.
    // Moving to 5 goes past its end, where it rests on 1.
    euler.setTrack(2, floatKeys({{0, 0}, {1, 3}}, linear));
    EXPECT_FLOAT_EQ(euler.getLength(), 3.0f);
    std::unique_ptr<AnimationCursor> eulerCursor(euler.createCursor());
    euler.moveCursor(*eulerCursor, 5.0f);
    const Quaternion q = euler.getValue(*eulerCursor);
    EXPECT_NEAR(q.z, Quaternion::fromRotationZ(1.0f).z, 1e-5f);

    AnimationConstant<float> constant(4.0f);
    EXPECT_EQ(constant.getLength(), 0.0f);
    // A plain time cursor that was never moved is enough, as the constant's value does not depend
    // on time.
    AnimationCursorTime time;
    EXPECT_EQ(constant.getValue(time), 4.0f);
}

TEST_F(AnimationKeysTest, SetTimeClampsStopsOrWraps)
{
    // These two pointers own the animations for the whole test; the table below holds raw pointers
    // to them.
    const auto twoSeconds = floatKeys({{0, 0}, {20, 2}}, linear);
    const AnimationPtr constant = new AnimationConstant<float>(1.0f);
    // Looped times wrap by the length of 2: 1.9 + 0.3 = 2.2 becomes 0.2, and 0.1 - 0.3 = -0.2
    // becomes 1.8. Landing exactly on the end, 4 · 0.5 = 2, is not yet past it, so playing stops
    // one update later. The constant has length 0, where a plain floating-point remainder would
    // yield NaN; its time must stay 0.
    const struct
    {
        Animation* animation;
        bool looped;
        bool forward;
        float start;
        std::vector<float> steps;
        float time;
        bool playing;
        const char* what;
    } cases[] = {
        {twoSeconds.get(), false, true, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}, 2.0f, true, "exactly the end keeps playing"},
        {twoSeconds.get(), false, true, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 2.0f, false, "past the end stops"},
        {twoSeconds.get(), false, false, 0.3f, {0.5f}, 0.0f, false, "backwards past 0 stops at 0"},
        {twoSeconds.get(), true, true, 1.9f, {0.3f}, 0.2f, true, "looped wraps forward"},
        {twoSeconds.get(), true, false, 0.1f, {0.3f}, 1.8f, true, "looped wraps backwards from the end"},
        {constant.get(), false, true, 0.0f, {0.5f}, 0.0f, false, "no length, not looped: stops at 0"},
        {constant.get(), true, true, 0.0f, {0.5f, 0.5f}, 0.0f, true, "no length, looped: stays at 0"},
        {constant.get(), true, false, 0.0f, {0.5f}, 0.0f, true, "no length, looped backwards: stays at 0"},
    };
    for (const auto& c : cases)
    {
        const AnimationInstPtr instance = c.animation->createInst();
        // Set before play, which must keep this time and not restart: the row from 1.9 ends at
        // 0.2, where a restart at 0 would end at 0.3.
        instance->setTime(c.start);
        instance->play(c.looped, c.forward);
        for (float dt : c.steps)
            instance->update(dt);
        EXPECT_NEAR(instance->getTime(), c.time, 1e-4f) << c.what;
        EXPECT_EQ(instance->isPlaying(), c.playing) << c.what;
        // The log is not emptied between rows, so a debug check logged in one row also fails the
        // rows after it.
        EXPECT_FALSE(LogCapture::instance().contains("debug check")) << c.what;
    }
}

TEST_F(AnimationKeysTest, TypedInstanceFollowsItsTime)
{
    const auto animation = floatKeys({{0, 0}, {10, 1}}, linear);
    const AnimationInstPtr instance = animation->createInst();
    auto& typed = static_cast<AnimationTypedInst<float>&>(*instance);
    // The value is right before any move, because the instance works it out in its constructor.
    EXPECT_EQ(typed.getValue(), 0.0f);
    instance->setTime(2.0f);
    EXPECT_FLOAT_EQ(typed.getValue(), 10.0f);
    // Setting the time moves the value but does not start playback.
    EXPECT_FALSE(instance->isPlaying());
}

// Another interpolator under an unknown name: key lists do not know it as
// linear, so their instances take the full walk and the interpolator at
// every move.
class UnknownInterpolator final : public AnimationKeysInterpolator<float>
{
public:
    explicit UnknownInterpolator(const AnimationKeysInterpolator<float>& known) : known_(known) {}

    float computeValue(const AnimationKeys<float>& keys, const AnimationKeysCursor& cursor) const override
    {
        return known_.computeValue(keys, cursor);
    }

private:
    // Held by reference, so the wrapped interpolator must outlive this object.
    const AnimationKeysInterpolator<float>& known_;
};

// Instances of linear keys move within a segment by a shortcut; wherever it
// applies or not, they must end as the full walk does, to the bit, and
// report the same: set to given times, then played frame by frame.
TEST_F(AnimationKeysTest, LinearInstancesMoveAsTheFullWalk)
{
    // NaN compares false with everything, so range tests in a shortcut can go a different way from
    // those in the walk. The row using it also checks that both recover at the times that follow.
    const float nan = std::nanf("");
    const struct
    {
        std::vector<KeySpec> keys;
        bool looped;
        bool forward;
        // Times were picked around the edges: 0.9985 and 0.9995 lie on either side of 0.999, where
        // the key at 1 is passed, and repeated times ask for a move of no length.
        std::vector<float> times;
        const char* what;
        // Last and with a default, so that rows on linear keys can leave it out.
        const AnimationKeysInterpolator<float>* interpolator = &linear;
    } cases[] = {
        {{{0, 0}, {10, 1}, {4, 2.5f}},
         false,
         true,
         {0.1f, 0.2f, 0.2f, 0.9985f, 0.9995f, 1.2f, 2.4f, 2.5f, 3},
         "forward over keys to past the end"},
        {{{0, 0}, {10, 1}, {4, 2.5f}},
         true,
         true,
         {0.5f, 0.3f, 0.35f, 2.4f, 2.6f, 7.1f, -0.2f, 0.1f},
         "back, and wrapped both ways"},
        {{{0, 0}, {10, 1}, {4, 2.5f}}, true, false, {0.5f}, "played backwards"},
        {{{3, 0.5f}, {10, 1}, {4, 1}, {6, 2}},
         false,
         true,
         {0.2f, 0.3f, 0.7f, 0.8f, 0.9995f, 1.0f, 1.5f},
         "before the first key; a step of no length"},
        {{{0, 0}, {10, 1}, {7, 1.5f, true}, {1, 2}},
         true,
         true,
         {0.4f, 0.6f, 0.6f, 1.2f, 1.6f, 0.2f, 0.3f},
         "a fictive key between"},
        {{{-1, 0, true}, {0, 0}, {10, 1}, {20, 2, true}}, true, true, {0.3f, 0.3f, 0.6f, 1.5f}, "fictive keys around"},
        {{{0, 0}, {10, 1}}, true, true, {0.3f, nan, 0.4f, 0.2f, 0.6f}, "a time that is no number"},
        {{{0, 0}, {10, 1}, {4, 2.5f}}, true, true, {0.5f, 0.6f}, "held keys", &hold},
    };
    for (const auto& c : cases)
    {
        // Declared before the list that is given it, so it is destroyed after that list and its
        // instances.
        const UnknownInterpolator unknown(*c.interpolator);
        const auto shortcut = floatKeys(c.keys, *c.interpolator);
        const auto fullWalk = floatKeys(c.keys, unknown);
        const AnimationInstPtr fast = shortcut->createInst();
        const AnimationInstPtr full = fullWalk->createInst();
        // Play comes before the first setTime, so the looped flag is already in force when times
        // outside the length, such as 2.6 or -0.2 on a 2.5 s list, are set.
        for (const AnimationInstPtr& instance : {fast, full})
            instance->play(c.looped, c.forward);
        // Applies one step to both instances and compares all they show after it. Since it runs
        // after every step, a difference is reported at the move where it first appears, not at
        // the end.
        const auto move = [&](const std::function<void(AnimationInst&)>& step, const std::string& when) {
            LogCapture::instance().clear();
            step(*fast);
            // A copy, because the log is emptied again before the second instance moves.
            const std::vector<std::string> fastLines = LogCapture::instance().lines();
            LogCapture::instance().clear();
            step(*full);
            EXPECT_EQ(fastLines, LogCapture::instance().lines()) << c.what << when;
            const auto& fastCursor = static_cast<const AnimationKeysCursor&>(fast->getCursor());
            const auto& fullCursor = static_cast<const AnimationKeysCursor&>(full->getCursor());
            EXPECT_EQ(fastCursor.index, fullCursor.index) << c.what << when;
            // Compared as bits because == would call two equal NaNs different and would let 0 and
            // -0 pass as the same.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fastCursor.localTime),
                      std::bit_cast<std::uint32_t>(fullCursor.localTime))
                << c.what << when;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fastCursor.time), std::bit_cast<std::uint32_t>(fullCursor.time))
                << c.what << when;
            const float fastValue = static_cast<AnimationTypedInst<float>&>(*fast).getValue();
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fastValue),
                      std::bit_cast<std::uint32_t>(static_cast<AnimationTypedInst<float>&>(*full).getValue()))
                << c.what << when;
            // The stored value must also match what the list's own interpolator gives for the
            // cursor, so a shortcut cannot leave value and cursor out of step.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fastValue),
                      std::bit_cast<std::uint32_t>(shortcut->getValue(fastCursor)))
                << c.what << when << ": the interpolator's value";
            EXPECT_EQ(fast->isPlaying(), full->isPlaying()) << c.what << when;
        };
        for (float t : c.times)
            move([t](AnimationInst& instance) { instance.setTime(t); }, " at " + std::to_string(t));
        // 400 frames of 1/60 s are about 6.7 s. The longest list lasts 2.5 s, so looped rows wrap
        // at least twice and the others run into their end and stop.
        for (int frame = 0; frame < 400; ++frame)
            move([](AnimationInst& instance) { instance.update(1.0f / 60.0f); }, " in frame " + std::to_string(frame));
    }
}
} // namespace
