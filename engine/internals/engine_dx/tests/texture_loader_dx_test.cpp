/*
 * Checks the way from picture files and frame lists to device textures. The fixture writes small
 * files into a temporary folder mounted in PhysFS, loads them through the texture manager and
 * inspects the resulting frames, their alpha masks and the captured log. Other tests drive a
 * loader step by step until it stops asking for more iterations, which exposes its thread order,
 * its state and the bytes it holds. The fallback tests replace the render system's shared format
 * report before a frame is made and restore it afterwards. The log is shared as well, so tests
 * that count lines mostly clear it just before the load in question.
 */
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "engine/internals/engine_dx/texture_loader_dx.h"
#include "platform/gpu/texture.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gpu = Platform::Gpu;

namespace
{

// A folder of pictures written by the test and mounted as "/loader".
class TextureLoaderTest : public ::testing::Test
{
protected:
    // The process id in the name keeps test processes that run side by side apart. The folder must
    // exist before the mount, since PhysFS refuses a path it cannot find; the final 1 appends it
    // to the search path.
    static void SetUpTestSuite()
    {
        folder_ = std::filesystem::temp_directory_path() / ("texture_loader_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        PHYSFS_mount(folder_.c_str(), "/loader", 1);
    }

    // Unmounts by the same path string that was mounted, and does so before the folder is deleted.
    static void TearDownTestSuite()
    {
        PHYSFS_unmount(folder_.c_str());
        std::filesystem::remove_all(folder_);
    }

    static void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a load may follow at once. Binary mode keeps line ends and zero bytes as
        // given.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static void write(const std::string& name, const std::string& text)
    {
        // Text goes out byte for byte, so the "\r\n" and "\n" of a frame list reach the parser
        // unchanged.
        write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    static boost::intrusive_ptr<Texture> load(const std::string& name)
    {
        return TextureMan::instance()->loadResource("/loader/" + name);
    }

    static TextureFramePlainDX* plainFrame(Texture& texture)
    {
        // getCurrentCore gives the default core after a failed load, so a frame returned from here
        // does not by itself prove that the file was read. The pointer is borrowed from the
        // texture, which must outlive its use.
        TextureFrame* frame = texture.getCurrentCore()->getFrame(0);
        return frame ? dynamic_cast<TextureFramePlainDX*>(frame) : nullptr;
    }

    static std::vector<std::uint8_t> solidRgb(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
                                              std::uint8_t b)
    {
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), {r, g, b});
        return pixels;
    }

    // The picture has no alpha channel, so rgb must hold three bytes for each pixel: 2 x 1 takes
    // six.
    static std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgb)
    {
        TestImages::PngPicture p;
        p.width = w;
        p.height = h;
        p.colourType = PNG_COLOR_TYPE_RGB;
        p.rows = rgb;
        return TestImages::encodePng(p);
    }

    // One object serves this fixture and those derived from it. Each suite sets it up again and,
    // within one process, arrives at the same path.
    static inline std::filesystem::path folder_;
};

} // namespace

TEST_F(TextureLoaderTest, JpegWinsOverPngOfTheSameName)
{
    // The two files differ in size, so the width tells which was read: 2 for the PNG, 4 for the
    // JPEG. The request names the PNG outright and in other letter case, yet the JPEG is taken and
    // the frame's name ends up in lower case without an extension.
    write("both.png", png(2, 2, solidRgb(2, 2, 0, 0, 255)));
    write("both.jpg", TestImages::encodeJpeg(4, 4, 3, solidRgb(4, 4, 255, 0, 0)));
    boost::intrusive_ptr<Texture> texture = load("Both.PNG");
    ASSERT_TRUE(texture->isLoaded());
    TextureFramePlainDX* frame = plainFrame(*texture);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 4u) << "read from both.jpg";
    EXPECT_EQ(frame->getName().text, "/loader/both");
}

