// An explore section's view built on the real loader thread while the main
// thread changes its objects: the main thread leaves the half-built view
// alone and the finished view shows the state the object is in.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/transfer.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
using namespace Gamecore::Sections;

// Counts its starts; a holding one keeps the loader thread inside the
// view's building until released.
class GateTransfer : public ExploreObjectStateTransfers::Transfer
{
public:
    explicit GateTransfer(bool holding) : holding_(holding) {}
    void initView(SceneNode& /*parent*/) override
    {
        if (!holding_)
            return;
        entered.set_value();
        release.get_future().wait();
    }
    void doStart(ExploreObject& /*object*/, const std::string& /*from*/, const std::string& /*to*/) override
    {
        ++starts;
    }
    void doInterrupt() override {}

    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<int> starts{0};

protected:
    void doUpdate(float /*dt*/) override { onFinish(); }

private:
    bool holding_;
};

TEST(ExploreViewThreadTest, StateChangedWhileTheViewIsBuiltShowsOnceItIsBuilt)
{
    LogCapture::instance().clear();
    GamecoreTest::TestModel test;
    TiXmlDocument document;
    ASSERT_TRUE(TiXmlExt::parseDocument(document, R"(<main_explore name="hall">
  <object name="door"><state name="closed|open"/></object>
  <object name="well"><state name="still"/></object>
</main_explore>)"));
    auto built = std::make_unique<Explore>(*document.RootElement(), *test.location, false, "hall", "/test/place.loc");
    Explore& section = static_cast<Explore&>(test.location->addSection(std::move(built), true));
    // The door's view is complete when the well's holds the loader thread.
    ExploreObject& door = *section.getObject("door");
    boost::intrusive_ptr<GateTransfer> gate(new GateTransfer(false));
    door.addTransfer("closed", "open", gate);
    boost::intrusive_ptr<GateTransfer> holder(new GateTransfer(true));
    std::future<void> entered = holder->entered.get_future();
    section.getObject("well")->addTransfer("still", "still", holder);

    test.location->updateSectionPriority(section, 0);
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    EXPECT_TRUE(section.isViewBuilding());
    EXPECT_TRUE(door.hasView());
    EXPECT_TRUE(door.gotoState("open"));
    EXPECT_EQ(door.getCurrentState()->getName(), "open");
    EXPECT_FALSE(door.isChangingState());
    holder->release.set_value();

    ASSERT_TRUE(GamecoreTest::pumpUntil([&] { return section.isViewInited(); }));
    EXPECT_EQ(gate->starts, 0);
    EXPECT_FALSE(door.findState("closed")->getRoot()->isEnabled());
    EXPECT_TRUE(door.findState("open")->getRoot()->isEnabled());

    // Once built, changes animate again.
    EXPECT_TRUE(door.gotoState("closed"));
    EXPECT_FALSE(door.findState("open")->getRoot()->isEnabled());
    EXPECT_EQ(loggedErrors(LogCapture::instance()), std::vector<std::string>{});
}
}
