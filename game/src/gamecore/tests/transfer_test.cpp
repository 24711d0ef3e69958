// State transfers driven through their object: each kind stepped with a
// fixed time step until it finishes, on the headless device.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/explore_object_state_empty_initer.h"
#include "game/src/gamecore/explore_object_state_xml_initer.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/transfer_animated_scene.h"
#include "game/src/gamecore/transfer_animation_set.h"
#include "game/src/gamecore/transfer_cross_fade.h"
#include "game/src/gamecore/transfer_cross_fade_in_out.h"
#include "game/src/gamecore/transfer_hob_disappear.h"
#include "game/src/gamecore/transfer_stop_particles.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/tests/renderable_opacity.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/scene_node_component.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Gamecore::Sections;
using namespace Gamecore::Sections::ExploreObjectStateTransfers;
using namespace DrawingTest;

// A white square tinted by colour at x, 20 pixels wide.
std::string squareState(int x, const char* colour)
{
    // The height is fixed, so a square at x covers x to x + 20 across and 10 to 30 down: with x =
    // 10 its middle is pixel (20, 20), with x = 40 it is (50, 20). The colour string has eight hex
    // digits with alpha first, so "FFFF0000" is opaque red.
    return "<state><texture src=\"/common/white.png\"/><size width=\"20\" height=\"20\"/>"
           "<position x=\"" +
           std::to_string(x) + "\" y=\"10\"/><color value=\"" + colour + "\"/></state>";
}

// A node that emits particles and holds no 2D object. It has no state element of its own, so each
// user wraps it in <state><scene> first.
const char* const SparksNode = R"(<node name="sparks"><connected_particles>
  <particles src="/particles/sample_sparks.psysl"/></connected_particles></node>)";

// The object "door" of the section "hall", its views under the world of a
// scene of the main window.
class TransferTest : public ::testing::Test
{
protected:
    // The initialisers run in member order: the section needs the location of world, and the
    // object needs the section. The log is cleared last, so messages from this set-up don't count
    // in a test's check for errors.
    TransferTest()
        : section(std::make_unique<Explore>(sectionElement(), *world.location, false, "hall", "/scratch/hall.xml")),
          object(std::make_unique<ExploreObject>(*section, "door")),
          scene(std::make_unique<Scene2d>("transfers", RenderTestWorld::window()))
    {
        LogCapture::instance().clear();
    }

    // Members die in reverse order of declaration, which would take the scene before the object.
    // The views of the object hang under that scene's world, so both are reset by hand, the object
    // first.
    ~TransferTest() override
    {
        object.reset();
        scene.reset();
    }

    static TiXmlElement sectionElement()
    {
        TiXmlElement element("section");
        element.SetAttribute("name", "hall");
        return element;
    }

    // ASSERT_NE returns from this helper alone, so after a parse failure the test body runs on
    // without the state. The parsed document is local too: its root element is gone when this
    // returns, before start() builds the views.
    void addXmlState(const std::string& name, const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        ASSERT_NE(document.RootElement(), nullptr) << xml;
        object->addState(std::make_unique<ExploreObjectState>(
            name, *object, std::make_unique<ExploreObjectStateXmlIniter>(*document.RootElement(), "/scratch/hall.xml"),
            true, ExploreObjectState::IM_Texture));
    }

    // A state with nothing to draw, for tests where just the leaving of the old view matters.
    void addEmptyState(const std::string& name)
    {
        object->addState(std::make_unique<ExploreObjectState>(
            name, *object, std::make_unique<ExploreObjectStateEmptyIniter>(), true, ExploreObjectState::IM_Texture));
    }

    // Registers the transfer, then builds the view in the first state.
    void start(const std::string& first, const std::string& from, const std::string& to,
               const ExploreObject::TransferPtr& added)
    {
        // The test keeps its own pointer, so it can ask the transfer itself for isStarted() or
        // isFinished() after the object has run it. Each start() replaces it.
        transfer = added;
        object->addTransfer(from, to, added);
        object->initView(scene->getWorld());
        object->gotoState(first);
        // A step of no length lets the first state settle without using up time, so a test's frame
        // counts start from zero. The states must have been added before start() is called.
        step(0.0f);
    }

