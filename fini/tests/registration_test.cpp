#include "fini/tests/tree.h"

#include "fini/ex/state_impl.h"
#include "fini/state_registrations.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// The test tree's states are registered from three files, each holding states
// whose parents or children live in another one, so some child is always
// registered before its parent, whatever order the files are initialised in.
namespace
{
using namespace TestTree;

std::set<const Fini::StateDesc*> statesOf(const Fini::RegionDesc& region)
{
    std::set<const Fini::StateDesc*> states;
    for (unsigned n = 0; n < region.getNumStates(); ++n)
        states.insert(region.getState(n));
    return states;
}

TEST(StateRegistration, BuildsTheWholeTreeWhateverTheOrderOfFiles)
{
    const Fini::StateDesc& root = Root::getStateDescriptor();
    const Fini::StateDesc& a = A::getStateDescriptor();
    const Fini::StateDesc& b = B::getStateDescriptor();

    EXPECT_FALSE(root.getParent());
    ASSERT_EQ(root.getNumRegions(), 2u);
    EXPECT_EQ(statesOf(root.getRegion(0)), (std::set<const Fini::StateDesc*>{&a, &b}));
    EXPECT_EQ(root.getRegion(0).getInitialState(), &a);
    EXPECT_EQ(statesOf(root.getRegion(1)),
              (std::set<const Fini::StateDesc*>{&C::getStateDescriptor(), &D::getStateDescriptor()}));
    EXPECT_EQ(root.getRegion(1).getInitialState(), &C::getStateDescriptor());

    ASSERT_EQ(a.getNumRegions(), 2u);
    EXPECT_EQ(statesOf(a.getRegion(0)),
              (std::set<const Fini::StateDesc*>{&A1::getStateDescriptor(), &A2::getStateDescriptor()}));
    EXPECT_EQ(a.getRegion(0).getInitialState(), &A1::getStateDescriptor());
    EXPECT_EQ(a.getRegion(1).getInitialState(), &A3::getStateDescriptor());
    ASSERT_EQ(b.getNumRegions(), 1u);
    EXPECT_EQ(b.getRegion(0).getInitialState(), &B1::getStateDescriptor());

    const auto& a2Parent = A2::getStateDescriptor().getParent();
    ASSERT_TRUE(a2Parent);
    EXPECT_EQ(a2Parent->owner, &a);
    EXPECT_EQ(a2Parent->regionIndex, 0u);
    EXPECT_EQ(A3::getStateDescriptor().getParent()->regionIndex, 1u);
}

TEST(StateRegistration, RecordsSizesAndParameters)
{
    const Fini::StateDesc& b = B::getStateDescriptor();
    EXPECT_EQ(b.getSlotSize(), Fini::Layout::kWordSize + Fini::Layout::alignUp(sizeof(B)));
    EXPECT_EQ(b.getParametersSize(), sizeof(B::Parameters));
    EXPECT_EQ(A::getStateDescriptor().getParametersSize(), 0u);
    EXPECT_EQ(b.getSlotSize() % Fini::Layout::kAlignment, 0u);

    // One record for B and one for B1 on region 0's side, one for D on region 1's.
    EXPECT_EQ(Fini::Fsm::calcParametersSize(&Root::getStateDescriptor()),
              Fini::Fsm::parameterRecordSize(sizeof(B::Parameters)) +
                  Fini::Fsm::parameterRecordSize(sizeof(B1::Parameters)) +
                  Fini::Fsm::parameterRecordSize(sizeof(D::Parameters)));
}

// One list registers a small tree whose region holds two defaults, listed
// apart from the order the classes are written in.
class Listed : public Fini::Ex::TopState<Listed>
{
};
class Early : public Fini::DefaultState<Listed, Early, 0>
{
};
class Middle : public Fini::State<Listed, Middle, 0>
{
};
class Late : public Fini::DefaultState<Listed, Late, 0>
{
};

const Fini::StateRegistrations<Listed, Late, Middle, Early> listedRegistrations;

TEST(StateRegistrations, RegistersTheStatesInTheOrderListed)
{
    const Fini::RegionDesc& region = Listed::getStateDescriptor().getRegion(0);
    std::vector<const Fini::StateDesc*> states;
    for (unsigned n = 0; n < region.getNumStates(); ++n)
        states.push_back(region.getState(n));
    EXPECT_EQ(states, (std::vector<const Fini::StateDesc*>{&Late::getStateDescriptor(), &Middle::getStateDescriptor(),
                                                           &Early::getStateDescriptor()}));
    EXPECT_EQ(region.getInitialState(), &Early::getStateDescriptor()) << "the default registered last is entered";
    EXPECT_FALSE(Listed::getStateDescriptor().getParent());
}
}
