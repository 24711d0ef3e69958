/*
 * Holds a material file in parsed form, so that drawing code works with enums and numbers instead
 * of XML text. The constructor takes the file's bytes, and the private read functions turn single
 * elements into the nested structs. Settings kept as std::optional can be told apart from ones
 * given with a zero or false value. The class reports a single pass but does not override
 * setupObject or renderPass, so the drawing itself is left to derived classes, which reach the
 * settings through the protected members.
 */
#pragma once

#include "engine/internals/engine/material_core.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class TiXmlElement;

// The settings of a material file (".mat"): blending, depth, alpha test,
// culling, a constant colour and one texture stage per sampler channel.
class MaterialXml : public MaterialCore
{
public:
    // A document that is no material or names a keyword outside its table.
    class FormatError : public TiXmlExt::Exception
    {
    };

    enum BlendFactor : std::uint32_t
    {
        BF_SrcAlpha = 0,
        BF_InvSrcAlpha = 1,
        BF_One = 2,
        BF_SrcColor = 3,
        BF_DestColor = 4,
        BF_Zero = 5,
    };

    enum CombineOp : std::uint32_t
    {
        CO_Replace = 0,
        CO_Modulate = 1,
        CO_Add = 2,
        CO_Subtract = 3,
        CO_Interpolate = 4,
        CO_InterpolatePrevAlpha = 5,
        CO_Dot = 6,
        CO_ModulateColorAddAlpha = 7,
    };

    // 0 the stage's texture, 1 to 8 "texture0" to "texture7", then these.
    enum ArgSource : std::uint32_t
    {
        AS_Texture = 0,
        // The other numbered textures follow without enumerators of their own: "texture3" is
        // AS_Texture0 + 3 = 4, and "texture7" is 8, just below AS_Constant. A new source must not
        // take a value from 2 to 8.
        AS_Texture0 = 1,
        AS_Constant = 9,
        AS_Color = 10,
        AS_Previous = 11,
    };

    enum AddressMode : std::uint32_t
    {
        AM_Wrap = 0,
        AM_Clamp = 1,
    };

    enum Filter : std::uint32_t
    {
        F_Linear = 0,
        F_Point = 1,
    };

    enum MipFilter : std::uint32_t
    {
        MF_Linear = 0,
        MF_Point = 1,
        MF_None = 2,
    };

    enum AlphaFunc : std::uint32_t
    {
        AF_Less = 0,
        AF_Greater = 1,
    };

    enum ConstantType : std::uint32_t
    {
        CT_TexAnimFactor = 0,
        CT_FixedRgb = 1,
        CT_ObjectAlpha = 2,
    };

    // The same 32 bits hold either a channel or a colour, so look at type before using value.
    struct Constant
    {
        ConstantType type = CT_ObjectAlpha;
        std::uint32_t value = 0; // the channel, or the ARGB colour
    };

    struct Arg
    {
        // A plain integer because the values 2 to 8, for "texture1" to "texture7", have no
        // enumerator in ArgSource.
        std::uint32_t source = AS_Texture;
        bool inverted = false;
    };

    struct Args
    {
        std::optional<Arg> arg0;
        std::optional<Arg> arg1;
        std::optional<Arg> arg2;
    };

    // Colour and alpha are combined by separate operations, and either one can be absent.
    struct Combine
    {
        std::optional<CombineOp> color;
        std::optional<CombineOp> alpha;
    };

    struct Texture
    {
        std::string id;                // names a material-instance parameter when not empty
        // Has to change together with id. Test id, not this key, to learn whether a parameter is
        // named: 0 is the default here, but a name can also hash to 0.
        MaterialParams::Key idKey = 0; // the parameter's key, hashed once
        boost::intrusive_ptr<TextureInst> textureInst;
        AddressMode addressU = AM_Wrap;
        AddressMode addressV = AM_Wrap;
        Filter minFilter = F_Linear;
        Filter magFilter = F_Linear;
        MipFilter mipFilter = MF_Linear;
        std::optional<std::uint32_t> frameBias;
    };

    struct Sampler
    {
        std::optional<Combine> combine;
        std::optional<Args> colorArgs;
        std::optional<Args> alphaArgs;
        std::optional<Texture> texture;
        std::optional<std::uint32_t> texCoordIndex;
    };

    // The preset factors give ordinary transparency: at a source alpha of 0.25 the result is a
    // quarter of the new colour plus three quarters of what is already there. They are filled in
    // even while enabled is false, so check that first.
    struct AlphaBlend
    {
        bool enabled = false;
        BlendFactor srcFactor = BF_SrcAlpha;
        BlendFactor destFactor = BF_InvSrcAlpha;
        std::optional<BlendFactor> alphaSrcFactor;
        std::optional<BlendFactor> alphaDestFactor;
    };

    struct AlphaTest
    {
        std::uint8_t ref = 0;
        AlphaFunc func = AF_Less;
    };

    // Parses the file's bytes; throws FormatError or the TiXmlExt exceptions
    // of missing attributes and elements (after logging them).
    MaterialXml(const CrcString& name, const std::uint8_t* data, std::size_t dataSize);

    int getRenderQueueKind() const override;
    std::uint32_t getNumPasses() const override { return 1; }
    void forEachOwnTexture(const std::function<void(const TextureInst&)>& visitor) const override;

    const std::optional<Constant>& getConstant() const { return constant_; }
    const std::map<std::uint32_t, Sampler>& getSamplers() const { return samplers_; }

private:
    void readConstant(const TiXmlElement& element);
    void readSampler(const TiXmlElement& element);
    void readTexture(const TiXmlElement& element, Texture& texture);
    void readAlphaBlend(const TiXmlElement& element);

protected:
    bool afterTranslucent_ = false;
    std::optional<Constant> constant_;
    // Keyed by channel number, so iteration runs in ascending channel order and the numbers may
    // have gaps; do not use the map's size as the highest channel.
    std::map<std::uint32_t, Sampler> samplers_;
    AlphaBlend alphaBlend_;
    bool zTest_ = true;
    bool zWrite_ = true;
    std::optional<AlphaTest> alphaTest_;
    std::optional<std::uint32_t> zBias_;
    // Has three states: not set, off and on. Testing the optional itself only tells whether a
    // value is present, so an explicit false would count as true.
    std::optional<bool> culling_;
};
