/*
 * Turns a material's parsed settings into fixed-function device states and decides which draws may
 * share one call. preProcess sets what holds for the whole material and records it in
 * currentMaterial_, so a repeated call for the same material sends only the projection.
 * setupObject then adds what varies per object: the transform, the texture factor and the textures
 * named by the object's parameters. renderPass or renderShared draws with the result, so they rely
 * on both earlier steps. The sharing test uses the same helpers as setupObject, which keeps its
 * answer in step with what a separate draw would set.
 */
#include "engine/internals/engine_dx/material_xml_dx.h"

#include "engine/internals/engine/drawable.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/engine_dx/platform_mesh_dx.h"
#include "engine/internals/engine_dx/quad_batch_dx.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "platform/gpu/device.h"

#include <cstring>

namespace Gpu = Platform::Gpu;

namespace
{

// Drawn when "engine/materials/default.mat" cannot be read: the object's
// own texture modulated by its colour, alpha-blended.
const char BuiltInDefaultMaterial[] = R"(<material>
  <samplers>
    <sampler channel="0">
      <combine color="modulate" alpha="modulate"/>
      <args><color arg1="texture" arg2="color"/><alpha arg1="texture" arg2="color"/></args>
      <texture id="textureDiffuse"><address u="clamp" v="clamp"/></texture>
    </sampler>
  </samplers>
  <alphablend enabled="true" srcfactor="srcalpha" destfactor="invsrcalpha"/>
</material>
)";

// These tables are indexed by the enumeration values a parsed material stores, so the order of
// entries must follow those enumerations. BlendValues is indexed directly and needs factors from 0
// to 5; the other tables are read through lookUpValue, which checks the range.
constexpr std::uint32_t BlendValues[] = {5, 6, 2, 3, 9, 1};
constexpr std::uint32_t ColorOpValues[] = {2, 4, 7, 10, 14, 16, 24, 19};
constexpr std::uint32_t AlphaOpValues[] = {2, 4, 7, 10, 26};
constexpr std::uint32_t AddressValues[] = {1, 3};
constexpr std::uint32_t FilterValues[] = {2, 1};
constexpr std::uint32_t MipFilterValues[] = {2, 1, 0};
constexpr std::uint32_t AlphaFuncValues[] = {2, 5};
constexpr std::uint32_t TextureOpDisable = 1;
constexpr std::uint32_t CompareLessEqual = 4;
constexpr std::uint32_t CompareAlways = 8;
constexpr std::uint32_t CullNone = 1;
constexpr std::uint32_t CullCcw = 3;

// Leaves value untouched and returns false when the index is past the table, so the caller skips
// that state instead of sending a number from outside the table.
template <std::size_t N>
bool lookUpValue(const std::uint32_t (&table)[N], std::uint32_t index, std::uint32_t& value)
{
    if (index >= N)
    {
        ORB_NOENTRY();
        return false;
    }
    value = table[index];
    return true;
}

Gpu::Device& materialDevice()
{
    return *RenderSystemDX::instance()->getDevice();
}

// "texture0" to "texture7" have no device argument.
bool argValue(const MaterialXml::Arg& arg, std::uint32_t& value)
{
    switch (arg.source)
    {
    case MaterialXml::AS_Texture:
        value = Gpu::TextureArg::Texture;
        break;
    case MaterialXml::AS_Constant:
        value = Gpu::TextureArg::TFactor;
        break;
    case MaterialXml::AS_Color:
        value = Gpu::TextureArg::Diffuse;
        break;
    case MaterialXml::AS_Previous:
        value = Gpu::TextureArg::Current;
        break;
    default:
        ORB_NOENTRY();
        return false;
    }
    // The complement flag is combined with the source chosen above, so one argument carries both
    // in a single value.
    if (arg.inverted)
        value |= Gpu::TextureArg::Complement;
    return true;
}

// The caller passes either the three colour states or the three alpha states, so one routine
// serves both. An argument that is absent or has no device equivalent is not sent, and the stage
// keeps the value it had.
void setArgs(std::uint32_t stage, const MaterialXml::Args& args, Gpu::TextureStageState arg0,
             Gpu::TextureStageState arg1, Gpu::TextureStageState arg2)
{
    const std::pair<const std::optional<MaterialXml::Arg>*, Gpu::TextureStageState> slots[] = {
        {&args.arg0, arg0}, {&args.arg1, arg1}, {&args.arg2, arg2}};
    for (const auto& [arg, state] : slots)
    {
        std::uint32_t value = 0;
        if (*arg && argValue(**arg, value))
            materialDevice().setTextureStageState(stage, state, value);
    }
}