    // One frame, as the section runs it.
    void step(float dt)
    {
        // The scene goes first, so when the object updates its transfer, animations and particles
        // have already moved on by dt in the same frame.
        scene->update(dt);
        object->update(dt);
    }

    // Frames of dt until the object has shown its new state; their count.
    int stepUntilStable(float dt, int limit)
    {
        // At least one frame is run, even if the object is already stable, so a result of 1 means
        // that the first update finished the change. If limit runs out the result is -1, which a
        // lower bound catches but an upper bound alone would let through.
        for (int frames = 1; frames <= limit; ++frames)
        {
            step(dt);
            if (!object->isChangingState())
                return frames;
        }
        return -1;
    }

    // Neither pointer is checked: the state must have been added and its view built, or this
    // dereferences null.
    SceneNode& root(const std::string& state) { return *object->findState(state)->getRoot(); }

    // The opacity of the first renderable of the view.
    float opacity(const std::string& state) { return firstRenderableOpacity(root(state)); }

    std::size_t worldChildren() const
    {
        // A removed node can stay in the list, marked, until the scene drops it. Leaving those out
        // makes the count show a removal as soon as it has been asked for.
        std::size_t count = 0;
        for (const SceneNode& child : scene->getWorld().getChildren())
            count += child.isMarkedForDestruction() ? 0 : 1;
        return count;
    }

    // The order of these members matters: each one is built after those it refers to, from the
    // mounted files through the model and section to the object.
    MountedScratch scratch;
    GamecoreTest::TestModel world{"/test/manor.loc"};
    std::unique_ptr<Explore> section;
    std::unique_ptr<ExploreObject> object;
    std::unique_ptr<Scene2d> scene;
    ExploreObject::TransferPtr transfer;
};

using CrossFadeTest = TransferTest;