TEST_F(TextureLoaderTest, FormatsAndAlphaMasks)
{
    write("opaque.png", png(2, 1, {1, 2, 3, 4, 5, 6}));
    TestImages::TgaPicture tga;
    tga.width = 2;
    tga.height = 1;
    tga.depth = 32;
    // Two pixels of four bytes with the same colour; the last byte is alpha, 0 on the left and 255
    // on the right.
    tga.topDownPixels = {10, 20, 30, 0, 10, 20, 30, 255};
    write("holes.tga", TestImages::encodeTga(tga));
    write("masked.jpg", TestImages::encodeJpeg(2, 2, 1, {200, 200, 200, 200}));
    // A second JPEG beside the picture supplies its alpha: 0 in the left column and 255 in the
    // right one of both rows.
    write("masked.a", TestImages::encodeJpeg(2, 2, 1, {0, 255, 0, 255}));

    // hitLeft and hitRight are the hit tests expected at x = 0 and x = 1 of the first row. A
    // picture without alpha is hit everywhere, one with alpha only where the alpha is high.
    struct Case
    {
        const char* name;
        std::uint32_t width;
        bool hitLeft;
        bool hitRight;
    };
    for (const Case& c : {Case{"opaque", 2, true, true}, Case{"holes", 2, false, true}, Case{"masked", 2, false, true}})
    {
        boost::intrusive_ptr<Texture> texture = load(c.name);
        TextureFramePlainDX* frame = plainFrame(*texture);
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->getWidth(), c.width) << c.name;
        EXPECT_EQ(frame->hitTestAlpha(0.0f, 0.0f), c.hitLeft) << c.name;
        EXPECT_EQ(frame->hitTestAlpha(1.0f, 0.0f), c.hitRight) << c.name;
    }
    // The temporary texture pointer lives until the end of the full expression, so the frame is
    // still owned while its format is read. The mask gives the grey JPEG an alpha format, while
    // the opaque PNG keeps three bytes a pixel.
    EXPECT_EQ(plainFrame(*load("masked"))->getValidatedFormat(), TF_A8R8G8B8);
    EXPECT_EQ(plainFrame(*load("opaque"))->getValidatedFormat(), TF_R8G8B8);
}

TEST_F(TextureLoaderTest, ARefusedTgaIsNamedInItsOneLine)
{
    TestImages::TgaPicture mapped;
    mapped.width = 2;
    mapped.height = 1;
    mapped.depth = 8;
    // Three bytes of map cannot hold six colours, so pixel index 5 points outside it while index 0
    // is valid.
    mapped.colourMap = {1, 2, 3};
    mapped.topDownPixels = {0, 5};
    write("outside_map.tga", TestImages::encodeTga(mapped));
    LogCapture::instance().clear();
    EXPECT_EQ(load("outside_map")->getCore(), nullptr);
    // Counting the line, not just finding it, proves that the refusal is reported once.
    EXPECT_EQ(LogCapture::instance().count("TGA '/loader/outside_map.tga': colour index 5 lies outside its map"), 1u);
}

