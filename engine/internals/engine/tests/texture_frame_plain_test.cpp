/*
 * Drives plain texture frames through the real render system and checks the pixels that end up in
 * the device texture. Calls on the test's own thread take effect at once, while calls from a
 * helper thread are queued on the frame until finalizeDeferredResources applies them. Most tests
 * follow that path: change the frame on the helper thread, look at the number of queued changes,
 * finalise, then read the texture back and compare bytes. The alpha mask test stands apart, since
 * hit testing uses a bit mask held by the frame and no device texture.
 */
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "platform/gpu/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace Gpu = Platform::Gpu;

namespace
{

// The returned pointer takes its own reference from the raw one before the local pointer lets go,
// so the frame survives the return. If the created frame were of another class, the cast and thus
// the result would be null.
boost::intrusive_ptr<TextureFramePlainDX> newFrame(const char* name)
{
    boost::intrusive_ptr<TextureFramePlain> frame = RenderSystem::instance()->createTextureFramePlain(name);
    return dynamic_cast<TextureFramePlainDX*>(frame.get());
}

// Reads the device texture back as tightly packed rows. The result is empty when the frame has no
// device texture yet or the lock fails, so a comparison with expected pixels then fails instead of
// crashing.
std::vector<std::uint8_t> devicePixels(TextureFramePlainDX& frame)
{
    const auto& texture = frame.getDeviceTexture();
    if (!texture)
        return {};
    Gpu::LockedRect locked;
    if (!Gpu::succeeded(texture->lockRect(0, locked, nullptr, Gpu::Lock::ReadOnly)))
        return {};
    const std::size_t rowSize = std::size_t(texture->width()) * Gpu::bytesPerElement(texture->format());
    std::vector<std::uint8_t> pixels(rowSize * texture->height());
    // Rows are copied one at a time because the locked pitch may be larger than the bytes of a
    // row; one single copy would bring the padding along and shift the later rows.
    for (std::uint32_t y = 0; y < texture->height(); ++y)
        std::memcpy(pixels.data() + y * rowSize,
                    static_cast<std::uint8_t*>(locked.bits) + std::ptrdiff_t(y) * locked.pitch, rowSize);
    texture->unlockRect(0);
    return pixels;
}

// Runs the work on a thread other than the main one, which makes the frame queue its changes. The
// join means the work has finished on return, so tests may capture locals by reference and read
// the results without a lock.
void onLoaderThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

} // namespace

// Only formats without alpha make every pixel opaque; a frame without pixels is not.
TEST(TextureFramePlain, OpaqueOnlyWhenItsFormatHasNoAlpha)
{
    // A new frame has no format yet, and a caller that skips blending for opaque frames must not
    // do so for it.
    EXPECT_FALSE(newFrame("empty")->isOpaque());
    const struct
    {
        TextureFormat format;
        bool opaque;
    } cases[] = {{TF_R8G8B8, true}, {TF_X8R8G8B8, true}, {TF_L8, true}, {TF_A8R8G8B8, false}, {TF_A8, false}};
    for (const auto& c : cases)
    {
        boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("format");
        // The byte count follows the format: 4 by 4 pixels take 16 bytes as TF_L8, 48 as TF_R8G8B8
        // and 64 as TF_A8R8G8B8.
        const std::vector<std::uint8_t> pixels(std::size_t(4) * 4 * getPixelSize(c.format), 0);
        frame->updateCommon(TU_Default, 4, 4, c.format, pixels.data(), std::uint32_t(pixels.size()));
        EXPECT_EQ(frame->isOpaque(), c.opaque) << c.format;
    }
}

