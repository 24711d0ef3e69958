// Explore objects with views: the state initers, masks, locators, and state
// changes around running transfers, drawn on the headless device.
#include "game/src/gamecore/tests/explore_object_fixture.h"

#include "game/src/gamecore/explore_object_state_hob_empty_initer.h"
#include "game/src/gamecore/explore_object_state_hob_valid_initer.h"
#include "game/src/gamecore/explore_object_state_xml_initer.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/particle/lightning.h"

#include <gmock/gmock.h>

#include "engine/internals/engine/texture_man.h"
#include "engine/externals/rs/resource_system.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

namespace
{
using namespace GamecoreTest;
using namespace DrawingTest;
using Gamecore::Sections::ExploreObjectState;
using Gamecore::Sections::ExploreObjectStateHobValidIniter;
using Gamecore::Sections::ExploreObjectStateXmlIniter;

// The document lives only inside this function, so the root element is copied, children included,
// before it goes. A parse error is recorded with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::unique_ptr<TiXmlElement> parse(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << text;
    return std::make_unique<TiXmlElement>(*document.RootElement());
}

// The right and bottom edges are excluded, so a 40 by 30 rectangle at 10, 10 is covered exactly by
// the bounds 10, 10, 50, 40 and gives 1200.
int countWhite(const SceneCaptureStage& frame, int left, int top, int right, int bottom)
{
    int white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            white += closeRgb(frame.rgbAt(x, y), 0xFFFFFFu);
    return white;
}

class ExploreObjectViewTest : public ExploreObjectFixture
{
protected:
    ExploreObjectViewTest() : scene("objects", RenderTestWorld::window()) {}

    // The view's nodes hang in the scene, and the scene, a member of this class, is destroyed
    // before the object held by the base class. The view must therefore be released here, while
    // both still exist. Tests that have already released it are skipped by the check.
    ~ExploreObjectViewTest() override
    {
        if (object->hasView())
            object->deinitView();
    }

    // The parsed element is a temporary that is gone when this statement ends, while the view is
    // built later by initView. The initer must have taken what it needs by then.
    ExploreObjectState* addXmlState(const std::string& name, const std::string& element)
    {
        return object->addState(std::make_unique<ExploreObjectState>(
            name, *object, std::make_unique<ExploreObjectStateXmlIniter>(*parse(element), "/test/manor.loc"), true,
            ExploreObjectState::IM_Texture));
    }

    Scene2d scene;
};

// A state element normally describes one implicit object through its own texture, size and
// position. Here it has none of these and only child elements, so the implicit object is dropped
// and the children make up the view.
TEST_F(ExploreObjectViewTest, OnlyObject2dChildrenDropTheImplicitObjectAndDraw)
{
    ExploreObjectState* open = addXmlState("open", R"(<state>
        <object2d name="leaf"><texture src="/common/white.png"/><size width="40" height="30"/>
          <position x="10" y="10"/></object2d>
        <lightning sourcex="0" sourcey="0" targetx="50" targety="0" width="4" sec_length="10" z="3"/>
      </state>)");
    object->gotoState("open");
    object->initView(scene.getWorld());
    SceneNode& root = *open->getRoot();
    EXPECT_EQ(root.getName(), CrcString("_state_root"));
    EXPECT_TRUE(root.isEnabled());
    ASSERT_NE(root.findNode(CrcString("<implicit_obj2d>")), nullptr);
    // The node is only marked at this point and can still be found by name. The scene update that
    // follows removes it; a step of 0 is enough for that.
    EXPECT_TRUE(root.findNode(CrcString("<implicit_obj2d>"))->isMarkedForDestruction());

    scene.update(0.0f);
    EXPECT_EQ(root.findNode(CrcString("<implicit_obj2d>")), nullptr);
    ASSERT_NE(root.findNode(CrcString("leaf")), nullptr);
    auto* lightning = dynamic_cast<Lightning*>(root.findNode(CrcString("<loaded_lightning>")));
    ASSERT_NE(lightning, nullptr);
    EXPECT_EQ(lightning->getTarget().x, 50.0f);
    EXPECT_EQ(lightning->getWidth(), 4.0f);
    EXPECT_EQ(lightning->getPosition().z, 3.0f);
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());

    // The lightning is switched off so that it cannot add white pixels to the count.
    lightning->setEnabled(false);
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(scene);
    // The two counts work together: the larger area holds 1200 white pixels and the leaf's own
    // rectangle holds the same number, so the leaf is filled completely and nothing white lies
    // around it.
    EXPECT_EQ(countWhite(*frame, 0, 0, 100, 100), 40 * 30);
    EXPECT_EQ(countWhite(*frame, 10, 10, 50, 40), 40 * 30);
}

