/*
 * Runs the frames of a window on a Gpu::Device and brings the device back after it is lost. A
 * frame passes through beforeRenderStagesImpl, which begins the scene,
 * setBackBufferRenderTargetImpl, which directs drawing to the back buffer, and
 * afterRenderStagesImpl, which ends and presents it. They share deviceLost_: while it is set, the
 * first two leave the scene and targets alone, and the last still polls the device and calls
 * resetDevice once a reset is possible. A query spans the frame so that the CPU waits for the
 * drawing to finish.
 */
#include "engine/internals/engine_dx/render_wnd_dx.h"

#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/logger.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace Gpu = Platform::Gpu;

namespace
{
void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}

RenderWndDX::RenderWndDX(RenderSystemDX& renderSystem, const std::wstring& title, int32_t x, int32_t y, uint32_t width,
                         uint32_t height, uint32_t iconId)
    : RenderWndWin32(title, x, y, width, height, iconId), renderSystem_(renderSystem)
{
    presentParameters_ = fillPresentParameters({width, height}, false);
    std::string error;
    device_ = Gpu::Device::create(getPlatformWindow(), presentParameters_, &error);
    if (!device_)
    {
        ORB_LOG_WARNING("Can't create hardware vp d3dDevice_-> Trying to create software.");
        // The software rasteriser is the fallback for hardware that offers no
        // suitable context.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The variable has to be set before this second attempt, as the GL library reads it while
        // a context is being set up. If this attempt fails too, the constructor throws, so a
        // constructed window has a device.
        device_ = Gpu::Device::create(getPlatformWindow(), presentParameters_, &error);
    }
    if (!device_)
    {
        const std::string text = "Can't create device: " + error;
        ORB_LOG_ERROR("%s", text.c_str());
        throw DeviceCreationError(text, static_cast<int>(Gpu::Result::CreationFailed));
    }
    acquireSurfaces();
    initQuery();
    initQuadIndexBuffer();
}

RenderWndDX::~RenderWndDX()
{
    // Everything made from the device goes before the device itself.
    ibQuad_.reset();
    query_.reset();
    backBuffer_.reset();
    depthStencil_.reset();
    device_.reset();
    fullscreenMode_.reset();
}

Gpu::PresentParameters RenderWndDX::fillPresentParameters(const std::pair<uint32_t, uint32_t>& mode, bool fullscreen)
{
    Gpu::PresentParameters parameters;
    parameters.backBufferWidth = mode.first;
    parameters.backBufferHeight = mode.second;
    // In windowed mode the format is left open, so that it can follow the desktop; fullscreen has
    // to name one.
    parameters.backBufferFormat = fullscreen ? Gpu::Format::X8R8G8B8 : Gpu::Format::Unknown;
    parameters.backBufferCount = 1;
    parameters.windowed = !fullscreen;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = Gpu::Format::D24S8;
    parameters.lockableBackBuffer = true;
    parameters.presentationInterval = 0;
    if (fullscreen)
        ORB_LOG_INFO("Filling present parameters with fullscreen %dx%d", mode.first, mode.second);
    else
        ORB_LOG_INFO("Filling present parameters with windowed %dx%d", mode.first, mode.second);
    return parameters;
}

// Needs a live device and runs after creation and again after each reset, because resetDevice
// drops both surfaces. The render state and view matrix are set here too, so that they are
// restored along with the surfaces.
void RenderWndDX::acquireSurfaces()
{
    backBuffer_ = device_->getBackBuffer();
    depthStencil_ = device_->getDepthStencilSurface();
    device_->setRenderState(Gpu::RenderState::Lighting, 0);
    device_->setTransform(Gpu::TransformState::View, Gpu::Matrix::identity());
}

// Expects the old query to be gone, which is why resetDevice clears it first. An empty result is
// allowed: beforeRenderStagesImpl then waits by means of the back buffer.
void RenderWndDX::initQuery()
{
    ORB_CHECK(!query_);
    query_ = device_->createQuery();
}

void RenderWndDX::initQuadIndexBuffer()
{
    ORB_CHECK(!ibQuad_);
    const uint32_t count = quadIndices_.getNumIndices();
    // Each index takes two bytes, so 6 indices need a buffer of 12. The buffer is in the managed
    // pool, and resetDevice neither drops nor refills it. If creating, locking or unlocking fails,
    // ibQuad_ stays empty.
    ibQuad_ = device_->createIndexBuffer(count * 2, Gpu::Usage::WriteOnly, Gpu::Format::Index16, Gpu::Pool::Managed);
    if (!ibQuad_)
        return;
    void* data = nullptr;
    if (!Gpu::succeeded(ibQuad_->lock(0, 0, &data, 0)))
    {
        ibQuad_.reset();
        return;
    }
    auto* indices = static_cast<uint16_t*>(data);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = static_cast<uint16_t>(quadIndices_.getIndices()[i]);
    if (!Gpu::succeeded(ibQuad_->unlock()))
        ibQuad_.reset();
}

