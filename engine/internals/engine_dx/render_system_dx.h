#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/internals/engine/render_system.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform
{
class VideoSystem;
namespace Gpu
{
class Device;
struct Matrix;
}
}

class QuadBatchDX;
class RenderWndDX;

// Told before and after the device is reset, so that device objects that do
// not survive a reset are released and made again.
class RenderSystemDXCallback : public Callback<RenderSystemDXCallback>
{
public:
    ~RenderSystemDXCallback() override = default;
    virtual void beforeDeviceReset() {}
    virtual void afterDeviceReset() {}

    // Takes it off the render system's list under the list's lock, after a
    // notification under way. An observer that may be destroyed on another
    // thread calls it first thing in its destructor, while all of it is
    // still there: its base's own unlinking takes no lock, and comes too late.
    void leaveDeviceResetNotices();
};

// The render system on the graphics device: display modes, the main window
// and its device, the engine-to-device tables, the resource loaders of
// materials and images, and the device-reset notifications.
class RenderSystemDX : public RenderSystem
{
public:
    ~RenderSystemDX() override;

    // Makes the render system with its main window titled title. Start-up
    // ends with Platform::NoDisplayError when there is no display, a
    // std::runtime_error when the window cannot be made and a
    // RenderWndDX::DeviceCreationError when its device cannot; each says why.
    static void initialize(const std::wstring& title);
    static RenderSystemDX* instance();
    static void shutdown();

    // The main window's device; null (a failed check) without a window.
    Platform::Gpu::Device* getDevice() const;
    // Draws runs of quads that share their states in one call.
    QuadBatchDX& getQuadBatch() { return *quadBatch_; }
    // The engine's matrix as the device takes it.
    static Platform::Gpu::Matrix toDevice(const Matrix44& matrix);
    RenderWndDX* getRenderWnd() const { return renderWnd_; }

    // Any thread.
    void addCallback(RenderSystemDXCallback& callback);
    // Calls every registered callback, under the callbacks' lock.
    void notifyBeforeDeviceReset();
    void notifyAfterDeviceReset();

    // The inset clip: the mask writes 1 into the stencil where its alpha test
    // passes, the inset then draws only where the stencil holds 1.
    void setStencilWriteState();
    void setStencilTestState();
    void setStencilOffState();
    // Keeps pixels whose alpha is at least 128.
    void setAlphaTestState();
    void setAlphaTestOffState();

    // --- RenderSystem ---------------------------------------------------------
    uint32_t getDisplayModeCount() const override;
    DisplayMode getDisplayMode(uint32_t index) const override;
    DisplayMode getDesktopDisplayMode() const override;
    RenderWnd* getFullscreenWindow() const override;
    bool canResourcesBeUploaded() const override;
    uint32_t getPlatformUsage(TextureUsage usage) const override;
    uint32_t getPlatformFormat(TextureFormat format) const override;
    void setCubicRenderTarget(TextureFrameCubic& frame, uint32_t face) override;
    void clear(uint32_t flags, uint32_t colour, float depth, std::optional<uint32_t> stencil) override;
    void setWorldTransform(const Matrix44& matrix) override;
    void setProjectionTransform(const Matrix44& matrix) override;
    Vector2 getTexelOffset() const override;
    StaticMesh* createStaticMesh(int primitiveType) override;
    DynamicMesh* createDynamicMesh(int primitiveType) override;
    boost::intrusive_ptr<TextureFramePlain> createTextureFramePlain(const std::string& name) override;
    boost::intrusive_ptr<TextureFrameCubic> createTextureFrameCubic(const std::string& name) override;
    uint32_t getTextureMemoryMB() const override;
    void onFrameEnd() override {}
    void beginScene() override {}
    void endScene() override {}
    RenderWnd* createWindowImpl(const std::wstring& title, int32_t x, int32_t y, uint32_t width, uint32_t height,
                                uint32_t iconId) override;
    void setTextureRenderTarget(TextureFramePlain& frame) override;
    void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void implTurnOnFullscreen(RenderWnd* window, const DisplayMode& mode) override;
    void implTurnOffFullscreen(const DisplayMode& mode) override;
    bool queryFormatSupport(TextureUsage usage, TextureFormat format) const override;

    // Sorts by width and height ascending and refresh rate descending, and
    // keeps each size once, with its highest refresh rate.
    static void normalizeDisplayModes(std::vector<DisplayMode>& modes);

private:
    friend RenderSystemDXCallback;

    explicit RenderSystemDX(const std::wstring& title);

    std::shared_ptr<Platform::VideoSystem> video_;
    std::vector<DisplayMode> displayModes_;
    RenderWnd* fullscreenWnd_ = nullptr;
    RenderWndDX* renderWnd_ = nullptr;
    CallbackSystem<RenderSystemDXCallback> callbacks_;
    // Recursive: a callback may make device objects that register themselves.
    std::recursive_mutex callbacksMutex_;
    // Registered with the callbacks above, so it goes first.
    std::unique_ptr<QuadBatchDX> quadBatch_;
};