// Covers a file that does not exist, damaged data, a mask of another size than its picture, a list
// without entries and a picture of no width. In each case the texture counts as loaded although it
// has no core of its own, so code that needs the real picture must look at getCore and not at
// isLoaded.
TEST_F(TextureLoaderTest, FailedLoadsShowTheDefaultTexture)
{
    // Only the first four bytes of the PNG signature are right, so the data is not recognised as a
    // PNG.
    write("damaged.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 1, 2, 3});
    write("mismatch.jpg", TestImages::encodeJpeg(2, 2, 1, {1, 2, 3, 4}));
    // The mask is 4 x 4 for a picture of 2 x 1.
    write("mismatch.a", TestImages::encodeJpeg(4, 4, 1, std::vector<std::uint8_t>(16, 9)));
    write("empty.ifl", std::string("; only a comment\r\n   \t ; and blanks\n"));
    TestImages::TgaPicture zero;
    zero.width = 0;
    zero.height = 3;
    write("zero.tga", TestImages::encodeTga(zero));

    for (const char* name : {"missing", "damaged", "mismatch", "empty", "zero"})
    {
        LogCapture::instance().clear();
        boost::intrusive_ptr<Texture> texture = load(name);
        EXPECT_TRUE(texture->isLoaded()) << name;
        EXPECT_EQ(texture->getCore(), nullptr) << name;
        EXPECT_EQ(texture->getCurrentCore(), TextureMan::instance()->getDefaultResourceCore()) << name;
        EXPECT_EQ(texture->getCurrentCore()->getFrame(0)->getName().text, "engine.default") << name;
    }
    write("nothing.ifl", std::string(";\n"));
    LogCapture::instance().clear();
    load("nothing");
    EXPECT_EQ(
        LogCapture::instance().count("TextureMan::loadTextureIFL: ifl texture \"/loader/nothing.ifl\" has no frames"),
        1u);
}

TEST_F(TextureLoaderTest, DamagedPngIsLoggedUnderItsPath)
{
    // The eight signature bytes are intact and a chunk length of 13 follows, then the data ends.
    // The reader gets past the signature and fails inside the first chunk.
    write("broken.png", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    LogCapture::instance().clear();
    load("broken");
    EXPECT_EQ(LogCapture::instance().count("'/loader/broken.png'"), 1u);
}

TEST_F(TextureLoaderTest, FrameListsReferToTheirPictures)
{
    write("spark01.png", png(1, 1, {1, 1, 1}));
    write("spark02.png", png(2, 2, solidRgb(2, 2, 2, 2, 2)));
    // A semicolon starts a comment, blank lines are skipped, words after the count are ignored and
    // names match in any letter case. A name may be relative to the list's folder or absolute.
    write("sparks.ifl", std::string("spark01.png 3 ; first\r\n\r\n  SPARK02.png\t0.5 extra words\n"
                                    "/loader/spark01.png\nspark02.png seven\n"));
    boost::intrusive_ptr<Texture> texture = load("sparks");
    const TextureCore* core = texture->getCore();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->getFrameCount(), 4u);
    // One count lasts 0.04 seconds: 3 gives 0.12 and 0.5 gives 0.02. The third line has no count
    // and the fourth has the word "seven", so both fall back to one count.
    const float durations[] = {0.12f, 0.02f, 0.04f, 0.04f};
    const char* pictures[] = {"/loader/spark01", "/loader/spark02", "/loader/spark01", "/loader/spark02"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(core->getDuration(i), durations[i], 1e-6f) << i;
        ASSERT_TRUE(core->getEntries()[i].texture) << i;
        EXPECT_EQ(core->getEntries()[i].texture->getName().text, pictures[i]) << i;
    }
    EXPECT_EQ(core->getFrame(1)->asPlain()->getWidth(), 2u);
    // Only "seven" is reported. A missing count and a fractional one are accepted silently.
    EXPECT_EQ(LogCapture::instance().count("is no frame count"), 1u);
}

// A list loaded at once that named itself, or a list naming it, waited for
// its own load for ever.
TEST_F(TextureLoaderTest, FrameListsNamingAListThatContainsThemSkipThatFrame)
{
    write("spark01.png", png(1, 1, {1, 1, 1}));
    // The extension in a list entry does not matter: "Self.png" leads back to self.ifl and is
    // skipped, which leaves spark01 as the single frame.
    write("self.ifl", std::string("Self.png 2\nspark01.png\n"));
    write("ping.ifl", std::string("pong.png\n"));
    // Loading ping loads pong, whose first entry leads back to ping and is refused. Pong keeps
    // spark01, and ping keeps pong as its one frame.
    write("pong.ifl", std::string("ping.tga\nspark01.png\n"));
    struct Case
    {
        const char* list;
        const char* refused; // the frame logged as refused
        std::size_t frames;
    };
    const Case cases[] = {{"self", "/loader/Self.png", 1}, {"ping", "/loader/ping.tga", 1}};

    // A load that waits for itself blocks this thread and cannot be interrupted from here, so a
    // second thread ends the whole process after 30 seconds. _Exit runs no destructors or exit
    // handlers, which might wait for the same load.
    std::promise<void> loaded;
    auto watchdog = std::async(std::launch::async, [done = loaded.get_future()] {
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout)
        {
            std::fputs("a frame list waits for its own load\n", stderr);
            std::_Exit(1);
        }
    });
    for (const Case& c : cases)
    {
        LogCapture::instance().clear();
        boost::intrusive_ptr<Texture> texture = load(c.list);
        // The watchdog must be released: no early return.
        EXPECT_EQ(texture->getCore() ? texture->getCore()->getFrameCount() : 0u, c.frames) << c.list;
        EXPECT_EQ(LogCapture::instance().count(std::string("frame \"") + c.refused +
                                               "\" names a frame list that contains it"),
                  1u)
            << c.list;
    }
    // Wakes the watchdog at once. The future from std::async blocks in its destructor until the
    // thread ends, so without this call the test would sit out the 30 seconds and then end the
    // process.
    loaded.set_value();
}

