#pragma once

#include "engine/internals/engine_win32/render_wnd_win32.h"
#include "platform/gpu/device.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class RenderSystemDX;

// The device half of the main window: the device made for it, the frame
// between scene begin and present, the synchronisation with the device each
// frame, and the loss and reset of the device.
class RenderWndDX : public RenderWndWin32
{
public:
    // What is thrown when no device can be made: the driver's reason and the
    // failing result code.
    class DeviceCreationError : public std::runtime_error
    {
    public:
        DeviceCreationError(const std::string& text, int code) : std::runtime_error(text), code_(code) {}
        int code() const { return code_; }

    private:
        int code_;
    };

    // Throws DeviceCreationError when no device can be made (logged too).
    RenderWndDX(RenderSystemDX& renderSystem, const std::wstring& title, int32_t x, int32_t y, uint32_t width,
                uint32_t height, uint32_t iconId);
    ~RenderWndDX() override;

    bool beforeRenderStagesImpl() override;
    void afterRenderStagesImpl() override;
    void setBackBufferRenderTargetImpl() override;

    // True when the device was reset.
    bool resetDevice(const std::pair<uint32_t, uint32_t>& mode, bool fullscreen);

    Platform::Gpu::Device& getDevice() { return *device_; }
    bool isDeviceLost() const { return deviceLost_; }

    // The window's quad indices on the device; null when it could not be made.
    std::shared_ptr<Platform::Gpu::IndexBuffer> ibQuad_;

    // Present parameters for a mode, windowed or full screen.
    static Platform::Gpu::PresentParameters fillPresentParameters(const std::pair<uint32_t, uint32_t>& mode,
                                                                  bool fullscreen);

private:
    void acquireSurfaces();
    void initQuery();
    void initQuadIndexBuffer();

    RenderSystemDX& renderSystem_;
    std::unique_ptr<Platform::Gpu::Device> device_;
    Platform::Gpu::PresentParameters presentParameters_;
    std::shared_ptr<Platform::Gpu::Surface> backBuffer_;
    std::shared_ptr<Platform::Gpu::Surface> depthStencil_;
    std::optional<std::pair<uint32_t, uint32_t>> fullscreenMode_;
    bool deviceLost_ = false;
    std::shared_ptr<Platform::Gpu::Query> query_;
};
