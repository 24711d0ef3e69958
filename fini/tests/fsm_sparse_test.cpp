#include "tree.h"

#include "fini/fsm.h"
#include "logger/testing/log_capture.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

// A plain top state whose region 0 has no initial state, a rule that routes
// to a region that does not exist and one that never stops routing.
namespace
{
using namespace TestTree;
using Entries = std::vector<std::string>;

class SparseRoot : public Fini::StateImpl<Fini::VoidParentState, SparseRoot, 0, false>, public Plain<SparseRoot>
{
public:
    SparseRoot() : Plain<SparseRoot>("SparseRoot") {}

    static void declare(Fini::StateDesc& desc)
    {
        Plain<SparseRoot>::declare(desc);
        Fini::addRoute<ToRegion, &SparseRoot::routeToRegion>(desc);
        Fini::addRoute<Probe, &SparseRoot::routeProbe>(desc);
    }

private:
    std::optional<unsigned> routeToRegion(unsigned i, const Fini::Event& event)
    {
        return i == 0 ? std::optional<unsigned>(static_cast<const ToRegion&>(event).region) : std::nullopt;
    }
    std::optional<unsigned> routeProbe(unsigned) { return 1; }
};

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

const Fini::StateRegistration<Present> presentRegistration;
const Fini::StateRegistration<SparseRoot> sparseRootRegistration;
const Fini::StateRegistration<Lonely> lonelyRegistration;

TEST(SparseFsm, RegionWithoutInitialStateStaysEmptyAndIsSkipped)
{
    Journal::clear();
    LogCapture::instance().clear();
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    EXPECT_EQ(Journal::entries(), (Entries{"+SparseRoot", "+Present"}));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("regionHasInitialState"));
    EXPECT_EQ(fsm.findActiveState(&Lonely::getStateDescriptor()), nullptr);
    EXPECT_NE(fsm.findActiveState(&Present::getStateDescriptor()), nullptr);

    Journal::clear();
    fsm.processEvent(Ping());
    EXPECT_EQ(Journal::entries(), (Entries{"Present.ping", "SparseRoot.ping"}));

    Journal::clear();
    fsm.stop();
    EXPECT_EQ(Journal::entries(), (Entries{"-Present", "-SparseRoot"}));
}

TEST(SparseFsm, RouteToAMissingRegionIsSkippedAndReported)
{
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    Journal::clear();
    LogCapture::instance().clear();
    fsm.processEvent(ToRegion(5));
    EXPECT_EQ(Journal::entries(), (Entries{"SparseRoot.toregion"}));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("regionExists"));
}

TEST(SparseFsm, RouteIsAskedOnceForEveryRegionAtMost)
{
    Fini::Fsm fsm(&SparseRoot::getStateDescriptor());
    fsm.start();
    Journal::clear();
    fsm.processEvent(Probe());
    EXPECT_EQ(Journal::entries(), (Entries{"Present.probe", "Present.probe", "SparseRoot.probe"}));
}
}