TEST_F(CrossFadeTest, FadesTheNewViewInWhileTheOldFadesOutAndDrawsBoth)
{
    // The squares cover 10 to 30 and 40 to 60 across, so they don't overlap, and the pixels at x =
    // 20 and x = 50 each show one view alone against black.
    addXmlState("closed", squareState(10, "FFFF0000"));
    addXmlState("open", squareState(40, "FF00FF00"));
    start("closed", "closed", "open", new CrossFade(1.0f));
    ASSERT_TRUE(object->gotoState("open"));
    ASSERT_TRUE(object->isChangingState());

    // Steps of 0.25 s through a fade of 1 s give these values for the new view, and the old view
    // has the rest: 0.25 against 0.75 after the first step.
    const float expectedNew[] = {0.25f, 0.5f, 0.75f};
    for (float expected : expectedNew)
    {
        step(0.25f);
        ASSERT_TRUE(object->isChangingState());
        EXPECT_FLOAT_EQ(opacity("open"), expected);
        EXPECT_FLOAT_EQ(opacity("closed"), 1.0f - expected);
        EXPECT_TRUE(root("closed").isEnabled() && root("open").isEnabled());
        if (expected == 0.75f)
        {
            // A frame is drawn at 0.75 because the two views then differ in strength: a quarter of
            // red and three quarters of green, so swapped opacities would show up in the pixels.
            const std::shared_ptr<SceneCaptureStage> frame = drawFrame(*scene);
            EXPECT_TRUE(closeRgb(frame->rgbAt(20, 20), blendOverBlack(0xFF0000u, 0.25f)))
                << std::hex << frame->rgbAt(20, 20);
            EXPECT_TRUE(closeRgb(frame->rgbAt(50, 20), blendOverBlack(0x00FF00u, 0.75f)))
                << std::hex << frame->rgbAt(50, 20);
        }
    }
    step(0.25f);
    EXPECT_FALSE(object->isChangingState()) << "finished on the fourth update";
    EXPECT_TRUE(transfer->isFinished());
    EXPECT_FLOAT_EQ(opacity("open"), 1.0f);
    // The old view is hidden but gets its full opacity back. Left at 0, it would be invisible the
    // next time its state is shown.
    EXPECT_FLOAT_EQ(opacity("closed"), 1.0f);
    EXPECT_TRUE(root("open").isEnabled());
    EXPECT_FALSE(root("closed").isEnabled());
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(*scene);
    EXPECT_EQ(frame->rgbAt(20, 20), 0u);
    EXPECT_TRUE(closeRgb(frame->rgbAt(50, 20), 0x00FF00u));
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

TEST_F(CrossFadeTest, InOutFadesTheNewViewInFirstThenTheOldOut)
{
    struct Frame
    {
        // The step to take, followed by the opacities expected after it.
        float dt;
        float newOpacity;
        float oldOpacity;
    };
    // The second run crosses the middle within one frame: the old view starts
    // fading in that same frame.
    const std::vector<Frame> runs[] = {
        {{0.5f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.5f}},
        {{0.75f, 0.75f, 1.0f}, {0.75f, 1.0f, 0.5f}},
    };
    for (const std::vector<Frame>& run : runs)
    {
        // A new object lets each run register the same state names again. make_unique finishes
        // before the old object is destroyed, so for a moment two objects named "door" exist in
        // the section.
        object = std::make_unique<ExploreObject>(*section, "door");
        addXmlState("closed", squareState(10, "FFFF0000"));
        addXmlState("open", squareState(40, "FF00FF00"));
        // Each view has half of the 2 s. In the second run the first 0.75 s brings the new view to
        // 0.75; the next step ends at 1.5 s, so the new view stops at 1 and the old one has
        // already lost the 0.5 s past the middle.
        start("closed", "closed", "open", new CrossFadeInOut(2.0f));
        ASSERT_TRUE(object->gotoState("open"));
        float elapsed = 0.0f;
        for (const Frame& frame : run)
        {
            step(frame.dt);
            elapsed += frame.dt;
            ASSERT_TRUE(object->isChangingState()) << elapsed;
            EXPECT_FLOAT_EQ(opacity("open"), frame.newOpacity) << elapsed;
            EXPECT_FLOAT_EQ(opacity("closed"), frame.oldOpacity) << elapsed;
        }
        // Both runs have reached 1.5 s here, so this last step is 0.5 s long and lands exactly on
        // the end.
        step(2.0f - elapsed);
        EXPECT_FALSE(object->isChangingState()) << "finished after 2.0 s";
        EXPECT_FLOAT_EQ(opacity("open"), 1.0f);
        EXPECT_FLOAT_EQ(opacity("closed"), 1.0f);
        EXPECT_TRUE(root("open").isEnabled());
        EXPECT_FALSE(root("closed").isEnabled());
    }
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

TEST_F(CrossFadeTest, AForcedChangeRestoresBothViewsAndShowsOnlyTheForcedState)
{
    // These are factories rather than ready transfers, so that each pass gets a fresh one for its
    // fresh object.
    const std::function<ExploreObject::TransferPtr()> kinds[] = {
        [] { return new CrossFade(1.0f); },
        [] { return new CrossFadeInOut(1.0f); },
    };
    for (const auto& make : kinds)
    {
        object = std::make_unique<ExploreObject>(*section, "door");
        addXmlState("closed", squareState(10, "FFFF0000"));
        addXmlState("open", squareState(40, "FF00FF00"));
        addXmlState("ajar", squareState(70, "FF0000FF"));
        start("closed", "closed", "open", make());
        ASSERT_TRUE(object->gotoState("open"));
        // Two steps reach the middle of the 1 s transfer. The plain cross-fade then has both views
        // half transparent, so the forced change really has opacities to restore.
        step(0.25f);
        step(0.25f);
        ASSERT_TRUE(object->isChangingState());

        // The second argument forces the change. The checks below follow without a step between,
        // so the running transfer must be dropped and the views put right inside this call.
        ASSERT_TRUE(object->gotoState("ajar", true));
        EXPECT_FALSE(object->isChangingState());
        EXPECT_FALSE(transfer->isStarted());
        EXPECT_FLOAT_EQ(opacity("open"), 1.0f);
        EXPECT_FLOAT_EQ(opacity("closed"), 1.0f);
        EXPECT_FALSE(root("open").isEnabled());
        EXPECT_FALSE(root("closed").isEnabled());
        EXPECT_TRUE(root("ajar").isEnabled());

        // The next run starts afresh.
        ASSERT_TRUE(object->gotoState("closed"));
        // The only transfer registered goes from "closed" to "open", so the object has to be back
        // in "closed" before it can run again.
        ASSERT_TRUE(object->gotoState("open"));
        // A full run takes four steps of 0.25 s. A transfer that had kept the 0.5 s of the
        // interrupted run would be done after two, and a result of -1 fails here as well.
        EXPECT_GT(stepUntilStable(0.25f, 10), 2);
        EXPECT_TRUE(root("open").isEnabled());
        EXPECT_FALSE(root("closed").isEnabled());
        EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
    }
}

using StopParticlesTest = TransferTest;

TEST_F(StopParticlesTest, WithoutParticlesItFinishesAtTheFirstUpdate)
{
    addXmlState("lit", squareState(10, "FFFF0000"));
    addEmptyState("out");
    start("lit", "lit", "out", new StopParticles);
    ASSERT_TRUE(object->gotoState("out"));
    // With no particles to wait for, the first update ends the transfer. The limit of 10 just
    // keeps a failure from running on.
    EXPECT_EQ(stepUntilStable(0.1f, 10), 1);
    EXPECT_FALSE(root("lit").isEnabled());
    EXPECT_TRUE(root("out").isEnabled());
}

TEST_F(StopParticlesTest, TheOldViewStopsEmittingAndFinishesOnceTheLastParticleDied)
{
    addXmlState("lit", std::string("<state><scene>") + SparksNode + "</scene></state>");
    addEmptyState("out");
    start("lit", "lit", "out", new StopParticles);
    for (int i = 0; i < 10; ++i)
        step(0.1f);
    // Ten frames, 1 s in all, have gone by. Without live particles at this point the transfer
    // would end at once, as in the test before, and the wait would go untested.
    ASSERT_FALSE(ParticleMesh::noParticlesAliveRecursive(root("lit"), false)) << "the sparks fly";

    ASSERT_TRUE(object->gotoState("out"));
    EXPECT_TRUE(root("lit").isEnabled()) << "shown while its particles die";
    step(0.1f);
    EXPECT_FALSE(ParticleMesh::isEmittingRecursive(root("lit")));
    // One step has already been taken since the change, so a life of 1.2 s leaves about eleven
    // frames of 0.1 s. The bounds allow for a few frames either way.
    const int frames = stepUntilStable(0.1f, 40);
    // Sparks live 1.2 s.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 14);
    EXPECT_TRUE(ParticleMesh::noParticlesAliveRecursive(root("lit"), false));
    // Emission was switched off on the view itself, not on a copy, so the transfer has to switch
    // it on again or the state would come back without sparks.
    EXPECT_TRUE(ParticleMesh::isEmittingRecursive(root("lit"))) << "ready for the next time";
    EXPECT_FALSE(root("lit").isEnabled());
    EXPECT_TRUE(root("out").isEnabled());
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

using AnimatedSceneTest = TransferTest;

// A set of 0.5 s that moves its node; played only when asked.
const char* const SlideSet = R"(<animation_set looped="0">
  <animation applier="position" priority="0" weight="1" start="0" looped="0" type="keys">
    <keys type="vector3"><vector3><key time="0">0 0 0</key><key time="0.5">40 0 0</key></vector3></keys>
  </animation>
</animation_set>)";

TEST_F(AnimatedSceneTest, FinishesAfterItsAnimationsAndItsLastParticle)
{
    // The one set goes by two names: the node's src gives the file name relative to the scene's
    // file, while the transfer's list and the queries below use the full path without its
    // extension.
    scratch.write("slide.animset", SlideSet);
    addXmlState("closed", squareState(10, "FFFF0000"));
    addXmlState("open", squareState(40, "FF00FF00"));
    TiXmlDocument document;
    // With autoplay off, the node doesn't start the set itself, so if it is playing after
    // gotoState(), the transfer started it.
    document.Parse((std::string(R"(<goto from="closed" to="open"><scene>
      <node name="sparks"><animation src="slide.animset" autoplay="0"/>
        <connected_particles><particles src="/particles/sample_sparks.psysl"/></connected_particles></node>
      </scene><anim name="/scratch/slide"/></goto>)"))
                       .c_str());
    ASSERT_NE(document.RootElement(), nullptr);
    start("closed", "closed", "open",
          new AnimatedScene(*document.RootElement(), "/scratch/hall.xml", {"/scratch/slide"}));
    // Counted after start(), so the views are already included and a difference of one is the
    // scene that the transfer adds.
    const std::size_t before = worldChildren();

    ASSERT_TRUE(object->gotoState("open"));
    ASSERT_EQ(worldChildren(), before + 1) << "the scene beside the old view";
    SceneNode* sparks = scene->getWorld().findNode(CrcString("sparks"));
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->isAnimationSetPlaying(CrcString("/scratch/slide")));
    const int frames = stepUntilStable(0.1f, 50);
    // 0.5 s of the set, then the last sparks live 1.2 s.
    EXPECT_GE(frames, 15);
    // 0.5 s and 1.2 s make 1.7 s, or 17 frames of 0.1 s. The bounds leave two frames below and
    // three above.
    EXPECT_LE(frames, 20);
    // The pointer may still be used after the scene has left the world, because the transfer keeps
    // the scene for its next run.
    EXPECT_TRUE(ParticleMesh::noParticlesAliveRecursive(*sparks, false));
    // The node stays at the value of the last key when the set has ended.
    EXPECT_FLOAT_EQ(sparks->getPosition().x, 40.0f);
    EXPECT_EQ(worldChildren(), before) << "detached at the end";
    // The node still has its parent, the top of the scene, but that one no longer hangs under the
    // world. The conditional covers a node without any parent.
    EXPECT_EQ(sparks->getParent() ? sparks->getParent()->getParent() : nullptr, nullptr);
    EXPECT_TRUE(root("open").isEnabled());
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());

    // Kept for the next run, which plays the set from its start again.
    ASSERT_TRUE(object->gotoState("closed"));
    ASSERT_TRUE(object->gotoState("open"));
    EXPECT_EQ(worldChildren(), before + 1);
    step(0.1f);
    // The kept node stood at 40 when the first run ended. After 0.1 s of 0.5 s an even slide is at
    // about 8, so a value under 20 tells a restart from a set left at its end.
    EXPECT_LT(sparks->getPosition().x, 20.0f) << "started over";
    // One step of the run is already taken, so about 16 of the 17 frames remain.
    EXPECT_GE(stepUntilStable(0.1f, 50), 14);
}

TEST_F(AnimatedSceneTest, AForcedChangeDropsTheSceneAndTheNextRunBuildsItAgain)
{
    scratch.write("slide.animset", SlideSet);
    addXmlState("closed", squareState(10, "FFFF0000"));
    addXmlState("open", squareState(40, "FF00FF00"));
    TiXmlDocument document;
    // There are no particles in this scene, so its length is that of the set alone, 0.5 s.
    document.Parse(
        R"(<goto><scene><node name="sparks"><animation src="slide.animset" autoplay="0"/></node></scene></goto>)");
    start("closed", "closed", "open",
          new AnimatedScene(*document.RootElement(), "/scratch/hall.xml", {"/scratch/slide"}));
    const std::size_t before = worldChildren();
    ASSERT_TRUE(object->gotoState("open"));
    step(0.1f);
    ASSERT_TRUE(object->gotoState("closed", true));
    // The zero step gives the scene a chance to take the dropped nodes out without moving time on,
    // before the lookup by name.
    step(0.0f);
    EXPECT_EQ(worldChildren(), before) << "removed by the scene";
    EXPECT_EQ(scene->getWorld().findNode(CrcString("sparks")), nullptr);

    ASSERT_TRUE(object->gotoState("open"));
    EXPECT_EQ(worldChildren(), before + 1);
    // The whole set takes five frames of 0.1 s. If the run had carried on from the 0.1 s played
    // before the forced change, about four would do.
    EXPECT_GE(stepUntilStable(0.1f, 20), 5);
    // The views are taken down before the log is read, so that messages from the teardown count
    // too.
    object->deinitView();
    // This is stricter than loggedErrors(): a line of any level fails it. The message calls
    // front() only on failure, when there is at least one line.
    EXPECT_TRUE(LogCapture::instance().lines().empty()) << LogCapture::instance().lines().front();
}

// A box whose imported animation ("anim" in the attached copy) runs 0.5 s.
const char* const LiftedBox = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Z_UP</up_axis></asset>
  <library_animations><animation id="lift">
    <source id="in"><float_array id="in-array" count="2">0 0.5</float_array>
      <technique_common><accessor source="#in-array" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
    <source id="out"><float_array id="out-array" count="2">0 5</float_array>
      <technique_common><accessor source="#out-array" count="2" stride="1"><param name="Z" type="float"/></accessor></technique_common></source>
    <sampler id="s"><input semantic="INPUT" source="#in"/><input semantic="OUTPUT" source="#out"/></sampler>
    <channel source="#s" target="box/translate.Z"/>
  </animation></library_animations>
  <library_visual_scenes><visual_scene id="scene">
    <node id="box" name="box"><translate sid="translate">0 0 0</translate></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>)";