// The mask is placed away from the picture, so the test can tell which of the two the locator
// follows and whether the mask leaves pixels on the screen.
TEST_F(ExploreObjectViewTest, TheMaskIsHitButNeverDrawnAndCentresTheLocator)
{
    ExploreObjectState* open = addXmlState("open", R"(<state>
        <texture src="/common/white.png"/><size width="40" height="40"/><position x="100" y="100" z="4"/>
        <mask><texture src="/common/white.png"/><size width="20" height="20"/><position x="300.5" y="200.5" z="2"/></mask>
      </state>)");
    object->gotoState("open");
    object->initView(scene.getWorld());
    ASSERT_NE(open->getMaskRoot(), open->getRoot());
    EXPECT_EQ(open->getMaskRoot()->getParent(), open->getRoot());

    object->update(0.0f);
    SceneNode* locator = open->getLocator();
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->getName(), CrcString("open-locator"));
    // The locator hangs on the world and not under the state's root, so its position is in world
    // coordinates.
    EXPECT_EQ(locator->getParent(), &scene.getWorld());
    // The point follows the mask and not the picture. Across, 300.5 plus half of 20 is 310.5,
    // which comes out as 310; down, 200.5 gives 210 in the same way. The depth is the mask's 2
    // less 1; the picture's 4 would have given 3.
    EXPECT_EQ(locator->getPosition(), Vector3(310.0f, 210.0f, 1.0f));

    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(scene);
    EXPECT_EQ(countWhite(*frame, 100, 100, 140, 140), 40 * 40);
    EXPECT_EQ(countWhite(*frame, 290, 190, 330, 230), 0) << "the mask is not drawn";
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

// Both states have the same box at depth 10, so their locators get depth 9. The given point
// replaces just the x and y. For plain, 462.5 plus 50 is 512.5 and 334.5 plus 50 is 384.5, which
// come out as 512 and 384.
TEST_F(ExploreObjectViewTest, TheLocatorSitsAtTheBoxCentreBelowItsLowestZOrAtItsGivenPoint)
{
    const std::string box = R"(<state><texture src="/common/white.png"/><size width="100" height="100"/>
        <position x="462.5" y="334.5" z="10"/></state>)";
    addXmlState("placed", box)->setLocatorPosition(Vector2(300.0f, 200.0f));
    addXmlState("plain", box);
    object->gotoState("plain");
    object->initView(scene.getWorld());
    object->update(0.0f);
    // The state placed has not been entered, yet one update of the object has positioned its
    // locator too.
    EXPECT_EQ(object->findState("placed")->getLocator()->getPosition(), Vector3(300.0f, 200.0f, 9.0f));
    EXPECT_EQ(object->findState("plain")->getLocator()->getPosition(), Vector3(512.0f, 384.0f, 9.0f));
    EXPECT_FALSE(object->findState("placed")->getRoot()->isEnabled()) << "only the current state shows";

    object->deinitView();
    EXPECT_FALSE(object->findState("plain")->hasView());
    // Releasing the view does not take the locator out of the world's tree for good until the
    // scene updates, so the lookup by name comes after this step.
    scene.update(0.0f);
    EXPECT_EQ(scene.getWorld().findNode(CrcString("plain-locator")), nullptr) << "the locator goes with the view";
}

