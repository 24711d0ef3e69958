/*
 * Sets up the Direct3D 9 side of the engine and turns its neutral requests into device calls.
 * Start-up acquires the video system, lists display modes and opens the main window, whose device
 * the other methods fetch through getDevice; without a window they do nothing or return a neutral
 * value. Meshes and the quad batch register as observers, and reset notices reach them under one
 * recursive lock. Initialize must come before instance is used, and shutdown ends that use.
 */
#include "engine/internals/engine_dx/render_system_dx.h"

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/platform_mesh_dx.h"
#include "engine/internals/engine_dx/quad_batch_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/engine_dx/texture_frame_cubic_dx.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "engine/internals/engine_dx/texture_loader_dx.h"
#include "engine/internals/logger/logger.h"
#include "platform/gpu/device.h"
#include "platform/window/display.h"
#include "platform/window/no_display_error.h"
#include "platform/window/video_system.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Gpu = Platform::Gpu;

namespace
{
// Set once the constructor has finished and cleared by the destructor, so code running inside the
// constructor cannot use instance.
RenderSystemDX* renderSystemDX_ = nullptr;
constexpr uint32_t mainWindowIcon = 101;

// Rounds to the nearest whole megabyte of 1048576 bytes: 1572864 bytes are 1.5 and give 2.
uint32_t roundedMegabytes(double bytes)
{
    return static_cast<uint32_t>(std::round(bytes / 1048576.0));
}
}

// Throws NoDisplayError if the video system cannot be acquired, before any window exists.
RenderSystemDX::RenderSystemDX(const std::wstring& title)
{
    std::string error;
    video_ = Platform::VideoSystem::acquire(&error);
    if (!video_)
    {
        ORB_LOG_ERROR("RenderSystemDX: %s", error.c_str());
        throw Platform::NoDisplayError(error);
    }
    ORB_LOG_INFO("DirectX 9 render system");
    for (const Platform::DisplayMode& mode : Platform::displayModes())
        if (mode.width > 0 && mode.height > 0)
            displayModes_.push_back({mode.width, mode.height, mode.refreshRate, getPlatformFormat(TF_X8R8G8B8)});
    normalizeDisplayModes(displayModes_);
    ORB_LOG_INFO("Supporting display modes:");
    for (const DisplayMode& mode : displayModes_)
        ORB_LOG_INFO("  %d x %d (%dHz)", mode.width, mode.height, mode.refreshRate);
    // The window comes before the batch and before initialize goes on, as getDevice has no device
    // to offer without it.
    addWindow(createWindowImpl(title, 0, 0, 1024, 768, mainWindowIcon));
    quadBatch_ = std::make_unique<QuadBatchDX>(*this);
}

RenderSystemDX::~RenderSystemDX()
{
    // Observers that go with the parts below no longer find this part's lock.
    renderSystemDX_ = nullptr;
}

// Copies element by element without transposing, so rows stay rows.
Gpu::Matrix RenderSystemDX::toDevice(const Matrix44& matrix)
{
    Gpu::Matrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = matrix.m[row][column];
    return result;
}

// Leaves one mode per resolution, the one with the highest refresh rate. From 800x600 at 60 and 75
// Hz and 640x480 at 60 Hz remain 640x480 at 60 and 800x600 at 75.
void RenderSystemDX::normalizeDisplayModes(std::vector<DisplayMode>& modes)
{
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.refreshRate > b.refreshRate;
    });
    // The std::unique call keeps the first of neighbouring equals, so it depends on the sort
    // placing equal sizes together with the fastest first.
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [](const DisplayMode& a, const DisplayMode& b) {
                                return a.width == b.width && a.height == b.height;
                            }),
                modes.end());
}

// A second call while a render system exists changes nothing.
void RenderSystemDX::initialize(const std::wstring& title)
{
    ORB_CHECK(!renderSystemDX_);
    if (renderSystemDX_)
        return;
    auto* renderSystem = new RenderSystemDX(title);
    // Published before the steps below so that whatever they call can already reach the render
    // system through instance.
    renderSystemDX_ = renderSystem;
    setInstance(renderSystem);
    renderSystem->cacheFormatSupport();
    EngineResourceMan<TextureMan, Texture, TextureCore>::initialize();
    EngineResourceMan<MaterialMan, Material, MaterialCore>::initialize();
    // The loaders are registered with the texture manager, so its initialization has to come
    // first.
    registerTextureLoadersDX(*TextureMan::instance());
    initializeVideo();
    renderSystem->renderWnd_->initRenderToTexture();
}