TEST_F(TextureLoaderTest, UnloadingReturnsToTheDefault)
{
    write("unloaded.png", png(1, 1, {9, 9, 9}));
    boost::intrusive_ptr<Texture> texture = load("unloaded");
    boost::intrusive_ptr<TextureInst> inst = texture->createInst();
    // A non-zero index is set first, so that the 0 read after the unload shows a reset.
    inst->setCurrentFrameIndex(5);
    ASSERT_NE(texture->getCore(), nullptr);
    // The unload is processed within this call, so the checks can follow directly.
    Rs::ResourceSystem::instance().processResourceNow(*texture, Rs::PJ_Unload);
    EXPECT_EQ(texture->getCurrentCore(), TextureMan::instance()->getDefaultResourceCore());
    EXPECT_EQ(inst->getCurrentFrameIndex(), 0u) << "instances are told";
}

namespace
{

// The device's format report replaced for one test: every pair but one.
class TextureFallbackTest : public TextureLoaderTest
{
protected:
    // The format report belongs to the shared render system. Without this, later tests would
    // choose formats from the shortened list.
    void TearDown() override { RenderSystem::instance()->cacheFormatSupport(); }

    // Must run before the frame under test takes its format. Both loops walk the enum values from
    // first to last, so they rely on these being consecutive; a format placed after TF_A8R8G8B8
    // would not be reported.
    static void reportAllBut(TextureUsage missingUsage, TextureFormat missingFormat)
    {
        std::vector<std::pair<TextureUsage, TextureFormat>> formats;
        for (int format = TF_A8; format <= TF_A8R8G8B8; ++format)
            for (int usage = TU_Default; usage <= TU_Dynamic; ++usage)
                if (usage != missingUsage || format != missingFormat)
                    formats.emplace_back(TextureUsage(usage), TextureFormat(format));
        RenderSystem::instance()->setSupportedFormats(std::move(formats));
    }