// A state without a picture still has a root node, so code that enables or disables the root needs
// no special case for it. No state is entered before the view is built, which is why the root
// stays disabled.
TEST_F(ExploreObjectViewTest, EmptyStatesHaveAnEmptyOrNamedNode)
{
    object->addState(std::make_unique<ExploreObjectState>(
        "found", *object, std::make_unique<Gamecore::Sections::ExploreObjectStateHobEmptyIniter>(), true,
        ExploreObjectState::IM_Texture));
    addState("plain");
    object->initView(scene.getWorld());
    EXPECT_EQ(object->findState("found")->getRoot()->getName(), CrcString("empty"));
    EXPECT_EQ(object->findState("plain")->getRoot()->getName(), CrcString(""));
    EXPECT_FALSE(object->findState("plain")->getRoot()->isEnabled()) << "no current state: nothing shows";
}

struct HobCase
{
    // Selects both the suffix added to the texture name and the position element that is read.
    bool found;
    const char* textureElement;
    // The name carries no file extension, although the pictures are written to disk with one.
    const char* expectedTexture;
};

class HobViewTest : public ExploreObjectViewTest, public ::testing::WithParamInterface<HobCase>
{
};

TEST_P(HobViewTest, TheTextureGetsItsSuffixAndTheObjectItsPivotScaleAndPosition)
{
    // The picture under every name the element may end up with.
    std::ifstream white(ORB_TEST_DATA_DIR "/../../../data/resources/common/white.png", std::ios::binary);
    std::stringstream bytes;
    bytes << white.rdbuf();
    // The same picture is stored under each candidate name. A wrong suffix then still loads
    // without error and is caught by the comparison of names, not by a missing file.
    for (const char* name : {"img/cup.png", "img/cup_fx.png", "img/cup_scene.png"})
        scratch.write(name, bytes.str());

    const HobCase& hob = GetParam();
    const auto element = parse(std::string("<hob>") + hob.textureElement +
                               R"(<size width="40" height="20"/><position x="100" y="50" z="7"/>
                                  <position_found x="500" y="600" z="9"/></hob>)");
    // The texture path in the element is relative and is resolved against the folder of this file,
    // so img/cup becomes /scratch/img/cup before the suffix is added.
    ExploreObjectStateHobValidIniter initer(*element, "/scratch/section.xml", 0.97f, hob.found);
    auto* cup = dynamic_cast<SceneObject2d*>(initer.initState(scene));
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->getName(), CrcString("<hob_obj>"));
    ASSERT_TRUE(cup->hasTexture());
    EXPECT_EQ(cup->getTexture()->getTextureResource().getName().text, hob.expectedTexture);
    // The pivot is the middle of the 40 by 20 size. The position is shifted by the same amount, so
    // the top left corner of the unscaled picture stays at the point given in the element.
    EXPECT_EQ(cup->getPivot(), Vector2(20.0f, 10.0f));
    EXPECT_EQ(cup->getScale(), 0.97f);
    // A found object takes 500 plus 20 and 600 plus 10 from position_found, but its depth is -200
    // and not the 9 written there. Otherwise position gives 100 plus 20 and 50 plus 10, and its
    // depth of 7 is kept.
    EXPECT_EQ(cup->getPosition(), hob.found ? Vector3(520.0f, 610.0f, -200.0f) : Vector3(120.0f, 60.0f, 7.0f));
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
    // The test has not attached the node to the scene, so it has to dispose of it itself.
    cup->markForDestruction();
}

// The first two cases differ only in the found flag, which switches the suffix. The third keeps
// the flag set and shows that no_suffix leaves the name as written.
INSTANTIATE_TEST_SUITE_P(Suffixes, HobViewTest,
                         ::testing::Values(HobCase{true, R"(<texture src="img/cup"/>)", "/scratch/img/cup_fx"},
                                           HobCase{false, R"(<texture src="img/cup"/>)", "/scratch/img/cup_scene"},
                                           HobCase{true, R"(<texture src="img/cup" no_suffix="1"/>)",
                                                   "/scratch/img/cup"}));

