#pragma once

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_xml.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/externals/rs/typed/one_step_resource_loader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class MaterialMan;
class TextureInst;

// A material file's settings turned into device states: once per change of
// material (preProcess) and once per object (setupObject).
class MaterialXmlDX : public MaterialXml
{
public:
    static constexpr const char* DefaultMaterialPath = "engine/materials/default.mat";
    static constexpr const char* DefaultMaterialName = "engine/materials/default";

    using MaterialXml::MaterialXml;
    ~MaterialXmlDX() override;

    // The material of a file's bytes, or none (logged) when they are no
    // readable material.
    static std::unique_ptr<MaterialXmlDX> create(const CrcString& name, const std::uint8_t* data, std::size_t size);
    // The default material from its file, or from the built-in copy when the
    // file is missing or unreadable, so that drawing always has a core.
    static std::unique_ptr<MaterialXmlDX> createDefault();

    void preProcess(const View& view) override;
    void setupObject(const RenderParams& params) override;
    void renderPass(std::uint32_t pass, const RenderParams& params) override;
    // One quad after another, with the same textures and texture factor.
    bool canShareDraw(const RenderParams& first, const RenderParams& next) const override;
    void renderShared(const std::vector<RenderParams>& run) override;

    // The material whose states the device holds; none after a device reset.
    static const MaterialXmlDX* getCurrentMaterial() { return currentMaterial_; }
    static void forgetCurrentMaterial() { currentMaterial_ = nullptr; }

    // Sets back the texture stages of the material's sampler channels.
    static void resetStages(const MaterialXmlDX& material);

private:
    // The texture factor a subset's own draw sets, if it sets one.
    std::optional<std::uint32_t> objectFactor(const RenderParams& params) const;
    // Binds the frame at the instance's frame plus the bias to the stage.
    static void bindTextureFrame(std::uint32_t stage, const std::optional<std::uint32_t>& frameBias,
                                 const TextureInst& textureInst);

    static inline const MaterialXmlDX* currentMaterial_ = nullptr;
};

// Reads ".mat" files on a loader thread.
class MaterialXmlDXLoader : public OneStepResourceLoader<Material, MaterialCore>
{
public:
    using OneStepResourceLoader<Material, MaterialCore>::OneStepResourceLoader;

protected:
    std::unique_ptr<MaterialCore> load() override;
};

// Forgets the current material when the device is reset, since the reset
// returns every state to its default. Lives as long as the material manager.
class MaterialXmlDXResetWatch : public RenderSystemDXCallback
{
public:
    MaterialXmlDXResetWatch() { RenderSystemDX::instance()->addCallback(*this); }

    void afterDeviceReset() override { MaterialXmlDX::forgetCurrentMaterial(); }
};
