/*
 * Tests what a state descriptor holds and computes. The first half links StateDesc objects by hand
 * through setup(), region() and addState() and checks their sizes, offsets, ancestry and choice of
 * rule, with no machine involved. The second half defines small states on shared bases, whose
 * descriptors are filled by registration objects during static initialisation, and checks in which
 * order the bases' declare() functions added their reactions. The last test runs such a state in a
 * machine to see the reactions answer.
 */
#include "fini/ex/state_impl.h"
#include "fini/fsm.h"
#include "fini/rule_default.h"
#include "fini/state_desc.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace
{
struct AnyEvent : Fini::EventTyped<AnyEvent>
{
};

// Bound to a descriptor without a machine, for asking rules about it.
struct LooseState : Fini::StateBase
{
    explicit LooseState(const Fini::StateDesc& desc) { init(&desc, this); }
};

// Asks the rule with i = 0, 1, 2 and so on until it answers nullopt; a rule that never did would
// keep this looping. With three regions the default rule gives 0, 1, 2 and ends at i = 3.
std::vector<unsigned> routes(const Fini::Rule& rule, Fini::StateBase& state)
{
    std::vector<unsigned> regions;
    for (unsigned i = 0; std::optional<unsigned> r = rule.route(state, AnyEvent(), i); ++i)
        regions.push_back(*r);
    return regions;
}

// T (600 bytes) with A (80) and B (200) in region 0 and C (40) in region 1;
// G (8) is C's child in C's region 0.
struct SmallTree : ::testing::Test
{
    SmallTree()
    {
        t.setup(nullptr, 600, 0, "T");
        a.setup(nullptr, 80, 0, "A");
        b.setup(nullptr, 200, 0, "B");
        c.setup(nullptr, 40, 0, "C");
        g.setup(nullptr, 8, 0, "G");
        t.region(0).addState(&a);
        t.region(0).addState(&b);
        t.region(1).addState(&c);
        c.region(0).addState(&g);
    }
    Fini::StateDesc t, a, b, c, g;
};

TEST(StateDesc, RegionCreatesTheMissingRegionsUpToIt)
{
    Fini::StateDesc desc;
    Fini::RegionDesc& second = desc.region(2);
    ASSERT_EQ(desc.getNumRegions(), 3u);
    for (unsigned n = 0; n < 3; ++n)
    {
        EXPECT_EQ(desc.getRegion(n).getIndex(), n);
        EXPECT_EQ(desc.getRegion(n).getOwner(), &desc);
        EXPECT_EQ(desc.getRegion(n).getNumStates(), 0u);
        EXPECT_EQ(desc.getRegion(n).getInitialState(), nullptr);
    }
    // Asking for a region that exists adds none and leaves references handed out earlier good.
    EXPECT_EQ(&desc.region(1), &desc.getRegion(1));
    EXPECT_EQ(&desc.region(2), &second);
    EXPECT_EQ(desc.getNumRegions(), 3u);
}

TEST_F(SmallTree, SlotsAndAreasAreLaidOutInAlignmentUnits)
{
    // A 16-byte offset word in front of each object, objects padded to 16 bytes.
    static_assert(Fini::Layout::kAlignment == 16);
    // 600 is padded to 608, plus the 16-byte word: 624. A gives 80 + 16, B 208 + 16 and C 48 + 16.
    EXPECT_EQ(t.getSlotSize(), 624u);
    EXPECT_EQ(a.getSlotSize(), 96u);
    EXPECT_EQ(b.getSlotSize(), 224u);
    EXPECT_EQ(c.getSlotSize(), 64u);
    // The states of a region take turns, so it needs the larger of 96 and 224. Regions exist side
    // by side, so T needs 624 + 224 + 96 = 944.
    EXPECT_EQ(t.getRegion(0).getSubtreeSize(), 224u);
    EXPECT_EQ(t.getRegion(1).getSubtreeSize(), 96u); // C and G below it
    EXPECT_EQ(t.getSubtreeSize(), 944u);

    EXPECT_EQ(t.getSlotOffset(), 0u);
    // A and B start at the same place right behind T. C follows region 0's area at 624 + 224 =
    // 848, and G follows C's slot at 848 + 64 = 912.
    EXPECT_EQ(a.getSlotOffset(), 624u);
    EXPECT_EQ(b.getSlotOffset(), 624u);
    EXPECT_EQ(c.getSlotOffset(), 848u);
    EXPECT_EQ(g.getSlotOffset(), 912u);
}

TEST_F(SmallTree, FindRegionOfSearchesBelowOnly)
{
    EXPECT_EQ(t.findRegionOf(&t), std::nullopt);
    EXPECT_EQ(t.findRegionOf(&a), 0u);
    EXPECT_EQ(t.findRegionOf(&b), 0u);
    // Answers with T's own region on the way to G, not with region 0 of C, where G is listed.
    EXPECT_EQ(t.findRegionOf(&g), 1u);
    EXPECT_EQ(a.findRegionOf(&g), std::nullopt);
}

TEST_F(SmallTree, AncestorsAndBranches)
{
    EXPECT_TRUE(g.hasAncestor(&c));
    EXPECT_TRUE(g.hasAncestor(&t));
    EXPECT_FALSE(g.hasAncestor(&g));
    EXPECT_FALSE(c.hasAncestor(&g));
    EXPECT_FALSE(a.hasAncestor(&b));

    // In these cases true only for a state in the same region as the second argument but outside
    // its subtree.
    EXPECT_TRUE(t.isInOtherBranch(&b, &a));
    EXPECT_FALSE(t.isInOtherBranch(&a, &a));
    EXPECT_FALSE(t.isInOtherBranch(&c, &a)); // another region
    EXPECT_FALSE(t.isInOtherBranch(&g, &c)); // the child's own subtree
}

TEST(StateDesc, NullRuleIsRefused)
{
    Fini::StateDesc desc;
    // The refusal comes before anything is stored, as the count shows.
    EXPECT_THROW(desc.addRule(nullptr), std::invalid_argument);
    EXPECT_EQ(desc.getNumRules(), 0u);
}

struct MatchAll : Fini::Rule
{
    bool match(const Fini::Event&) const override { return true; }
    std::optional<unsigned> route(Fini::StateBase&, const Fini::Event&, unsigned) const override
    {
        return std::nullopt;
    }
};

TEST(StateDesc, FirstMatchingRuleWinsAndDefaultRuleOtherwise)
{
    Fini::StateDesc desc;
    // Falls back to the shared default rule, so the caller gets a usable reference even without a
    // match.
    EXPECT_EQ(&desc.findRule(AnyEvent()), &Fini::RuleDefault::instance());
    desc.addRule(std::make_unique<MatchAll>());
    desc.addRule(std::make_unique<MatchAll>());
    EXPECT_EQ(&desc.findRule(AnyEvent()), &desc.getRule(0));
}

struct OtherEvent : Fini::EventTyped<OtherEvent>
{
};

// Routes nothing. Made for one event type it matches that type only, as rules
// made by addRoute do; made without one it matches every event or none.
struct ProbeRule : Fini::Rule
{
    explicit ProbeRule(int eventTypeId) : Rule(eventTypeId), matchesAll(false) {}
    // The argument's type picks the constructor: a comparison is a bool and comes here, an event
    // type id goes to the one above.
    explicit ProbeRule(bool all) : matchesAll(all) {}
    bool match(const Fini::Event& event) const override
    {
        return getEventTypeId() ? event.getTypeId() == *getEventTypeId() : matchesAll;
    }
    std::optional<unsigned> route(Fini::StateBase&, const Fini::Event&, unsigned) const override
    {
        return std::nullopt;
    }
    bool matchesAll;
};

TEST(StateDesc, MatchingRuleIsTheFirstRegisteredWhateverItsKind)
{
    // 'a': made for AnyEvent, 'o': made for OtherEvent, '*': matches all, '-': matches none.
    struct Case
    {
        const char* rules;
        int expected; // the index of the rule an AnyEvent gets, -1 for none
    };
    // In "oaa" rule 0 is for OtherEvent and is passed over, rule 1 matches and rule 2 is not
    // needed, giving 1. "*a" and "a*" both give 0, so a rule made for one type has no precedence
    // over one that matches all.
    const Case cases[] = {
        {"oaa", 1}, {"-a", 1}, {"*a", 0}, {"a*", 0}, {"o", -1}, {"o-", -1}, {"", -1},
    };
    for (const Case& test : cases)
    {
        Fini::StateDesc desc;
        for (const char* kind = test.rules; *kind; ++kind)
        {
            if (*kind == 'a' || *kind == 'o')
                desc.addRule(std::make_unique<ProbeRule>(*kind == 'a' ? AnyEvent::typeId() : OtherEvent::typeId()));
            else
                desc.addRule(std::make_unique<ProbeRule>(*kind == '*'));
        }
        // No match is a null pointer here, unlike findRule(), which would give the default rule.
        const Fini::Rule* expected = test.expected < 0 ? nullptr : &desc.getRule(unsigned(test.expected));
        EXPECT_EQ(desc.findMatchingRule(AnyEvent()), expected) << test.rules;
    }
}

TEST(RuleDefault, RoutesEveryRegionInAscendingOrder)
{
    Fini::StateDesc withRegions;
    withRegions.region(2);
    LooseState three(withRegions);
    EXPECT_EQ(routes(Fini::RuleDefault::instance(), three), (std::vector<unsigned>{0, 1, 2}));

    const Fini::StateDesc withoutRegions;
    LooseState none(withoutRegions);
    EXPECT_TRUE(routes(Fini::RuleDefault::instance(), none).empty());
}

// Reactions of shared-behaviour bases come first, in the order they are declared.
struct EventA : Fini::EventTyped<EventA>
{
};
struct EventB : Fini::EventTyped<EventB>
{
};
struct EventC : Fini::EventTyped<EventC>
{
};
struct EventD : Fini::EventTyped<EventD>
{
};

class FirstShared : public Fini::Ex::AbstractState<FirstShared>
{
public:
    // Receives the descriptor of the state being registered, so the reaction ends up in each state
    // built on this class.
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<FirstShared, EventA>(desc); }
    Fini::Result react(const EventA&) { return Fini::Result::handled(); }
};