std::uint32_t replicatedByte(float progress)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5, then 127 (0x7F), and 1.0 gives 255.
    // The mask keeps the low byte, so input above 1 wraps instead of clamping: 2.0 gives 510,
    // which becomes 0xFE.
    const std::uint32_t v = std::uint32_t(std::int64_t(progress * 255.0f)) & 0xFF;
    // Copies the byte into all four channels, 0x7F becoming 0x7F7F7F7F, so a stage reads the same
    // factor for colour and for alpha. No carry can occur, since v is at most 255.
    return v * 0x01010101u;
}

// Frame index reduced into the frame count; negative sums count from the end.
std::size_t biasedFrameIndex(std::uint32_t currentFrame, const std::optional<std::uint32_t>& frameBias,
                             std::size_t count)
{
    // The count must not be zero, because it is the divisor below; biasedFrame checks that before
    // calling.
    const std::int64_t n = std::int64_t(count);
    // The sum is made unsigned, where wrapping is defined, and then read as signed. A bias stored
    // as 0xFFFFFFFF therefore acts as -1.
    const std::int64_t i = std::int32_t(currentFrame + frameBias.value_or(0));
    if (i >= n)
        return std::size_t(i % n);
    // With 4 frames, -1 gives 4 - 1 - (0 % 4) = 3 and -5 gives 4 - 1 - (4 % 4) = 3, while -4 gives
    // 4 - 1 - (3 % 4) = 0. A plain remainder would be negative here.
    if (i < 0)
        return std::size_t(n - 1 - ((-i - 1) % n));
    return std::size_t(i);
}

// The frame a stage shows for a texture instance: its current one plus the bias.
TextureFrame* biasedFrame(const TextureInst& textureInst, const std::optional<std::uint32_t>& frameBias)
{
    // A texture resource may have no core or no frames at this moment; the null result tells
    // callers to bind nothing.
    const TextureCore* core = textureInst.getTextureResource().getCurrentCore();
    if (!core || core->getFrameCount() == 0)
        return nullptr;
    return core->getFrame(biasedFrameIndex(textureInst.getCurrentFrameIndex(), frameBias, core->getFrameCount()));
}

// The frame a subset's own draw binds for a texture its parameters name; null when it binds none.
TextureFrame* objectFrame(const MaterialParams* params, const MaterialXml::Texture& texture)
{
    TextureInst* textureInst = params ? params->getTexture(texture.idKey) : nullptr;
    return textureInst ? biasedFrame(*textureInst, texture.frameBias) : nullptr;
}

} // namespace

// Without this, currentMaterial_ would dangle: the next preProcess would read the destroyed
// material's name and samplers, and a new material at the same address would be mistaken for the
// one already set.
MaterialXmlDX::~MaterialXmlDX()
{
    if (currentMaterial_ == this)
        currentMaterial_ = nullptr;
}

std::unique_ptr<MaterialXmlDX> MaterialXmlDX::create(const CrcString& name, const std::uint8_t* data, std::size_t size)
{
    try
    {
        // The constructor does the parsing and reports bad input by throwing. Only the XML
        // exception becomes a null result; anything else passes on to the caller.
        return std::make_unique<MaterialXmlDX>(name, data, size);
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("material \"%s\" could not be read", name.text.c_str());
        return nullptr;
    }
}

std::unique_ptr<MaterialXmlDX> MaterialXmlDX::createDefault()
{
    std::size_t size = 0;
    if (const auto file = PhysFsExt::bufferFromFile(DefaultMaterialPath, size))
    {
        // A file that exists but cannot be parsed also falls through to the built-in text, after
        // create has logged its own error.
        if (auto material = create(CrcString(DefaultMaterialName), file.get(), size))
            return material;
    }
    ORB_LOG_ERROR("the default material \"%s\" is missing; using the built-in one", DefaultMaterialPath);
    return create(CrcString(DefaultMaterialName), reinterpret_cast<const std::uint8_t*>(BuiltInDefaultMaterial),
                  std::strlen(BuiltInDefaultMaterial));
}

