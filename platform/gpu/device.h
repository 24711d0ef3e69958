#pragma once

#include "platform/gpu/buffers.h"
#include "platform/gpu/draw_geometry.h"
#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/fixed_function_program_cache.h"
#include "platform/gpu/frame_record.h"
#include "platform/gpu/gpu_types.h"
#include "platform/gpu/query.h"
#include "platform/gpu/recorded_draw.h"
#include "platform/gpu/render_states.h"
#include "platform/gpu/surface.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/vertex_block_pool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{
class Window;
}

namespace Platform::Gpu
{
class BackBufferCopy;
class DeviceShared;
class GlContext;

// The graphics device: an OpenGL 3.3 core context behind the classic
// fixed-function model the engine draws with. Everything here runs on the
// thread that created the device unless a comment says otherwise.
//
// Conventions kept so that the engine's numbers draw the same picture:
// - transforms multiply row vectors (v * World * View * Projection) and the
//   projection maps depth to 0..1; the viewport's minZ..maxZ is the depth range;
// - pixel centres lie on integer coordinates, so a texel maps exactly onto a
//   pixel when positions are shifted by the texel offset (0.5, 0.5);
// - every render target, texture or back buffer, reads back its rows from the
//   top, and texture coordinate v = 0 is the top row: offscreen targets are
//   drawn upside down in OpenGL's terms; the back buffer is the window's
//   framebuffer whenever it has the window's size, the projection turning the
//   picture the right way up there, and otherwise an offscreen picture that
//   present() copies to the window;
// - culling names the winding seen on the screen, whatever the target.
//
// Contexts are never lost here; the loss and reset protocol is kept all the
// same (testCooperativeLevel, reset) and simulateDeviceLoss drives it in tests.
class Device
{
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A device drawing into the window (made with Window::Options::openGl).
    // Null with the reason in error when no OpenGL 3.3 core context is offered.
    static std::unique_ptr<Device> create(Window& window, const PresentParameters& parameters, std::string* error);
    // A device on a hidden window of its own, for tests and tools. Uses the
    // offscreen video driver when SDL_VIDEODRIVER is not set.
    static std::unique_ptr<Device> createHeadless(uint32_t width, uint32_t height, std::string* error);

    // Triangle lists covering fewer pixels are drawn with blending and
    // filtering as set, even where turning them off would give the same
    // pixels: a software rasteriser builds code for each new combination of
    // states at its first draw, far more than such a draw ever saves.
    static constexpr double ShortcutLeastPixels = 512.0 * 512.0;

