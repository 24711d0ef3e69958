/*
 * Checks that a Device which reuses earlier frames shows the same pixels as one that draws each
 * frame in full, and that its counters report reuse where it is expected. The play function runs a
 * Scene through a table of steps, animate runs a Painter through small animations on the back
 * buffer, and animateTarget runs others through a render target texture. Each run makes its own
 * headless device and returns a Playthrough of read-back pixels and running counters. Tests
 * compare runs with and without reuse, and take differences between neighbouring counters, so each
 * expectation rests on the frame before it.
 */
#include "platform/gpu/tests/gpu_test_support.h"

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
    // Moves the background's right edge from 64 to 54 for the rest of the run, so a later
    // RewriteSameBytes would write the narrower quad again.
    RewriteOtherBytes,
    ChangeClearColour,
    DrawTarget, // from this frame on a texture is drawn and then shown
    StopTarget,
    // Scene::frame turns rasterising on again after its present, which is what limits this to one
    // frame.
    NotRasterised, // this frame only
    // The draws equal those of the frame before, yet the table expects no kept picture: the pixels
    // are asked for before the present, when the frame has not ended.
    ReadMidFrame,  // the back buffer is read before the present
    Expose,
    Resize,
};

// One row of the script: the change applied before a frame, and by how much that frame should
// raise the two counters. In the table an untouched window goes only with a kept picture, while a
// kept picture may still have to be put on the window again.
struct Step
{
    Change change;
    // With reuse: the frame kept the last picture; the window was left alone.
    bool keptPicture;
    bool untouchedWindow;
};

// Each row is judged against the frame before it, and most changes stay in force, so rows can't be
// reordered freely. ChangeClearColour, for example, shows because RewriteOtherBytes has by then
// narrowed the background to 54 of 64 columns, which leaves ten to the clear colour.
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