void MaterialXmlDX::bindTextureFrame(std::uint32_t stage, const std::optional<std::uint32_t>& frameBias,
                                     const TextureInst& textureInst)
{
    // With no frame to show, the stage keeps whatever is bound to it.
    if (TextureFrame* frame = biasedFrame(textureInst, frameBias))
        frame->bind(stage);
}

void MaterialXmlDX::preProcess(const View& view)
{
    // Must come before the early return, because another view can draw with the same material and
    // still needs its own projection.
    RenderSystem::instance()->setProjectionTransform(view.getProjectionMatrix());
    if (currentMaterial_ == this)
        return;

    Gpu::Device& dev = materialDevice();
    // Blending is set ahead of the quad shortcut below, since it is the one part that shortcut
    // does not skip.
    if (alphaBlend_.enabled)
    {
        dev.setRenderState(Gpu::RenderState::AlphaBlendEnable, 1);
        dev.setRenderState(Gpu::RenderState::SrcBlend, BlendValues[alphaBlend_.srcFactor]);
        dev.setRenderState(Gpu::RenderState::DestBlend, BlendValues[alphaBlend_.destFactor]);
        if (alphaBlend_.alphaSrcFactor && alphaBlend_.alphaDestFactor)
        {
            dev.setRenderState(Gpu::RenderState::SeparateAlphaBlendEnable, 1);
            dev.setRenderState(Gpu::RenderState::SrcBlendAlpha, BlendValues[*alphaBlend_.alphaSrcFactor]);
            dev.setRenderState(Gpu::RenderState::DestBlendAlpha, BlendValues[*alphaBlend_.alphaDestFactor]);
        }
        else
        {
            // Turned off explicitly, so that separate alpha factors of an earlier material do not
            // carry over. Giving only one of the two alpha factors also ends here.
            dev.setRenderState(Gpu::RenderState::SeparateAlphaBlendEnable, 0);
        }
    }
    else
    {
        dev.setRenderState(Gpu::RenderState::AlphaBlendEnable, 0);
    }

    // The two materials of 2D objects differ only in their blending.
    const auto isQuadMaterial = [](const MaterialCore& material) {
        return material.getName().text == "/materials/quad_tex" ||
               material.getName().text == "/materials/quad_tex_additive";
    };
    // Going from one quad material to the other keeps stages, depth, alpha test and culling as
    // they are. currentMaterial_ must still move on, because the destructor and the next reset
    // depend on it naming the right object.
    if (currentMaterial_ && isQuadMaterial(*currentMaterial_) && isQuadMaterial(*this))
    {
        currentMaterial_ = this;
        return;
    }
    // Stages used by the previous material but not by this one would otherwise stay active and add
    // to the result. It has to run before this material sets its own stages, or it would undo
    // them.
    if (currentMaterial_)
        resetStages(*currentMaterial_);
    currentMaterial_ = this;

    // White is the starting value, neutral when modulated. Factors that depend on the object are
    // left to setupObject.
    std::uint32_t factor = 0xFFFFFFFFu;
    if (constant_ && constant_->type == CT_TexAnimFactor)
    {
        // Only a texture that belongs to the material itself counts here. When the texture has an
        // id, the object supplies it and objectFactor computes the progress instead.
        const auto sampler = samplers_.find(constant_->value);
        if (sampler != samplers_.end() && sampler->second.texture && sampler->second.texture->id.empty() &&
            sampler->second.texture->textureInst)
            factor = replicatedByte(sampler->second.texture->textureInst->getFrameProgress());
    }
    else if (constant_ && constant_->type == CT_FixedRgb)
    {
        factor = constant_->value;
    }
    dev.setRenderState(Gpu::RenderState::TextureFactor, factor);

    for (const auto& [stage, sampler] : samplers_)
    {
        // A channel number doubles as the device stage, so channels beyond the device's stages are
        // skipped here and in the other loops over samplers.
        if (stage >= Gpu::TextureStageCount)
        {
            ORB_NOENTRY();
            continue;
        }
        if (sampler.texCoordIndex)
            dev.setTextureStageState(stage, Gpu::TextureStageState::TexCoordIndex, *sampler.texCoordIndex);
        if (sampler.combine)
        {
            std::uint32_t op = 0;
            if (sampler.combine->color && lookUpValue(ColorOpValues, *sampler.combine->color, op))
                dev.setTextureStageState(stage, Gpu::TextureStageState::ColorOp, op);
            if (sampler.combine->alpha && lookUpValue(AlphaOpValues, *sampler.combine->alpha, op))
                dev.setTextureStageState(stage, Gpu::TextureStageState::AlphaOp, op);
        }
        if (sampler.colorArgs)
            setArgs(stage, *sampler.colorArgs, Gpu::TextureStageState::ColorArg0, Gpu::TextureStageState::ColorArg1,
                    Gpu::TextureStageState::ColorArg2);
        if (sampler.alphaArgs)
            setArgs(stage, *sampler.alphaArgs, Gpu::TextureStageState::AlphaArg0, Gpu::TextureStageState::AlphaArg1,
                    Gpu::TextureStageState::AlphaArg2);
        // A sampler without a texture ends with its stage disabled, whatever combine operation was
        // set just above.
        if (!sampler.texture)
        {
            dev.setTextureStageState(stage, Gpu::TextureStageState::ColorOp, TextureOpDisable);
            dev.setTextureStageState(stage, Gpu::TextureStageState::AlphaOp, TextureOpDisable);
            continue;
        }
        const Texture& texture = *sampler.texture;
        // The material's own texture is the same for every object, so it is bound once here;
        // setupObject skips such stages.
        if (texture.textureInst)
            bindTextureFrame(stage, texture.frameBias, *texture.textureInst);
        std::uint32_t value = 0;
        if (lookUpValue(AddressValues, texture.addressU, value))
            dev.setSamplerState(stage, Gpu::SamplerState::AddressU, value);
        if (lookUpValue(AddressValues, texture.addressV, value))
            dev.setSamplerState(stage, Gpu::SamplerState::AddressV, value);
        if (lookUpValue(FilterValues, texture.minFilter, value))
            dev.setSamplerState(stage, Gpu::SamplerState::MinFilter, value);
        if (lookUpValue(FilterValues, texture.magFilter, value))
            dev.setSamplerState(stage, Gpu::SamplerState::MagFilter, value);
        if (lookUpValue(MipFilterValues, texture.mipFilter, value))
            dev.setSamplerState(stage, Gpu::SamplerState::MipFilter, value);
    }

    // Depth stays enabled even for materials without a depth test. The test is made to pass every
    // time instead, which leaves zWrite_ free to decide about writing on its own.
    dev.setRenderState(Gpu::RenderState::ZEnable, 1);
    dev.setRenderState(Gpu::RenderState::ZFunc, zTest_ ? CompareLessEqual : CompareAlways);
    dev.setRenderState(Gpu::RenderState::ZWriteEnable, zWrite_ ? 1 : 0);

    std::uint32_t alphaFunc = 0;
    // A comparison outside the table turns the alpha test off, the same as having none.
    if (alphaTest_ && lookUpValue(AlphaFuncValues, alphaTest_->func, alphaFunc))
    {
        dev.setRenderState(Gpu::RenderState::AlphaTestEnable, 1);
        dev.setRenderState(Gpu::RenderState::AlphaRef, alphaTest_->ref);
        dev.setRenderState(Gpu::RenderState::AlphaFunc, alphaFunc);
    }
    else
    {
        dev.setRenderState(Gpu::RenderState::AlphaTestEnable, 0);
    }

    // The integer bias counts steps of 1/65536, negated so that a larger bias gives a smaller
    // depth, which wins a less-or-equal test: a bias of 2 becomes -2/65536, about -0.00003. Zero
    // is sent when there is none, to clear an earlier material's bias.
    dev.setRenderState(Gpu::RenderState::DepthBias, Gpu::floatState(zBias_ ? -(float(*zBias_) / 65536.0f) : 0.0f));
    // A material that says nothing about culling leaves the device's current mode in place.
    if (culling_)
        dev.setRenderState(Gpu::RenderState::CullMode, *culling_ ? CullCcw : CullNone);
}