TEST_F(AnimatedSceneTest, PlaysTheAnimOfAColladaSceneOnceAndWaitsForItsSparks)
{
    // The manager is up before the COLLADA scene is loaded and is shut down at the end of this
    // test, after the views have gone.
    SceneMan::initialize();
    scratch.write("box.dae", LiftedBox);
    addXmlState("closed", squareState(10, "FFFF0000"));
    addXmlState("open", squareState(40, "FF00FF00"));
    TiXmlDocument document;
    // The emitter is tied to the node of the COLLADA file by name, so "box" must match the node
    // name in LiftedBox.
    document.Parse(R"(<goto><scene dae="box.dae"><connected_particles><node name="box">
        <particles src="/particles/sample_sparks.psysl"/></node></connected_particles></scene></goto>)");
    // The list of sets is empty: the animation to play comes with the COLLADA file and goes by the
    // name "anim".
    start("closed", "closed", "open", new AnimatedScene(*document.RootElement(), "/scratch/hall.xml", {}));
    ASSERT_TRUE(object->gotoState("open"));
    SceneNode* box = scene->getWorld().findNode(CrcString("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isAnimationSetPlaying(CrcString("anim")));
    EXPECT_TRUE(ParticleMesh::isEmittingRecursive(*box));

    int frames = 0;
    // The limit ends the loop if the animation repeats; the count is then 20 and fails the upper
    // bound below. Otherwise 0.5 s takes five frames, and one more is allowed.
    while (box->isAnimationSetPlaying(CrcString("anim")) && frames < 20)
    {
        step(0.1f);
        ++frames;
        ASSERT_TRUE(object->isChangingState());
    }
    EXPECT_GE(frames, 5) << "not looped";
    EXPECT_LE(frames, 6) << "not looped";
    // The transfer gets one more update to act on the end of the animation: it stops the emitter
    // but stays unfinished while sparks are alive.
    step(0.1f);
    EXPECT_FALSE(ParticleMesh::isEmittingRecursive(*box));
    ASSERT_TRUE(object->isChangingState()) << "the last sparks still fly";
    // The step above has used up one of the twelve frames in a life of 1.2 s, so about eleven are
    // left.
    const int dying = stepUntilStable(0.1f, 30);
    EXPECT_GE(dying, 10);
    EXPECT_LE(dying, 13);
    EXPECT_TRUE(ParticleMesh::noParticlesAliveRecursive(*box, false));
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
    // The views go while the manager is still up.
    object->deinitView();
    SceneMan::shutdown();
}

using AnimationSetTransferTest = TransferTest;

// Three 2D objects side by side in a plain node, one with a 2D object of its
// own, a mask over them, and no texture of the state element's own.
const char* const ThreeObjects = R"(<state><scene><node name="group"><children>
  <object2d name="a"><texture src="/common/white.png"/><size width="10" height="10"/><position x="0" y="0"/>
    <children><object2d name="a1"><texture src="/common/white.png"/><size width="4" height="4"/></object2d></children>
  </object2d>
  <object2d name="b"><texture src="/common/white.png"/><size width="10" height="10"/><position x="20" y="0"/></object2d>
  <object2d name="_mask"><texture src="/common/white.png"/><size width="30" height="10"/></object2d>
  <object2d name="c"><texture src="/common/white.png"/><size width="10" height="10"/><position x="40" y="0"/></object2d>
</children></node></scene></state>)";

// The set must not loop, since the transfer waits for its end. It takes 0.3 s, which is three of
// the test's frames.
const char* const FadeSet = R"(<animation_set looped="0">
  <animation applier="alpha" priority="0" weight="1" start="0" looped="0" type="keys">
    <keys type="float"><float><key time="0">1</key><key time="0.3">0</key></float></keys>
  </animation>
</animation_set>)";