    // The device texture's first row, in memory order.
    static std::vector<std::uint8_t> devicePixels(const TextureFramePlainDX& frame)
    {
        Gpu::Texture& texture = *frame.getDeviceTexture();
        Gpu::LockedRect locked;
        // A failed lock gives an empty row, which makes the caller's comparison fail without
        // reading through an unset pointer.
        if (texture.lockRect(0, locked, nullptr, Gpu::Lock::ReadOnly) != Gpu::Result::Ok)
            return {};
        const auto* bytes = static_cast<const std::uint8_t*>(locked.bits);
        // The bytes are copied before unlocking, because the locked pointer is valid only until
        // then. The row's length leaves out any padding: two pixels of four bytes give 8.
        std::vector<std::uint8_t> row(bytes,
                                      bytes + std::size_t(texture.width()) * Gpu::bytesPerElement(texture.format()));
        texture.unlockRect(0);
        return row;
    }
};

// A picture reader that yields two alpha-only pixels, as no file reader does.
class AlphaPictureLoader : public DXTextureLoader
{
public:
    // The path only names the picture; loadImage is overridden and reads no file.
    AlphaPictureLoader(Texture& texture, std::uint8_t left, std::uint8_t right)
        : DXTextureLoader(texture, "/loader/alpha"), alpha_{left, right}
    {
    }

protected:
    bool loadImage(ImageData& imageData) override
    {
        // 2 x 1 pixels of one byte take two bytes, exactly the size of alpha_. The two must change
        // together.
        imageData.allocate(2, 1, TF_A8);
        std::memcpy(imageData.data.get(), alpha_, sizeof(alpha_));
        return true;
    }

private:
    std::uint8_t alpha_[2];
};

} // namespace

TEST_F(TextureFallbackTest, FramesTakeTheFallbackOnlyWhenTheReportLacksTheirFormat)
{
    // missing is the format taken out of the report and format the one asked for. They are equal
    // in the first two cases, which convert, and differ in the last two, where the pixels must
    // arrive unchanged.
    struct Case
    {
        const char* name;
        TextureFormat missing;
        TextureFormat format;
        std::vector<std::uint8_t> pixels;
        TextureFormat expectedFormat;
        Gpu::Format deviceFormat;
        std::vector<std::uint8_t> expectedPixels;
    };
    const Case cases[] = {
        {"alpha becomes white with its alpha",
         TF_A8,
         TF_A8,
         {0x00, 0x80},
         TF_A8R8G8B8,
         Gpu::Format::A8R8G8B8,
         {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x80}},
        {"colour gains an opaque fourth byte",
         TF_R8G8B8,
         TF_R8G8B8,
         {1, 2, 3, 4, 5, 6},
         TF_X8R8G8B8,
         Gpu::Format::X8R8G8B8,
         {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}},
        {"supported alpha stays as it is", TF_R8G8B8, TF_A8, {0x00, 0x80}, TF_A8, Gpu::Format::A8, {0x00, 0x80}},
        {"supported colour stays as it is",
         TF_A8,
         TF_R8G8B8,
         {1, 2, 3, 4, 5, 6},
         TF_R8G8B8,
         Gpu::Format::R8G8B8,
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        reportAllBut(TU_Default, c.missing);
        boost::intrusive_ptr<TextureFramePlain> plain =
            RenderTestWorld::renderSystem().createTextureFramePlain("fallback");
        // The size passed is that of the source pixels, 2 bytes for alpha and 6 for colour, not
        // that of the converted ones.
        plain->updateCommon(TU_Default, 2, 1, c.format, c.pixels.data(), std::uint32_t(c.pixels.size()));
        const auto* frame = dynamic_cast<TextureFramePlainDX*>(plain.get());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getValidatedFormat(), c.expectedFormat);
        ASSERT_TRUE(frame->getDeviceTexture());
        EXPECT_EQ(frame->getDeviceTexture()->format(), c.deviceFormat);
        EXPECT_EQ(devicePixels(*frame), c.expectedPixels);
    }
}

TEST_F(TextureFallbackTest, LoadedColourPictureBecomesOpaqueFourBytePixels)
{
    reportAllBut(TU_Default, TF_R8G8B8);
    write("fallback.png", png(2, 1, {10, 20, 30, 40, 50, 60}));
    boost::intrusive_ptr<Texture> texture = load("fallback");
    TextureFramePlainDX* frame = plainFrame(*texture);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getValidatedFormat(), TF_X8R8G8B8);
    // The PNG gives red, green, blue and the device holds blue first, so 10, 20, 30 arrives as 30,
    // 20, 10 followed by the added 0xFF.
    EXPECT_EQ(devicePixels(*frame), (std::vector<std::uint8_t>{30, 20, 10, 0xFF, 60, 50, 40, 0xFF}));
    EXPECT_TRUE(frame->hitTestAlpha(0.0f, 0.0f)) << "no mask for an opaque picture";
}

