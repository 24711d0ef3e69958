/*
 * Checks the life of a RenderTargetOnDemand: no texture until get(), the same one until release(),
 * and a new one after that. Swapping two targets must exchange their textures without making them
 * again.
 */
#include "engine/internals/engine/render_target_on_demand.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

// Gives null for a texture without a core or with a frame count other than one, so callers check
// the result before using it.
const TextureFramePlain* frameOf(Texture& texture)
{
    const TextureCore* core = texture.getCore();
    return core != nullptr && core->getFrameCount() == 1 ? core->getFrame(0)->asPlain() : nullptr;
}

} // namespace

TEST(RenderTargetOnDemand, IsMadeOnFirstUseAndKeptUntilReleased)
{
    RenderTargetOnDemand target("capture", TF_X8R8G8B8);
    EXPECT_FALSE(target.exists());

    Texture& made = target.get();
    ASSERT_TRUE(target.exists());
    const TextureFramePlain* frame = frameOf(made);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getName().text, "capture");
    EXPECT_EQ(frame->getUsage(), TU_RenderTarget);
    // The test passes in no size; the target chose this one itself.
    EXPECT_EQ(frame->getWidth(), 1024u);
    EXPECT_EQ(frame->getHeight(), 768u);
    // What was drawn into it stays: later uses get the same target.
    EXPECT_EQ(&target.get(), &made);

    target.release();
    EXPECT_FALSE(target.exists());
    EXPECT_NE(frameOf(target.get()), nullptr);
}

TEST(RenderTargetOnDemand, SwappedTargetsKeepTheirPictures)
{
    RenderTargetOnDemand current("current", TF_X8R8G8B8);
    RenderTargetOnDemand previous("previous", TF_X8R8G8B8);
    Texture& drawn = current.get();

    std::swap(current, previous);
    EXPECT_FALSE(current.exists());
    // Equal addresses show that the texture moved with the swap and was not copied.
    EXPECT_EQ(&previous.get(), &drawn);
    EXPECT_EQ(frameOf(current.get())->getName().text, "previous");
}
