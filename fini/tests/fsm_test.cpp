/*
 * Runs a Fini::Fsm over the test tree and compares, entry by entry, what its states journal when
 * they are entered, left and visited by events. A Command carries a lambda into one named state,
 * so a test can transit, post events or set parameters from inside a reaction. The journal and the
 * log capture are shared by the whole test program, so leftovers have to be cleared before the
 * step that a test measures.
 */
#include "fini/tests/tree.h"

#include "fini/fsm.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace TestTree;
using Entries = std::vector<std::string>;

template <class S>
const Fini::StateDesc* desc()
{
    return &S::getStateDescriptor();
}

// Makes `from` the source of the transition: the lambda runs in that state alone and returns what
// transit() answers. Only the descriptor's pointer is captured, so the command can be kept or
// copied.
Command transitCommand(const std::string& from, const Fini::StateDesc* to)
{
    return Command(from, [to](Fini::StateBase& state) { return state.transit(to); });
}

// A started machine over the test tree, with the journal of the start cleared.
class TreeMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture::instance().clear();
        fsm_.start();
        Journal::clear();
    }

    // Returns only after the events posted by the action have been processed too, so a test can
    // compare the journal straight away.
    void run(const std::string& target, std::function<Fini::Result(Fini::StateBase&)> action)
    {
        fsm_.processEvent(Command(target, std::move(action)));
    }

    template <class S>
    Fini::StateBase* active()
    {
        return fsm_.findActiveState(desc<S>());
    }

    // Destroying the machine journals the leaving of its active states after the test body, so
    // entries can be left over for the next test.
    Fini::Fsm fsm_{desc<Root>()};
};

TEST(Fsm, StartEntersDefaultsParentFirstThenHandlesPostedEvents)
{
    Journal::clear();
    Fini::Fsm fsm(desc<Root>());
    EXPECT_EQ(fsm.findActiveState(desc<Root>()), nullptr);
    fsm.start();
    // Root's constructor posted a ping; it visits children first, region 0 first.
    EXPECT_EQ(Journal::entries(),
              (Entries{"+Root", "+A", "+A1", "+A3", "+C", "A1.ping", "A3.ping", "A.ping", "C.ping", "Root.ping"}));
}

TEST_F(TreeMachine, ConstructorsOfSharedBasesAlreadySeeTheMachineAndTheParent)
{
    const auto* a1 = dynamic_cast<Recorder*>(active<A1>());
    const auto* root = dynamic_cast<Recorder*>(active<Root>());
    ASSERT_TRUE(a1 && root);
    EXPECT_EQ(a1->fsmSeenByConstructor(), &fsm_);
    EXPECT_EQ(a1->parentSeenByConstructor(), active<A>());
    EXPECT_EQ(root->parentSeenByConstructor(), nullptr);
}

TEST_F(TreeMachine, StopAndDestructionLeaveChildrenFirstHighestRegionFirst)
{
    fsm_.stop();
    // Region 1 goes before region 0 at both levels: C leaves before anything under A, and A3
    // before A1.
    EXPECT_EQ(Journal::entries(), (Entries{"-C", "-A3", "-A1", "-A", "-Root"}));
    EXPECT_EQ(active<Root>(), nullptr);
    EXPECT_EQ(active<A1>(), nullptr);

    Journal::clear();
    {
        Fini::Fsm other(desc<Root>());
        other.start();
        Journal::clear();
    }
    EXPECT_EQ(Journal::entries(), (Entries{"-C", "-A3", "-A1", "-A", "-Root"}));
}