TEST_F(AnimationSetTransferTest, PlaysOnEveryTopObjectOfACopyAndFinishesWhenAllReported)
{
    scratch.write("fade.animset", FadeSet);
    addXmlState("full", ThreeObjects);
    addEmptyState("empty");
    start("full", "full", "empty", new AnimationSetTransfer("/scratch/fade"));
    const std::size_t before = worldChildren();

    ASSERT_TRUE(object->gotoState("empty"));
    ASSERT_EQ(worldChildren(), before + 1);
    // The copy is the one child of the world that is neither state's root. The count above has
    // shown that exactly one node was added, so the search can't pick up another.
    SceneNode* copy = nullptr;
    for (SceneNode& child : scene->getWorld().getChildren())
        if (&child != &root("full") && &child != &root("empty"))
            copy = &child;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    // The copy takes the place of the original, which is hidden from the start, so the fade runs
    // on the copy's objects.
    EXPECT_FALSE(root("full").isEnabled());
    std::vector<SceneNode*> nodes;
    copy->collectSubtree(nodes);
    std::vector<std::string> played;
    for (SceneNode* node : nodes)
        if (node->findAnimationSetEntry(CrcString("/scratch/fade")))
            played.push_back(node->getName().text);
    // Two objects are left out: a1, because it lies under the 2D object a, and _mask, although it
    // is a sibling of the three that play.
    EXPECT_EQ(played, (std::vector<std::string>{"a", "b", "c"}));

    const int frames = stepUntilStable(0.1f, 20);
    // 0.3 s of fading, and the finish is reported one frame later.
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 5);
    // A step of no length lets the scene deal with the removed copy without advancing any
    // animation.
    step(0.0f);
    EXPECT_EQ(worldChildren(), before) << "the copy is gone";
    EXPECT_TRUE(root("empty").isEnabled());
    EXPECT_FALSE(root("full").isEnabled());
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