bool RenderWndDX::beforeRenderStagesImpl()
{
    RenderWndWin32::beforeRenderStagesImpl();
    // A lost device still yields true, but no scene is begun; afterRenderStagesImpl skips endScene
    // by the same flag, which keeps the two calls paired.
    if (deviceLost_)
        return true;
    if (query_)
        query_->issueBegin();
    else if (backBuffer_)
    {
        // Reading the back buffer waits for the previous frame to be drawn.
        Gpu::LockedRect locked;
        // One pixel is enough, since it is the lock that waits and the pixel is not read.
        const Gpu::PixelRect pixel{0, 0, 1, 1};
        if (!Gpu::succeeded(backBuffer_->lockRect(locked, &pixel, Gpu::Lock::ReadOnly)))
            ORB_LOG_ERROR("RenderWndDX: failed to lock back buffer");
        else if (!Gpu::succeeded(backBuffer_->unlockRect()))
            ORB_LOG_ERROR("RenderWndDX: failed to unlock back buffer");
    }
    // A frame drawn through the texture only copies the picture to the window.
    device_->setDrawsOnWindow(drawsThroughTexture());
    if (!Gpu::succeeded(device_->beginScene()))
        ORB_LOG_ERROR("RenderWndDX: can't begin scene");
    return true;
}

void RenderWndDX::setBackBufferRenderTargetImpl()
{
    if (deviceLost_)
        return;
    renderSystem_.setViewport(0, 0, windowWidth_, windowHeight_);
    if (!Gpu::succeeded(device_->setRenderTarget(0, backBuffer_)))
        ORB_LOG_ERROR("RenderWndDX: can't set render target");
    if (!Gpu::succeeded(device_->setDepthStencilSurface(depthStencil_)))
        ORB_LOG_ERROR("RenderWndDX: can't set depth stencil surface");
}

void RenderWndDX::afterRenderStagesImpl()
{
    if (!deviceLost_)
    {
        if (!Gpu::succeeded(device_->endScene()))
            ORB_LOG_ERROR("RenderWndDX: can't end scene");
        device_->present();
        if (query_)
        {
            query_->issueEnd();
            if (!Gpu::succeeded(query_->wait()))
                ORB_LOG_ERROR("RenderWndDX: waiting for the frame to be drawn failed");
        }
    }
    // Asked on every frame, lost or not, as this is how both the loss and the chance to recover
    // are noticed. A newly lost device costs 300 ms here and 100 ms below, 400 ms in all, while a
    // failed reset costs just the 100 ms; this keeps the loop from spinning while nothing can be
    // drawn.
    switch (device_->testCooperativeLevel())
    {
    case Gpu::Result::DeviceLost:
        deviceLost_ = true;
        sleepMilliseconds(300);
        break;
    case Gpu::Result::DeviceNotReset:
        // fullscreenMode_ holds a value only while the last reset asked for fullscreen, so the
        // device returns in the mode it had. A failed reset leaves deviceLost_ set, and a later
        // frame can try again.
        deviceLost_ = fullscreenMode_ ? !resetDevice(*fullscreenMode_, true)
                                      : !resetDevice({logicalWidth_, logicalHeight_}, false);
        break;
    default:
        break;
    }
    if (deviceLost_)
        sleepMilliseconds(100);
}

// Surfaces, query and the resources of the notified listeners are let go before device_->reset,
// since a Direct3D 9 style reset fails while default-pool objects are still held. Afterwards they
// are made again: listeners first, if resources can be uploaded, then the query and the surfaces.
// The result tells whether the reset itself succeeded.
bool RenderWndDX::resetDevice(const std::pair<uint32_t, uint32_t>& mode, bool fullscreen)
{
    ORB_LOG_INFO("RenderSystemDX: starting reset on lost... fullscreen = %s", fullscreen ? "true" : "false");
    backBuffer_.reset();
    depthStencil_.reset();
    presentParameters_ = fillPresentParameters(mode, fullscreen);
    renderSystem_.notifyBeforeDeviceReset();
    query_.reset();
    const Gpu::Result result = device_->reset(presentParameters_);
    if (!Gpu::succeeded(result))
        ORB_LOG_WARNING("RenderSystemDX::resetDevice: failed to reset device (%08X)", static_cast<uint32_t>(result));
    if (renderSystem_.canResourcesBeUploaded())
        renderSystem_.notifyAfterDeviceReset();
    initQuery();
    acquireSurfaces();
    if (fullscreen)
        fullscreenMode_ = mode;
    else
        fullscreenMode_.reset();
    ORB_LOG_INFO("RenderSystemDX: finished reset on lost");
    return Gpu::succeeded(result);
}