RenderSystemDX* RenderSystemDX::instance()
{
    ORB_CHECK(renderSystemDX_);
    return renderSystemDX_;
}

// The general shutdown runs while instance still works; the object is deleted after it.
void RenderSystemDX::shutdown()
{
    if (renderSystemDX_)
        RenderSystem::shutdown(*renderSystemDX_);
    ORB_CHECK(renderSystemDX_);
    delete renderSystemDX_;
    renderSystemDX_ = nullptr;
}

// Null until createWindowImpl has stored the window.
Gpu::Device* RenderSystemDX::getDevice() const
{
    ORB_CHECK(renderWnd_);
    return renderWnd_ ? &renderWnd_->getDevice() : nullptr;
}

// Locked because meshes may be created and destroyed on loader threads while a reset walks the
// list.
void RenderSystemDX::addCallback(RenderSystemDXCallback& callback)
{
    std::lock_guard lock(callbacksMutex_);
    callbacks_.addCallback(callback);
}

// Waits for a notice in progress on another thread before disconnecting, so an observer can be
// destroyed afterwards without being called again.
void RenderSystemDXCallback::leaveDeviceResetNotices()
{
    // Stays empty when the render system is already gone; the observer then disconnects without a
    // lock.
    std::unique_lock<std::recursive_mutex> lock;
    if (renderSystemDX_)
        lock = std::unique_lock(renderSystemDX_->callbacksMutex_);
    disconnectAll();
}

// The lock is held through all the callbacks. Being recursive, it lets a callback add or remove
// observers on the same thread without deadlocking.
void RenderSystemDX::notifyBeforeDeviceReset()
{
    std::lock_guard lock(callbacksMutex_);
    callbacks_.processCallbacks(&RenderSystemDXCallback::beforeDeviceReset);
}

void RenderSystemDX::notifyAfterDeviceReset()
{
    std::lock_guard lock(callbacksMutex_);
    callbacks_.processCallbacks(&RenderSystemDXCallback::afterDeviceReset);
}

// Marks what is drawn next: the stencil test always passes, and pixels that also pass the depth
// test get the value 1.
void RenderSystemDX::setStencilWriteState()
{
    Gpu::Device* device = getDevice();
    if (!device)
        return;
    device->setRenderState(Gpu::RenderState::StencilEnable, 1);
    device->setRenderState(Gpu::RenderState::StencilPass, static_cast<uint32_t>(Gpu::StencilOp::Replace));
    device->setRenderState(Gpu::RenderState::StencilFunc, static_cast<uint32_t>(Gpu::Compare::Always));
    device->setRenderState(Gpu::RenderState::StencilRef, 1);
    device->setRenderState(Gpu::RenderState::StencilMask, 255);
}

// Limits drawing to pixels marked by setStencilWriteState, whose value equals 1, and keeps the
// marks. The compare mask is not set here and stays as last set, 255 after the write state.
void RenderSystemDX::setStencilTestState()
{
    Gpu::Device* device = getDevice();
    if (!device)
        return;
    device->setRenderState(Gpu::RenderState::StencilEnable, 1);
    device->setRenderState(Gpu::RenderState::StencilFunc, static_cast<uint32_t>(Gpu::Compare::Equal));
    device->setRenderState(Gpu::RenderState::StencilPass, static_cast<uint32_t>(Gpu::StencilOp::Keep));
    device->setRenderState(Gpu::RenderState::StencilRef, 1);
}

// Drops pixels whose alpha is below 128 of 255, so 127 is rejected and 128 is drawn.
void RenderSystemDX::setAlphaTestState()
{
    Gpu::Device* device = getDevice();
    if (!device)
        return;
    device->setRenderState(Gpu::RenderState::AlphaRef, 128);
    device->setRenderState(Gpu::RenderState::AlphaTestEnable, 1);
    device->setRenderState(Gpu::RenderState::AlphaFunc, static_cast<uint32_t>(Gpu::Compare::GreaterEqual));
}

void RenderSystemDX::setStencilOffState()
{
    if (Gpu::Device* device = getDevice())
        device->setRenderState(Gpu::RenderState::StencilEnable, 0);
}

void RenderSystemDX::setAlphaTestOffState()
{
    if (Gpu::Device* device = getDevice())
        device->setRenderState(Gpu::RenderState::AlphaTestEnable, 0);
}