    // --- resources ---------------------------------------------------------
    // A 2D texture with one level (levels must be 0 or 1). RenderTarget usage
    // needs the Default pool. Null when the format/usage pair is refused.
    std::shared_ptr<Texture> createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                           Format format, Pool pool);
    // A cube texture with one level, usable as a render target face by face.
    std::shared_ptr<CubeTexture> createCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, Format format,
                                                   Pool pool);
    // A depth-stencil surface (D24S8 or D16) for rendering into textures.
    std::shared_ptr<Surface> createDepthStencilSurface(uint32_t width, uint32_t height, Format format);
    // Vertex data of `size` bytes; fvf is recorded in the description.
    std::shared_ptr<VertexBuffer> createVertexBuffer(uint32_t size, uint32_t usage, uint32_t fvf, Pool pool);
    // Index data of `size` bytes, Index16 or Index32.
    std::shared_ptr<IndexBuffer> createIndexBuffer(uint32_t size, uint32_t usage, Format format, Pool pool);
    // The shared storage for small meshes of one vertex layout and block
    // size, made at the first request and kept while the device lives.
    std::shared_ptr<VertexBlockPool> vertexBlockPool(uint32_t fvf, uint32_t stride, uint32_t blockVertices);
    // The frame-synchronisation query; null (NotAvailable) when sync objects are missing.
    std::shared_ptr<Query> createQuery();
    // Uploads the dirty region of a SystemMem texture into a device texture of
    // the same size and format.
    Result updateTexture(Texture& systemMemorySource, Texture& destination);
    // Whether a texture of that usage and format can be created.
    bool checkFormat(uint32_t usage, Format format) const;
    // Bytes of texture memory the driver reports as available.
    uint64_t availableTextureMemory() const;

    // --- render targets ------------------------------------------------------
    std::shared_ptr<Surface> getBackBuffer();
    // Whether the back buffer may be the window itself from the next scene
    // on (where the sizes match), rather than a picture of its own that
    // present() copies there. Only for frames that copy a finished picture to
    // the window: the window has no depth buffer, and on such a window a
    // software rasteriser rounds the edges of some quads otherwise than
    // offscreen, so scenes keep their pixels only when drawn offscreen. Where
    // the window can show parts of the picture alone, the back buffer stays
    // offscreen all the same.
    void setDrawsOnWindow(bool drawsOnWindow);
    std::shared_ptr<Surface> getDepthStencilSurface(); // the automatic one; null when none
    // Colour target 0 (only index 0 exists); setting it also sets the viewport
    // to the whole target, as the classic device does.
    Result setRenderTarget(uint32_t index, std::shared_ptr<Surface> surface);
    // Depth-stencil surface used with the colour target; null for none.
    Result setDepthStencilSurface(std::shared_ptr<Surface> surface);

    // --- fixed-function state ----------------------------------------------
    void setRenderState(RenderState state, uint32_t value);
    uint32_t getRenderState(RenderState state) const;
    void setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const;
    void setSamplerState(uint32_t sampler, SamplerState state, uint32_t value);
    uint32_t getSamplerState(uint32_t sampler, SamplerState state) const;
    // Texture of a stage (2D or cube); null unbinds. The device keeps a reference.
    void setTexture(uint32_t stage, const std::shared_ptr<BaseTexture>& texture);
    const std::shared_ptr<BaseTexture>& getTexture(uint32_t stage) const;
    void setTransform(TransformState state, const Matrix& matrix);
    // What a draw transforms by with this world transform: world * view *
    // projection, computed as the draw computes it.
    Matrix worldViewProjection(const Matrix& world);
    // Viewport in pixels of the current render target.
    void setViewport(const Viewport& viewport);
    const Viewport& getViewport() const { return viewport_; }

    // --- drawing -------------------------------------------------------------
    // Vertices are read with this format from stream 0.
    void setFvf(uint32_t fvf);
    uint32_t getFvf() const { return fvf_; }
    void setStreamSource(const std::shared_ptr<VertexBuffer>& buffer, uint32_t offset, uint32_t stride);
    void setIndices(const std::shared_ptr<IndexBuffer>& buffer);
    // Also puts the back buffer on the window when their sizes agree.
    Result beginScene();
    Result endScene();
    // Clears the viewport area of the target (Target), depth (ZBuffer) and
    // stencil (Stencil); colour is an ARGB word.
    Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil);
    // primitiveCount primitives from startVertex.
    Result drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    // primitiveCount primitives of indices from startIndex, each index
    // offset by baseVertex; minIndex and numVertices bound the vertices used.
    Result drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount);
    // Shows the back buffer; the window is left alone after a frame whose
    // back buffer was not rasterized into.
    Result present();

    // --- read-back -----------------------------------------------------------
    // Pixels of the current render target, rows from the top, 4 bytes each in
    // blue, green, red, alpha order. Waits for the drawing to finish.
    std::vector<uint8_t> readPixels(const PixelRect& area);
    // What reaches the rasterizer (for tests). Nothing: draws and clears stop
    // before it, so a frame that nobody reads back costs its calls but not its
    // pixels. Offscreen: only those into textures reach it, for frames nobody
    // reads back whose textures later frames may show (every frame clears the
    // back buffer, which only a read-back reads).
    enum class Rasterizing
    {
        Everything,
        Offscreen,
        Nothing
    };
    void setRasterizing(Rasterizing what);

    // --- reuse of an unchanged picture -----------------------------------------
    // While a frame's draws and clears into the back buffer repeat the last
    // frame's (states, resources and their contents alike), they are held
    // back; a frame that repeats it whole is not drawn again, and not shown
    // again where the window shows it still. One that repeats it draw for
    // draw but for some is drawn again, while the offscreen back buffer keeps
    // the last picture, only within the pixels those draws change, a few
    // rectangles each drawn alone (a frame changing more than half of them is
    // drawn whole). A frame that goes otherwise is drawn from its first
    // departure on, the held draws sent first.
    // Draws into a texture are held alike, frame by frame, until the texture
    // is drawn with, read, changed otherwise or the frame is presented: a
    // frame of them repeating the last is not drawn, and the texture keeps
    // its version; one changing a few is drawn only where they change. From a
    // draw or clear that reads or changes the depth surface on, a texture's
    // frame goes out as it comes. On unless ORB_FRAME_REUSE is "off".
    void setFrameReuse(bool reuse);
    // Presents since the device was made that kept the last picture instead
    // of drawing it, and those of them that left the window as it was; those
    // that drew only where the picture changed, and the pixels they drew.
    // Frames of draws into textures that were not drawn, and that were drawn
    // only where they changed.
    struct ReuseCounts
    {
        uint64_t keptPictures = 0;
        uint64_t untouchedWindows = 0;
        uint64_t partialFrames = 0;
        uint64_t damagedPixels = 0;
        uint64_t keptTextureFrames = 0;
        uint64_t partialTextureFrames = 0;
        // Partial frames that changed only their pixels of the window.
        uint64_t partialWindows = 0;
        // Presents of an offscreen back buffer of one colour, shown by
        // clearing the window to it.
        uint64_t clearedWindows = 0;
    };
    const ReuseCounts& reuseCounts() const { return reuseCounts_; }

    // --- loss and reset ------------------------------------------------------
    // Ok while usable; DeviceLost while lost; DeviceNotReset once reset() may
    // be called.
    Result testCooperativeLevel();
    // Makes the device usable again with new present parameters: the back
    // buffer takes the new size, every state returns to its default, stage
    // textures, streams and render targets are unbound.
    Result reset(const PresentParameters& parameters);
    // Test hook: the device reports DeviceLost for lostReports calls of
    // testCooperativeLevel, then DeviceNotReset until reset().
    void simulateDeviceLoss(uint32_t lostReports = 1);
    bool isLost() const { return lostState_ != LostState::Usable; }

    const PresentParameters& presentParameters() const { return presentParameters_; }
    Window& window() { return *window_; }