TEST(Fsm, TransitionsLeaveAndEnterThroughTheCommonAncestorOnly)
{
    const Entries leaveA = {"-A3", "-A1", "-A"};
    const Entries enterA = {"+A", "+A1", "+A3"};
    const Entries enterB = {"+B", "B got none", "+B1", "B1 got from B"};
    auto join = [](Entries first, const Entries& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    struct Case
    {
        const char* what;
        std::string from;
        const Fini::StateDesc* to;
        Entries journal;
    };
    // A target that is itself active is left and built anew: A1 to A leaves all of A and enters it
    // again with its defaults. From A1 to B1 the common ancestor is Root, so B is entered on the
    // way. Between C and D, region 0 stays untouched.
    const Case cases[] = {
        {"leaf to itself", "A1", desc<A1>(), {"-A1", "+A1"}},
        {"state with regions to itself", "A", desc<A>(), join(leaveA, enterA)},
        {"leaf to its sibling", "A1", desc<A2>(), {"-A1", "+A2"}},
        {"state with regions to its sibling", "A", desc<B>(), join(leaveA, enterB)},
        {"into a sibling's subtree", "A1", desc<B1>(), join(leaveA, enterB)},
        {"to an ancestor", "A1", desc<A>(), join(leaveA, enterA)},
        {"in the other region", "C", desc<D>(), {"-C", "+D"}},
    };
    for (const Case& c : cases)
    {
        Fini::Fsm fsm(desc<Root>());
        fsm.start();
        Journal::clear();
        const Command command = transitCommand(c.from, c.to);
        // The dispatch marks the caller's object as handled through a const reference, so the
        // command is kept for the check below.
        fsm.processEvent(command);
        EXPECT_EQ(Journal::entries(), c.journal) << c.what;
        EXPECT_TRUE(command.isHandled()) << c.what;
        EXPECT_NE(fsm.findActiveState(c.to), nullptr) << c.what;
    }
}

TEST_F(TreeMachine, SelfTransitionBuildsANewObjectInTheSameSlot)
{
    Fini::StateBase* before = active<A1>();
    // Read before the transition, which destroys the old object. The new one is built at the same
    // address, so `before` then serves for comparison only and the serial tells the two apart.
    const int serialBefore = dynamic_cast<Journaled&>(*before).serial();
    fsm_.processEvent(transitCommand("A1", desc<A1>()));
    Fini::StateBase* after = active<A1>();
    EXPECT_EQ(after, before);
    EXPECT_NE(dynamic_cast<Journaled&>(*after).serial(), serialBefore);
}

TEST(Fsm, UnreachableTargetsAreRefusedAndNothingChanges)
{
    struct Case
    {
        const char* what;
        std::string from;
        const Fini::StateDesc* to;
    };
    // C shares the ancestor Root with A1 but lies in region 1, A1 lies inside the source A, and
    // Root has no parent region in which it could be entered again.
    const Case cases[] = {
        {"another region of a common ancestor", "A1", desc<C>()},
        {"below the source", "A", desc<A1>()},
        {"the top state", "A1", desc<Root>()},
    };
    for (const Case& c : cases)
    {
        Fini::Fsm fsm(desc<Root>());
        fsm.start();
        Journal::clear();
        // Cleared per row, or a failed check from an earlier row would satisfy this one.
        LogCapture::instance().clear();
        const Command command = transitCommand(c.from, c.to);
        fsm.processEvent(command);
        EXPECT_TRUE(Journal::entries().empty()) << c.what;
        EXPECT_TRUE(LogCapture::instance().hasFailedCheck("lca")) << c.what;
        EXPECT_TRUE(command.isHandled()) << c.what;
        EXPECT_NE(fsm.findActiveState(desc<A1>()), nullptr) << c.what;
    }
}

TEST(Fsm, ParametersReachEveryEnteredStateAndEndWithTheTransition)
{
    struct Case
    {
        const char* what;
        std::function<void(Fini::Fsm&)> set;
        Entries journal;
    };
    // What the reaction set for B1 wins: in the last row B1 gets "from the reaction", although B
    // supplies "from B" in the other two.
    const Case cases[] = {
        {"none", [](Fini::Fsm&) {}, {"+B", "B got none", "+B1", "B1 got from B"}},
        {"for the target",
         [](Fini::Fsm& fsm) { fsm.setParameters(B::Parameters{"hello"}); },
         {"+B", "B got hello", "+B1", "B1 got from B"}},
        {"for a default child, set before its parent sets its own",
         [](Fini::Fsm& fsm) {
             fsm.setParameters(B1::Parameters{"from the reaction"});
             fsm.setParameters(B::Parameters{"hello"});
         },
         {"+B", "B got hello", "+B1", "B1 got from the reaction"}},
    };
    for (const Case& c : cases)
    {
        Fini::Fsm fsm(desc<Root>());
        fsm.start();
        fsm.processEvent(Command("A", [&](Fini::StateBase& state) {
            c.set(fsm);
            // Clearing inside the reaction removes the entries of the start, so the journal begins
            // with the first state left.
            Journal::clear();
            return state.transit<B>();
        }));
        const Entries leaveA = {"-A3", "-A1", "-A"};
        Entries expected = leaveA;
        expected.insert(expected.end(), c.journal.begin(), c.journal.end());
        EXPECT_EQ(Journal::entries(), expected) << c.what;
        // Both are gone once the transition ends; a later entry into B would otherwise receive
        // stale values.
        EXPECT_EQ(fsm.getParameters<B::Parameters>(), nullptr) << c.what;
        EXPECT_EQ(fsm.getParameters<B1::Parameters>(), nullptr) << c.what;
    }
}

TEST(Fsm, ReactionThatDestroysItsOwnStateEndsItsBranchOnly)
{
    const Entries enterB = {"+B", "B got none", "+B1", "B1 got from B"};
    struct Case
    {
        const char* what;
        Shift shift;
        Entries journal;
    };
    // When A1 moves to B, A is destroyed with it, so A3 in the region still to come never sees the
    // event. In the second row both children have ignored it before A reacts. B and B1 write no
    // shift entry in either row: the states entered during this dispatch are not visited by it.
    const Case cases[] = {
        {"a leaf leaves its parent", Shift("A1", desc<B>()), {"A1.shift", "-A3", "-A1", "-A"}},
        {"a parent whose children ignored the event",
         Shift("A", desc<B>()),
         {"A1.shift", "A3.shift", "A.shift", "-A3", "-A1", "-A"}},
    };
    for (const Case& c : cases)
    {
        Fini::Fsm fsm(desc<Root>());
        fsm.start();
        Journal::clear();
        fsm.processEvent(c.shift);
        // Neither A nor Root react afterwards; Root goes on to its region 1.
        Entries expected = c.journal;
        expected.insert(expected.end(), enterB.begin(), enterB.end());
        expected.push_back("C.shift");
        EXPECT_EQ(Journal::entries(), expected) << c.what;
        EXPECT_TRUE(c.shift.isHandled()) << c.what;
    }
}

TEST_F(TreeMachine, PostedEventsFollowInBatchesAfterTheOutermostDispatch)
{
    // Posting only queues, so "posted" comes first. Mark 3 is posted while mark 1 is handled and
    // lands behind mark 2, which was queued already.
    run("A1", [](Fini::StateBase& state) {
        state.postEvent(Mark("1")); // its handling posts mark 3
        state.postEvent(Mark("2"));
        Journal::add("posted");
        return Fini::Result::handled();
    });
    EXPECT_EQ(Journal::entries(), (Entries{"posted", "mark 1", "mark 2", "mark 3"}));
}

TEST_F(TreeMachine, NestedProcessingRunsAtOnceAndPostedEventsWait)
{
    run("A1", [this](Fini::StateBase& state) {
        state.postEvent(Mark("posted"));
        // Handles its event before returning but leaves the queue alone; if it emptied the queue,
        // "mark posted" would stand before "after nested".
        fsm_.processEvent(Mark("nested"));
        Journal::add("after nested");
        return Fini::Result::handled();
    });
    EXPECT_EQ(Journal::entries(), (Entries{"mark nested", "after nested", "mark posted"}));
}

TEST_F(TreeMachine, EventsAttachedForExitArePostedWhenTheStateIsLeft)
{
    run("A1", [](Fini::StateBase& state) {
        state.postEventOnExit(Mark("bye"));
        return Fini::Result::handled();
    });
    EXPECT_TRUE(Journal::entries().empty());
    // The mark is queued while A1 is left and handled only after A2 has been entered.
    fsm_.processEvent(transitCommand("A1", desc<A2>()));
    EXPECT_EQ(Journal::entries(), (Entries{"-A1", "+A2", "mark bye"}));
}

TEST(Fsm, EventsStillQueuedAtDestructionAreDestroyedUnhandled)
{
    {
        Fini::Fsm fsm(desc<Root>());
        fsm.start();
        fsm.processEvent(Command("A1", [](Fini::StateBase& state) {
            state.postEventOnExit(Mark("unseen"));
            return Fini::Result::handled();
        }));
        // The temporary Mark is gone by now, so a count above zero comes from the copy held for
        // A1's exit.
        EXPECT_GT(Tracked::live(), 0);
        Journal::clear();
    }
    // Destruction leaves A1, but no dispatch follows that could hand the mark to Root.
    EXPECT_EQ(std::count(Journal::entries().begin(), Journal::entries().end(), "mark unseen"), 0);
    EXPECT_EQ(Tracked::live(), 0);
}

TEST_F(TreeMachine, RulesChooseTheRegionsAnEventVisits)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<Fini::Event> event;
        Entries journal;
        bool handled;
    };
    // None of these events causes a transition, so one machine serves all rows. With Claim("A1"),
    // A still visits its region 1 after A1 has handled the event, hence A3.claim. Then A doesn't
    // react, Root skips region 1, so C is missing, and Root doesn't react either.
    const Case cases[] = {
        {"no rule: every region in order",
         std::make_shared<Ping>(),
         {"A1.ping", "A3.ping", "A.ping", "C.ping", "Root.ping"},
         false},
        {"Root routes to region 1 only", std::make_shared<ToRegion>(1), {"C.toregion", "Root.toregion"}, false},
        {"Root routes to region 0 only",
         std::make_shared<ToRegion>(0),
         {"A1.toregion", "A3.toregion", "A.toregion", "Root.toregion"},
         false},
        {"A routes region 1 first",
         std::make_shared<Reverse>(),
         {"A3.reverse", "A1.reverse", "A.reverse", "C.reverse", "Root.reverse"},
         false},
        {"A's last reaction answers unhandled: its earlier one is skipped, Root still reacts",
         std::make_shared<Probe>(),
         {"A1.probe", "A3.probe", "A.probe late", "C.probe", "Root.probe"},
         false},
        {"Root stops routing once a region handled it", std::make_shared<Claim>("A1"), {"A1.claim", "A3.claim"}, true},
        {"nobody handles it",
         std::make_shared<Claim>("nobody"),
         {"A1.claim", "A3.claim", "A.claim", "C.claim", "Root.claim"},
         false},
    };
    for (const Case& c : cases)
    {
        Journal::clear();
        fsm_.processEvent(*c.event);
        EXPECT_EQ(Journal::entries(), c.journal) << c.what;
        EXPECT_EQ(c.event->isHandled(), c.handled) << c.what;
    }
}