uint32_t RenderSystemDX::getDisplayModeCount() const
{
    return static_cast<uint32_t>(displayModes_.size());
}

// Gives the size only, with refresh rate and format left at 0. An index past the end gives an
// empty mode.
DisplayMode RenderSystemDX::getDisplayMode(uint32_t index) const
{
    if (index >= displayModes_.size())
        return {};
    return {displayModes_[index].width, displayModes_[index].height, 0, 0};
}

DisplayMode RenderSystemDX::getDesktopDisplayMode() const
{
    const Platform::DisplayMode desktop = Platform::desktopDisplayMode();
    return {desktop.width, desktop.height, 0, 0};
}

RenderWnd* RenderSystemDX::getFullscreenWindow() const
{
    return fullscreenWnd_;
}

// Platform meshes ask this after a device reset to choose between uploading at once and deferring.
bool RenderSystemDX::canResourcesBeUploaded() const
{
    return MainLoopState::instance().isMainThread();
}

// Usages without a counterpart here map to None, which asks for an ordinary texture.
uint32_t RenderSystemDX::getPlatformUsage(TextureUsage usage) const
{
    switch (usage)
    {
    case TU_RenderTarget:
        return Gpu::Usage::RenderTarget;
    case TU_Dynamic:
        return Gpu::Usage::Dynamic;
    default:
        return Gpu::Usage::None;
    }
}

// Returns the device format as a plain number so that the interface stays free of device types;
// formats not listed become Unknown.
uint32_t RenderSystemDX::getPlatformFormat(TextureFormat format) const
{
    switch (format)
    {
    case TF_A8:
        return static_cast<uint32_t>(Gpu::Format::A8);
    case TF_L8:
        return static_cast<uint32_t>(Gpu::Format::L8);
    case TF_R8G8B8:
        return static_cast<uint32_t>(Gpu::Format::R8G8B8);
    case TF_X8R8G8B8:
        return static_cast<uint32_t>(Gpu::Format::X8R8G8B8);
    case TF_A8R8G8B8:
        return static_cast<uint32_t>(Gpu::Format::A8R8G8B8);
    default:
        return static_cast<uint32_t>(Gpu::Format::Unknown);
    }
}

// Makes one face of a cube texture the render target. Nothing is bound if the frame is of another
// kind or has no device texture yet.
void RenderSystemDX::setCubicRenderTarget(TextureFrameCubic& frame, uint32_t face)
{
    ORB_CHECK(frame.getUsage() == TU_RenderTarget);
    // Cube faces are numbered 0 to 5; a larger number is reported and replaced by face 0.
    if (face > 5)
    {
        ORB_NOENTRY();
        face = 0;
    }
    Gpu::Device* device = getDevice();
    auto* cubic = dynamic_cast<TextureFrameCubicDX*>(&frame);
    if (!device || !cubic || !cubic->getDeviceTexture())
        return;
    auto surface = cubic->getDeviceTexture()->getCubeMapSurface(static_cast<Gpu::CubeFace>(face), 0);
    // The depth buffer follows only after the colour target was accepted, so a failure leaves the
    // previous pair together.
    if (surface && Gpu::succeeded(device->setRenderTarget(0, surface)))
        device->setDepthStencilSurface(cubic->getDepthStencil());
}

// Stencil is cleared only if a value is given, and 0 counts as one. A stencil bit in flags has no
// effect, because the mask lets just the colour and depth bits through.
void RenderSystemDX::clear(uint32_t flags, uint32_t colour, float depth, std::optional<uint32_t> stencil)
{
    Gpu::Device* device = getDevice();
    if (!device)
        return;
    uint32_t deviceFlags = flags & (Gpu::ClearFlag::Target | Gpu::ClearFlag::ZBuffer);
    if (stencil)
        deviceFlags |= Gpu::ClearFlag::Stencil;
    device->clear(deviceFlags, colour, depth, stencil.value_or(0));
}

void RenderSystemDX::setWorldTransform(const Matrix44& matrix)
{
    if (Gpu::Device* device = getDevice())
        device->setTransform(Gpu::TransformState::World, toDevice(matrix));
}

void RenderSystemDX::setProjectionTransform(const Matrix44& matrix)
{
    if (Gpu::Device* device = getDevice())
        device->setTransform(Gpu::TransformState::Projection, toDevice(matrix));
}

// Half a texel, the shift Direct3D 9 needs to line up texel centres with pixel centres.
Vector2 RenderSystemDX::getTexelOffset() const
{
    return Vector2(0.5f, 0.5f);
}