class SecondShared : public Fini::Ex::AbstractState<SecondShared>
{
public:
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<SecondShared, EventB>(desc); }
    Fini::Result react(const EventB&) { return Fini::Result::handled(); }
};

class Combined : public Fini::Ex::TopState<Combined, FirstShared, SecondShared>
{
public:
    // Names only its own events; the bases' reactions are added by the registration.
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<Combined, EventC, EventD>(desc); }
    Fini::Result react(const EventC&) { return Fini::Result::handled(); }
    Fini::Result react(const EventD&) { return Fini::Result::handled(); }
};

// Fills Combined's descriptor before the tests run; the test below only reads it.
const Fini::StateRegistration<Combined> combinedRegistration;

TEST(StateRegistration, ReactionsOfBasesComeBeforeTheStatesOwn)
{
    const Fini::StateDesc& desc = Combined::getStateDescriptor();
    // Each reaction is an instance of one template, identified by its address and made for the
    // class that declared it.
    const std::vector<Fini::Reaction> expected = {
        &Fini::Detail::reaction<FirstShared, EventA>,
        &Fini::Detail::reaction<SecondShared, EventB>,
        &Fini::Detail::reaction<Combined, EventC>,
        &Fini::Detail::reaction<Combined, EventD>,
    };
    ASSERT_EQ(desc.getNumReactions(), expected.size());
    for (unsigned n = 0; n < expected.size(); ++n)
        EXPECT_EQ(desc.getReaction(n), expected[n]) << "reaction " << n;
}