// Views are built on the loader thread, where pictures only queue: the view
// centres itself once its picture is there.
TEST_F(ExploreObjectViewTest, AHobViewBuiltWhileItsPictureLoadsIsCentredOnceItHasLoaded)
{
    std::ifstream white(ORB_TEST_DATA_DIR "/../../../data/resources/common/white.png", std::ios::binary);
    std::stringstream bytes;
    bytes << white.rdbuf();
    scratch.write("img/mug_fx.png", bytes.str());
    // The element gives no size, so the pivot depends on the picture's own size, which is not
    // known until it has loaded.
    const auto element = parse(R"(<hob><texture src="img/mug"/><position x="100" y="50"/>
                                  <position_found x="500" y="600" z="9"/></hob>)");
    ExploreObjectStateHobValidIniter initer(*element, "/scratch/section.xml", 1.0f, true);

    // The setting belongs to the shared texture manager, so it is on for this one call only. It is
    // restored before the first ASSERT, since a failing one would leave the test early and keep it
    // on for later tests.
    TextureMan::instance()->setAsyncLoading(true);
    auto* mug = dynamic_cast<SceneObject2d*>(initer.initState(scene));
    TextureMan::instance()->setAsyncLoading(false);
    ASSERT_NE(mug, nullptr);
    // The node has to be part of the scene for the scene update below to reach it and centre it.
    scene.getWorld().attachChild(*mug);
    Texture& texture = mug->getTexture()->getTextureResource();
    // Loading needs the main thread to take its turns, so the loop runs them itself instead of
    // just waiting. The limit of 5000 rounds of at least 1 ms keeps a failed load from hanging the
    // test.
    for (int wait = 0; wait < 5000 && !texture.isLoaded(); ++wait)
    {
        Rs::ResourceSystem::instance().processMainThreadIterations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(texture.isLoaded());
    scene.update(0.0f);
    EXPECT_EQ(mug->getPivot(), Vector2(2.0f, 2.0f)) << "half the 4 by 4 picture";
    // With a pivot of 2, 2 the found position 500, 600 moves to 502, 602, the same shift as for a
    // picture that was there from the start.
    EXPECT_EQ(mug->getPosition(), Vector3(502.0f, 602.0f, -200.0f));
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

TEST_F(ExploreObjectViewTest, AFoundHobViewWithoutItsFoundPositionKeepsItsOwn)
{
    // The pivot is given as 0, 0, so no centring is added and the position must come back exactly
    // as written. The depth stays 7 too: the -200 of found objects applies only when
    // position_found is there.
    const auto element = parse(R"(<hob><size width="40" height="20"/><pivot x="0" y="0"/>
        <position x="100" y="50" z="7"/></hob>)");
    ExploreObjectStateHobValidIniter initer(*element, "/scratch/section.xml", 1.0f, true);
    SceneNode* cup = initer.initState(scene);
    EXPECT_TRUE(LogCapture::instance().contains("<position_found /> tag not found."));
    EXPECT_EQ(cup->getPosition(), Vector3(100.0f, 50.0f, 7.0f));
    cup->markForDestruction();
}

class ExploreObjectTransferTest : public ExploreObjectViewTest
{
protected:
    // The object enters closed before its view is built, so the view starts out showing closed
    // with no transfer running. The only transfer registered is the one from closed to open, and
    // it takes three updates.
    ExploreObjectTransferTest()
    {
        addXmlState("closed", "<state/>");
        addXmlState("open", "<state/>");
        addXmlState("ajar", "<state/>");
        fade = new CountingTransfer(3);
        object->addTransfer("closed", "open", fade);
        object->gotoState("closed");
        object->initView(scene.getWorld());
    }

    // Reads the root node of the state, so the name must be known and the view must exist.
    bool shown(const char* state) { return object->findState(state)->getRoot()->isEnabled(); }

    // A reference of the test's own keeps the transfer readable after the object has let go of it.
    boost::intrusive_ptr<CountingTransfer> fade;
};

// The current state is already open when gotoState returns, although neither state is shown. Code
// that needs a settled state has to ask getCurrentStateIfStable, which gives null until the
// transfer ends on its third update.
TEST_F(ExploreObjectTransferTest, ARunningTransferRefusesAChangeAndShowsTheNewStateWhenDone)
{
    EXPECT_TRUE(shown("closed"));
    ASSERT_TRUE(object->gotoState("open"));
    EXPECT_THAT(fade->calls, ::testing::ElementsAre("start closed>open"));
    EXPECT_TRUE(object->isChangingState());
    EXPECT_EQ(object->getCurrentStateIfStable(), nullptr);
    EXPECT_FALSE(shown("closed"));
    EXPECT_FALSE(shown("open")) << "the transfer shows what it likes until it is done";

    // The refusal changes nothing: open stays the current state and the transfer goes on to its
    // normal end.
    EXPECT_FALSE(object->gotoState("ajar"));
    EXPECT_TRUE(LogCapture::instance().contains("ExploreObject::gotoState: trying to change state of object 'door' "
                                                "to 'ajar' while it is in transfer from state to state"));
    EXPECT_EQ(object->getCurrentState(), object->findState("open"));

    object->update(0.1f);
    object->update(0.1f);
    EXPECT_TRUE(object->isChangingState());
    object->update(0.1f);
    EXPECT_FALSE(object->isChangingState());
    EXPECT_TRUE(shown("open"));
    EXPECT_FALSE(shown("closed"));
    EXPECT_TRUE(fade->isFinished());
}

TEST_F(ExploreObjectTransferTest, AForcedChangeInterruptsTheTransferAndShowsTheNewStateAtOnce)
{
    ASSERT_TRUE(object->gotoState("open"));
    // The second argument forces the change. The running transfer is interrupted first, and since
    // none is registered from open to ajar, the new state is shown without waiting for an update.
    ASSERT_TRUE(object->gotoState("ajar", true));
    EXPECT_THAT(fade->calls, ::testing::ElementsAre("start closed>open", "interrupt"));
    EXPECT_FALSE(fade->isStarted());
    EXPECT_FALSE(object->isChangingState());
    EXPECT_EQ(object->getCurrentState(), object->findState("ajar"));
    EXPECT_EQ(object->getPreviousState(), object->findState("closed")) << "a forced change keeps the previous state";
    EXPECT_TRUE(shown("ajar"));
    EXPECT_FALSE(shown("open"));
    EXPECT_FALSE(shown("closed"));
    EXPECT_THAT(loggedErrors(LogCapture::instance()), ::testing::IsEmpty());
}

// The timer runs out on the first of three updates, while the transfer is still going. It is
// removed without calling onTimer and is not made up for later. The transfer ends on the third
// update, and that same update already sends onUpdate, hence the single line.
TEST_F(ExploreObjectTransferTest, ATimerExpiringDuringATransferIsDropped)
{
    compileScript("---open\nfunction onTimer(p, name) print(name) end\nfunction onUpdate(p) print(\"update\") end\n");
    object->gotoState("open");
    object->startTimer("blink", 0.1f);
    object->update(0.1f);
    EXPECT_FALSE(object->hasTimer("blink"));
    object->update(0.1f);
    object->update(0.1f);
    EXPECT_THAT(printed(), ::testing::ElementsAre("update")) << "only the update after the transfer ended";
}

TEST_F(ExploreObjectTransferTest, ReleasingTheViewDropsTheTransferWithoutInterrupting)
{
    object->gotoState("open");
    // Releasing the view ends the change of state although the transfer has not finished. Its list
    // of calls still holds just the start, so a transfer cannot count on being told to stop when
    // the view goes.
    object->deinitView();
    EXPECT_FALSE(object->isChangingState());
    EXPECT_THAT(fade->calls, ::testing::ElementsAre("start closed>open"));
}
}
