#pragma once

#include "engine/internals/engine/deferred_resource.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/texture_format.h"
#include "engine/internals/engine/video_hook.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/vector2.h"

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DynamicMesh;
class RenderWnd;
class StaticMesh;
class TextureFrameCubic;
class TextureFramePlain;

// A display mode: width and height in pixels, refresh rate in Hz, format code.
struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = 0;
};

// The process-wide render system: owns the windows, draws one frame of all of
// them, applies changes between windowed and full screen between frames, and
// finishes on the main thread the platform resources other threads queued.
// The concrete render system of the device derives it.
class RenderSystem
{
public:
    virtual ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The singleton; null (a failed check) before initialisation.
    static RenderSystem* instance();
    // The singleton or null, without the check (for owners that may outlive it).
    static RenderSystem* existingInstance();
    // Shuts the managers down and forgets the singleton; the concrete render
    // system deletes the object afterwards.
    static void shutdown(RenderSystem& renderSystem);
    // Installed by the video library before the render system starts.
    static void setVideoHook(const VideoHook& hook);

    // One frame; dt in seconds.
    void update(float dt);

    RenderWnd* getWindow(std::size_t index) const;
    std::size_t getWindowCount() const { return renderWnds_.size(); }
    void addWindow(RenderWnd* window);
    // The window leaves at the end of the frame's window processing.
    void closeWindow(RenderWnd* window);
    void closeAllWindows();

    void addFrameRenderStage(std::shared_ptr<FrameRenderStage> stage);

    void requestWindowedMode();
    void requestFullscreenMode(RenderWnd* window, uint32_t width, uint32_t height);
    // Whether the switch the next update makes is to full screen; none when
    // no switch waits.
    std::optional<bool> getRequestedFullscreen() const
    {
        return pendingMode_ ? std::optional<bool>(pendingMode_->window != nullptr) : std::nullopt;
    }

    // Each window's own target: its render-target texture in full screen,
    // else its back buffer.
    void setWindowRenderTargets();
    // Whatever is drawn now changes the frame's pixels, and its content version.
    void setRenderTarget(TextureFramePlain* frame);
    TextureFramePlain* getCurrentRenderTarget() const { return currentRenderTarget_; }

    // Any thread. A resource already queued moves to the tail.
    void addDeferredResource(DeferredResource* resource);
    // Any thread; nothing happens when the resource is not queued. Waits
    // for a finalisation under way on the main thread.
    void removeDeferredResource(DeferredResource* resource);
    // Finalises queued resources until timeLimit seconds have passed (at
    // least one when any is queued); returns the seconds spent.
    float finalizeDeferredResources(float timeLimit);
    std::size_t getDeferredResourceCount() const;

    // Asks the device which (usage, format) pairs it takes; replaces the earlier answer.
    void cacheFormatSupport();
    bool isFormatSupported(TextureUsage usage, TextureFormat format) const;
    // Test hook: the device's answer replaced by these pairs, until the next cacheFormatSupport.
    void setSupportedFormats(std::vector<std::pair<TextureUsage, TextureFormat>> formats);

    // --- the device's part ---------------------------------------------------
    virtual uint32_t getDisplayModeCount() const = 0;
    virtual DisplayMode getDisplayMode(uint32_t index) const = 0;
    virtual DisplayMode getDesktopDisplayMode() const = 0;
    virtual RenderWnd* getFullscreenWindow() const = 0;
    virtual bool canResourcesBeUploaded() const = 0;
    virtual uint32_t getPlatformUsage(TextureUsage usage) const = 0;
    virtual uint32_t getPlatformFormat(TextureFormat format) const = 0;
    virtual void setCubicRenderTarget(TextureFrameCubic& frame, uint32_t face) = 0;
    // flags: bit 0 colour, bit 1 depth; colour as ARGB.
    virtual void clear(uint32_t flags, uint32_t colour, float depth, std::optional<uint32_t> stencil) = 0;
    virtual void setWorldTransform(const Matrix44& matrix) = 0;
    virtual void setProjectionTransform(const Matrix44& matrix) = 0;
    virtual Vector2 getTexelOffset() const = 0;
    virtual StaticMesh* createStaticMesh(int primitiveType) = 0;
    virtual DynamicMesh* createDynamicMesh(int primitiveType) = 0;
    virtual boost::intrusive_ptr<TextureFramePlain> createTextureFramePlain(const std::string& name) = 0;
    virtual boost::intrusive_ptr<TextureFrameCubic> createTextureFrameCubic(const std::string& name) = 0;
    virtual uint32_t getTextureMemoryMB() const = 0;
    virtual void onFrameEnd() {}
    virtual void beginScene() {}
    virtual void endScene() {}
    virtual RenderWnd* createWindowImpl(const std::wstring& title, int32_t x, int32_t y, uint32_t width,
                                        uint32_t height, uint32_t iconId) = 0;
    virtual void setTextureRenderTarget(TextureFramePlain& frame) = 0;
    virtual void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual void implTurnOnFullscreen(RenderWnd* window, const DisplayMode& mode) = 0;
    virtual void implTurnOffFullscreen(const DisplayMode& mode) = 0;
    virtual bool queryFormatSupport(TextureUsage usage, TextureFormat format) const = 0;

protected:
    RenderSystem();
    static void setInstance(RenderSystem* renderSystem);
    // Creates the video manager, when a video library is linked.
    static void initializeVideo();

private:
    struct PendingMode
    {
        uint32_t width;
        uint32_t height;
        RenderWnd* window; // null: windowed
    };
    using DeferredList =
        boost::intrusive::list<DeferredResource, boost::intrusive::member_hook<DeferredResource, DeferredResource::Hook,
                                                                               &DeferredResource::deferredHook_>>;

    void applyPendingMode();

    std::vector<boost::intrusive_ptr<RenderWnd>> renderWnds_;
    std::vector<boost::intrusive_ptr<RenderWnd>> closedWnds_;
    TextureFramePlain* currentRenderTarget_ = nullptr;
    std::optional<PendingMode> pendingMode_;
    std::vector<std::shared_ptr<FrameRenderStage>> frameRenderStages_;
    std::vector<std::pair<TextureUsage, TextureFormat>> supportedFormats_;
    DeferredList deferredResources_;
    mutable std::mutex mutex_;
};