TEST_F(TreeMachine, FindActiveStateAnswersOnlyForStatesInTheirSlots)
{
    struct Case
    {
        const Fini::StateDesc* state;
        bool activeAfterStart;
        bool activeAfterMovingToB;
    };
    const Case cases[] = {
        {desc<Root>(), true, true}, {desc<A>(), true, false},  {desc<A1>(), true, false},
        {desc<A2>(), false, false}, {desc<A3>(), true, false}, {desc<B>(), false, true},
        {desc<B1>(), false, true},  {desc<C>(), true, true},   {desc<D>(), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsm_.findActiveState(c.state) != nullptr, c.activeAfterStart) << c.state->getTypeName();

    // Leaving A takes its whole subtree out, while region 1 keeps C.
    fsm_.processEvent(transitCommand("A", desc<B>()));
    for (const Case& c : cases)
        EXPECT_EQ(fsm_.findActiveState(c.state) != nullptr, c.activeAfterMovingToB) << c.state->getTypeName();
    EXPECT_EQ(fsm_.findActiveState(desc<B1>())->getDescriptor(), desc<B1>());
}

TEST_F(TreeMachine, AncestorReachesTheEnclosingStateObjects)
{
    Root* root = nullptr;
    A* a = nullptr;
    run("A1", [&](Fini::StateBase& state) {
        root = &state.ancestor<Root>();
        a = &state.ancestor<A>();
        return Fini::Result::handled();
    });
    // Both sides are compared as StateBase pointers. Those kept from the reaction are still good
    // because nothing has transited since.
    EXPECT_EQ(static_cast<Fini::StateBase*>(root), active<Root>());
    EXPECT_EQ(static_cast<Fini::StateBase*>(a), active<A>());
}

TEST(Fsm, BoundedPostQueueDropsWhatDoesNotFitAndSaysSo)
{
    // Room for exactly two queued marks, counted in whole records and not in bare object sizes, so
    // the third is refused.
    const unsigned capacity = static_cast<unsigned>(2 * Fini::ByteQueue<Fini::Event>::recordSize(sizeof(Mark)));
    {
        Fini::Fsm fsm(desc<Root>(), capacity);
        fsm.start();
        Journal::clear();
        LogCapture::instance().clear();
        fsm.processEvent(Command("A1", [](Fini::StateBase& state) {
            state.postEvent(Mark("x"));
            state.postEvent(Mark("y"));
            state.postEvent(Mark("z"));
            return Fini::Result::handled();
        }));
        EXPECT_EQ(Journal::entries(), (Entries{"mark x", "mark y"}));
        EXPECT_TRUE(LogCapture::instance().hasFailedCheck("eventQueued"));
    }
    EXPECT_EQ(Tracked::live(), 0);
}
}