// Kept apart from setupObject so that canShareDraw can compare factors without touching the
// device. An empty result means that the object's draw does not change the factor.
std::optional<std::uint32_t> MaterialXmlDX::objectFactor(const RenderParams& params) const
{
    if (constant_ && constant_->type == CT_TexAnimFactor && params.params)
    {
        const auto sampler = samplers_.find(constant_->value);
        if (sampler != samplers_.end() && sampler->second.texture && !sampler->second.texture->id.empty())
        {
            if (TextureInst* inst = params.params->getTexture(sampler->second.texture->idKey))
                return replicatedByte(inst->getFrameProgress());
        }
    }
    else if (constant_ && constant_->type == CT_ObjectAlpha && params.component)
    {
        // Opacity is reduced to a byte before any comparison, so 0.500 and 0.501 both give 127 and
        // do not prevent a shared draw.
        return replicatedByte(params.component->getFinalOpacity());
    }
    return std::nullopt;
}

void MaterialXmlDX::setupObject(const RenderParams& params)
{
    // The view matrix is folded into the world transform here, with the object's matrix applied
    // first, and the projection comes from preProcess. Without a matrix or a view, the device
    // keeps its previous transform.
    if (params.viewValue && params.view)
        RenderSystem::instance()->setWorldTransform(
            Matrix44::multiply(*params.viewValue, params.view->getViewMatrix()));

    if (const std::optional<std::uint32_t> factor = objectFactor(params))
        materialDevice().setRenderState(Gpu::RenderState::TextureFactor, *factor);

    if (!params.params)
        return;
    for (const auto& [stage, sampler] : samplers_)
    {
        if (!sampler.texture || sampler.texture->textureInst || stage >= Gpu::TextureStageCount)
            continue;
        if (TextureFrame* frame = objectFrame(params.params, *sampler.texture))
            frame->bind(stage);
    }
}