TEST_F(AnimationSetTransferTest, ACopyWithoutA2dObjectFinishesAtItsFirstUpdate)
{
    scratch.write("fade.animset", FadeSet);
    // The sparks are no 2D object, so nothing in the copy can play the set and there is no end to
    // wait for. Live particles don't hold this transfer up either.
    addXmlState("full", std::string("<state><scene>") + SparksNode + "</scene></state>");
    addEmptyState("empty");
    start("full", "full", "empty", new AnimationSetTransfer("/scratch/fade"));
    ASSERT_TRUE(object->gotoState("empty"));
    EXPECT_EQ(stepUntilStable(0.1f, 5), 1);
}

using HobDisappearTest = TransferTest;

TEST_F(HobDisappearTest, TheSharedSetFadesAndWobblesTheObject)
{
    const SceneNodeAnimationSetPtr& set = HobDisappear::getAnimationSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getName(), CrcString("hob_disappear"));
    EXPECT_FALSE(set->isLooped());
    ASSERT_EQ(set->getNumAnimations(), 2u);
    // Appliers and interpolators are shared instances, so comparing addresses is enough to tell
    // which one is used.
    EXPECT_EQ(set->getAnimationApplier(0), &SceneObject2dAlphaApplier::instance());
    EXPECT_EQ(set->getAnimationPriority(0), 1u);
    EXPECT_FLOAT_EQ(set->getAnimation(0)->getLength(), 1.0f);

    EXPECT_EQ(set->getAnimationApplier(1), &SceneObject2dScaleApplier::instance());
    EXPECT_EQ(set->getAnimationPriority(1), 1u);
    EXPECT_FALSE(set->isAnimationLooped(1));
    EXPECT_FLOAT_EQ(set->getAnimationStartTime(1), 0.0f);
    EXPECT_FLOAT_EQ(set->getAnimationWeight(1), 1.0f);
    // The cast gives null for any other kind of animation, so it is checked before the keys are
    // read.
    const auto* wobble = dynamic_cast<const AnimationKeysFloat*>(set->getAnimation(1));
    ASSERT_NE(wobble, nullptr);
    EXPECT_EQ(&wobble->getInterpolator(), &AnimationKeysInterpolatorCatmullRom<float>::instance());
    // The scale swings to either side of 1 and each swing is 0.003 smaller than the last: 0.03
    // below, 0.027 above, down to 0.003 above at the tenth key.
    const float values[] = {0.97f, 1.027f, 0.976f, 1.021f, 0.982f, 1.015f, 0.988f, 1.009f, 0.994f, 1.003f};
    ASSERT_EQ(wobble->getNumKeys(), 10u);
    float time = 0.0f;
    for (std::uint32_t i = 0; i < 10; ++i)
    {
        // Each key holds the time since the key before it, so the times are summed: the keys come
        // at 0, 0.1 and so on up to 0.9 s.
        time += wobble->getKey(i).time;
        EXPECT_NEAR(time, float(i) / 10.0f, 1e-6f) << i;
        EXPECT_NEAR(wobble->getKey(i).value, values[i], 1e-6f) << i;
    }
    EXPECT_EQ(HobDisappear().getAnimationSet().get(), set.get()) << "one set for the program";
}