TEST_F(TextureFallbackTest, LoadedAlphaPictureTakesItsMaskFromTheConvertedPixels)
{
    reportAllBut(TU_Default, TF_A8);
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("/loader/alpha");
    AlphaPictureLoader loader(*texture, 0x00, 0xFF);
    // The loader is driven by hand, one step for each call, until it reports something other than
    // more iterations. Done and failed both end the loop, so the result is checked afterwards.
    Rs::IterationResult result = Rs::IR_MoreIterations;
    while (result == Rs::IR_MoreIterations)
        result = loader.doLoadingIterationImpl(Rs::LT_Loading);
    ASSERT_EQ(result, Rs::IR_Done);
    TextureFramePlainDX* frame = plainFrame(*texture);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getValidatedFormat(), TF_A8R8G8B8);
    EXPECT_EQ(devicePixels(*frame), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The picture had one byte a pixel and the converted one has four. The left pixel misses with
    // alpha 0 and the right one hits with 0xFF, so the mask follows the fourth byte of each
    // converted pixel.
    EXPECT_FALSE(frame->hitTestAlpha(0.0f, 0.0f));
    EXPECT_TRUE(frame->hitTestAlpha(1.0f, 0.0f));
}

TEST_F(TextureFallbackTest, ShortContentIsRefusedBeforeTheConversionPadsIt)
{
    // The missing pair uses TU_Dynamic because the frame below is dynamic; its usage must match
    // for the fallback to apply.
    reportAllBut(TU_Dynamic, TF_R8G8B8);
    boost::intrusive_ptr<TextureFramePlain> plain = RenderTestWorld::renderSystem().createTextureFramePlain("padded");
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    plain->updateCommon(TU_Dynamic, 2, 1, TF_R8G8B8, pixels.data(), std::uint32_t(pixels.size()));
    const auto* frame = dynamic_cast<TextureFramePlainDX*>(plain.get());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getValidatedFormat(), TF_X8R8G8B8);

    const std::vector<std::uint8_t> onePixel = {9, 9, 9};
    LogCapture::instance().clear();
    // Callers keep passing pixels in the format they asked for, three bytes each, although the
    // frame now stores four. Without a rectangle the whole frame is meant: 3 * 2 * 1 = 6 bytes are
    // needed and 3 are given.
    EXPECT_FALSE(plain->updateContent(onePixel.data(), 3, std::nullopt)) << "one pixel for a frame of two";
    EXPECT_TRUE(
        LogCapture::instance().hasFailedCheck("pixelSize * (r.right - r.left) * (r.bottom - r.top) == dataSize"));
    // Synchronizing before the read shows that the refused update left nothing behind that could
    // still reach the device.
    plain->synchronize();
    EXPECT_EQ(devicePixels(*frame), (std::vector<std::uint8_t>{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}));

    // The same three bytes fit a rectangle of one pixel, as 3 * 1 * 1 = 3. Only the first pixel
    // changes, and it gains its fourth byte on the way.
    EXPECT_TRUE(plain->updateContent(onePixel.data(), 3, Rect(0, 0, 1, 1)));
    plain->synchronize();
    EXPECT_EQ(devicePixels(*frame), (std::vector<std::uint8_t>{9, 9, 9, 0xFF, 4, 5, 6, 0xFF}));
}