// Layered builds on FirstShared and routes EventC; the states below build on it.
class Layered : public Fini::Ex::AbstractState<Layered, FirstShared>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<Layered, EventC>(desc);
        // Adds a rule for EventC to the same descriptor, so states built on Layered get the
        // routing as well.
        Fini::addRoute<EventC, &Layered::routeC>(desc);
    }
    // This overload hides FirstShared's react(const EventA&), which the using-declaration brings
    // back for Layered and the classes built on it.
    Fini::Result react(const EventC&) { return Fini::Result::handled(); }
    using FirstShared::react;

private:
    // Answers nullopt at once, so EventC is sent to no region.
    std::optional<unsigned> routeC(unsigned) const { return std::nullopt; }
};

// Built on two classes that declare; declares nothing of its own.
class OnLayeredAndSecond : public Fini::Ex::TopState<OnLayeredAndSecond, Layered, SecondShared>
{
};

// Built on one class that declares; declares nothing of its own.
class OnLayered : public Fini::Ex::TopState<OnLayered, Layered>
{
};

class OnLayeredWithOwn : public Fini::Ex::TopState<OnLayeredWithOwn, Layered>
{
public:
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<OnLayeredWithOwn, EventD>(desc); }
    Fini::Result react(const EventD&) { return Fini::Result::handled(); }
};