TEST_F(HobDisappearTest, TheFoundObjectWobblesFadesHidesAndSparklesAtItsLocator)
{
    addXmlState("active_clicked", squareState(100, "FFFFFFFF"));
    addEmptyState("found");
    start("active_clicked", "active_clicked", "found", new HobDisappear);
    step(0.0f);
    const std::size_t before = worldChildren();
    // Read before the change starts, as the place where the sparkles are expected.
    const Vector3 locator = object->findState("active_clicked")->getLocator()->getWorldPosition();

    ASSERT_TRUE(object->gotoState("found"));
    EXPECT_TRUE(root("active_clicked").isEnabled());
    // The locator, and the sparkles beside it.
    ASSERT_EQ(worldChildren(), before + 1);
    // The added node is the last child of the world. The count has just shown that there is one.
    const SceneNode& sparkles = scene->getWorld().getChildren().back();
    EXPECT_FLOAT_EQ(sparkles.getPosition().x, locator.x);
    EXPECT_FLOAT_EQ(sparkles.getPosition().y, locator.y);
    // The set plays on the view's own root, not on a copy, so the view stays enabled until the end
    // and the entry has to be taken off again afterwards.
    EXPECT_NE(root("active_clicked").findAnimationSetEntry(CrcString("hob_disappear")), nullptr);

    const int frames = stepUntilStable(0.1f, 30);
    EXPECT_GE(frames, 10);
    // The set lasts 1 s, which is ten frames of 0.1 s, with two more allowed for the finish to be
    // noticed.
    EXPECT_LE(frames, 12);
    EXPECT_FALSE(root("active_clicked").isEnabled());
    EXPECT_EQ(root("active_clicked").findAnimationSetEntry(CrcString("hob_disappear")), nullptr);
    EXPECT_TRUE(root("found").isEnabled());
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
}