namespace
{

// A picture reader whose picture holds fewer bytes than its size takes, as
// no file reader yields.
class ShortPictureLoader : public DXTextureLoader
{
public:
    explicit ShortPictureLoader(Texture& texture) : DXTextureLoader(texture, "/loader/short") {}

protected:
    bool loadImage(ImageData& imageData) override
    {
        imageData.allocate(2, 2, TF_X8R8G8B8);
        std::memset(imageData.data.get(), 0x77, imageData.dataSize);
        // 2 x 2 pixels of four bytes take 16; the stated size drops to 12 while the allocation
        // stays whole. The memset comes first, so that all 16 bytes are set.
        imageData.dataSize -= 4;
        return true;
    }
};

} // namespace

TEST_F(TextureLoaderTest, PictureShortOfItsSizeFailsToLoad)
{
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("/loader/short");
    ShortPictureLoader loader(*texture);
    LogCapture::instance().clear();
    Rs::IterationResult result = Rs::IR_MoreIterations;
    while (result == Rs::IR_MoreIterations)
        result = loader.doLoadingIterationImpl(Rs::LT_Loading);
    EXPECT_EQ(result, Rs::IR_Failed);
    // A failed load goes back to its initial state and does not stay halfway.
    EXPECT_EQ(loader.getState(), DXTextureLoader::DTLS_None);
    EXPECT_TRUE(LogCapture::instance().contains(
        "Picture for texture \"/loader/short\" holds 12 bytes, its 2 x 2 pixels take 16"));
    // The texture does have a core here, unlike after a failed load through the manager, but the
    // core holds no frames.
    EXPECT_EQ(texture->getCore()->getFrameCount(), 0u) << "no frame of the refused picture";
}

TEST_F(TextureLoaderTest, PictureReachesTheDeviceWithoutACopyOfItsPixels)
{
    // No lock hands out memory for the pixels between the steps: the texture
    // is filled from the decoded picture's own rows.
    write("steps.png", png(2, 1, {10, 20, 30, 40, 50, 60}));
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("/loader/steps");
    DXTextureLoaderPNG loader(*texture, "/loader/steps.png");
    std::vector<Rs::LoadIterationType> steps;
    Rs::IterationResult result = Rs::IR_MoreIterations;
    // The cap of eight steps ends the loop if the loader never finishes; the assertion on the
    // result then fails.
    while (result == Rs::IR_MoreIterations && steps.size() < 8)
    {
        // Asked before the step is run, because the answer concerns the step that comes next.
        steps.push_back(loader.getLoadingIterationTypeImpl(Rs::LT_Loading));
        result = loader.doLoadingIterationImpl(Rs::LT_Loading);
        // The first steps may have no frame or no device texture yet, so the lock is checked only
        // once both exist.
        if (const TextureFramePlainDX* frame = loader.getTextureFrame(); frame && frame->getDeviceTexture())
        {
            EXPECT_FALSE(frame->getDeviceTexture()->isLocked()) << "after step " << steps.size();
        }
    }
    ASSERT_EQ(result, Rs::IR_Done);
    // Background and main thread take turns: four steps, two on each.
    EXPECT_EQ(steps, (std::vector<Rs::LoadIterationType>{Rs::LIT_BackThread, Rs::LIT_MainThread, Rs::LIT_BackThread,
                                                         Rs::LIT_MainThread}))
        << "the main thread's two short steps, as a frame's loading budget counts them";
    TextureFramePlainDX* frame = plainFrame(*texture);
    ASSERT_NE(frame, nullptr);
    Gpu::Texture& device = *frame->getDeviceTexture();
    Gpu::LockedRect read;
    ASSERT_TRUE(Gpu::succeeded(device.lockRect(0, read, nullptr, Gpu::Lock::ReadOnly)));
    const auto* bytes = static_cast<const std::uint8_t*>(read.bits);
    // Two pixels of three bytes in blue, green, red order. Only the six pixel bytes are compared,
    // as a row may be padded.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6), (std::vector<std::uint8_t>{30, 20, 10, 60, 50, 40}));
    device.unlockRect(0);
}

