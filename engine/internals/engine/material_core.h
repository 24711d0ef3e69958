#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <functional>
#include <vector>

class Drawable;
class MaterialParams;
class TextureInst;
struct Matrix44;
class View;

// What the render queue hands a material for one subset it draws.
struct RenderParams
{
    const View* view = nullptr;
    Drawable* component = nullptr;
    std::uint32_t subsetIndex = 0;
    MaterialParams* params = nullptr;
    const Matrix44* viewValue = nullptr; // the node's world transform for this view
    std::uint32_t reserved0 = 0;
    std::uint32_t reserved1 = 0;
};

// The loaded content of a material: how the render queue draws with it.
class MaterialCore
{
public:
    explicit MaterialCore(const CrcString& name) : name_(name) {}
    virtual ~MaterialCore() = default;
    MaterialCore(const MaterialCore&) = delete;
    MaterialCore& operator=(const MaterialCore&) = delete;

    // 0 to 3: 1 opaque, 2 alpha-blended (sorted), 3 after the translucent ones.
    virtual int getRenderQueueKind() const = 0;
    virtual std::uint32_t getNumPasses() const = 0;
    virtual void preProcess(const View& view) {}
    virtual void setupObject(const RenderParams& params) {}
    virtual void renderPass(std::uint32_t pass, const RenderParams& params) {}
    virtual void postProcess(const View& view) {}
    // Whether next, drawn right after first with this material, can join
    // first's draw: renderShared then draws them together, in their order.
    virtual bool canShareDraw(const RenderParams& first, const RenderParams& next) const { return false; }
    // Draws a run of subsets that canShareDraw accepted, in their order.
    virtual void renderShared(const std::vector<RenderParams>& run)
    {
        for (const RenderParams& params : run)
            render(params);
    }

    // Draws one subset on its own: set up, then every pass.
    void render(const RenderParams& params)
    {
        setupObject(params);
        const std::uint32_t passes = getNumPasses();
        for (std::uint32_t pass = 0; pass < passes; ++pass)
            renderPass(pass, params);
    }

    // The textures the material itself holds (not those of its instances).
    virtual void forEachOwnTexture(const std::function<void(const TextureInst&)>& visitor) const {}

    const CrcString& getName() const { return name_; }

private:
    CrcString name_;
};