TEST_F(HobDisappearTest, AnInterruptIsLoggedAndTheDisappearanceCompletes)
{
    addXmlState("active_clicked", squareState(100, "FFFFFFFF"));
    addEmptyState("found");
    addEmptyState("inactive_invisible");
    start("active_clicked", "active_clicked", "found", new HobDisappear);
    ASSERT_TRUE(object->gotoState("found"));
    step(0.3f);
    // A cross-fade drops out at once when a change is forced. This transfer refuses: the call
    // still succeeds, but the old view goes on disappearing and one debug check is logged.
    ASSERT_TRUE(object->gotoState("inactive_invisible", true));
    EXPECT_EQ(LogCapture::instance().count("debug check (noentry)"), 1u);
    EXPECT_TRUE(root("active_clicked").isEnabled()) << "still disappearing";
    // Together with the 0.3 s before the interrupt this makes 1.3 s, enough for the set of 1 s to
    // end.
    for (int i = 0; i < 10; ++i)
        step(0.1f);
    EXPECT_FALSE(root("active_clicked").isEnabled());
    EXPECT_EQ(root("active_clicked").findAnimationSetEntry(CrcString("hob_disappear")), nullptr);
    // The state that shows in the end is the forced one, not "found", which the transfer was
    // started for.
    EXPECT_TRUE(root("inactive_invisible").isEnabled());
}
}
