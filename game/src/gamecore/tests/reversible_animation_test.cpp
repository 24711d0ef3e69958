// The reversible animation's play, stop, update and jump rules on an animation
// that records its hooks, and packs and sequences holding such animations.
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/gamecore/reversible_animation_pack.h"
#include "game/src/gamecore/reversible_animation_sequence.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Gamecore::ReversibleAnimation;
using Gamecore::ReversibleAnimationPack;
using Gamecore::ReversibleAnimationSequence;

namespace
{
using Log = std::vector<std::string>;

// The %g format drops trailing zeros, so 2.0f becomes "2" and 0.25f becomes "0.25", which keeps
// the expected log lines short.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string stateName(ReversibleAnimation::State state)
{
    switch (state)
    {
    case ReversibleAnimation::State::Backward:
        return "backward";
    case ReversibleAnimation::State::Forward:
        return "forward";
    case ReversibleAnimation::State::Stopped:
        return "stopped";
    }
    // Reached only by a value outside the enumeration. With no default label, compilers that check
    // switches can point out a state added later.
    return "?";
}

// Writes each hook into a log, with the position it was shown at.
class RecordingAnimation : public ReversibleAnimation
{
public:
    explicit RecordingAnimation(float length) : ReversibleAnimation(length) {}

    // Borrowed, not owned. While it is null the hooks still run but leave no trace, which lets a
    // test bring the animation into a starting position unrecorded.
    Log* log = nullptr;

protected:
    // Logs the position as it stands when the hook runs, so an "apply 2" after an overlong update
    // shows that clamping came before the hook.
    void applyPosition() override { record("apply " + number(getPos())); }
    void onPlay(bool forward, State previous) override
    {
        // The previous state tells a fresh start from a turn: "from stopped" against "from
        // forward".
        record(std::string("play ") + (forward ? "forward" : "backward") + " from " + stateName(previous));
    }
    void onReachEnd(bool forward) override { record(std::string("end ") + (forward ? "forward" : "backward")); }
    void onStop() override { record("stop"); }

private:
    void record(const std::string& line)
    {
        if (log)
            log->push_back(line);
    }
};

// A kind that does not know its length.
class LengthlessAnimation : public ReversibleAnimation
{
protected:
    // Overrides only what it must and passes no length to the base, so getLength() falls back on
    // the base's own answer.
    void applyPosition() override {}
};

class ReversibleAnimationTest : public ::testing::Test
{
protected:
    // The captured log is shared by the whole program, so messages left by an earlier test must be
    // cleared before this one counts any.
    ReversibleAnimationTest() { LogCapture::instance().clear(); }

