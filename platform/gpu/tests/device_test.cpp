/*
 * Clears the back buffer through the device and reads the pixels back to check the colour and the
 * area a clear covers.
 */
#include "platform/gpu/tests/gpu_test_support.h"

namespace Platform::Gpu::Testing
{
namespace
{
using DeviceTest = DeviceFixture;

TEST_F(DeviceTest, ClearFillsTheBackBufferWithTheArgbColour)
{
    ASSERT_EQ(device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF336699, 1.0f, 0), Result::Ok);
    auto pixels = device_->readPixels({0, 0, Width, Height});
    ASSERT_EQ(pixels.size(), Width * Height * 4u);
    EXPECT_EQ(pixelAt(pixels, Width, 0, 0), 0xFF336699u);
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, Height - 1), 0xFF336699u);
}

TEST_F(DeviceTest, ClearCoversOnlyTheViewport)
{
    device_->clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    device_->setViewport({8, 4, 16, 8, 0.0f, 1.0f});
    device_->clear(ClearFlag::Target, 0xFFFFFFFF, 1.0f, 0);
    auto pixels = device_->readPixels({0, 0, Width, Height});
    // The viewport holds columns 8 to 23 and rows 4 to 11. The first two probes are its opposite
    // corners; the next four lie one pixel outside it, to the left, above, to the right and below.
    EXPECT_EQ(pixelAt(pixels, Width, 8, 4), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, Width, 23, 11), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(pixels, Width, 7, 4), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, Width, 8, 3), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, Width, 24, 11), 0xFF000000u);
    EXPECT_EQ(pixelAt(pixels, Width, 8, 12), 0xFF000000u);
}
}
}