// Each mesh gets a platform mesh of its own, which registers for reset notices as it is built.
StaticMesh* RenderSystemDX::createStaticMesh(int primitiveType)
{
    return new StaticMesh(new PlatformMeshDX(), primitiveType);
}

DynamicMesh* RenderSystemDX::createDynamicMesh(int primitiveType)
{
    return new DynamicMesh(new PlatformMeshDX(), primitiveType);
}

boost::intrusive_ptr<TextureFramePlain> RenderSystemDX::createTextureFramePlain(const std::string& name)
{
    return new TextureFramePlainDX(CrcString(name));
}

boost::intrusive_ptr<TextureFrameCubic> RenderSystemDX::createTextureFrameCubic(const std::string& name)
{
    return new TextureFrameCubicDX(CrcString(name));
}

// Reports the texture memory that the device says is available, or 0 without a device.
uint32_t RenderSystemDX::getTextureMemoryMB() const
{
    Gpu::Device* device = getDevice();
    return device ? roundedMegabytes(static_cast<double>(device->availableTextureMemory())) : 0;
}

// Supports a single window: the constructor makes it, and a further call trips the check.
RenderWnd* RenderSystemDX::createWindowImpl(const std::wstring& title, int32_t x, int32_t y, uint32_t width,
                                            uint32_t height, uint32_t iconId)
{
    ORB_CHECK(!renderWnd_);
    renderWnd_ = new RenderWndDX(*this, title, x, y, width, height, iconId);
    return renderWnd_;
}

// Sets the viewport to the size of the frame, then binds its colour surface and, if that succeeds,
// its depth surface.
void RenderSystemDX::setTextureRenderTarget(TextureFramePlain& frame)
{
    ORB_CHECK(frame.getUsage() == TU_RenderTarget);
    setViewport(0, 0, frame.getWidth(), frame.getHeight());
    Gpu::Device* device = getDevice();
    auto* plain = dynamic_cast<TextureFramePlainDX*>(&frame);
    if (!device || !plain || !plain->getRenderSurface())
        return;
    if (Gpu::succeeded(device->setRenderTarget(0, plain->getRenderSurface())))
        device->setDepthStencilSurface(plain->getDepthStencil());
}

void RenderSystemDX::setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    if (Gpu::Device* device = getDevice())
        device->setViewport({x, y, width, height, 0.0f, 1.0f});
}

// Does nothing if this window is already fullscreen, even for another mode. The window is sized
// and prepared before the device reset, which takes the same width and height.
void RenderSystemDX::implTurnOnFullscreen(RenderWnd* window, const DisplayMode& mode)
{
    auto* deviceWindow = dynamic_cast<RenderWndDX*>(window);
    if (window == fullscreenWnd_ || deviceWindow == nullptr)
        return;
    fullscreenWnd_ = window;
    window->assignWindowSize(mode.width, mode.height);
    window->adjustRenderObjectSize();
    window->prepareWindowForFullscreenImpl(mode.width, mode.height);
    deviceWindow->resetDevice({mode.width, mode.height}, true);
    ORB_LOG_INFO("Changed to fullscreen (%d x %d)", mode.width, mode.height);
}

// Works in the opposite order to turning fullscreen on: the device leaves fullscreen first, then
// the window is resized and restored. The pointer is cleared last because these steps still use
// it.
void RenderSystemDX::implTurnOffFullscreen(const DisplayMode& mode)
{
    if (fullscreenWnd_ == nullptr)
        return;
    if (auto* deviceWindow = dynamic_cast<RenderWndDX*>(fullscreenWnd_))
        deviceWindow->resetDevice({mode.width, mode.height}, false);
    fullscreenWnd_->assignWindowSize(mode.width, mode.height);
    fullscreenWnd_->adjustRenderObjectSize();
    fullscreenWnd_->restoreWindowAfterFullscreenImpl(mode.width, mode.height);
    fullscreenWnd_ = nullptr;
    ORB_LOG_INFO("Changed to windowed");
}

// Asks the device about the translated usage and format; without a device nothing counts as
// supported.
bool RenderSystemDX::queryFormatSupport(TextureUsage usage, TextureFormat format) const
{
    Gpu::Device* device = getDevice();
    return device != nullptr &&
           device->checkFormat(getPlatformUsage(usage), static_cast<Gpu::Format>(getPlatformFormat(format)));
}
