#include "gpu_test_support.h"

#include "platform/window/window.h"

#include <SDL.h>

namespace Platform::Gpu::Testing
{
namespace
{
constexpr uint32_t Width = 64;
constexpr uint32_t Height = 48;

// What happens before a frame is drawn.
enum class Change
{
    None,
    MoveSprite,
    ChangeTexel,
    RewriteSameBytes,
    RewriteOtherBytes,
    ChangeClearColour,
    DrawTarget,   // from this frame on a texture is drawn and then shown
    StopTarget,
    NotRasterised, // this frame only
    ReadMidFrame,  // the back buffer is read before the present
    Expose,
    Resize,
};

struct Step
{
    Change change;
    // With reuse: the frame kept the last picture; the window was left alone.
    bool keptPicture;
    bool untouchedWindow;
};

const Step steps[] = {
    {Change::None, false, false}, // nothing to compare with yet
    {Change::None, true, true},
    {Change::None, true, true},
    {Change::MoveSprite, false, false},
    {Change::None, true, true},
    {Change::ChangeTexel, false, false},
    {Change::None, true, true},
    {Change::RewriteSameBytes, true, true},
    {Change::RewriteOtherBytes, false, false},
    {Change::None, true, true},
    {Change::ChangeClearColour, false, false},
    {Change::None, true, true},
    {Change::DrawTarget, false, false},
    {Change::None, false, false}, // the texture is drawn again
    {Change::StopTarget, false, false},
    {Change::None, true, true},
    {Change::NotRasterised, false, false},
    {Change::None, false, false}, // the last picture was never made
    {Change::None, true, true},
    {Change::ReadMidFrame, false, false},
    {Change::None, true, true},
    {Change::Expose, true, false}, // the offscreen back buffer still holds it
    {Change::None, true, true},
    {Change::Resize, true, false},
    {Change::None, true, true},
    {Change::MoveSprite, false, false},
    {Change::MoveSprite, false, false},
};

void pushWindowEvent(const Device& device, Uint8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = const_cast<Device&>(device).window().id();
    event.window.data1 = static_cast<Sint32>(Width);
    event.window.data2 = static_cast<Sint32>(Height);
    SDL_PushEvent(&event);
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

// A background from a texture, a sprite from a buffer refilled every frame,
// and at times a quad showing a render target.
class Scene
{
public:
    explicit Scene(Device& device) : device_(device)
    {
        picture_ = device.createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        target_ = device.createTexture(16, 16, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default);
        background_ = makeBuffer(0);
        sprite_ = makeBuffer(Usage::Dynamic);
        targetQuad_ = makeBuffer(0);
        indices_ = device.createIndexBuffer(6 * sizeof(uint16_t), Usage::WriteOnly, Format::Index16, Pool::Managed);
        void* data = nullptr;
        EXPECT_EQ(indices_->lock(0, 0, &data, 0), Result::Ok);
        const uint16_t identity[6] = {0, 1, 2, 3, 4, 5};
        std::memcpy(data, identity, sizeof identity);
        EXPECT_EQ(indices_->unlock(), Result::Ok);
        fillGradient(*picture_, 60, 200);
        fill(*background_, quadVertices(0, 0, Width, Height, 0xFFFFFFFF), 0);
        fill(*targetQuad_, quadVertices(40, 4, 56, 20, 0xFFFFFFFF), 0);
    }

    void apply(Change change)
    {
        switch (change)
        {
        case Change::MoveSprite:
            spriteLeft_ += 3.0f;
            break;
        case Change::ChangeTexel:
        {
            const PixelRect one{2, 1, 3, 2};
            LockedRect locked;
            ASSERT_EQ(picture_->lockRect(0, locked, &one, 0), Result::Ok);
            static_cast<uint8_t*>(locked.bits)[1] = 17;
            static_cast<uint8_t*>(locked.bits)[3] = 255;
            ASSERT_EQ(picture_->unlockRect(0), Result::Ok);
            break;
        }
        case Change::RewriteSameBytes:
            fill(*background_, quadVertices(0, 0, backgroundRight_, Height, 0xFFFFFFFF), 0);
            break;
        case Change::RewriteOtherBytes:
            backgroundRight_ = Width - 10;
            fill(*background_, quadVertices(0, 0, backgroundRight_, Height, 0xFFFFFFFF), 0);
            break;
        case Change::ChangeClearColour:
            clearColour_ = Blue;
            break;
        case Change::DrawTarget:
            drawsTarget_ = true;
            break;
        case Change::StopTarget:
            drawsTarget_ = false;
            break;
        case Change::NotRasterised:
            device_.setRasterizing(Device::Rasterizing::Nothing);
            break;
        case Change::Expose:
            pushWindowEvent(device_, SDL_WINDOWEVENT_EXPOSED);
            break;
        case Change::Resize:
            pushWindowEvent(device_, SDL_WINDOWEVENT_SIZE_CHANGED);
            break;
        case Change::None:
        case Change::ReadMidFrame:
            break;
        }
    }

    // Draws and presents a frame; what the back buffer holds after it, and
    // before the present if asked.
    std::vector<uint8_t> frame(std::vector<uint8_t>* beforePresent)
    {
        device_.beginScene();
        if (drawsTarget_)
        {
            device_.setRenderTarget(0, target_->getSurfaceLevel(0));
            device_.clear(ClearFlag::Target, Green, 1.0f, 0);
            device_.setTransform(TransformState::Projection, pixelProjection(16, 16));
            draw(nullptr, *sprite_, quadVertices(4, 4, 12, 12, Red));
            device_.setRenderTarget(0, device_.getBackBuffer());
        }
        device_.clear(ClearFlag::Target | ClearFlag::ZBuffer, clearColour_, 1.0f, 0);
        device_.setTransform(TransformState::Projection, pixelProjection(Width, Height));
        draw(picture_, *background_, {});
        // Two sprites from one buffer, as a batch draws its runs.
        draw(nullptr, *sprite_, quadVertices(30, 30, 38, 40, Green));
        draw(nullptr, *sprite_, quadVertices(spriteLeft_, 10, spriteLeft_ + 8, 18, Red));
        if (drawsTarget_)
            draw(target_, *targetQuad_, {});
        device_.endScene();
        if (beforePresent != nullptr)
            *beforePresent = device_.readPixels({0, 0, Width, Height});
        device_.present();
        device_.setRasterizing(Device::Rasterizing::Everything);
        return device_.readPixels({0, 0, Width, Height});
    }

private:
    std::shared_ptr<VertexBuffer> makeBuffer(uint32_t usage)
    {
        return device_.createVertexBuffer(6 * sizeof(Vertex), usage | Usage::WriteOnly, vertexFvf, Pool::Managed);
    }

    static void fill(VertexBuffer& buffer, const std::vector<Vertex>& vertices, uint32_t flags)
    {
        void* data = nullptr;
        ASSERT_EQ(buffer.lock(0, 0, &data, flags), Result::Ok);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        ASSERT_EQ(buffer.unlock(), Result::Ok);
    }

    // Refills the buffer first when given vertices, as a batch does every frame.
    void draw(const std::shared_ptr<Texture>& texture, VertexBuffer& buffer, const std::vector<Vertex>& refill)
    {
        if (!refill.empty())
            fill(buffer, refill, Lock::Discard);
        device_.setTexture(0, texture);
        const uint32_t argument = texture ? TextureArg::Texture : TextureArg::Diffuse;
        device_.setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_.setTextureStageState(0, TextureStageState::ColorArg1, argument);
        device_.setTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_.setTextureStageState(0, TextureStageState::AlphaArg1, argument);
        device_.setFvf(vertexFvf);
        for (const auto& shared : {background_, sprite_, targetQuad_})
            if (shared.get() == &buffer)
                device_.setStreamSource(shared, 0, sizeof(Vertex));
        if (&buffer != sprite_.get())
        {
            ASSERT_EQ(device_.drawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
            return;
        }
        device_.setIndices(indices_);
        ASSERT_EQ(device_.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 6, 0, 2), Result::Ok);
    }

    Device& device_;
    std::shared_ptr<Texture> picture_;
    std::shared_ptr<Texture> target_;
    std::shared_ptr<VertexBuffer> background_;
    std::shared_ptr<VertexBuffer> sprite_;
    std::shared_ptr<VertexBuffer> targetQuad_;
    std::shared_ptr<IndexBuffer> indices_;
    float spriteLeft_ = 5.0f;
    float backgroundRight_ = Width;
    uint32_t clearColour_ = Black;
    bool drawsTarget_ = false;
};

struct Playthrough
{
    std::vector<std::vector<uint8_t>> shown;
    std::vector<std::vector<uint8_t>> beforePresent;
    std::vector<Device::ReuseCounts> counts;
};

Playthrough play(bool reuse)
{
    Playthrough run;
    std::string error;
    auto device = Device::createHeadless(Width, Height, &error);
    EXPECT_TRUE(device) << error;
    if (!device)
        return run;
    device->setFrameReuse(reuse);
    Scene scene(*device);
    for (const Step& step : steps)
    {
        scene.apply(step.change);
        std::vector<uint8_t> before;
        run.shown.push_back(scene.frame(step.change == Change::ReadMidFrame ? &before : nullptr));
        run.beforePresent.push_back(std::move(before));
        run.counts.push_back(device->reuseCounts());
    }
    return run;
}

// Every frame reads back alike with and without the reuse.
TEST(FrameReuseTest, EveryFrameReadsBackAsAFullDrawGivesIt)
{
    const Playthrough reused = play(true);
    const Playthrough drawn = play(false);
    ASSERT_EQ(reused.shown.size(), std::size(steps));
    ASSERT_EQ(drawn.shown.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(reused.shown[i], drawn.shown[i]);
        EXPECT_EQ(reused.beforePresent[i], drawn.beforePresent[i]);
    }
    // The scene's changes show: the sequence is no run of one picture.
    EXPECT_NE(drawn.shown.front(), drawn.shown.back());
}

// Frames that repeat the last keep its picture, and only they; without the
// reuse no frame does.
TEST(FrameReuseTest, OnlyRepeatedFramesKeepThePicture)
{
    const Playthrough reused = play(true);
    const Playthrough drawn = play(false);
    ASSERT_EQ(reused.counts.size(), std::size(steps));
    Device::ReuseCounts before;
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Device::ReuseCounts& after = reused.counts[i];
        EXPECT_EQ(after.keptPictures - before.keptPictures, steps[i].keptPicture ? 1u : 0u);
        EXPECT_EQ(after.untouchedWindows - before.untouchedWindows, steps[i].untouchedWindow ? 1u : 0u);
        before = after;
    }
    EXPECT_EQ(drawn.counts.back().keptPictures, 0u);
    EXPECT_EQ(drawn.counts.back().untouchedWindows, 0u);
}

// With the back buffer on the window nothing else holds the picture: a window
// that was exposed or resized gets the frame drawn again, then kept again.
TEST(FrameReuseTest, AWindowThatLostItsPictureGetsItDrawnAgain)
{
    for (const Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_SHOWN})
    {
        SCOPED_TRACE(static_cast<int>(event));
        std::string error;
        auto device = Device::createHeadless(Width, Height, &error);
        ASSERT_TRUE(device) << error;
        device->setFrameReuse(true);
        device->setDrawsOnWindow(true);
        Scene scene(*device);
        scene.frame(nullptr);
        device->beginScene();
        if (!device->getBackBuffer()->isOnWindow())
            GTEST_SKIP() << "the window cannot hold the back buffer here";
        scene.frame(nullptr);
        const Device::ReuseCounts before = device->reuseCounts();
        pushWindowEvent(*device, event);
        scene.frame(nullptr);
        EXPECT_EQ(device->reuseCounts().keptPictures, before.keptPictures);
        EXPECT_EQ(device->reuseCounts().untouchedWindows, before.untouchedWindows);
        scene.frame(nullptr);
        EXPECT_EQ(device->reuseCounts().untouchedWindows, before.untouchedWindows + 1);
    }
}
}
}
