/*
 * Runs state machines whose trees have gaps and checks which states are entered, receive events
 * and are left. The trees are registered at namespace scope; each test starts a machine on a
 * root's descriptor, sends it events and compares the Journal, where "+" marks entering, "-"
 * leaving and "Name.event" a reaction. Journal and log capture carry over between tests, so they
 * have to be cleared before the step being checked.
 */
#include "fini/tests/tree.h"

#include "fini/fsm.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <variant>

// A plain top state whose region 0 has no initial state, a rule that routes
// to a region that does not exist and one that never stops routing.
namespace
{
using namespace TestTree;
using Entries = std::vector<std::string>;

// With VoidParentState as parent, registration attaches the class to no region.
class SparseRoot : public Fini::StateImpl<Fini::VoidParentState, SparseRoot, 0, false>, public Plain<SparseRoot>
{
public:
    SparseRoot() : Plain<SparseRoot>("SparseRoot") {}

    static void declare(Fini::StateDesc& desc)
    {
        // This declare hides the one from Plain, so Plain's reactions have to be added by an
        // explicit call.
        Plain<SparseRoot>::declare(desc);
        Fini::addRoute<ToRegion, &SparseRoot::routeToRegion>(desc);
        Fini::addRoute<Probe, &SparseRoot::routeProbe>(desc);
    }

private:
    std::optional<unsigned> routeToRegion(unsigned i, const Fini::Event& event)
    {
        // The first ask yields the region carried by the event and the second yields nothing,
        // which ends the routing.
        return i == 0 ? std::optional<unsigned>(static_cast<const ToRegion&>(event).region) : std::nullopt;
    }
    // Answers region 1 whatever the ask, so only the machine's own limit can end the routing.
    std::optional<unsigned> routeProbe(unsigned) { return 1; }
};

// Registered without being the default, which leaves region 0 with a state but no initial one.
// Both bases have a static declare, so the using-declaration has to pick Plain's; otherwise the
// call made at registration would be ambiguous.
class Lonely : public Fini::State<SparseRoot, Lonely, 0>, public Plain<Lonely>
{
public:
    Lonely() : Plain<Lonely>("Lonely") {}
    using Plain<Lonely>::declare;
};

class Present : public Fini::DefaultState<SparseRoot, Present, 1>, public Plain<Present>
{
public:
    Present() : Plain<Present>("Present") {}
    using Plain<Present>::declare;
};

// The child registers before its parent. Asking for region 1 creates regions 0 and 1 in the root's
// descriptor, and the root's later setup leaves them in place.
const Fini::StateRegistration<Present> presentRegistration;
const Fini::StateRegistration<SparseRoot> sparseRootRegistration;
const Fini::StateRegistration<Lonely> lonelyRegistration;

// A plain top state that declares three regions; only region 1 gets a state,
// so regions 0 and 2 stay empty.
class HollowRoot : public Fini::StateImpl<Fini::VoidParentState, HollowRoot, 0, false>, public Plain<HollowRoot>
{
public:
    HollowRoot() : Plain<HollowRoot>("HollowRoot") {}

    static void declare(Fini::StateDesc& desc)
    {
        Plain<HollowRoot>::declare(desc);
        // Filler's registration runs first and has already created regions 0 and 1, so this call
        // adds region 2.
        desc.region(2);
        Fini::addRoute<ToRegion, &HollowRoot::routeToRegion>(desc);
    }

private:
    std::optional<unsigned> routeToRegion(unsigned i, const Fini::Event& event)
    {
        return i == 0 ? std::optional<unsigned>(static_cast<const ToRegion&>(event).region) : std::nullopt;
    }
};

class Filler : public Fini::DefaultState<HollowRoot, Filler, 1>, public Plain<Filler>
{
public:
    Filler() : Plain<Filler>("Filler") {}
    using Plain<Filler>::declare;
};

const Fini::StateRegistration<Filler> fillerRegistration;
const Fini::StateRegistration<HollowRoot> hollowRootRegistration;

// Wide fills its object with bytes that are no offset word. Narrow, its
// smaller sibling, declares a region without states, whose area lies where
// Wide's bytes were.
class ShelfRoot : public Fini::StateImpl<Fini::VoidParentState, ShelfRoot, 0, false>, public Plain<ShelfRoot>
{
public:
    ShelfRoot() : Plain<ShelfRoot>("ShelfRoot") {}
    using Plain<ShelfRoot>::declare;
};

class Wide : public Fini::DefaultState<ShelfRoot, Wide, 0>, public Plain<Wide>
{
public:
    // All ones divided by three sets every second bit, so each byte becomes 0x55 and none is zero.
    Wide() : Plain<Wide>("Wide") { payload_.fill(~std::uintptr_t{0} / 3); }
    using Plain<Wide>::declare;

private:
    // Sixteen words make Wide's slot reach well past the end of Narrow's, so its bytes cover the
    // place where Narrow's region begins.
    std::array<std::uintptr_t, 16> payload_;
};

class Narrow : public Fini::State<ShelfRoot, Narrow, 0>, public Plain<Narrow>
{
public:
    Narrow() : Plain<Narrow>("Narrow") {}