    static std::vector<std::string> failedChecks() { return LogCapture::instance().messagesAtLevel(1); }
};

// Runs each case on a new animation of length 2 and compares the exact hook sequence, the final
// position and the final state. Reaching a target always shows the position first, then reports
// the end, then stops.
TEST_F(ReversibleAnimationTest, HooksAndAnswersForEachWayOfMoving)
{
    using Step = std::function<void(RecordingAnimation&)>;
    // A play writes its answer into the log after the hooks it ran.
    const auto play = [](bool forward, bool immediately) -> Step {
        // Captures by value, because the step is run long after the call that made it has
        // returned.
        return [=](RecordingAnimation& a) {
            // The hooks run inside this call, so their lines are already in the log when the
            // answer is added.
            const bool answer = a.play(forward, immediately);
            if (a.log)
                a.log->push_back(answer ? "true" : "false");
        };
    };
    const auto update = [](float dt) -> Step { return [=](RecordingAnimation& a) { a.update(dt); }; };
    const auto setPos = [](float x) -> Step { return [=](RecordingAnimation& a) { a.setPos(x); }; };
    const Step stop = [](RecordingAnimation& a) { a.stop(); };
    using State = ReversibleAnimation::State;

    const struct
    {
        const char* what;
        std::vector<Step> before; // not recorded
        // A play answers false when no movement is left to start: the same play is already
        // running, or the animation already stands at the target. A turn onto the target it stands
        // on also answers false, yet it still shows, ends and stops.
        std::vector<Step> steps;
        // For an animated play of length 2, updates of 1.5 and 1 give "apply 1.5" and then "apply
        // 2", not 2.5, followed by "end forward" and "stop".
        Log expected;
        // Turning at 0.5 and updating by 0.25 and 0.5 gives 0.25 and then 0, since the second step
        // is cut at the start.
        float position;
        // Setting the position during a play leaves the state alone until the target is reached.
        // On a stopped animation it only shows the position, with no end or stop, even at a limit.
        State state;
    } cases[] = {
        {"a jump plays, shows, reaches the end and stops",
         {},
         {play(true, true)},
         {"play forward from stopped", "apply 2", "end forward", "stop", "true"},
         2.0f,
         State::Stopped},
        {"a jump the way it already plays has no onPlay",
         {play(true, false), update(0.5f)},
         {play(true, true)},
         {"apply 2", "end forward", "stop", "true"},
         2.0f,
         State::Stopped},
        {"a jump where the animation stands stopped does nothing",
         {play(true, true)},
         {play(true, true)},
         {"false"},
         2.0f,
         State::Stopped},
        {"an animated play ends on the update that reaches the target",
         {},
         {play(true, false), update(1.5f), update(1.0f)},
         {"play forward from stopped", "true", "apply 1.5", "apply 2", "end forward", "stop"},
         2.0f,
         State::Stopped},
        {"the same play twice answers true, then false",
         {},
         {play(true, false), play(true, false)},
         {"play forward from stopped", "true", "false"},
         0.0f,
         State::Forward},
        {"an animated play at its target while stopped does nothing",
         {},
         {play(false, false)},
         {"false"},
         0.0f,
         State::Stopped},
        {"turning around mid-way comes back to the start",
         {play(true, false), update(0.5f)},
         {play(false, false), update(0.25f), update(0.5f)},
         {"play backward from forward", "true", "apply 0.25", "apply 0", "end backward", "stop"},
         0.0f,
         State::Stopped},
        {"turning around on the new target ends at once",
         {play(true, true), play(false, false)},
         {play(true, false)},
         {"apply 2", "end forward", "stop", "false"},
         2.0f,
         State::Stopped},
        {"stop keeps the position and a stopped animation ignores updates",
         {play(true, false), update(0.5f)},
         {stop, update(1.0f), stop},
         {"stop"},
         0.5f,
         State::Stopped},
        {"setPos onto the target of a play ends it, clamped",
         {play(true, false)},
         {setPos(1.0f), setPos(5.0f)},
         {"apply 1", "apply 2", "end forward", "stop"},
         2.0f,
         State::Stopped},
        {"setPos of a stopped animation only shows, clamped",
         {},
         {setPos(-1.0f), setPos(1.0f)},
         {"apply 0", "apply 1"},
         1.0f,
         State::Stopped},
        {"setPos inside a play keeps it running",
         {play(true, false)},
         {setPos(0.5f), update(0.25f)},
         {"apply 0.5", "apply 0.75"},
         0.75f,
         State::Forward},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingAnimation animation(2.0f);
        // These steps run while the log pointer is still null, so only the steps under test are
        // recorded.
        for (const Step& step : c.before)
            step(animation);
        Log log;
        animation.log = &log;
        for (const Step& step : c.steps)
            step(animation);
        EXPECT_EQ(log, c.expected);
        EXPECT_FLOAT_EQ(animation.getPos(), c.position);
        // Compared by name, so a failure prints words instead of raw enumeration values.
        EXPECT_EQ(stateName(animation.getState()), stateName(c.state));
    }
    EXPECT_TRUE(failedChecks().empty());
}

// Progress is the position divided by the length, so 0.5 of 2 gives 0.25. A length of zero cannot
// be divided by and counts as finished, which gives 1.
TEST_F(ReversibleAnimationTest, ProgressRunsFromZeroToOneAndIsOneWithoutLength)
{
    const struct
    {
        float length;
        float position;
        float progress;
    } cases[] = {
        {0.0f, 0.0f, 1.0f},
        {2.0f, 0.0f, 0.0f},
        {2.0f, 0.5f, 0.25f},
        {2.0f, 2.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(number(c.length) + " at " + number(c.position));
        RecordingAnimation animation(c.length);
        animation.setPos(c.position);
        EXPECT_FLOAT_EQ(animation.getProgress(), c.progress);
    }
}

TEST_F(ReversibleAnimationTest, AKindWithoutItsOwnLengthReportsItOnce)
{
    LengthlessAnimation animation;
    EXPECT_EQ(animation.getLength(), 0.0f);
    // The second call must give the same answer without logging again, which the count below
    // proves.
    EXPECT_EQ(animation.getLength(), 0.0f);
    EXPECT_EQ(LogCapture::instance().count("(noentry)"), 1u);
}

// Leaves are recording animations of given lengths; the table reads where
// each stands after the containers were built and moved.
struct Tree
{
    // Owns the whole tree. The leaf pointers below are valid only as long as it lives.
    std::unique_ptr<ReversibleAnimation> root;
    std::map<std::string, RecordingAnimation*> leaves;

    // Notes the raw pointer before giving the animation away. Moving the owning pointer later does
    // not move the animation, so the note stays good. Leaves are found by name because the order
    // in which call arguments are evaluated is not fixed. A name must be used once per tree, or
    // the later leaf hides the earlier one.
    std::unique_ptr<ReversibleAnimation> leaf(const std::string& name, float length)
    {
        auto animation = std::make_unique<RecordingAnimation>(length);
        leaves[name] = animation.get();
        return animation;
    }
    template <class Container>
    std::unique_ptr<Container> container(std::vector<std::unique_ptr<ReversibleAnimation>> members)
    {
        auto made = std::make_unique<Container>();
        // Members are added in list order, which for a sequence is the order in which they play.
        for (auto& member : members)
            made->add(std::move(member));
        // Keeps the concrete container type, unlike leaf(), so a test can still call add() on it
        // after building.
        return made;
    }
};

// Collects owning pointers into a vector. A braced list would not do, as its elements are const
// and cannot be moved from. The fold runs from left to right, so the order is kept.
template <class... Members>
std::vector<std::unique_ptr<ReversibleAnimation>> members(Members... list)
{
    std::vector<std::unique_ptr<ReversibleAnimation>> made;
    (made.push_back(std::move(list)), ...);
    return made;
}

// Builds a tree, checks its total length, moves the root and compares where each leaf ends up. A
// pack is as long as its longest member, and a sequence as long as the sum of its members.
TEST_F(ReversibleAnimationTest, ContainersHoldTheirMembersAtTheirPositions)
{
    using Pack = ReversibleAnimationPack;
    using Sequence = ReversibleAnimationSequence;
    // Moves in a single update, so time left over from one member must pass on to the next: 2
    // seconds over lengths 1 and 3 leave the leaves at 1 and 1.
    const auto forward = [](float seconds) {
        return [=](ReversibleAnimation& root) {
            root.play(true, false);
            root.update(seconds);
        };
    };
    // Jumps to the end first, because playing backward from the start would do nothing. In a pack
    // of 1 and 3, going back 2.5 leaves the position at 0.5 for both leaves. In a sequence of the
    // same two, going back 1.5 leaves 2.5, so the second stands at 1.5 and the first is still at
    // its end.
    const auto backwardFromEnd = [](float seconds) {
        return [=](ReversibleAnimation& root) {
            root.play(true, true);
            root.play(false, false);
            root.update(seconds);
        };
    };
    const auto jump = [](bool toEnd) { return [=](ReversibleAnimation& root) { root.play(toEnd, true); }; };

    const struct
    {
        const char* what;
        std::function<void(Tree&)> build;
        std::function<void(ReversibleAnimation&)> move;
        // Checked before the move, after any members were added late.
        float length;
        // Must name every leaf of the tree, and is empty for a tree without leaves.
        std::map<std::string, float> leafPositions;
    } cases[] = {
        {"pack forward: the shorter member waits at its end",
         [](Tree& t) { t.root = t.container<Pack>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         forward(2.0f),
         3.0f,
         {{"a", 1.0f}, {"b", 2.0f}}},
        {"sequence forward: the second member started when the first ended",
         [](Tree& t) { t.root = t.container<Sequence>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         forward(2.0f),
         4.0f,
         {{"a", 1.0f}, {"b", 1.0f}}},
        {"pack backward from its end",
         [](Tree& t) { t.root = t.container<Pack>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         backwardFromEnd(2.5f),
         3.0f,
         {{"a", 0.5f}, {"b", 0.5f}}},
        {"sequence backward from its end",
         [](Tree& t) { t.root = t.container<Sequence>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         backwardFromEnd(1.5f),
         4.0f,
         {{"a", 1.0f}, {"b", 1.5f}}},
        {"sequence backward into its first member",
         [](Tree& t) { t.root = t.container<Sequence>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         backwardFromEnd(3.75f),
         4.0f,
         {{"a", 0.25f}, {"b", 0.0f}}},
        {"sequence jumped to its end and back",
         [](Tree& t) { t.root = t.container<Sequence>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         [](ReversibleAnimation& root) {
             root.play(true, true);
             root.play(false, true);
         },
         4.0f,
         {{"a", 0.0f}, {"b", 0.0f}}},
        {"pack jumped to its end",
         [](Tree& t) { t.root = t.container<Pack>(members(t.leaf("a", 1), t.leaf("b", 3))); },
         jump(true),
         3.0f,
         {{"a", 1.0f}, {"b", 3.0f}}},
        {"empty containers have no length",
         [](Tree& t) { t.root = t.container<Pack>(members(t.container<Sequence>({}), t.container<Pack>({}))); },
         forward(1.0f),
         0.0f,
         {}},
        {"sequence inside a pack",
         [](Tree& t) {
             // The inner sequence lasts 3 and decides the pack's length. At 2 seconds its second
             // leaf has run for 1, while "c" has just finished.
             auto sequence = t.container<Sequence>(members(t.leaf("a", 1), t.leaf("b", 2)));
             t.root = t.container<Pack>(members(std::move(sequence), t.leaf("c", 2)));
         },
         forward(2.0f),
         3.0f,
         {{"a", 1.0f}, {"b", 1.0f}, {"c", 2.0f}}},
        {"pack inside a sequence",
         [](Tree& t) {
             // The pack takes 3 seconds, so "c" starts at 3 and stands at 0.5 after 3.5.
             auto pack = t.container<Pack>(members(t.leaf("a", 1), t.leaf("b", 3)));
             t.root = t.container<Sequence>(members(std::move(pack), t.leaf("c", 1)));
         },
         forward(3.5f),
         4.0f,
         {{"a", 1.0f}, {"b", 3.0f}, {"c", 0.5f}}},
        {"a member added to a sequence inside a pack lengthens both",
         [](Tree& t) {
             auto inner = t.container<Sequence>(members(t.leaf("a", 1)));
             // Taken before the container is moved into its parent. The object itself stays where
             // it is, so the pointer can still be used to add a member.
             Sequence* sequence = inner.get();
             t.root = t.container<Pack>(members(std::move(inner), t.leaf("b", 1.5f)));
             EXPECT_FLOAT_EQ(t.root->getLength(), 1.5f); // cached before the change
             // The sequence grows from 1 to 3, past the 1.5 the pack has already worked out. A
             // pack that kept the old value would fail the length check.
             sequence->add(t.leaf("c", 2));
         },
         forward(2.5f),
         3.0f,
         {{"a", 1.0f}, {"b", 1.5f}, {"c", 1.5f}}},
        {"a member added two containers down reaches the top",
         [](Tree& t) {
             auto innermost = t.container<Sequence>(members(t.leaf("a", 1)));
             Sequence* sequence = innermost.get();
             auto pack = t.container<Pack>(members(std::move(innermost), t.leaf("b", 0.5f)));
             t.root = t.container<Sequence>(members(std::move(pack), t.leaf("c", 1)));
             EXPECT_FLOAT_EQ(t.root->getLength(), 2.0f);
             // The sequence becomes 3 long, so the pack around it becomes 3 and the root goes from
             // 2 to 4. The change has to pass through two parents.
             sequence->add(t.leaf("d", 2));
         },
         forward(3.5f),
         4.0f,
         {{"a", 1.0f}, {"b", 0.5f}, {"c", 0.5f}, {"d", 2.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tree tree;
        c.build(tree);
        EXPECT_FLOAT_EQ(tree.root->getLength(), c.length);
        c.move(*tree.root);
        // Stops the test here on a mismatch, since looking up a leaf that the case does not list
        // would throw.
        ASSERT_EQ(tree.leaves.size(), c.leafPositions.size());
        for (const auto& [name, leaf] : tree.leaves)
            EXPECT_FLOAT_EQ(leaf->getPos(), c.leafPositions.at(name)) << "leaf " << name;
    }
    EXPECT_TRUE(failedChecks().empty());
}

// Checks two things in one run: that stopping a container midway stops its leaves, and that
// playing it again to the end leaves them stopped at the right limit.
TEST_F(ReversibleAnimationTest, ContainersPassTheirEndsAndStopsToEveryMember)
{
    const struct
    {
        const char* what;
        bool sequence;
        bool forward;
    } cases[] = {
        {"pack forward", false, true},
        {"pack backward", false, false},
        {"sequence forward", true, true},
        {"sequence backward", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tree tree;
        if (c.sequence)
            tree.root = tree.container<ReversibleAnimationSequence>(members(tree.leaf("a", 1), tree.leaf("b", 2)));
        else
            tree.root = tree.container<ReversibleAnimationPack>(members(tree.leaf("a", 1), tree.leaf("b", 2)));
        // A container at its start is already at the backward target, so it has to be taken to its
        // end first.
        if (!c.forward)
            tree.root->play(true, true);
        tree.root->play(c.forward, false);
        // Half a second is less than either length, 2 for the pack and 3 for the sequence, so the
        // root must still be moving when it is stopped.
        tree.root->update(0.5f);
        ASSERT_NE(tree.root->getState(), ReversibleAnimation::State::Stopped);
        tree.root->stop();
        for (const auto& [name, leaf] : tree.leaves)
            EXPECT_TRUE(leaf->isStopped()) << name;

        tree.root->play(c.forward, false);
        // The frame limit allows about 10 seconds, far more than the 2.5 that remain at most, so a
        // container that never finishes fails the check below instead of hanging the test.
        for (int frame = 0; frame < 100 && !tree.root->isStopped(); ++frame)
            tree.root->update(0.1f);
        EXPECT_TRUE(tree.root->isStopped());
        for (const auto& [name, leaf] : tree.leaves)
        {
            EXPECT_TRUE(leaf->isStopped()) << name;
            // Clamping puts the leaves on their limits even though repeated steps of 0.1 do not
            // add up exactly.
            EXPECT_FLOAT_EQ(leaf->getPos(), c.forward ? leaf->getLength() : 0.0f);
        }
    }
    EXPECT_TRUE(failedChecks().empty());
}
}