private:
    enum class LostState
    {
        Usable,
        Lost,
        NotReset,
    };

    // The frames drawn into one target, the last and this one so far.
    struct HeldFrame
    {
        FrameRecord record;
        // This frame repeats the last so far and its draws are held back.
        bool holding = false;
        // This frame can stand for its picture: rasterised, nothing made it
        // go on unrecorded.
        bool recorded = true;
        bool testsDepth = false;
        bool testsStencil = false;
        // The last frame's records give the picture it left.
        bool lastPictureKnown = false;
    };
    // A texture drawn into, and its version as its last frame left it.
    struct HeldTexture
    {
        std::weak_ptr<Texture> texture;
        const BaseTexture* key = nullptr;
        HeldFrame frame;
        uint64_t versionAfter = 0;
        bool drawn = false; // this frame
        // This frame repeated the last whole when the texture was first used,
        // and nothing of it was sent.
        bool kept = false;
        // The texture's last change, drawn only within these areas, took it
        // from one version to the other.
        uint64_t changedFrom = 0;
        uint64_t changedTo = 0;
        std::vector<PixelRect> changedAreas;
    };

    Device(Window* window, std::unique_ptr<Window> ownedWindow, std::unique_ptr<GlContext> context,
           const PresentParameters& parameters);

    // Builds the default program and the back buffer's copy and applies the
    // default states; null when a program fails.
    static std::unique_ptr<Device> readyForUse(std::unique_ptr<Device> device, std::string* error);
    bool buildDefaultProgram(std::string* error);
    void applyDefaults();
    bool windowHoldsBackBuffer() const;
    void placeBackBuffer();
    void moveBackBufferOffscreen();
    // Only within the areas if given; a frame that only cleared all of the
    // back buffer to one colour clears the window to it instead.
    void copyBackBufferToWindow(std::span<const PixelRect> areas = {});
    bool backBufferFitsWindow() const;
    // The colour of every pixel of the back buffer when this frame only
    // cleared it, all of it to that colour.
    std::optional<uint32_t> uniformBackBufferColour() const;
    // Whether a draw with the current states tests or writes depth, stencil, or either.
    bool statesTestDepth() const;
    bool statesTestStencil() const;
    bool statesUseDepthSurface() const;
    // Records a draw or clear into the back buffer or a texture; true when it is held back.
    bool recordWork(const RecordedDraw::Operation& operation);
    bool recordInto(HeldFrame& frame, bool intoTexture, const RecordedDraw::Operation& operation);
    // The pixels a draw that differs from the last frame's changes, where
    // only textures it reads changed, and they only in known areas; none when
    // that cannot be told.
    std::vector<PixelRect> pixelsChangedBy(const RecordedDraw& draw, const RecordedDraw& last);
    // The texture frame of a target, started at its first draw of the frame; null for other targets.
    HeldTexture* heldTextureOf(const Surface& target);
    // Ends the holding of a texture's frame before the texture is used: what
    // does not repeat the last frame goes out.
    void closeTextureFrame(HeldTexture& held);
    void closeSampledTextures();
    void endTextureFrames();
    void beforeContentsRead(const void* resource);
    // Whether the clear about to be made changes the depth surface's contents.
    bool clearChangesDepth(const RecordedDraw::Operation& clear);
    // Before the depth surface is read or changed for a target other than the back buffer.
    void beforeDepthUse();
    void captureState(RecordedDraw::State& state) const;
    // Notes the bytes the draw reads from its buffers, hashed unless the
    // earlier draw read the same bytes of the same versions.
    void takeBytesRead(RecordedDraw& draw, const RecordedDraw* earlier) const;
    void adoptState(const RecordedDraw::State& state);
    // Sends what is held back into the target, only within the damage if
    // given; from then on the frame is drawn as it comes.
    void sendHeldDraws(HeldFrame& frame, const std::shared_ptr<Surface>& target,
                       std::span<const PixelRect> damage = {});
    // The pixels of the current target the draw or clear just captured may change.
    PixelRect boundsOf(const RecordedDraw& draw);
    // The damage of a frame shaped as the last, when small enough to draw alone.
    static std::optional<std::vector<PixelRect>> smallDamage(const HeldFrame& frame, const Surface& target);
    // Confines the clear or draw about to be sent to the damage.
    void scissorToDamage(bool withinViewport);
    void beforeContentsChange(const void* resource);
    void bufferRewritten(Buffer& buffer, uint32_t offset, std::span<const uint8_t> before,
                         std::span<const uint8_t> after);
    // Whether the frame recorded gives the same picture whatever the target
    // held before it: it starts by clearing all it uses.
    static bool frameStandsAlone(const HeldFrame& frame, const Surface& target);
    // After a present: the frame just shown is the one to compare with.
    void frameShown(bool drawn);
    // Whether the window has kept its size since the last swap; notes its size now.
    bool windowSizeSettled();
    Result clearLive(uint32_t flags, uint32_t color, float z, uint32_t stencil);
    Result drawLive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result drawIndexedLive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                           uint32_t startIndex, uint32_t primitiveCount);
    Result send(const RecordedDraw::Operation& operation);
    void forgetLastPicture();
    void bindRenderTarget();
    // Discards what goes to the current target when it is not to be rasterized.
    void applyRasterizing();
    Surface::Content* boundDepthContent();
    bool viewportCoversDepth() const;
    void bindVertexArray();
    void applyViewport();
    void applyRenderStates();
    void applySamplers();
    void bindTextures();
    bool selectProgram();
    bool prepareDraw();
    void targetDrawnInto();
    // Turns blending off and filtering to nearest where the draw about to be
    // made is proven to give the same pixels that way, far cheaper for a
    // software rasteriser; puts back what the last draw turned elsewhere.
    void takeShortcuts(PrimitiveType type, const std::optional<DrawGeometry::Indices>& indices, uint32_t first,
                       uint32_t primitiveCount);
    bool blendingNeedless(const DrawGeometry& geometry) const;
    uint32_t stagesFilteringNeedlessly(const DrawGeometry& geometry) const;
    std::shared_ptr<Surface> makeBackBufferSizedSurface(Surface::Kind kind, Format format);
    std::shared_ptr<Surface> makeSurface(Surface::Kind kind, uint32_t width, uint32_t height, Format format);

    std::unique_ptr<Window> ownedWindow_;
    Window* window_;
    std::unique_ptr<GlContext> context_;
    std::shared_ptr<DeviceShared> shared_;
    PresentParameters presentParameters_;
    LostState lostState_ = LostState::Usable;
    uint32_t lostReportsLeft_ = 0;

    StateTables states_;
    std::array<std::shared_ptr<BaseTexture>, TextureStageCount> textures_;
    std::array<uint32_t, TextureStageCount> samplerObjects_{};
    Matrix world_;
    Matrix view_;
    Matrix projection_;
    Matrix viewProjection_;
    Viewport viewport_;

    // What a draw has to send again; the rest is as the last draw left it.
    bool renderStatesDirty_ = true;
    bool viewportDirty_ = true;
    bool programDirty_ = true;
    bool vertexFormatDirty_ = true;
    bool viewProjectionDirty_ = true;
    bool transformDirty_ = true; // the program's world-view-projection
    bool valuesDirty_ = true;    // the program's factor, reference and constants
    bool screenDirty_ = true;    // the program's viewport size and depth bias
    uint32_t dirtySamplers_ = 0; // a bit per stage
    uint32_t dirtyTextures_ = 0; // a bit per stage
    // Shortcuts in force: blending off though the states blend, and stages
    // (a bit each) sampling nearest though their states filter.
    bool blendingSkipped_ = false;
    uint32_t nearestStages_ = 0;

    FixedFunctionProgramCache programs_;
    FixedFunctionKey programKey_;
    FixedFunctionProgram* program_ = nullptr; // the one in use; null until the first draw

    std::shared_ptr<Surface> backBuffer_;
    std::shared_ptr<Surface> autoDepthStencil_;
    std::shared_ptr<Surface> renderTarget_;
    std::shared_ptr<Surface> depthStencil_;
    bool targetDirty_ = true;
    bool targetOnWindow_ = false; // as last bound
    // Whether the window's framebuffer can be the back buffer: it has the
    // back buffer's format (8-bit red, green, blue and alpha) and its rows can
    // be turned by clip control. The automatic depth surface is always
    // storage of its own.
    bool windowFitsBackBuffer_ = false;
    bool drawsOnWindow_ = false;
    std::unique_ptr<BackBufferCopy> backBufferCopy_;
    Rasterizing rasterizing_ = Rasterizing::Everything;
    bool discarding_ = false; // GL_RASTERIZER_DISCARD as set

    std::vector<std::shared_ptr<VertexBlockPool>> vertexBlockPools_;
    uint32_t fvf_ = 0;
    std::shared_ptr<VertexBuffer> streamSource_;
    uint32_t streamOffset_ = 0;
    uint32_t streamStride_ = 0;
    std::shared_ptr<IndexBuffer> indices_;

    bool reuse_ = true;
    HeldFrame screen_;
    std::vector<std::unique_ptr<HeldTexture>> heldTextures_;
    // The texture a draw of this device is about to change, if any.
    const void* textureDrawnInto_ = nullptr;
    // The offscreen back buffer still holds the last picture; the window
    // shows it, as of that many exposures.
    bool backBufferKeepsPicture_ = false;
    bool windowShowsPicture_ = false;
    uint64_t exposuresSeen_ = 0;
    // The window's drawable size at the last swap, or at the start.
    std::pair<int, int> swappedWindowSize_{0, 0};
    // While held draws are sent again where the picture changed.
    std::optional<PixelRect> damage_;
    ReuseCounts reuseCounts_;
};
}
