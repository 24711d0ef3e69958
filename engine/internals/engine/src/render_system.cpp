/*
 * Runs the frame and holds what it shares: windows, render stages, deferred uploads, the pending
 * display mode and the list of supported formats. update() finishes uploads before drawing, and
 * applies window closing and mode changes after it, so neither disturbs the window list while it
 * is being walked. Other code only records requests through closeWindow and the mode methods. The
 * deferred list is guarded by a mutex because resources may be queued from other threads.
 */
#include "engine/internals/engine/render_system.h"

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace
{
RenderSystem* renderSystem_ = nullptr;
VideoHook videoHook_;
}

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem()
{
    std::lock_guard lock(mutex_);
    // Unlinks the resources without destroying them, as the list does not own them.
    deferredResources_.clear();
}

RenderSystem* RenderSystem::instance()
{
    ORB_CHECK(renderSystem_);
    return renderSystem_;
}

// For callers that accept a missing render system: unlike instance(), it does not check.
RenderSystem* RenderSystem::existingInstance()
{
    return renderSystem_;
}

void RenderSystem::setInstance(RenderSystem* renderSystem)
{
    renderSystem_ = renderSystem;
}

void RenderSystem::setVideoHook(const VideoHook& hook)
{
    videoHook_ = hook;
}

void RenderSystem::initializeVideo()
{
    if (videoHook_.initialize)
        videoHook_.initialize();
}

void RenderSystem::shutdown(RenderSystem& renderSystem)
{
    if (videoHook_.shutdown)
        videoHook_.shutdown();
    EngineResourceMan<TextureMan, Texture, TextureCore>::shutdown();
    EngineResourceMan<MaterialMan, Material, MaterialCore>::shutdown();
    ORB_CHECK(renderSystem_ == &renderSystem);
    // Cleared last, so the video hook and both managers can still reach the render system while
    // they shut down.
    renderSystem_ = nullptr;
}

void RenderSystem::update(float dt)
{
    // Decoded video frames reach their textures before anything draws.
    if (videoHook_.update)
        videoHook_.update(dt);
    // With no practical time limit this empties the list, so the frame draws with the uploads
    // finished.
    finalizeDeferredResources(std::numeric_limits<float>::max());
    // Remembered so that only losing the last window quits; a program that had no windows keeps
    // running.
    const bool hadWindows = !renderWnds_.empty();

    if (!frameRenderStages_.empty())
    {
        beginScene();
        for (const auto& stage : frameRenderStages_)
            stage->execute();
        endScene();
    }
    // All windows are updated before the first one renders, so each draws after every update of
    // the frame.
    for (const auto& window : renderWnds_)
        window->update(dt);
    for (const auto& window : renderWnds_)
        window->render();

    Rs::ResourceSystem::instance().processMainThreadIterations();

    for (const auto& closed : closedWnds_)
        std::erase(renderWnds_, closed);
    closedWnds_.clear();
    if (hadWindows && renderWnds_.empty())
        MainLoopState::instance().quit_ = true;

    applyPendingMode();
    onFrameEnd();
}

void RenderSystem::applyPendingMode()
{
    if (!pendingMode_)
        return;
    const PendingMode mode = *pendingMode_;
    // Cleared before the switch, so a request made while it runs is kept for a later frame.
    pendingMode_.reset();
    const DisplayMode size{mode.width, mode.height, 0, 0};
    if (mode.window == nullptr)
    {
        implTurnOffFullscreen(size);
        return;
    }
    // Found by address first: a window closed this frame may be gone already.
    const auto found =
        std::find_if(renderWnds_.begin(), renderWnds_.end(),
                     [&](const boost::intrusive_ptr<RenderWnd>& window) { return window == mode.window; });
    if (found == renderWnds_.end())
        return;
    // Holds a reference so the window outlives the switch even if it is dropped from the list
    // meanwhile.
    const boost::intrusive_ptr<RenderWnd> held = *found;
    implTurnOnFullscreen(held.get(), size);
}

RenderWnd* RenderSystem::getWindow(std::size_t index) const
{
    ORB_CHECK(index < renderWnds_.size());
    return index < renderWnds_.size() ? renderWnds_[index].get() : nullptr;
}

void RenderSystem::addWindow(RenderWnd* window)
{
    renderWnds_.emplace_back(window);
}

void RenderSystem::closeWindow(RenderWnd* window)
{
    // The window stays in the main list until the end of update(), and this reference keeps it
    // alive until then.
    closedWnds_.emplace_back(window);
}

