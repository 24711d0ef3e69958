// Clears skip a depth that is already clear and write the stencil along with
// the depth; what a draw or a partial clear leaves must still be cleared, and
// a depth-only clear must keep the stencil, in the back buffer and in a
// texture target with a depth surface of its own; draws and clears that are
// not rasterized change nothing.
#include "platform/gpu/tests/gpu_test_support.h"

namespace Platform::Gpu::Testing
{
namespace
{
class DepthClearTest : public DeviceFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam())
        {
            target_ = device_->createTexture(Width, Height, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default);
            ASSERT_TRUE(target_);
            ASSERT_EQ(device_->setRenderTarget(0, target_->getSurfaceLevel(0)), Result::Ok);
            auto depth = device_->createDepthStencilSurface(Width, Height, Format::D24S8);
            ASSERT_TRUE(depth);
            ASSERT_EQ(device_->setDepthStencilSurface(depth), Result::Ok);
        }
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        device_->setRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    }

    // Writes depth z over the left half.
    void drawDepthLeft(float z)
    {
        setDepth(Compare::Always, true);
        drawTriangles(quad(0, 0, Width / 2, Height, Red, z));
    }

    void setDepth(Compare test, bool write)
    {
        device_->setRenderState(RenderState::ZEnable, 1);
        device_->setRenderState(RenderState::ZFunc, static_cast<uint32_t>(test));
        device_->setRenderState(RenderState::ZWriteEnable, write ? 1 : 0);
    }

    // Clears the colour black and draws green at depth 0.5 where the depth is farther.
    std::vector<uint8_t> drawGreenBehindNothing()
    {
        device_->setRenderState(RenderState::StencilEnable, 0);
        device_->clear(ClearFlag::Target, Black, 1.0f, 0);
        setDepth(Compare::Less, false);
        drawTriangles(quad(0, 0, Width, Height, Green, 0.5f));
        return device_->readPixels({0, 0, Width, Height});
    }

    void expectAll(const std::vector<uint8_t>& pixels, uint32_t left, uint32_t right)
    {
        EXPECT_EQ(pixelAt(pixels, Width, 1, Height / 2), left);
        EXPECT_EQ(pixelAt(pixels, Width, Width - 2, Height / 2), right);
    }

    std::shared_ptr<Texture> target_;
};

TEST_P(DepthClearTest, DepthWrittenByADrawIsClearedAgain)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil, Black, 1.0f, 0);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0); // already clear
    drawDepthLeft(0.2f);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    expectAll(drawGreenBehindNothing(), Green, Green);
}

TEST_P(DepthClearTest, APartialClearLeavesTheRestToTheNextClear)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
    setDepth(Compare::Always, true);
    drawTriangles(quad(0, 0, Width, Height, Red, 0.2f));
    device_->setViewport({0, 0, Width / 2, Height, 0.0f, 1.0f});
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    device_->setViewport({0, 0, Width, Height, 0.0f, 1.0f});
    expectAll(drawGreenBehindNothing(), Green, Black);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    expectAll(drawGreenBehindNothing(), Green, Green);
}

TEST_P(DepthClearTest, ADepthOnlyClearKeepsTheStencil)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil, Black, 1.0f, 0);
    device_->setRenderState(RenderState::StencilEnable, 1);
    device_->setRenderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Always));
    device_->setRenderState(RenderState::StencilRef, 1);
    device_->setRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Replace));
    drawDepthLeft(0.2f);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);

    device_->clear(ClearFlag::Target, Black, 1.0f, 0);
    device_->setRenderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Equal));
    device_->setRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Keep));
    setDepth(Compare::Less, false);
    drawTriangles(quad(0, 0, Width, Height, Green, 0.5f));
    expectAll(device_->readPixels({0, 0, Width, Height}), Green, Black);
}

// Frames nobody reads are not rasterised: a clear then does nothing, and the
// next rasterised clear must not take the depth for clear.
TEST_P(DepthClearTest, AClearThatWasNotRasterisedIsNotTakenForDone)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
    drawDepthLeft(0.2f);
    device_->setRasterizing(Device::Rasterizing::Nothing);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    device_->setRasterizing(Device::Rasterizing::Everything);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    expectAll(drawGreenBehindNothing(), Green, Green);
}

// Rasterizing offscreen only, draws and clears reach a texture target and stop
// short of the back buffer, whose depth is then not taken for cleared.
TEST_P(DepthClearTest, OffscreenRasterizingReachesTexturesAlone)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
    drawDepthLeft(0.2f);
    device_->setRasterizing(Device::Rasterizing::Offscreen);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    setDepth(Compare::Always, false);
    drawTriangles(quad(0, 0, Width, Height, Green, 0.5f));
    device_->setRasterizing(Device::Rasterizing::Everything);
    if (GetParam())
        expectAll(device_->readPixels({0, 0, Width, Height}), Green, Green);
    else
        expectAll(device_->readPixels({0, 0, Width, Height}), Red, Black);
    device_->clear(ClearFlag::ZBuffer, Black, 1.0f, 0);
    expectAll(drawGreenBehindNothing(), Green, Green);
}

INSTANTIATE_TEST_SUITE_P(Targets, DepthClearTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Texture" : "BackBuffer"; });
}
}