const Fini::StateRegistration<OnLayeredAndSecond> onLayeredAndSecondRegistration;
const Fini::StateRegistration<OnLayered> onLayeredRegistration;
const Fini::StateRegistration<OnLayeredWithOwn> onLayeredWithOwnRegistration;

TEST(StateRegistration, DeclaresEverySharedBaseBeforeTheClassesBuiltOnIt)
{
    const Fini::Reaction a = &Fini::Detail::reaction<FirstShared, EventA>;
    const Fini::Reaction b = &Fini::Detail::reaction<SecondShared, EventB>;
    const Fini::Reaction c = &Fini::Detail::reaction<Layered, EventC>;
    struct Case
    {
        const char* what;
        const Fini::StateDesc& desc;
        std::vector<Fini::Reaction> reactions;
    };
    // Bases go depth first: FirstShared under Layered gives EventA, Layered adds EventC, and only
    // then SecondShared adds EventB. A class's own declare() comes last.
    const Case cases[] = {
        {"two bases, one built on another", OnLayeredAndSecond::getStateDescriptor(), {a, c, b}},
        {"one base, nothing of its own", OnLayered::getStateDescriptor(), {a, c}},
        {"own declare",
         OnLayeredWithOwn::getStateDescriptor(),
         {a, c, &Fini::Detail::reaction<OnLayeredWithOwn, EventD>}},
    };
    for (const Case& test : cases)
    {
        std::vector<Fini::Reaction> reactions;
        for (unsigned n = 0; n < test.desc.getNumReactions(); ++n)
            reactions.push_back(test.desc.getReaction(n));
        EXPECT_EQ(reactions, test.reactions) << test.what;
        // Layered's rule comes along with its reactions.
        ASSERT_EQ(test.desc.getNumRules(), 1u) << test.what;
        EXPECT_TRUE(test.desc.getRule(0).match(EventC())) << test.what;
        EXPECT_FALSE(test.desc.getRule(0).match(EventA())) << test.what;
    }
}

TEST(StateRegistration, ReactionsOfSharedBasesAnswerInTheMachine)
{
    Fini::Fsm fsm(&OnLayeredAndSecond::getStateDescriptor());
    fsm.start();
    const EventA a;
    const EventB b;
    const EventC c;
    const EventD d;
    for (const Fini::Event* event : std::initializer_list<const Fini::Event*>{&a, &b, &c})
    {
        fsm.processEvent(*event);
        EXPECT_TRUE(event->isHandled()) << "event type " << event->getTypeId();
    }
    // OnLayeredAndSecond has no reaction for EventD, so the event comes back unhandled.
    fsm.processEvent(d);
    EXPECT_FALSE(d.isHandled());
}
}
