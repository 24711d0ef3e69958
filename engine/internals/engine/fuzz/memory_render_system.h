/*
 * Lets code that creates meshes and textures run with no graphics device, by answering render
 * system calls with constants, the caller's own argument, an empty body or a plain memory object.
 * Constructing the system registers it as the current instance; start does that first, then brings
 * up the resource system and the texture manager. Frames are handed out through the base type, so
 * texture code needs no knowledge of the class behind them.
 */
#pragma once

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_cubic.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/externals/rs/resource_system.h"

#include <optional>
#include <string>

// A render system without a device for fuzzers: meshes keep their geometry
// in memory only, texture frames keep only their size, and the texture
// manager hands out its default texture for every name (nothing is mounted
// that it could load).
namespace MemoryRendering
{
class Frame : public TextureFramePlain
{
public:
    using TextureFramePlain::TextureFramePlain;
    void bind(std::uint32_t) override {}
    void updateCommonImpl(std::uint32_t width, std::uint32_t height, TextureFormat, TextureUsage, const std::uint8_t*,
                          std::uint32_t) override
    {
        // The size is the one part of an update that is kept: a 256 by 64 update leaves a frame
        // reporting that size, with its pixels, format and usage dropped.
        setSize(width, height);
    }
    // The DDS header is not read, so this kind of update leaves the size as it was.
    void updateFromDDSImpl(const std::uint8_t*, std::uint32_t) override {}
    // Reports success although nothing is copied, so that callers carry on as after a real update.
    bool updateContentImpl(const std::uint8_t*, std::uint32_t, const std::optional<Rect>&) override { return true; }
    void synchronizeImpl() override {}
};

class System : public RenderSystem
{
public:
    // Construction alone installs the system, which is why callers can ignore the pointer that new
    // returns. Destroying a System resets the instance to null, so two should not exist side by
    // side.
    System() { setInstance(this); }
    ~System() override { setInstance(nullptr); }

    uint32_t getDisplayModeCount() const override { return 0; }
    DisplayMode getDisplayMode(uint32_t) const override { return {}; }
    DisplayMode getDesktopDisplayMode() const override { return {1024, 768, 0, 0}; }
    RenderWnd* getFullscreenWindow() const override { return nullptr; }
    bool canResourcesBeUploaded() const override { return true; }
    // Usage and format pass through unchanged: the engine's own values serve as the platform's
    // values.
    uint32_t getPlatformUsage(TextureUsage usage) const override { return usage; }
    uint32_t getPlatformFormat(TextureFormat format) const override { return format; }
    void setCubicRenderTarget(TextureFrameCubic&, uint32_t) override {}
    void clear(uint32_t, uint32_t, float, std::optional<uint32_t>) override {}
    void setWorldTransform(const Matrix44&) override {}
    void setProjectionTransform(const Matrix44&) override {}
    Vector2 getTexelOffset() const override { return {0.5f, 0.5f}; }
    // The caller receives a bare pointer to a new object and has to take ownership of it.
    StaticMesh* createStaticMesh(int primitiveType) override { return new StaticMesh(nullptr, primitiveType); }
    DynamicMesh* createDynamicMesh(int primitiveType) override { return new DynamicMesh(nullptr, primitiveType); }
    boost::intrusive_ptr<TextureFramePlain> createTextureFramePlain(const std::string& name) override
    {
        return new Frame(CrcString(name));
    }
    // Cubic textures have no memory version here, so a caller gets null and must check for it.
    boost::intrusive_ptr<TextureFrameCubic> createTextureFrameCubic(const std::string&) override { return nullptr; }
    uint32_t getTextureMemoryMB() const override { return 0; }
    RenderWnd* createWindowImpl(const std::wstring&, int32_t, int32_t, uint32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    void setTextureRenderTarget(TextureFramePlain&) override {}
    void setViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void implTurnOnFullscreen(RenderWnd*, const DisplayMode&) override {}
    void implTurnOffFullscreen(const DisplayMode&) override {}
    // Each combination counts as supported, so code that asks here first is not sent to a fallback
    // format.
    bool queryFormatSupport(TextureUsage, TextureFormat) const override { return true; }
};

// The render system and a texture manager loading at once, made for the
// whole run.
inline void start()
{
    // The static keeps a second call from making another system, but the initialize calls below
    // run on every call, so start belongs in a caller's one-time setup. The system is not deleted
    // and stays installed until the process ends.
    static System* system = new System;
    (void)system;
    Rs::ResourceSystem::initialize(1);
    EngineResourceMan<TextureMan, Texture, TextureCore>::initialize();
    // This goes through the manager's instance, so it has to follow the initialize call above.
    TextureMan::instance()->setAsyncLoading(false);
}
} // namespace MemoryRendering
