/*
 * Checks how texture instances step through a texture's frames and how the texture manager and
 * texture cores supply those frames. Textures are put together in memory from frames without
 * pixels, since the animation needs only the durations. An instance is advanced either directly
 * through update or through the manager's updateInstances, which reaches every registered
 * instance. The remaining tests follow references between textures and look at the default picture
 * and the screen-sized render target.
 */
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/externals/rs/tests/rs_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The texture comes from createTexture, so it has an empty core of its own and needs no loading.
// Each duration adds one frame, in order, named after the texture with its index appended.
boost::intrusive_ptr<Texture> animated(const std::string& name, const std::vector<float>& durations)
{
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture(name);
    for (std::size_t i = 0; i < durations.size(); ++i)
    {
        boost::intrusive_ptr<TextureFramePlain> frame =
            RenderSystem::instance()->createTextureFramePlain(name + std::to_string(i));
        texture->getCore()->addFrame(frame.get(), durations[i]);
    }
    return texture;
}

} // namespace

// The duration is read once, from the frame current when update begins, and serves for all frames
// passed in that call. Time left over is carried into the new frame.
TEST(TextureInst, UpdateAdvancesByTheDurationOfTheFrameItStartsOn)
{
    struct Step
    {
        float dt;
        std::uint32_t frame;
        float time;
    };
    struct Case
    {
        const char* what;
        std::vector<float> durations;
        std::vector<Step> steps;
    };
    // In the fourth case the first step takes 0.5 from 1.0 and stops on frame 1 with 0.5, as equal
    // is not past. The step of 0 then starts on frame 1 with duration 0.2: 0.5 goes to 0.3 on
    // frame 2 and to 0.1 on frame 0, where it ends.
    const Case cases[] = {
        {"one frame", {0.5f, 0.5f, 0.5f}, {{0.6f, 1, 0.1f}}},
        {"two frames at once", {0.5f, 0.5f, 0.5f}, {{1.3f, 2, 0.3f}}},
        {"wraps around", {0.5f, 0.5f, 0.5f}, {{1.6f, 0, 0.1f}}},
        {"time equal to the duration stays", {0.5f, 0.2f, 0.4f}, {{1.0f, 1, 0.5f}, {0.0f, 0, 0.1f}}},
        {"a still frame in the list stops the animation", {0.5f, 0.0f}, {{0.7f, 1, 0.2f}, {5.0f, 1, 5.2f}}},
        {"a negative duration is a still frame", {-1.0f, 0.5f}, {{3.0f, 0, 3.0f}}},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<Texture> texture = animated(c.what, c.durations);
        boost::intrusive_ptr<TextureInst> inst = texture->createInst();
        // Steps of a case share one instance, so each expectation builds on the time left by the
        // step before.
        for (const Step& step : c.steps)
        {
            inst->update(step.dt);
            EXPECT_EQ(inst->getCurrentFrameIndex(), step.frame) << c.what;
            EXPECT_NEAR(inst->getTime(), step.time, 1e-4f) << c.what;
        }
    }
}

TEST(TextureInst, AHugeStepOnTinyFramesEnds)
{
    boost::intrusive_ptr<TextureInst> inst = animated("tiny frames", {1e-6f, 1e-6f, 1e-6f})->createInst();
    inst->update(100.5f);
    EXPECT_LT(inst->getCurrentFrameIndex(), 3u);
    // The rest lies above zero and may equal the duration, in line with the rule that a time equal
    // to the duration stays on its frame.
    EXPECT_GT(inst->getTime(), 0.0f);
    EXPECT_LE(inst->getTime(), 1e-6f);
}

// With one frame there is nothing to advance to and the time stays at zero, unlike a still frame
// in a longer list, which goes on gathering time.
TEST(TextureInst, SingleFrameTexturesNeverMove)
{
    boost::intrusive_ptr<TextureInst> inst = animated("still", {0.5f})->createInst();
    for (float dt : {0.1f, 1.0f, 1000.0f})
    {
        inst->update(dt);
        EXPECT_EQ(inst->getCurrentFrameIndex(), 0u);
        EXPECT_EQ(inst->getTime(), 0.0f);
    }
}

TEST(TextureInst, ManagerUpdatesEveryLiveInstanceAndForgetsDeadOnes)
{
    boost::intrusive_ptr<Texture> texture = animated("managed", {0.5f, 0.5f});
    boost::intrusive_ptr<TextureInst> first = texture->createInst();
    boost::intrusive_ptr<TextureInst> second = first->clone();
    boost::intrusive_ptr<TextureInst> gone = texture->createInst();
    // The manager's list holds plain pointers, so an instance has to leave it when it dies;
    // otherwise the update below would reach freed memory.
    gone.reset();

    TextureMan::instance()->updateInstances(0.7f);
    EXPECT_EQ(first->getCurrentFrameIndex(), 1u);
    EXPECT_EQ(second->getCurrentFrameIndex(), 1u);
    // A step of 0.7 leaves 0.2 in the second frame, and 0.2 / 0.5 = 0.4. That the clone moved as
    // well shows that it is registered on its own.
    EXPECT_NEAR(second->getFrameProgress(), 0.4f, 1e-4f);
}

