/*
 * Device-free render system, windows and stages whose overrides either append a short line to a
 * vector owned by the test or return a fixed answer, while the logic of their base classes runs on
 * top. A test hands the same vector to the render system, its windows and its stages, so lines
 * from different objects end up in one sequence, in call order. They keep a reference to the
 * vector, not a copy, so it must outlive them. The environment class at the end brings up the
 * process-wide services and shuts the resource system down again.
 */
#pragma once

#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/texture_frame_cubic.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A render system and windows without a device that write what they are asked
// to do into one journal, so that tests can check the order of a frame.
class RecordingRenderSystem : public RenderSystem
{
public:
    explicit RecordingRenderSystem(std::vector<std::string>& journal) : journal_(journal) { setInstance(this); }
    // Clears the instance rather than putting an earlier one back, so after a nested recording
    // system is gone no instance is registered, even if an outer one is still alive.
    ~RecordingRenderSystem() override { setInstance(nullptr); }

    uint32_t getDisplayModeCount() const override { return 0; }
    DisplayMode getDisplayMode(uint32_t) const override { return {}; }
    DisplayMode getDesktopDisplayMode() const override { return {1920, 1080, 0, 0}; }
    RenderWnd* getFullscreenWindow() const override { return fullscreenWindow_; }
    // The calling thread alone decides. On the main thread a mesh can upload at once; on another
    // thread its upload has to wait in the deferred queue.
    bool canResourcesBeUploaded() const override { return MainLoopState::instance().isMainThread(); }
    uint32_t getPlatformUsage(TextureUsage usage) const override { return usage; }
    uint32_t getPlatformFormat(TextureFormat format) const override { return format; }
    void setCubicRenderTarget(TextureFrameCubic&, uint32_t) override {}
    void clear(uint32_t, uint32_t, float, std::optional<uint32_t>) override { journal_.emplace_back("clear"); }
    void setWorldTransform(const Matrix44&) override {}
    void setProjectionTransform(const Matrix44&) override {}
    Vector2 getTexelOffset() const override { return {0.5f, 0.5f}; }
    StaticMesh* createStaticMesh(int) override { return nullptr; }
    DynamicMesh* createDynamicMesh(int) override { return nullptr; }
    boost::intrusive_ptr<TextureFramePlain> createTextureFramePlain(const std::string&) override { return nullptr; }
    boost::intrusive_ptr<TextureFrameCubic> createTextureFrameCubic(const std::string&) override { return nullptr; }
    uint32_t getTextureMemoryMB() const override { return 0; }
    void onFrameEnd() override { journal_.emplace_back("frame end"); }
    void beginScene() override { journal_.emplace_back("begin scene"); }
    void endScene() override { journal_.emplace_back("end scene"); }
    // Makes no window: tests construct a RecordingWindow themselves and pass it to addWindow().
    RenderWnd* createWindowImpl(const std::wstring&, int32_t, int32_t, uint32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    void setTextureRenderTarget(TextureFramePlain&) override {}
    void setViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    // Remembers the window so that getFullscreenWindow() agrees with the journal from here on. A
    // mode of 1920 by 1080 is written as "fullscreen 1920x1080".
    void implTurnOnFullscreen(RenderWnd* window, const DisplayMode& mode) override
    {
        journal_.push_back("fullscreen " + std::to_string(mode.width) + "x" + std::to_string(mode.height));
        fullscreenWindow_ = window;
    }
    void implTurnOffFullscreen(const DisplayMode& mode) override
    {
        journal_.push_back("windowed " + std::to_string(mode.width) + "x" + std::to_string(mode.height));
        fullscreenWindow_ = nullptr;
    }
    // Render targets are supported in one format alone, while other usages accept every format.
    // TU_RenderTarget with TF_A8R8G8B8 gives false; TU_Default with TF_A8 gives true.
    bool queryFormatSupport(TextureUsage usage, TextureFormat format) const override
    {
        return usage != TU_RenderTarget || format == TF_X8R8G8B8;
    }

private:
    std::vector<std::string>& journal_;
    RenderWnd* fullscreenWindow_ = nullptr;
};

// Dynamic meshes without a device, for code that fills them in memory.
class MeshOnlyRenderSystem : public RecordingRenderSystem
{
public:
    using RecordingRenderSystem::RecordingRenderSystem;
    // The null first argument leaves the mesh without a platform mesh behind it. The base version
    // returns no mesh at all.
    DynamicMesh* createDynamicMesh(int primitiveType) override { return new DynamicMesh(nullptr, primitiveType); }
};

// A window whose journal lines start with its name, so that several windows can share one journal.
// Its visible state is two public fields that tests can set or read directly.
class RecordingWindow : public RenderWnd
{
public:
    RecordingWindow(std::vector<std::string>& journal, std::string name, uint32_t width = 1024, uint32_t height = 768)
        : RenderWnd(width, height), journal_(journal), name_(std::move(name))
    {
    }

    bool fitsWorkArea() const override { return true; }
    bool isMinimized() const override { return minimized; }
    bool isInSizeMove() const override { return false; }
    // Answers true unconditionally, as there is no device that could refuse the frame.
    bool beforeRenderStagesImpl() override
    {
        journal_.push_back(name_ + " before");
        return true;
    }
    void afterRenderStagesImpl() override { journal_.push_back(name_ + " after"); }
    void setBackBufferRenderTargetImpl() override { journal_.push_back(name_ + " back buffer"); }
    void processMessages() override {}
    void enableCursorClipping(bool) override {}
    void setCursorPosition(uint32_t, uint32_t) override {}
    void showCursor(bool) override {}
    void clipCursor(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        clip = Rect(left, top, right, bottom);
    }
    void unclipCursor() override { clip.reset(); }
    // Records the requested size and nothing more; this override does not resize the window.
    void setClientSize(uint32_t width, uint32_t height) override
    {
        journal_.push_back(name_ + " client " + std::to_string(width) + "x" + std::to_string(height));
    }
    void returnToFullscreen() override { journal_.push_back(name_ + " back to full screen"); }
    void prepareWindowForFullscreenImpl(uint32_t, uint32_t) override {}
    void restoreWindowAfterFullscreenImpl(uint32_t, uint32_t) override {}
    void setSystemCursorVisible(bool) override {}

    bool minimized = false;
    // The last rectangle given to clipCursor(), or empty while the cursor is not clipped.
    std::optional<Rect> clip;

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Writes its name unchanged as the whole line, so a test that needs to know the window puts it
// into the name, as in "A stage 1".
class JournalStage : public RenderStage
{
public:
    JournalStage(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void execute() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// The same for stages that are added to the render system itself instead of to a window, which
// take a different base class.
class JournalFrameStage : public FrameRenderStage
{
public:
    JournalFrameStage(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name))
    {
    }
    void execute() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Logging on and a resource system with one loader thread, made once.
class RenderSystemTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The results of these two calls are unused. They are made for their effect, ahead of
        // initialize(), so that both instances have been reached before a loader thread can run.
        LogCapture::instance();
        MainLoopState::instance();
        Rs::ResourceSystem::initialize(1);
    }
    void TearDown() override { Rs::ResourceSystem::shutdown(); }
};