// Delivers a window event without an event loop. The size sent is the one the device was created
// with, so a resize here tells of a size change without bringing a new size.
void pushWindowEvent(const Device& device, Uint8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = const_cast<Device&>(device).window().id();
    event.window.data1 = static_cast<Sint32>(Width);
    event.window.data2 = static_cast<Sint32>(Height);
    SDL_PushEvent(&event);
    // SDL_PushEvent calls the event filter and watches before it queues the event, so they have
    // seen it by now. The flush drops all window events still queued, so none is left over for a
    // later frame.
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

// Vertices of vertexFvf coloured by the texture, or by themselves without one.
void takeColourFrom(Device& device, const std::shared_ptr<Texture>& texture)
{
    device.setTexture(0, texture);
    const uint32_t argument = texture ? TextureArg::Texture : TextureArg::Diffuse;
    // SelectArg1 passes its first argument through unmodulated, so a textured quad ignores its
    // vertex colours and the 0xFFFFFFFF given to such quads doesn't tint them. Alpha follows the
    // same choice, which lets an untextured quad blend by the alpha of its vertices.
    device.setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device.setTextureStageState(0, TextureStageState::ColorArg1, argument);
    device.setTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device.setTextureStageState(0, TextureStageState::AlphaArg1, argument);
    device.setFvf(vertexFvf);
}

// A background from a texture, a sprite from a buffer refilled every frame,
// and at times a quad showing a render target.
class Scene
{
public:
    // Keeps a reference to the device, which must outlive the scene. Checks in here are EXPECT
    // ones because googletest's ASSERT macros return from the function and can't be used in a
    // constructor.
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
        // Indices in plain order make an indexed draw give the same two triangles as an unindexed
        // one, so the sprites exercise the indexed path without changing their shape.
        const uint16_t identity[6] = {0, 1, 2, 3, 4, 5};
        std::memcpy(data, identity, sizeof identity);
        EXPECT_EQ(indices_->unlock(), Result::Ok);
        fillGradient(*picture_, 60, 200);
        fill(*background_, quadVertices(0, 0, Width, Height, 0xFFFFFFFF), 0);
        fill(*targetQuad_, quadVertices(40, 4, 56, 20, 0xFFFFFFFF), 0);
    }

    // Prepares one step and must run before the frame it is meant for. ReadMidFrame needs nothing
    // here, since play asks for it through the argument of frame.
    void apply(Change change)
    {
        switch (change)
        {
        case Change::MoveSprite:
            spriteLeft_ += 3.0f;
            break;
        case Change::ChangeTexel:
        {
            // The rectangle spans x 2 to 3 and y 1 to 2, a single texel. A8R8G8B8 lies in memory
            // as blue, green, red, alpha, so the two writes set green to 17 and alpha to 255 and
            // leave the other channels.
            const PixelRect one{2, 1, 3, 2};
            LockedRect locked;
            ASSERT_EQ(picture_->lockRect(0, locked, &one, 0), Result::Ok);
            static_cast<uint8_t*>(locked.bits)[1] = 17;
            static_cast<uint8_t*>(locked.bits)[3] = 255;
            ASSERT_EQ(picture_->unlockRect(0), Result::Ok);
            break;
        }
        case Change::RewriteSameBytes:
            // Takes the edge from backgroundRight_ rather than Width, so the bytes match what the
            // buffer holds wherever this step stands in the table.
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
        // The texture has to be finished before the back buffer pass that samples it. This pass
        // fills sprite_ too, so with the target on, that one buffer carries three different quads
        // in a single frame.
        if (drawsTarget_)
        {
            device_.setRenderTarget(0, target_->getSurfaceLevel(0));
            device_.clear(ClearFlag::Target, Green, 1.0f, 0);
            device_.setTransform(TransformState::Projection, pixelProjection(16, 16));
            draw(nullptr, *sprite_, quadVertices(4, 4, 12, 12, Red));
            // The clear and draws that follow go to the current target, so the back buffer must be
            // set again first; the projection is set again below for the same reason, from 16 by
            // 16 to the window's size.
            device_.setRenderTarget(0, device_.getBackBuffer());
        }
        device_.clear(ClearFlag::Target | ClearFlag::ZBuffer, clearColour_, 1.0f, 0);
        device_.setTransform(TransformState::Projection, pixelProjection(Width, Height));
        draw(picture_, *background_, {});
        // Two sprites from one buffer, as a batch draws its runs.
        draw(nullptr, *sprite_, quadVertices(30, 30, 38, 40, Green));
        // Starts at x 5 and is 8 wide. The table moves it three times by 3, so it ends at x 14,
        // which keeps the last picture different from the first.
        draw(nullptr, *sprite_, quadVertices(spriteLeft_, 10, spriteLeft_ + 8, 18, Red));
        if (drawsTarget_)
            draw(target_, *targetQuad_, {});
        device_.endScene();
        if (beforePresent != nullptr)
            *beforePresent = device_.readPixels({0, 0, Width, Height});
        device_.present();
        // Comes after the present so that NotRasterised covers the whole frame, and before the
        // return so that the next frame starts with rasterising on.
        device_.setRasterizing(Device::Rasterizing::Everything);
        return device_.readPixels({0, 0, Width, Height});
    }

private:
    std::shared_ptr<VertexBuffer> makeBuffer(uint32_t usage)
    {
        // Six vertices make the two triangles of one quad. The fill function copies its vector
        // without comparing sizes, so no caller may pass more than six.
        return device_.createVertexBuffer(6 * sizeof(Vertex), usage | Usage::WriteOnly, vertexFvf, Pool::Managed);
    }

    static void fill(VertexBuffer& buffer, const std::vector<Vertex>& vertices, uint32_t flags)
    {
        void* data = nullptr;
        // A failing ASSERT leaves only this function: the failure is recorded and the frame goes
        // on. It also needs a void return type, which is why frame, which returns pixels, leaves
        // such checks to its helpers.
        ASSERT_EQ(buffer.lock(0, 0, &data, flags), Result::Ok);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        ASSERT_EQ(buffer.unlock(), Result::Ok);
    }

    // Refills the buffer first when given vertices, as a batch does every frame.
    void draw(const std::shared_ptr<Texture>& texture, VertexBuffer& buffer, const std::vector<Vertex>& refill)
    {
        // An empty vector means the buffer keeps what it holds, as the background and the target's
        // quad do from frame to frame.
        if (!refill.empty())
            fill(buffer, refill, Lock::Discard);
        takeColourFrom(device_, texture);
        // The stream source is set from a shared pointer but this function gets a reference, so it
        // looks for the member that owns the same buffer. A buffer from outside the three would
        // match none and leave the previous stream in place.
        for (const auto& shared : {background_, sprite_, targetQuad_})
            if (shared.get() == &buffer)
                device_.setStreamSource(shared, 0, sizeof(Vertex));
        // Only the sprite buffer is drawn through the indices; the other two take the unindexed
        // call, so each frame mixes both kinds of draw.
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

// What one run leaves behind, with one entry per frame in shown and counts. The counts are running
// totals read after the frame, so what a single frame did is the difference to the entry before.
struct Playthrough
{
    std::vector<std::vector<uint8_t>> shown;
    // An entry is empty for a frame that wasn't read early, and animate leaves the whole vector
    // empty.
    std::vector<std::vector<uint8_t>> beforePresent;
    std::vector<Device::ReuseCounts> counts;
};

// Returns null after recording a failure when no device can be made, so callers test the result
// before using it.
std::unique_ptr<Device> headlessDevice(bool reuse)
{
    std::string error;
    auto device = Device::createHeadless(Width, Height, &error);
    EXPECT_TRUE(device) << error;
    if (device)
        device->setFrameReuse(reuse);
    return device;
}

// Runs the whole table on a fresh device, so two runs share no counters or earlier pictures.
// Without a device it returns an empty run, which the tests catch by comparing its length with the
// table's.
Playthrough play(bool reuse)
{
    Playthrough run;
    const auto device = headlessDevice(reuse);
    if (!device)
        return run;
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

// Every frame of the two reads back alike, shown and before it was.
void expectSamePictures(const Playthrough& reused, const Playthrough& drawn)
{
    // Sizes are asserted first because the loop indexes both runs by the first one's length.
    ASSERT_EQ(reused.shown.size(), drawn.shown.size());
    ASSERT_EQ(reused.beforePresent.size(), drawn.beforePresent.size());
    for (size_t i = 0; i < reused.shown.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(reused.shown[i], drawn.shown[i]);
        // Runs from animate have 24 shown frames and no early reads, so the index has to be
        // checked against this vector as well.
        if (i < reused.beforePresent.size())
        {
            EXPECT_EQ(reused.beforePresent[i], drawn.beforePresent[i]);
        }
    }
}

// Every frame reads back alike with and without the reuse.
TEST(FrameReuseTest, EveryFrameReadsBackAsAFullDrawGivesIt)
{
    const Playthrough reused = play(true);
    const Playthrough drawn = play(false);
    // Two runs that both failed to get a device would be empty and compare equal; this stops the
    // test from passing on them.
    ASSERT_EQ(reused.shown.size(), std::size(steps));
    expectSamePictures(reused, drawn);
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
    // Stands for the state before frame 0, so the first row is checked like the rest. At the
    // Expose row, for example, keptPictures must rise by 1 while untouchedWindows stays as it was.
    Device::ReuseCounts before;
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Device::ReuseCounts& after = reused.counts[i];
        EXPECT_EQ(after.keptPictures - before.keptPictures, steps[i].keptPicture ? 1u : 0u);
        EXPECT_EQ(after.untouchedWindows - before.untouchedWindows, steps[i].untouchedWindow ? 1u : 0u);
        before = after;
    }
    // The counters are running totals, so zeros after the last frame cover all the frames before
    // it.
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
        // GTEST_SKIP returns from the test body, so the remaining events are skipped along with
        // this one.
        if (!device->getBackBuffer()->isOnWindow())
            GTEST_SKIP() << "the window cannot hold the back buffer here";
        scene.frame(nullptr);
        // Taken after two whole frames and before the event, so the differences below belong to
        // the frames that follow the event.
        const Device::ReuseCounts before = device->reuseCounts();
        pushWindowEvent(*device, event);
        scene.frame(nullptr);
        // Neither total may move: this frame's draws equal the last ones, and the event alone must
        // make it drawn in full.
        EXPECT_EQ(device->reuseCounts().keptPictures, before.keptPictures);
        EXPECT_EQ(device->reuseCounts().untouchedWindows, before.untouchedWindows);
        scene.frame(nullptr);
        // The event counts against one frame only; the next equal frame leaves the window alone
        // again.
        EXPECT_EQ(device->reuseCounts().untouchedWindows, before.untouchedWindows + 1);
    }
}

// Draws the frames of a small animation: each draw refills one dynamic
// buffer, as the engine's batches do.
class Painter
{
public:
    explicit Painter(Device& device) : device_(device)
    {
        picture_ = device.createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        fillGradient(*picture_, 60, 200);
        // Room for 64 vertices, while the largest draw here is a quad of six. The draw method
        // doesn't check the length, so a longer vector needs a larger buffer.
        buffer_ =
            device.createVertexBuffer(64 * sizeof(Vertex), Usage::Dynamic | Usage::WriteOnly, vertexFvf, Pool::Managed);
        still_ = device.createVertexBuffer(6 * sizeof(Vertex), Usage::WriteOnly, vertexFvf, Pool::Managed);
        void* data = nullptr;
        EXPECT_EQ(still_->lock(0, 0, &data, 0), Result::Ok);
        // The quad sits at the origin, so the offset given to drawPlaced is where its top left
        // corner lands.
        const std::vector<Vertex> quad = quadVertices(0, 0, 6, 6, Blue);
        std::memcpy(data, quad.data(), quad.size() * sizeof(Vertex));
        EXPECT_EQ(still_->unlock(), Result::Ok);
    }

    // Sets again the viewport, transforms and blending that an animation may have changed. Depth
    // testing and point size aren't among them, so an animation that changes those puts them back
    // itself.
    void begin(uint32_t flags = ClearFlag::Target)
    {
        device_.beginScene();
        // Must come before the clear, which reaches no further than the viewport: one left from
        // the frame before would leave the rest of the picture uncleared.
        device_.setViewport({0, 0, Width, Height});
        device_.clear(flags, Black, 1.0f, 0);
        device_.setTransform(TransformState::World, Matrix::identity());
        device_.setTransform(TransformState::Projection, pixelProjection(Width, Height));
        blend(false);
    }

    void background() { draw(quadVertices(0, 0, Width, Height, 0xFFFFFFFF), picture_); }

    void blend(bool on)
    {
        device_.setRenderState(RenderState::AlphaBlendEnable, on ? 1 : 0);
        device_.setRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
        device_.setRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    }

    // With primitives left at 0 the count is worked out for a triangle list, so six vertices give
    // two triangles. Points and lines must pass their own count: two points would give 2 / 3,
    // which is 0.
    void draw(const std::vector<Vertex>& vertices, const std::shared_ptr<Texture>& texture = nullptr,
              PrimitiveType type = PrimitiveType::TriangleList, uint32_t primitives = 0)
    {
        void* data = nullptr;
        // Every call refills the same buffer from its start, so the draws of one frame share a
        // buffer and offset and differ only in the bytes. A comparison by buffer alone could not
        // tell a moved sprite from a still one.
        ASSERT_EQ(buffer_->lock(0, 0, &data, Lock::Discard), Result::Ok);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        ASSERT_EQ(buffer_->unlock(), Result::Ok);
        takeColourFrom(device_, texture);
        device_.setStreamSource(buffer_, 0, sizeof(Vertex));
        const auto count = static_cast<uint32_t>(vertices.size());
        ASSERT_EQ(device_.drawPrimitive(type, 0, primitives != 0 ? primitives : count / 3), Result::Ok);
    }

    // A quad from a buffer never rewritten, placed by the world matrix.
    void drawPlaced(float x, float y)
    {
        Matrix world = Matrix::identity();
        // The fourth row holds the translation for row vectors. It is the only thing that changes
        // between frames here, as the vertices stay the same.
        world.m[3][0] = x;
        world.m[3][1] = y;
        device_.setTransform(TransformState::World, world);
        takeColourFrom(device_, nullptr);
        device_.setStreamSource(still_, 0, sizeof(Vertex));
        ASSERT_EQ(device_.drawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
        // Other draws give their vertices in pixels and expect no offset, so the matrix is put
        // back at once.
        device_.setTransform(TransformState::World, Matrix::identity());
    }

    std::vector<uint8_t> end()
    {
        device_.endScene();
        device_.present();
        return device_.readPixels({0, 0, Width, Height});
    }

    // Starts a frame drawn into the texture first, without depth, as a
    // full-screen window draws its picture at another size.
    void beginTarget(const std::shared_ptr<Texture>& target, uint32_t flags = ClearFlag::Target)
    {
        // Opens a scene that show must finish, since only show returns to the back buffer and ends
        // the scene. The caller attaches a depth surface of the texture's size first if the flags
        // clear depth.
        device_.beginScene();
        device_.setRenderTarget(0, target->getSurfaceLevel(0));
        device_.setRenderState(RenderState::ZEnable, 0);
        // Depth is cleared to 0.5 here, not 1.0 as in begin, so a draw into the texture with
        // LessEqual has to lie at 0.5 or nearer to show.
        device_.clear(flags, Black, 0.5f, 0);
        device_.setTransform(TransformState::World, Matrix::identity());
        device_.setTransform(TransformState::Projection, pixelProjection(target->width(), target->height()));
        blend(false);
    }

    // Ends it stretching the texture, filtered, over most of the back buffer.
    std::vector<uint8_t> show(const std::shared_ptr<Texture>& target)
    {
        device_.setRenderTarget(0, device_.getBackBuffer());
        device_.setRenderState(RenderState::ZEnable, 0);
        device_.clear(ClearFlag::Target | ClearFlag::ZBuffer, Blue, 1.0f, 0);
        device_.setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_.setSamplerState(0, SamplerState::MagFilter, static_cast<uint32_t>(TextureFilter::Linear));
        device_.setSamplerState(0, SamplerState::MinFilter, static_cast<uint32_t>(TextureFilter::Linear));
        // Leaves a blue border two pixels wide and squeezes the texture into 60 by 44 pixels.
        // Linear filtering mixes neighbouring texels, so a changed texel can alter pixels just
        // outside the area it maps to.
        draw(quadVertices(2, 2, 62, 46, 0xFFFFFFFF), target);
        // Filters stay set between frames, and beginTarget doesn't touch them. Without going back
        // to Point, later draws of the small picture into the texture would be filtered, unlike
        // those of the first frame.
        device_.setSamplerState(0, SamplerState::MagFilter, static_cast<uint32_t>(TextureFilter::Point));
        device_.setSamplerState(0, SamplerState::MinFilter, static_cast<uint32_t>(TextureFilter::Point));
        return end();
    }

    // Writes one texel of the picture the background shows.
    void changeTexel(uint8_t blue)
    {
        const PixelRect one{1, 2, 2, 3};
        LockedRect locked;
        ASSERT_EQ(picture_->lockRect(0, locked, &one, 0), Result::Ok);
        // Byte 0 is the blue channel of an A8R8G8B8 texel and byte 3 its alpha, so green and red
        // stay as they were.
        static_cast<uint8_t*>(locked.bits)[0] = blue;
        static_cast<uint8_t*>(locked.bits)[3] = 255;
        ASSERT_EQ(picture_->unlockRect(0), Result::Ok);
    }

    const std::shared_ptr<Texture>& picture() const { return picture_; }

    Device& device() { return device_; }

private:
    Device& device_;
    std::shared_ptr<Texture> picture_;
    std::shared_ptr<VertexBuffer> buffer_;
    std::shared_ptr<VertexBuffer> still_;
};

// Render states are 32-bit integers, and the point size travels as the bit pattern of a float:
// 5.0f becomes 0x40A00000, where a plain conversion would give 5. Copying the bytes avoids reading
// a float through an integer pointer.
uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One animation and what reuse should make of it. The function must draw the same for the same
// frame number, because each picture is drawn twice and the second time is expected to be kept.
struct Animation
{
    const char* name;
    void (*frame)(Painter& painter, uint32_t frame);
    // Whether its changed frames draw only where they change, and then at
    // most that many pixels each.
    bool partial;
    uint64_t mostDamagedPixels;
};

const Animation animations[] = {
    {"sprite moving under a blended one over a textured background",
     [](Painter& p, uint32_t frame) {
         p.background();
         // The sprite moves 3.5 pixels a frame. From frame 0 to 1 it goes from 2..10 to 5.5..13.5,
         // so old and new places together take 12 columns by 8 rows, 96 pixels, well under the
         // limit of 200.
         const float x = 2.0f + 3.5f * static_cast<float>(frame);
         p.draw(quadVertices(x, 12, x + 8, 20, Red));
         p.blend(true);
         // This quad doesn't change, but from frame 1 on the red one passes beneath it. A partial
         // redraw must start again from the background there, since blending over the old picture
         // would apply the green twice.
         p.draw(quadVertices(10, 10, 22, 22, 0x8000FF00));
     },
     true, 200},
    {"small quad pulsing in alpha",
     [](Painter& p, uint32_t frame) {
         p.background();
         p.blend(true);
         // Alpha runs from 40 to 215 in steps of 25 and starts over at frame 8. The last frame has
         // 115, so it still differs from the first.
         p.draw(quadVertices(30, 20, 40, 24, (static_cast<uint32_t>(40 + 25 * (frame % 8)) << 24) | 0xFFFF00));
     },
     true, 160},
    {"caret blinking",
     [](Painter& p, uint32_t frame) {
         p.background();
         // Even frames have one draw more than odd ones, and such a change in the number of draws
         // is expected to redraw the whole picture however small the caret is. Frame 11 is odd, so
         // the last picture has no caret.
         if (frame % 2 == 0)
             p.draw(quadVertices(20, 10, 21, 20, Red));
     },
     false, 0},
    {"quad moved by the world matrix",
     [](Painter& p, uint32_t frame) {
         p.background();
         p.drawPlaced(50.0f - 3.75f * static_cast<float>(frame), 30.0f + 0.5f * static_cast<float>(frame));
     },
     true, 160},
    {"wide points moving",
     [](Painter& p, uint32_t frame) {
         p.background();
         const float x = 3.0f + 3.5f * static_cast<float>(frame);
         // A point of size 5 reaches 2.5 pixels to each side of its vertex, so the changed area
         // has to be wider than the vertices alone suggest.
         p.device().setRenderState(RenderState::PointSize, floatBits(5.0f));
         p.draw({{x, 8, 0, Red, 0, 0}, {x + 10, 8, 0, Green, 0, 0}}, nullptr, PrimitiveType::PointList, 2);
         p.device().setRenderState(RenderState::PointSize, floatBits(1.0f));
     },
     true, 300},
    {"line turning",
     [](Painter& p, uint32_t frame) {
         p.background();
         // The end point steps through 36, 39, 42 and 45 and then jumps back. The widest change
         // lies within x 30 to 45 and y 30 to 40, about 150 pixels against a limit of 240.
         const auto end = static_cast<float>(36 + (frame % 4) * 3);
         p.draw({{30, 30, 0, Blue, 0, 0}, {end, 40, 0, Red, 0, 0}}, nullptr, PrimitiveType::LineList, 1);
     },
     true, 240},
    {"sprite in a viewport of part of the picture",
     [](Painter& p, uint32_t frame) {
         p.background();
         // Only the viewport bounds what is drawn; the sprite leaves it.
         p.device().setViewport({16, 8, 32, 24});
         p.device().clear(ClearFlag::Target, Blue, 1.0f, 0);
         p.device().setTransform(TransformState::Projection, pixelProjection(32, 24));
         // The sprite is taller than the 24 rows of the viewport and passes its right edge at
         // frame 8; from frame 10, at x 32, it is wholly outside. The limit is the viewport's 768
         // pixels and 64 more.
         const float x = 2.0f + 3.0f * static_cast<float>(frame);
         p.draw(quadVertices(x, 4, x + 8, 28, Red));
     },
     true, 32 * 24 + 64},
    {"sprite moving in front of a still one, depth tested",
     [](Painter& p, uint32_t frame) {
         p.device().setRenderState(RenderState::ZEnable, 1);
         p.device().setRenderState(RenderState::ZFunc, static_cast<uint32_t>(Compare::LessEqual));
         p.draw(quadVertices(20, 10, 30, 30, Green, 0.5f));
         const float x = 4.0f + 3.0f * static_cast<float>(frame);
         // Red lies in front of the green quad's 0.5 on even frames and behind it on odd ones. The
         // two overlap in frames 3 to 8, where a partial redraw needs the right depths as well as
         // the right colours.
         p.draw(quadVertices(x, 16, x + 8, 24, Red, frame % 2 == 0 ? 0.25f : 0.75f));
         p.device().setRenderState(RenderState::ZEnable, 0);
     },
     true, 160},
    {"two sprites moving in corners far apart",
     [](Painter& p, uint32_t frame) {
         p.background();
         const float x = 2.0f + static_cast<float>(frame);
         p.draw(quadVertices(x, 2, x + 5, 7, Red));
         // A single rectangle around both sprites would span 58 by 43 pixels, 2494 in all, while
         // the limit is 144. The changes therefore have to be tracked as separate areas.
         p.draw(quadVertices(57 - x, 40, 62 - x, 45, Green));
     },
     true, uint64_t(2) * 9 * 8},
    {"change over most of the picture",
     [](Painter& p, uint32_t frame) {
         p.background();
         const float x = 2.0f + static_cast<float>(frame);
         // The quad covers 50 by 42 pixels, and with its place in the frame before 51 by 42, or
         // 2142 of the picture's 3072. That is too large a share for a partial redraw, so the
         // frame is expected to be drawn whole.
         p.draw(quadVertices(x, 2, x + 50, 44, Red));
     },
     false, 0},
};

// Pictures per animation. Each is drawn twice, which gives 24 entries in a run: even indices hold
// a new picture and odd ones its repeat.
constexpr uint32_t AnimationFrames = 12;

Playthrough animate(const Animation& animation, bool reuse)
{
    Playthrough run;
    const auto device = headlessDevice(reuse);
    if (!device)
        return run;
    // The depth surface matches the back buffer's size and is attached before the first clear,
    // which clears depth as well as colour.
    const auto depth = device->createDepthStencilSurface(Width, Height, Format::D24S8);
    EXPECT_EQ(device->setDepthStencilSurface(depth), Result::Ok);
    Painter painter(*device);
    for (uint32_t frame = 0; frame < AnimationFrames; ++frame)
    {
        // Each picture twice, as an idle game shows it.
        for (uint32_t again = 0; again < 2; ++again)
        {
            painter.begin(ClearFlag::Target | ClearFlag::ZBuffer);
            animation.frame(painter, frame);
            run.shown.push_back(painter.end());
            run.counts.push_back(device->reuseCounts());
        }
    }
    return run;
}

// A frame that changes in part reads back as a full draw gives it, every frame.
TEST(FrameReuseTest, FramesChangedInPartReadBackAsFullDrawsGiveThem)
{
    for (const Animation& animation : animations)
    {
        SCOPED_TRACE(animation.name);
        const Playthrough reused = animate(animation, true);
        const Playthrough drawn = animate(animation, false);
        expectSamePictures(reused, drawn);
        // An animation that drew nothing would pass the comparison above, so the pictures must
        // also be seen to change.
        EXPECT_NE(drawn.shown.front(), drawn.shown.back());
    }
}

// Changed frames draw only where they change while that is a small part of
// the picture; a count of draws changed or a large change draws them whole.
TEST(FrameReuseTest, ASmallChangeDrawsOnlyWhereItChanged)
{
    for (const Animation& animation : animations)
    {
        SCOPED_TRACE(animation.name);
        const Playthrough run = animate(animation, true);
        ASSERT_EQ(run.counts.size(), AnimationFrames * 2);
        // Starts at 2 because frames 0 and 1 show the first picture, which has no earlier one to
        // differ from. Each even frame is compared with the repeat just before it: frame 2 with
        // frame 1, frame 4 with frame 3.
        for (size_t i = 2; i < run.counts.size(); i += 2)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Device::ReuseCounts& before = run.counts[i - 1];
            const Device::ReuseCounts& after = run.counts[i];
            EXPECT_EQ(after.partialFrames - before.partialFrames, animation.partial ? 1u : 0u);
            // For an animation that isn't partial the limit is 0, so a whole redraw must add
            // nothing to this total.
            EXPECT_LE(after.damagedPixels - before.damagedPixels, animation.mostDamagedPixels);
            if (animation.partial)
            {
                EXPECT_GT(after.damagedPixels, before.damagedPixels);
            }
            // The repeat keeps the picture.
            EXPECT_EQ(run.counts[i + 1].keptPictures, after.keptPictures + 1);
        }
    }
}
}
}