    static void declare(Fini::StateDesc& desc)
    {
        Plain<Narrow>::declare(desc);
        // Creates the region without a state. Its area starts directly behind Narrow's slot.
        desc.region(0);
    }
};

const Fini::StateRegistration<ShelfRoot> shelfRootRegistration;
const Fini::StateRegistration<Wide> wideRegistration;
const Fini::StateRegistration<Narrow> narrowRegistration;

TEST(SparseFsm, RegionWithoutInitialStateStaysEmptyAndIsSkipped)
{
    Journal::clear();
    LogCapture::instance().clear();
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    // Region 0 is reported and left empty, yet region 1 is still entered: a gap does not stop the
    // start.
    EXPECT_EQ(Journal::entries(), (Entries{"+SparseRoot", "+Present"}));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("regionHasInitialState"));
    EXPECT_EQ(fsm.findActiveState(&Lonely::getStateDescriptor()), nullptr);
    EXPECT_NE(fsm.findActiveState(&Present::getStateDescriptor()), nullptr);

    Journal::clear();
    fsm.processEvent(Ping());
    // The child reacts before the root, and the empty region 0 adds nothing.
    EXPECT_EQ(Journal::entries(), (Entries{"Present.ping", "SparseRoot.ping"}));

    Journal::clear();
    fsm.stop();
    EXPECT_EQ(Journal::entries(), (Entries{"-Present", "-SparseRoot"}));
}

TEST(SparseFsm, RouteToAMissingRegionIsSkippedAndReported)
{
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    // Cleared only after the start, because starting this tree already writes entries and a failed
    // check of its own.
    Journal::clear();
    LogCapture::instance().clear();
    fsm.processEvent(ToRegion(5));
    // The root has only regions 0 and 1, so the route to 5 reaches no child, but the root still
    // reacts itself.
    EXPECT_EQ(Journal::entries(), (Entries{"SparseRoot.toregion"}));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("regionExists"));
}

TEST(SparseFsm, RouteIsAskedOnceForEveryRegionAtMost)
{
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    Journal::clear();
    fsm.processEvent(Probe());
    // Two regions allow two asks, and both answer 1. Present is therefore visited twice before the
    // root reacts once.
    EXPECT_EQ(Journal::entries(), (Entries{"Present.probe", "Present.probe", "SparseRoot.probe"}));
}

TEST(SparseFsm, AnEmptyRegionEnteredWhereASiblingLivedHoldsNoState)
{
    Fini::Fsm fsm(&ShelfRoot::getStateDescriptor());
    fsm.start();
    // The transition puts Narrow where Wide was, since siblings of one region share a slot offset.
    // What Wide wrote further back is what Narrow's empty region could mistake for a state.
    fsm.processEvent(Command("Wide", [](Fini::StateBase& state) { return state.transit<Narrow>(); }));

    Journal::clear();
    fsm.processEvent(Ping());
    // Any visit based on the leftover bytes would go to an object that does not exist, so just
    // these two reactions may appear.
    EXPECT_EQ(Journal::entries(), (Entries{"Narrow.ping", "ShelfRoot.ping"}));

    Journal::clear();
    fsm.stop();
    EXPECT_EQ(Journal::entries(), (Entries{"-Narrow", "-ShelfRoot"}));
}

// A started machine over HollowRoot. Its post queue's area lies right behind
// the state area: the tests keep an event posted there, so the memory beside
// the last region is not blank.
class HollowMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal::clear();
        LogCapture::instance().clear();
        fsm_.start();
        // Posted after the start so that it stays waiting; the next processEvent delivers it.
        fsm_.postEvent(Probe());
    }

    Fini::Fsm fsm_{&HollowRoot::getStateDescriptor(), 256};
};

TEST_F(HollowMachine, RegionsDeclaredWithoutStatesAreLeftEmptyQuietly)
{
    // Holds no probe entries, which shows that posting alone runs no reaction.
    EXPECT_EQ(Journal::entries(), (Entries{"+HollowRoot", "+Filler"}));
    // Unlike region 0 of SparseRoot, which has a state but no initial one, a region without any
    // states is not reported.
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck("regionHasInitialState"));
}

TEST_F(HollowMachine, EventsReachNoStateInAnEmptyRegion)
{
    struct Case
    {
        std::variant<Ping, ToRegion> event; // Ping visits every region by the default rule
        Entries expected;
    };
    // A route to the empty regions 0 or 2 leaves the root as the only one to react, while a route
    // to 1 reaches Filler first.
    const Case cases[] = {
        {Ping(), {"Filler.ping", "HollowRoot.ping"}},
        {ToRegion(0), {"HollowRoot.toregion"}},
        {ToRegion(1), {"Filler.toregion", "HollowRoot.toregion"}},
        {ToRegion(2), {"HollowRoot.toregion"}},
    };
    for (const Case& c : cases)
    {
        Journal::clear();
        // The visit passes each event with its concrete type instead of the variant.
        std::visit([this](const auto& event) { fsm_.processEvent(event); }, c.event);
        Entries expected = c.expected;
        // The waiting Probe is handled within the same call, after the event itself. HollowRoot
        // adds no route for it, so Filler sees it once, unlike Present under SparseRoot.
        expected.insert(expected.end(), {"Filler.probe", "HollowRoot.probe"});
        EXPECT_EQ(Journal::entries(), expected);
        // The call above used up the posted event, so another has to fill the memory beside region
        // 2 for the next case.
        fsm_.postEvent(Probe());
    }
    EXPECT_NE(fsm_.findActiveState(&Filler::getStateDescriptor()), nullptr);
}

TEST_F(HollowMachine, StopLeavesOnlyTheEnteredStates)
{
    Journal::clear();
    fsm_.stop();
    // The Probe from SetUp is still waiting at this point, and stopping does not deliver it.
    EXPECT_EQ(Journal::entries(), (Entries{"-Filler", "-HollowRoot"}));
}
}