// A hit test clamps u and v to the picture, scales them by the size less one and looks up the bit
// at column plus width times row.
TEST(TextureFramePlain, AlphaMaskHitTests)
{
    boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("mask");
    // 4 by 2 BGRA: only the last pixel of each row is opaque.
    std::vector<std::uint8_t> pixels(std::size_t(4) * 2 * 4, 0);
    pixels[3 * 4 + 3] = 255;
    pixels[7 * 4 + 3] = 255;
    // Height comes before width in this call, so the mask is 4 wide and 2 high. Offset 3 picks the
    // alpha byte of each four-byte pixel, which sets bits 3 and 7.
    frame->setAlphaMask(2, 4, pixels.data(), std::uint32_t(pixels.size()), 3);

    struct Case
    {
        float u, v;
        bool hit;
    };
    // Clamping takes (5, -3) to (1, 0), which is bit 3 and a hit, and (-1, 2) to (0, 1), which is
    // bit 0 + 4 * 1 = 4 and a miss.
    const Case cases[] = {
        {1.0f, 1.0f, true},   // bit 3 + 4 * 1 = 7
        {0.0f, 0.0f, false},  // bit 0
        {0.99f, 0.0f, false}, // trunc(2.97) = 2
        {1.0f, 0.0f, true},   // bit 3
        {5.0f, -3.0f, true},  // outside: the nearest edge
        {-1.0f, 2.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->hitTestAlpha(c.u, c.v), c.hit) << c.u << ", " << c.v;

    frame->resetAlphaMask();
    // The top left corner missed with the mask before, so a hit here shows that the old bits are
    // gone.
    EXPECT_TRUE(frame->hitTestAlpha(0.0f, 0.0f));
    EXPECT_EQ(frame->getMaskWidth(), 1u);

    // An offset past the pixel size would read beyond the data: refused.
    frame->setAlphaMask(2, 4, pixels.data(), 8, 3);
    // Eight bytes for 4 by 2 pixels make one byte a pixel, so offset 3 lies outside it. The width
    // still being 1 shows that the refused call left the reset mask in place.
    EXPECT_EQ(frame->getMaskWidth(), 1u);

    // 9 by 9 grey and alpha, opaque on the diagonal only: pixels on both
    // sides of the 64th, each row's first one and its last.
    std::vector<std::uint8_t> diagonal(std::size_t(9) * 9 * 2, 0);
    // Pixel i of the diagonal is bit 10 * i, from 0 to 80. Bits 0 to 60 lie in the first 64-bit
    // word of the mask, 70 and 80 in the second. The value 1 is enough, as every alpha other than
    // zero counts as opaque.
    for (int i = 0; i < 9; ++i)
        diagonal[(i * 9 + i) * 2 + 1] = 1;
    frame->setAlphaMask(9, 9, diagonal.data(), std::uint32_t(diagonal.size()), 1);
    // Dividing by 8 is exact in binary floating point, so scaling by 9 - 1 gives back the whole x
    // and y and truncation cannot land on a neighbour.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(frame->hitTestAlpha(x / 8.0f, y / 8.0f), x == y) << x << ", " << y;
}

TEST(TextureFramePlain, ChangesOffTheMainThreadAreQueuedAndCoalesced)
{
    boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("queued");
    const std::vector<std::uint8_t> first(std::size_t(2) * 2 * 4, 0x11);
    const std::vector<std::uint8_t> second(std::size_t(4) * 2 * 4, 0x22);
    const std::vector<std::uint8_t> patch = {1, 2, 3, 4, 5, 6, 7, 8}; // two pixels

    // The second re-creation discards the first, and the patch is written straight into the pixels
    // the second one holds, so neither adds an entry to the queue. The synchronisation stays an
    // entry of its own.
    onLoaderThread([&] {
        frame->updateCommon(TU_Dynamic, 2, 2, TF_A8R8G8B8, first.data(), std::uint32_t(first.size()));
        frame->updateCommon(TU_Dynamic, 4, 2, TF_A8R8G8B8, second.data(), std::uint32_t(second.size()));
        frame->updateContent(patch.data(), std::uint32_t(patch.size()), Rect(1, 1, 3, 2));
        frame->synchronize();
    });
    EXPECT_EQ(frame->getPendingChangeCount(), 2u) << "one re-creation followed by a synchronisation";
    // Nothing may touch the device before the main thread finalises, so there is no texture yet.
    EXPECT_FALSE(frame->getDeviceTexture());

    RenderSystem::instance()->finalizeDeferredResources(FLT_MAX);
    EXPECT_EQ(frame->getPendingChangeCount(), 0u);
    EXPECT_EQ(frame->getWidth(), 4u);

    std::vector<std::uint8_t> expected = second;
    // The rectangle starts at column 1 of row 1 in a frame 4 wide: pixel 5, byte 20. Its two
    // pixels fill bytes 20 to 27 and leave the last pixel of the row as it was.
    std::memcpy(expected.data() + std::size_t(1 * 4 + 1) * 4, patch.data(), patch.size());
    EXPECT_EQ(devicePixels(*frame), expected);
}

// The frame is created on the main thread here, so no queued re-creation exists that could absorb
// the content.
TEST(TextureFramePlain, ContentWithoutARecreationIsQueuedInOrder)
{
    boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("dynamic");
    std::vector<std::uint8_t> pixels(std::size_t(2) * 1 * 4, 0);
    frame->updateCommon(TU_Dynamic, 2, 1, TF_A8R8G8B8, pixels.data(), std::uint32_t(pixels.size()));

    const std::vector<std::uint8_t> left = {9, 9, 9, 9};
    const std::vector<std::uint8_t> right = {7, 7, 7, 7};
    onLoaderThread([&] {
        frame->updateContent(left.data(), 4, Rect(0, 0, 1, 1));
        frame->updateContent(right.data(), 4, Rect(1, 0, 2, 1));
        frame->synchronize();
    });
    // Two content changes and the synchronisation each keep their own entry. The synchronisation
    // has to be applied last, or the pixels written after it would not reach the device.
    EXPECT_EQ(frame->getPendingChangeCount(), 3u);
    RenderSystem::instance()->finalizeDeferredResources(FLT_MAX);
    EXPECT_EQ(devicePixels(*frame), (std::vector<std::uint8_t>{9, 9, 9, 9, 7, 7, 7, 7}));
}

TEST(TextureFramePlain, ContentOutsideTheFrameIsRefused)
{
    boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("bounds");
    const std::vector<std::uint8_t> pixels(std::size_t(2) * 2 * 4, 0x33);
    const std::vector<std::uint8_t> patch(std::size_t(4) * 4 * 4, 0x44);
    onLoaderThread([&] {
        frame->updateCommon(TU_Dynamic, 2, 2, TF_A8R8G8B8, pixels.data(), std::uint32_t(pixels.size()));
        // The patch has exactly the 64 bytes that a 4 by 4 rectangle takes, so its size is right
        // and only its position, reaching past the 2 by 2 frame, can be the reason for refusal.
        frame->updateContent(patch.data(), std::uint32_t(patch.size()), Rect(1, 1, 5, 5));
    });
    RenderSystem::instance()->finalizeDeferredResources(FLT_MAX);
    EXPECT_EQ(devicePixels(*frame), pixels);
}

// Content that follows a queued re-creation is checked at once, against the size and format of
// that re-creation, so the caller learns of the refusal from the return value. Each case breaks
// one condition and names the text logged for it.
TEST(TextureFramePlain, ContentThatDoesNotFitTheQueuedRecreationIsRefused)
{
    struct Case
    {
        const char* what;
        TextureFormat format;
        std::uint32_t queuedSize; // pixels given to the queued re-creation
        // A full frame takes 16 bytes with four bytes a pixel and 12 with three. The case with 8
        // queued bytes covers only the first row, so there is no room for a rectangle in the
        // second.
        std::uint32_t contentSize;
        std::optional<Rect> rect;
        const char* reason;
    };
    // Frames of 2 by 2 pixels.
    const Case cases[] = {
        {"a rectangle with too few bytes", TF_A8R8G8B8, 16, 4, Rect(0, 0, 2, 1), "rectangle takes 8"},
        {"a rectangle with too many bytes", TF_A8R8G8B8, 16, 12, Rect(0, 0, 2, 1), "rectangle takes 8"},
        {"a colour rectangle with too few bytes", TF_R8G8B8, 12, 3, Rect(0, 1, 2, 2), "rectangle takes 6"},
        {"a whole colour frame with too few bytes", TF_R8G8B8, 12, 9, std::nullopt, "dataSize_ == dataSize"},
        {"a whole frame with too few bytes", TF_A8R8G8B8, 16, 12, std::nullopt, "dataSize_ == dataSize"},
        {"a rectangle into short queued pixels", TF_A8R8G8B8, 8, 4, Rect(1, 1, 2, 2), "do not cover the 2 x 2"},
        {"a rectangle outside the frame", TF_A8R8G8B8, 16, 4, Rect(2, 2, 3, 3), "(inside)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("refused");
        const std::vector<std::uint8_t> queued(c.queuedSize, 0x55);
        const std::vector<std::uint8_t> content(c.contentSize, 0xAA);
        // Messages of the previous case would otherwise satisfy the search for the reason, as
        // several cases share the same text.
        LogCapture::instance().clear();
        // Starts as true so that the expected false can only come from the call.
        bool accepted = true;
        onLoaderThread([&] {
            frame->updateCommon(TU_Dynamic, 2, 2, c.format, queued.data(), c.queuedSize);
            accepted = frame->updateContent(content.data(), c.contentSize, c.rect);
        });
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(LogCapture::instance().contains(c.reason));
        EXPECT_TRUE(LogCapture::instance().contains("Content for texture \"refused\" refused"));
        EXPECT_EQ(frame->getPendingChangeCount(), 1u) << "the re-creation stays queued as it was";

        RenderSystem::instance()->finalizeDeferredResources(FLT_MAX);
        // Pushes whatever the frame holds to the device first, so refused bytes that had slipped
        // in would show up in the read-back.
        frame->synchronize();
        const std::vector<std::uint8_t> pixels = devicePixels(*frame);
        // The queued pixels are filled with 0x55 and the content with 0xAA, so a single 0xAA byte
        // would come from the refused content.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAA), 0) << "nothing of the refused content arrives";
    }
}

TEST(TextureFramePlain, ContentThatFitsTheQueuedRecreationIsTakenInFull)
{
    boost::intrusive_ptr<TextureFramePlainDX> frame = newFrame("colour");
    const std::vector<std::uint8_t> row = {1, 2, 3, 4, 5, 6};
    bool accepted = false;
    onLoaderThread([&] {
        // No pixels come with the re-creation, so the content that follows needs a zeroed buffer
        // to be written into; the first row is expected to stay zero.
        frame->updateCommon(TU_Dynamic, 2, 2, TF_R8G8B8, nullptr, 0);
        accepted = frame->updateContent(row.data(), std::uint32_t(row.size()), Rect(0, 1, 2, 2));
        frame->synchronize();
    });
    EXPECT_TRUE(accepted);
    RenderSystem::instance()->finalizeDeferredResources(FLT_MAX);
    std::vector<std::uint8_t> pixels = devicePixels(*frame);
    // An empty read-back must stop the test here: the subtraction below would wrap around to a
    // huge size.
    ASSERT_FALSE(pixels.empty());
    // With 12 bytes read back, this gives 6 zeros for the first row, followed by the 6 bytes of
    // the second.
    std::vector<std::uint8_t> expected(pixels.size() - row.size(), 0);
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(pixels, expected);
}