void RenderSystem::closeAllWindows()
{
    // closeWindow only appends to the other list, so this loop's iterators stay valid.
    for (const auto& window : renderWnds_)
        closeWindow(window.get());
}

void RenderSystem::addFrameRenderStage(std::shared_ptr<FrameRenderStage> stage)
{
    frameRenderStages_.push_back(std::move(stage));
}

void RenderSystem::requestWindowedMode()
{
    // A null window marks the request as windowed. Only one request is kept, so a later one
    // replaces it.
    pendingMode_ = PendingMode{1024, 768, nullptr};
}

void RenderSystem::requestFullscreenMode(RenderWnd* window, uint32_t width, uint32_t height)
{
    pendingMode_ = PendingMode{width, height, window};
}

void RenderSystem::setRenderTarget(TextureFramePlain* frame)
{
    currentRenderTarget_ = frame;
    // The frame is dereferenced here, so it must not be null.
    frame->touchContent();
    setTextureRenderTarget(*frame);
}

void RenderSystem::setWindowRenderTargets()
{
    for (const auto& window : renderWnds_)
    {
        TextureFramePlain* frame = window->getRenderTargetFrame();
        if (window->drawsThroughTexture())
            setRenderTarget(frame);
        else
            window->setBackBufferRenderTargetImpl();
    }
    // setRenderTarget recorded each window's texture as current; null leaves no explicit target
    // set.
    currentRenderTarget_ = nullptr;
}

void RenderSystem::addDeferredResource(DeferredResource* resource)
{
    std::lock_guard lock(mutex_);
    // A resource can be linked only once, so one already queued is taken out and moves to the
    // back.
    if (resource->deferredHook_.is_linked())
        deferredResources_.erase(deferredResources_.iterator_to(*resource));
    deferredResources_.push_back(*resource);
}

void RenderSystem::removeDeferredResource(DeferredResource* resource)
{
    // Waits while another thread is inside finalizeDeferredResources, so on return that pass is
    // not still working on the resource.
    std::lock_guard lock(mutex_);
    if (resource->deferredHook_.is_linked())
        deferredResources_.erase(deferredResources_.iterator_to(*resource));
}

std::size_t RenderSystem::getDeferredResourceCount() const
{
    std::lock_guard lock(mutex_);
    return deferredResources_.size();
}

// Finalizes resources from the front until the list is empty or the time is used up, and returns
// the seconds spent. The limit is tested after each resource, so even a limit of 0 completes one.
float RenderSystem::finalizeDeferredResources(float timeLimit)
{
    ORB_CHECK(this->canResourcesBeUploaded());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    float elapsed = 0.0f;
    {
        std::lock_guard lock(mutex_);
        while (!deferredResources_.empty())
        {
            DeferredResource& resource = deferredResources_.front();
            resource.finalize();
            // Tested again because finalize() may already have unlinked the resource, and erasing
            // an unlinked one is invalid.
            if (resource.deferredHook_.is_linked())
                deferredResources_.erase(deferredResources_.iterator_to(resource));
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            // Microseconds to seconds: 2500 becomes 0.0025, which is enough to be logged below.
            elapsed = static_cast<float>(micros) / 1000000.0f;
            if (elapsed >= timeLimit)
                break;
        }
    }
    if (elapsed >= 0.001f)
        ORB_LOG_DEBUG("%s - %0.3f seconds", "RenderSystem::finalizeDeferredResources", elapsed);
    return elapsed;
}

void RenderSystem::cacheFormatSupport()
{
    supportedFormats_.clear();
    // Walks both enums as integers, so it relies on their values being consecutive between these
    // ends.
    for (int format = TF_A8; format <= TF_A8R8G8B8; ++format)
        for (int usage = TU_Default; usage <= TU_Dynamic; ++usage)
            if (queryFormatSupport(static_cast<TextureUsage>(usage), static_cast<TextureFormat>(format)))
                supportedFormats_.emplace_back(static_cast<TextureUsage>(usage), static_cast<TextureFormat>(format));
}

void RenderSystem::setSupportedFormats(std::vector<std::pair<TextureUsage, TextureFormat>> formats)
{
    supportedFormats_ = std::move(formats);
}

// Looks only at the stored list, so it answers false for everything until that list has been
// filled.
bool RenderSystem::isFormatSupported(TextureUsage usage, TextureFormat format) const
{
    return std::find(supportedFormats_.begin(), supportedFormats_.end(), std::make_pair(usage, format)) !=
           supportedFormats_.end();
}