// The decoded picture counts as kept for the main thread from its decoding
// to its upload, or until the load is given up, and no longer.
TEST_F(TextureLoaderTest, DecodedPictureIsKeptForTheMainThreadUntilItsUpload)
{
    write("kept.png", png(2, 1, {10, 20, 30, 40, 50, 60}));
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // The count covers the whole resource system, so each reading is taken relative to this one.
    const std::size_t before = system.getHeldBytes();
    // The first pass loads to the end. The second switches to unloading once the loader has
    // reached DTLS_Created, and must give the bytes back without an upload.
    for (const bool unloadedHalfway : {false, true})
    {
        SCOPED_TRACE(unloadedHalfway ? "unloaded after its texture was made" : "loaded");
        boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture("/loader/kept");
        DXTextureLoaderPNG loader(*texture, "/loader/kept.png");
        std::vector<std::size_t> kept;
        Rs::IterationResult result = Rs::IR_MoreIterations;
        while (result == Rs::IR_MoreIterations && kept.size() < 8)
        {
            if (unloadedHalfway && loader.getState() == DXTextureLoader::DTLS_Created)
                result = loader.doLoadingIterationImpl(Rs::LT_Unloading);
            else
                result = loader.doLoadingIterationImpl(Rs::LT_Loading);
            kept.push_back(system.getHeldBytes() - before);
        }
        ASSERT_EQ(result, Rs::IR_Done);
        // With a single reading, front and back would be the same value and the two checks below
        // would contradict each other.
        ASSERT_GE(kept.size(), 2u);
        EXPECT_GE(kept.front(), 6u) << "two pixels of three bytes at least";
        EXPECT_EQ(kept.back(), 0u);
        // A full load takes four steps: the count stays the same over the first three and drops to
        // 0 with the fourth.
        if (!unloadedHalfway)
            EXPECT_EQ(kept, (std::vector<std::size_t>{kept.front(), kept.front(), kept.front(), 0}));
    }
}

TEST_F(TextureLoaderTest, PicturesThatDoNotMatchTheirTextureAreRefused)
{
    ImageData made;
    made.allocate(2, 2, TF_A8R8G8B8);
    // Each case differs from the 2 x 2 picture the frame is made for in one respect, so the logged
    // reason can be tied to it. The formats appear as numbers in the message, 4 for TF_A8R8G8B8
    // and 0 for TF_A8.
    struct Case
    {
        const char* what;
        std::uint32_t width;
        std::uint32_t height;
        TextureFormat format;
        std::uint32_t missingBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"wider", 3, 2, TF_A8R8G8B8, 0, "Picture of 3 x 2 in format 4 does not match texture \"check\" (2 x 2"},
        {"taller", 2, 3, TF_A8R8G8B8, 0, "Picture of 2 x 3 in format 4 does not match"},
        {"another format", 2, 2, TF_A8, 0, "Picture of 2 x 2 in format 0 does not match"},
        {"short", 2, 2, TF_A8R8G8B8, 1, "holds 15 bytes, its 2 x 2 pixels take 16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<TextureFramePlain> plain =
            RenderTestWorld::renderSystem().createTextureFramePlain("check");
        auto* frame = dynamic_cast<TextureFramePlainDX*>(plain.get());
        ASSERT_NE(frame, nullptr);
        // The frame settles its format before create makes the texture from the same picture.
        frame->validateFormat(made);
        ASSERT_TRUE(frame->create(made));
        // The frame accepts the picture it was made from, which shows that the refusal below comes
        // from the altered property.
        EXPECT_TRUE(frame->matches(made));

        ImageData picture;
        picture.allocate(c.width, c.height, c.format);
        // Only the stated size shrinks, not the allocation: in the last case 2 * 2 * 4 = 16
        // becomes 15. The other cases subtract 0 and stay consistent in themselves.
        picture.dataSize -= c.missingBytes;
        LogCapture::instance().clear();
        EXPECT_FALSE(frame->matches(picture));
        EXPECT_TRUE(LogCapture::instance().contains(c.reason));
    }
}