// An instance a loader step makes for the view it builds is that step's until
// it ends: the main thread's per-frame step moves it only afterwards.
TEST(TextureInst, AnInstanceMadeInALoaderStepMovesOnlyOnceTheStepHasEnded)
{
    boost::intrusive_ptr<Texture> texture = animated("built", {0.5f, 0.5f});
    RsTest::ScriptedMan views;
    RsTest::ScriptedResource& view = views.request("/view");
    std::mutex mutex;
    std::condition_variable changed;
    bool made = false;
    bool updated = false;
    boost::intrusive_ptr<TextureInst> inst;
    std::uint32_t frameInStep = 0;
    // Runs on the loader thread and holds the loading step open until the main thread has done its
    // update. The wait releases the mutex meanwhile, and its time limit lets the step end even if
    // that update should block.
    view.duringIteration = [&](RsTest::ScriptedResource&, Rs::LoadingTask) {
        std::unique_lock lock(mutex);
        inst = texture->createInst();
        made = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return updated; });
        frameInStep = inst->getCurrentFrameIndex();
    };
    views.loadResourceAsync(view);
    {
        std::unique_lock lock(mutex);
        // The instance must exist before the update below, or the test would pass without having
        // tried anything. The flag also covers a notification sent before this wait began.
        changed.wait(lock, [&] { return made; });
    }
    // Called without the mutex, while the loading step is still open: the new instance has to be
    // left out.
    TextureMan::instance()->updateInstances(0.7f);
    {
        std::lock_guard lock(mutex);
        updated = true;
    }
    changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!view.isLoaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The step has ended once the view is loaded, so from here on the values it wrote can be read
    // without the mutex.
    ASSERT_TRUE(view.isLoaded());
    EXPECT_EQ(frameInStep, 0u);

    TextureMan::instance()->updateInstances(0.7f);
    // The time missed during the step is not made up. With both steps counted, 1.4 seconds would
    // have wrapped around to frame 0.
    EXPECT_EQ(inst->getCurrentFrameIndex(), 1u);
}

TEST(TextureCore, FramesOfReferencedTextures)
{
    boost::intrusive_ptr<Texture> picture = animated("picture", {0.0f});
    boost::intrusive_ptr<Texture> list = TextureMan::instance()->createTexture("list");
    list->getCore()->addTextureReference(picture.get(), 0.04f);
    // The same frame object is returned, not a copy, so pixels changed in the picture show in the
    // list too.
    EXPECT_EQ(list->getCore()->getFrame(0), picture->getCore()->getFrame(0));

    // A picture that is not loaded shows the default checkerboard.
    boost::intrusive_ptr<Texture> notLoaded = new Texture(*TextureMan::instance(), CrcString("/never/loaded"));
    list->getCore()->addTextureReference(notLoaded.get(), 0.04f);
    EXPECT_EQ(list->getCore()->getFrame(1)->getName().text, "engine.default");

    // A list that ends up referring to itself shows nothing instead of spinning.
    boost::intrusive_ptr<Texture> loop = TextureMan::instance()->createTexture("loop");
    loop->getCore()->addTextureReference(loop.get(), 0.04f);
    EXPECT_EQ(loop->getCore()->getFrame(0), nullptr);
    // The texture owns its core, whose entry holds a reference back to the texture. Without
    // clearing the entries the count would not reach zero and the texture would leak.
    loop->getCore()->clearFrames();
}

TEST(TextureMan, DefaultTextureIsAnInvisibleCheckerboardForPlayers)
{
    TextureCore* core = TextureMan::instance()->getDefaultResourceCore();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->getName().text, "default");
    ASSERT_EQ(core->getFrameCount(), 1u);
    TextureFramePlain* frame = core->getFrame(0)->asPlain();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getName().text, "engine.default");
    // This is TextureMan::DefaultTextureSize; squares of 1 << 4 = 16 pixels make a board of 8 by
    // 8.
    EXPECT_EQ(frame->getWidth(), 128u);
    EXPECT_EQ(frame->getHeight(), 128u);
}

// The caller gives no size: it is fixed at 1024 by 768, and the frame has it as soon as the call
// returns.
TEST(TextureMan, PlainTextureIsAScreenSizedRenderTarget)
{
    boost::intrusive_ptr<Texture> target = TextureMan::instance()->createPlainTexture("fade", TF_A8R8G8B8);
    ASSERT_EQ(target->getCore()->getFrameCount(), 1u);
    TextureFramePlain* frame = target->getCore()->getFrame(0)->asPlain();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getUsage(), TU_RenderTarget);
    EXPECT_EQ(frame->getWidth(), 1024u);
    EXPECT_EQ(frame->getHeight(), 768u);
}