namespace Platform::Gpu::Testing
{
namespace
{
// Larger than the 64 by 48 window both ways, so showing the texture shrinks it.
constexpr uint32_t DrawnTextureSize = 96;

// How a frame into the texture is read before it is shown, if at all.
enum class MidFrameRead
{
    None,
    Texture,      // the texture locked for reading
    RenderTarget, // the device's read-back while the texture is the target
};

struct TargetAnimation
{
    const char* name;
    // Draws frame into the texture; again for its second showing.
    void (*frame)(Painter& painter, uint32_t frame, bool again);
    // Neither kind of read is expected to stop the reuse: the animations that use them still have
    // kept and partial set, unlike a back buffer read before the present in the table of steps.
    MidFrameRead read;
    // Whether a frame repeating the last leaves the texture as it was, and
    // whether a changed frame is drawn only where it changed.
    bool kept;
    // Holds for two counters at once, that of the frame into the texture and that of the frame
    // showing it.
    bool partial;
};

void targetBackground(Painter& p)
{
    p.draw(quadVertices(0, 0, DrawnTextureSize, DrawnTextureSize, 0xFFFFFFFF), p.picture());
}

const TargetAnimation targetAnimations[] = {
    {"the same picture every frame",
     [](Painter& p, uint32_t, bool) {
         targetBackground(p);
         p.draw(quadVertices(30, 30, 40, 44, Red));
     },
     MidFrameRead::None, true, false},
    {"one texel of the picture changing",
     [](Painter& p, uint32_t frame, bool again) {
         // The texel is written for the first showing only, so the repeat finds the picture
         // untouched. The value reaches 220 at frame 11 and fits a byte.
         if (!again)
             p.changeTexel(static_cast<uint8_t>(20 * frame));
         p.draw(quadVertices(0, 0, DrawnTextureSize, DrawnTextureSize, Blue));
         // The picture fills 16 by 16 of the texture's 96 by 96 pixels, 256 of 9216, so even a
         // redraw of the whole quad stays a small part.
         p.draw(quadVertices(40, 40, 56, 56, 0xFFFFFFFF), p.picture());
     },
     MidFrameRead::None, true, true},
    {"one sprite moving",
     [](Painter& p, uint32_t frame, bool) {
         targetBackground(p);
         const float x = 4.0f + 3.5f * static_cast<float>(frame);
         p.draw(quadVertices(x, 20, x + 8, 30, Red));
     },
     MidFrameRead::None, true, true},
    {"two sprites moving far apart",
     [](Painter& p, uint32_t frame, bool) {
         targetBackground(p);
         const float x = 2.0f + 2.0f * static_cast<float>(frame);
         p.draw(quadVertices(x, 2, x + 6, 8, Red));
         // One rectangle around both sprites would cover 90 by 90 of the 96 by 96 pixels, nearly
         // everything. Taken apart, each sprite's old and new places cover 8 by 6.
         p.draw(quadVertices(88 - x, 86, 94 - x, 92, Green));
     },
     MidFrameRead::None, true, true},
    {"one sprite moving, the texture read before it is shown",
     [](Painter& p, uint32_t frame, bool) {
         targetBackground(p);
         const float x = 4.0f + 3.5f * static_cast<float>(frame);
         p.draw(quadVertices(x, 50, x + 8, 60, Green));
     },
     MidFrameRead::Texture, true, true},
    {"one sprite moving, read back while the texture is the target",
     [](Painter& p, uint32_t frame, bool) {
         targetBackground(p);
         const float x = 4.0f + 3.5f * static_cast<float>(frame);
         p.draw(quadVertices(x, 50, x + 8, 60, Green));
     },
     MidFrameRead::RenderTarget, true, true},
    {"a sprite depth tested against a still one",
     [](Painter& p, uint32_t frame, bool) {
         p.device().setRenderState(RenderState::ZEnable, 1);
         p.device().setRenderState(RenderState::ZFunc, static_cast<uint32_t>(Compare::LessEqual));
         p.draw(quadVertices(20, 10, 60, 60, Green, 0.25f));
         const float x = 4.0f + 3.0f * static_cast<float>(frame);
         // Red alternates between nearer and farther than the green quad at 0.25, and both depths
         // pass the cleared 0.5. This use of depth in the texture is expected to rule out kept and
         // partial frames, so here the pixels alone show that the result is right.
         p.draw(quadVertices(x, 30, x + 20, 40, Red, frame % 2 == 0 ? 0.125f : 0.375f));
         p.device().setRenderState(RenderState::ZEnable, 0);
     },
     MidFrameRead::None, false, false},
};

Playthrough animateTarget(const TargetAnimation& animation, bool reuse)
{
    Playthrough run;
    const auto device = headlessDevice(reuse);
    if (!device)
        return run;
    const auto target = device->createTexture(DrawnTextureSize, DrawnTextureSize, 1, Usage::RenderTarget,
                                              Format::A8R8G8B8, Pool::Default);
    const auto depth = device->createDepthStencilSurface(DrawnTextureSize, DrawnTextureSize, Format::D24S8);
    // Remembered so that each pass has a depth surface fitting its target: the 96 by 96 one for
    // the texture, the device's own for the back buffer.
    const auto screenDepth = device->getDepthStencilSurface();
    Painter painter(*device);
    for (uint32_t frame = 0; frame < AnimationFrames; ++frame)
    {
        for (uint32_t again = 0; again < 2; ++again)
        {
            // The texture's depth is cleared every frame, but changes only
            // where a frame tests and writes it.
            device->setDepthStencilSurface(depth);
            painter.beginTarget(target, ClearFlag::Target | ClearFlag::ZBuffer);
            animation.frame(painter, frame, again == 1);
            std::vector<uint8_t> read;
            // Both reads happen while the texture is still the render target and before the frame
            // that shows it, so the picture has to be complete by then.
            if (animation.read == MidFrameRead::Texture)
            {
                LockedRect locked;
                EXPECT_EQ(target->lockRect(0, locked, nullptr, Lock::ReadOnly), Result::Ok);
                const auto* bytes = static_cast<const uint8_t*>(locked.bits);
                // Copies 96 * 96 * 4 = 36864 bytes in one go, which needs the locked rows to
                // follow each other without gaps.
                read.assign(bytes, bytes + size_t(DrawnTextureSize) * DrawnTextureSize * 4);
                EXPECT_EQ(target->unlockRect(0), Result::Ok);
            }
            else if (animation.read == MidFrameRead::RenderTarget)
                read = device->readPixels({0, 0, DrawnTextureSize, DrawnTextureSize});
            // Has to come before show, which clears depth along with the back buffer.
            device->setDepthStencilSurface(screenDepth);
            run.beforePresent.push_back(std::move(read));
            run.shown.push_back(painter.show(target));
            run.counts.push_back(device->reuseCounts());
        }
    }
    return run;
}

// Frames drawn into a texture and shown from it read back as full draws give
// them, and so does the texture read before it is shown.
TEST(FrameReuseTest, FramesDrawnIntoATextureReadBackAsFullDrawsGiveThem)
{
    for (const TargetAnimation& animation : targetAnimations)
    {
        SCOPED_TRACE(animation.name);
        // There is no check here that the first and last pictures differ, since the first
        // animation shows the same one throughout.
        expectSamePictures(animateTarget(animation, true), animateTarget(animation, false));
    }
}

// A frame into a texture that repeats the last is not drawn and leaves the
// texture's picture, so the frame showing it repeats too; a changed one is
// drawn only where it changed, and so is the frame showing it.
TEST(FrameReuseTest, ATextureFrameRepeatingTheLastIsNotDrawn)
{
    for (const TargetAnimation& animation : targetAnimations)
    {
        SCOPED_TRACE(animation.name);
        const Playthrough run = animateTarget(animation, true);
        ASSERT_EQ(run.counts.size(), AnimationFrames * 2);
        for (size_t i = 2; i < run.counts.size(); i += 2)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Device::ReuseCounts& before = run.counts[i - 1];
            const Device::ReuseCounts& changed = run.counts[i];
            const Device::ReuseCounts& repeated = run.counts[i + 1];
            // The animation that stays the same expects 0 here: its even frames repeat the last
            // picture too, so there is no change to draw in part.
            EXPECT_EQ(changed.partialTextureFrames - before.partialTextureFrames, animation.partial ? 1u : 0u);
            // The stretch is drawn again only where it shows what changed.
            EXPECT_EQ(changed.partialFrames - before.partialFrames, animation.partial ? 1u : 0u);
            // Both this counter and the next must rise on a repeat, because the frame showing the
            // texture can be kept only if the texture itself was left as it was.
            EXPECT_EQ(repeated.keptTextureFrames - changed.keptTextureFrames, animation.kept ? 1u : 0u);
            EXPECT_EQ(repeated.keptPictures - changed.keptPictures, animation.kept ? 1u : 0u);
        }
    }
}
}
}