// World transforms may differ between the two, because the batch carries a transform with each
// vertex. The vertex layout, the factor and the frame on each stage must match, since one call has
// a single value of each.
bool MaterialXmlDX::canShareDraw(const RenderParams& first, const RenderParams& next) const
{
    const PlatformMeshDX* firstQuad = QuadBatchDX::quadOf(first);
    const PlatformMeshDX* nextQuad = QuadBatchDX::quadOf(next);
    if (!firstQuad || !nextQuad || firstQuad->getVertexFormat() != nextQuad->getVertexFormat() ||
        firstQuad->getVertexSize() != nextQuad->getVertexSize() || objectFactor(first) != objectFactor(next))
        return false;
    for (const auto& [stage, sampler] : samplers_)
    {
        if (!sampler.texture || sampler.texture->textureInst || stage >= Gpu::TextureStageCount)
            continue;
        // Frames are compared after the bias is applied, so two instances showing the same frame
        // can share. Two nulls count as equal: neither draw would bind anything.
        if (objectFrame(first.params, *sampler.texture) != objectFrame(next.params, *sampler.texture))
            return false;
    }
    return true;
}

// The run must not be empty. The first quad's setup stands for all of them, which holds only if
// canShareDraw accepted the others.
void MaterialXmlDX::renderShared(const std::vector<RenderParams>& run)
{
    setupObject(run.front());
    RenderSystemDX::instance()->getQuadBatch().draw(run);
}

void MaterialXmlDX::renderPass(std::uint32_t pass, const RenderParams& params)
{
    // The pass number has no influence: every pass draws the same subset with the states already
    // on the device.
    if (params.component)
        params.component->renderSubset(params.subsetIndex);
}

// Leaves currentMaterial_ alone, so a caller outside preProcess must consider that the device no
// longer matches the recorded material.
void MaterialXmlDX::resetStages(const MaterialXmlDX& material)
{
    Gpu::Device& dev = materialDevice();
    for (const auto& [stage, sampler] : material.samplers_)
    {
        if (stage >= Gpu::TextureStageCount)
            continue;
        dev.setTexture(stage, nullptr);
        dev.setTextureStageState(stage, Gpu::TextureStageState::ColorOp, TextureOpDisable);
        dev.setTextureStageState(stage, Gpu::TextureStageState::AlphaOp, TextureOpDisable);
        // Returns the stage to the texture coordinate set with its own number, stage 1 reading set
        // 1. This is needed only where the material chose a set, as preProcess does not touch the
        // index otherwise.
        if (sampler.texCoordIndex)
            dev.setTextureStageState(stage, Gpu::TextureStageState::TexCoordIndex, stage);
    }
}

std::unique_ptr<MaterialCore> MaterialXmlDXLoader::load()
{
    std::size_t size = 0;
    const auto file = PhysFsExt::bufferFromFile(path_.c_str(), size);
    // A file that cannot be read and one that does not parse both yield null; only the second is
    // logged on this path, by create.
    if (!file)
        return nullptr;
    return MaterialXmlDX::create(resource_.getName(), file.get(), size);
}
