/*
 * Builds a material description from an XML document. The constructor parses the text, finds the
 * material root and passes its child elements to the read methods, which fill the members; absent
 * optional elements leave the initial values in place. Words are turned into enum values through
 * the keyword tables. Bad input ends construction with an exception: FormatError for a missing
 * root, unknown words or bad colours, TiXmlExt::Exception for an unknown constant type or a
 * repeated sampler channel. Afterwards the object answers queries about its own textures and
 * render queue.
 */
#include "engine/internals/engine/material_xml.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tinyxml.h>

namespace
{

// Pairs the spelling used in the XML with its enum value. Rows are found by text, so their order
// in a table is free.
template <class T>
struct Keyword
{
    const char* text;
    T value;
};

const Keyword<MaterialXml::BlendFactor> BlendFactors[] = {
    {"srcalpha", MaterialXml::BF_SrcAlpha},
    {"invsrcalpha", MaterialXml::BF_InvSrcAlpha},
    {"one", MaterialXml::BF_One},
    {"srccolor", MaterialXml::BF_SrcColor},
    {"destcolor", MaterialXml::BF_DestColor},
    {"zero", MaterialXml::BF_Zero},
};

const Keyword<MaterialXml::CombineOp> CombineOps[] = {
    {"replace", MaterialXml::CO_Replace},
    {"modulate", MaterialXml::CO_Modulate},
    {"add", MaterialXml::CO_Add},
    {"subtract", MaterialXml::CO_Subtract},
    {"interpolate", MaterialXml::CO_Interpolate},
    {"interpolate_prevalpha", MaterialXml::CO_InterpolatePrevAlpha},
    {"dot", MaterialXml::CO_Dot},
    {"modulate_color_add_alpha", MaterialXml::CO_ModulateColorAddAlpha},
};

const Keyword<MaterialXml::AddressMode> AddressModes[] = {
    {"wrap", MaterialXml::AM_Wrap},
    {"clamp", MaterialXml::AM_Clamp},
};

const Keyword<MaterialXml::Filter> Filters[] = {
    {"linear", MaterialXml::F_Linear},
    {"point", MaterialXml::F_Point},
};

const Keyword<MaterialXml::MipFilter> MipFilters[] = {
    {"linear", MaterialXml::MF_Linear},
    {"point", MaterialXml::MF_Point},
    {"none", MaterialXml::MF_None},
};

const Keyword<MaterialXml::AlphaFunc> AlphaFuncs[] = {
    {"less", MaterialXml::AF_Less},
    {"greater", MaterialXml::AF_Greater},
};

// Matches the exact spelling, including case. An unknown word throws instead of falling back to a
// default, so a typing error stops the load. The table size is deduced, so a new keyword needs
// just a new row.
template <class T, std::size_t N>
T lookUp(const Keyword<T> (&table)[N], const char* text)
{
    for (const Keyword<T>& keyword : table)
    {
        if (std::strcmp(keyword.text, text) == 0)
            return keyword.value;
    }
    throw MaterialXml::FormatError();
}

template <class T, std::size_t N>
T readKeyword(const TiXmlElement& element, const char* attrName, const Keyword<T> (&table)[N])
{
    return lookUp(table, TiXmlExt::attributeTextChecked(&element, attrName));
}

template <class T, std::size_t N>
std::optional<T> readOptionalKeyword(const TiXmlElement& element, const char* attrName, const Keyword<T> (&table)[N])
{
    // A missing attribute gives an empty result, but a word that is present and unknown still
    // throws in lookUp.
    const char* text = TiXmlExt::attributeText(&element, attrName);
    if (!text)
        return std::nullopt;
    return lookUp(table, text);
}

// "texture", "texture0" to "texture7", "constant", "color", "previous",
// each also with an "inv_" prefix.
MaterialXml::Arg parseArg(std::string_view text)
{
    MaterialXml::Arg arg;
    constexpr std::string_view invertedPrefix = "inv_";
    // The prefix is cut off first so that the remaining text goes through the same tests:
    // "inv_texture3" becomes inverted with source AS_Texture0 + 3. A bare "inv_" leaves empty
    // text, which matches nothing and throws.
    if (text.substr(0, invertedPrefix.size()) == invertedPrefix)
    {
        arg.inverted = true;
        text.remove_prefix(invertedPrefix.size());
    }
    // The length test keeps text[7] in range and turns away longer names such as "texture12".
    // Adding the digit relies on the eight texture sources having consecutive values.
    if (text == "texture")
        arg.source = MaterialXml::AS_Texture;
    else if (text.size() == 8 && text.substr(0, 7) == "texture" && text[7] >= '0' && text[7] <= '7')
        arg.source = MaterialXml::AS_Texture0 + std::uint32_t(text[7] - '0');
    else if (text == "constant")
        arg.source = MaterialXml::AS_Constant;
    else if (text == "color")
        arg.source = MaterialXml::AS_Color;
    else if (text == "previous")
        arg.source = MaterialXml::AS_Previous;
    else
        throw MaterialXml::FormatError();
    return arg;
}

MaterialXml::Args readArgs(const TiXmlElement& element)
{
    MaterialXml::Args args;
    // Pointers to the members let one loop fill all three; an argument without an attribute stays
    // empty, which differs from one with unknown text, where parseArg throws.
    std::optional<MaterialXml::Arg>* slots[] = {&args.arg0, &args.arg1, &args.arg2};
    const char* names[] = {"arg0", "arg1", "arg2"};
    for (int i = 0; i < 3; ++i)
    {
        if (const char* text = TiXmlExt::attributeText(&element, names[i]))
            *slots[i] = parseArg(text);
    }
    return args;
}

// Up to 8 hexadecimal digits; text without digits is no colour.
std::uint32_t parseHexColour(const char* text)
{
    char* end = nullptr;
    // The 64-bit result matters where long has 32 bits: there strtoul would cap "1FFFFFFFF" at
    // FFFFFFFF and the range check would accept it. strtoull keeps the larger value, or its own
    // maximum on overflow, and both are rejected.
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (end == text || value > 0xFFFFFFFFull)
        throw MaterialXml::FormatError();
    return std::uint32_t(value);
}

std::uint32_t colourComponent(float value)
{
    // Truncates rather than rounds: 0.5 gives 127.5 and then 127. Values outside 0 to 1 wrap in
    // the low eight bits, so 2.0 gives 510 and then 254. The signed step keeps negative input from
    // being converted straight to an unsigned type.
    return std::uint32_t(std::int64_t(value * 255.0f)) & 0xFF;
}

bool isAlphaCombineOp(MaterialXml::CombineOp op)
{
    // Depends on the declaration order of the enum: an operation meant for alpha must have a value
    // no greater than CO_Interpolate.
    return op <= MaterialXml::CO_Interpolate;
}

} // namespace

MaterialXml::MaterialXml(const CrcString& name, const std::uint8_t* data, std::size_t dataSize) : MaterialCore(name)
{
    TiXmlDocument document;
    const bool parsed = TiXmlExt::parseDocument(document, {reinterpret_cast<const char*>(data), dataSize});
    // Unparsable text and a document without a material root end in the same exception.
    const TiXmlElement* root = parsed ? document.FirstChildElement("material") : nullptr;
    if (!root)
        throw FormatError();

    // The mere presence of this element counts; no attribute is read from it.
    afterTranslucent_ = root->FirstChildElement("aftertranslucent") != nullptr;
    if (const TiXmlElement* constant = root->FirstChildElement("constant"))
        readConstant(*constant);

    if (const TiXmlElement* samplers = root->FirstChildElement("samplers"))
    {
        for (const TiXmlElement* sampler = samplers->FirstChildElement("sampler"); sampler;
             sampler = sampler->NextSiblingElement("sampler"))
            readSampler(*sampler);
    }

    if (const TiXmlElement* element = root->FirstChildElement("alphablend"))
        readAlphaBlend(*element);
    // Here and for the other switches below, an absent element keeps the member's initial value,
    // while a present one must say whether it is enabled.
    if (const TiXmlElement* element = root->FirstChildElement("ztest"))
        zTest_ = TiXmlExt::readAttrChecked<bool>(element, "enabled");
    if (const TiXmlElement* element = root->FirstChildElement("zwrite"))
        zWrite_ = TiXmlExt::readAttrChecked<bool>(element, "enabled");
    if (const TiXmlElement* element = root->FirstChildElement("alphatest"))
    {
        // Function and reference are read when the test is enabled; otherwise alphaTest_ is left
        // as it was, and neither attribute is looked at.
        if (TiXmlExt::readAttrChecked<bool>(element, "enabled"))
        {
            AlphaTest test;
            test.func = readKeyword(*element, "func", AlphaFuncs);
            // Keeps the low eight bits, so 300 becomes 44.
            test.ref = std::uint8_t(TiXmlExt::readAttrChecked<unsigned>(element, "ref") & 0xFF);
            alphaTest_ = test;
        }
    }
    if (const TiXmlElement* element = root->FirstChildElement("zbias"))
    {
        // The value attribute is not read for a disabled bias.
        if (TiXmlExt::readAttrChecked<bool>(element, "enabled"))
            zBias_ = TiXmlExt::readAttrChecked<unsigned>(element, "value");
    }
    if (const TiXmlElement* element = root->FirstChildElement("culling"))
        culling_ = TiXmlExt::readAttrChecked<bool>(element, "enabled");
}

void MaterialXml::readConstant(const TiXmlElement& element)
{
    const std::string type = TiXmlExt::readAttrChecked<std::string>(&element, "type");
    // The type attribute also names the child that holds the details: type "fixedrgb" reads the
    // fixedrgb element. The child is therefore looked up before the type itself is checked.
    const TiXmlElement* child = TiXmlExt::getFirstChildChecked(&element, type.c_str());
    Constant constant;
    if (type == "texanimfactor")
    {
        constant.type = CT_TexAnimFactor;
        constant.value = TiXmlExt::readAttrChecked<unsigned>(child, "channel");
    }
    else if (type == "fixedrgb")
    {
        constant.type = CT_FixedRgb;
        if (const char* value = TiXmlExt::attributeText(child, "value"))
        {
            // Taken as it stands, so the digits must follow the layout packed below, alpha first.
            // "FF8000" has no alpha digits and gives alpha 0.
            constant.value = parseHexColour(value);
        }
        else
        {
            const float r = TiXmlExt::readAttrChecked<float>(child, "r");
            const float g = TiXmlExt::readAttrChecked<float>(child, "g");
            const float b = TiXmlExt::readAttrChecked<float>(child, "b");
            const float a = TiXmlExt::readAttrChecked<float>(child, "a");
            // Alpha goes in the top byte, then red, green and blue: r 1, g 0.5, b 0, a 1 gives
            // FFFF7F00.
            constant.value = (colourComponent(a) << 24) | (colourComponent(r) << 16) | (colourComponent(g) << 8) |
                             colourComponent(b);
        }
    }
    else if (type == "objectalpha")
    {
        constant.type = CT_ObjectAlpha;
    }
    else
    {
        ORB_LOG_CRITICAL("MaterialXml: unknown constant type");
        throw TiXmlExt::Exception();
    }
    // Stored last, so constant_ is untouched if anything above throws.
    constant_ = constant;
}

void MaterialXml::readSampler(const TiXmlElement& element)
{
    const std::uint32_t channel = TiXmlExt::readAttrChecked<unsigned>(&element, "channel");
    // Must come before the indexing below, which creates the entry and would hide a repeated
    // channel.
    if (samplers_.count(channel))
    {
        ORB_LOG_CRITICAL("MaterialXml: duplicating sampler channels");
        throw TiXmlExt::Exception();
    }
    // The entry exists from here on, even if the element has nothing but its channel. The
    // reference lets the optional parts be filled in place.
    Sampler& sampler = samplers_[channel];

    if (const TiXmlElement* child = element.FirstChildElement("texcoordindex"))
        sampler.texCoordIndex = TiXmlExt::readAttrChecked<unsigned>(child, "channel");
    if (const TiXmlElement* child = element.FirstChildElement("combine"))
    {
        Combine combine;
        // Colour and alpha operations are independent; either may be left out and then stays
        // empty.
        combine.color = readOptionalKeyword(*child, "color", CombineOps);
        combine.alpha = readOptionalKeyword(*child, "alpha", CombineOps);
        // The alpha pipe has no prevalpha, dot or colour-add operation.
        if (combine.alpha && !isAlphaCombineOp(*combine.alpha))
            throw FormatError();
        sampler.combine = combine;
    }
    if (const TiXmlElement* args = element.FirstChildElement("args"))
    {
        if (const TiXmlElement* child = args->FirstChildElement("color"))
            sampler.colorArgs = readArgs(*child);
        if (const TiXmlElement* child = args->FirstChildElement("alpha"))
            sampler.alphaArgs = readArgs(*child);
    }
    if (const TiXmlElement* child = element.FirstChildElement("texture"))
    {
        sampler.texture = Texture();
        readTexture(*child, *sampler.texture);
    }
}

void MaterialXml::readTexture(const TiXmlElement& element, Texture& texture)
{
    // An id takes precedence over src. It stores the name and its hash, made with
    // MaterialParams::hashName, and loads no texture here.
    if (const char* id = TiXmlExt::attributeText(&element, "id"))
    {
        texture.id = id;
        texture.idKey = MaterialParams::hashName(texture.id);
    }
    else if (const char* src = TiXmlExt::attributeText(&element, "src"))
    {
        // The path is resolved against this material's own name before the texture is loaded.
        const std::string path = makeAbsoluteResourcePath(src, getName().text);
        texture.textureInst = TextureMan::instance()->loadResource(path)->createInst();
    }
    else
    {
        // Having neither attribute is logged but does not stop the load; the sampler keeps a
        // texture entry with no id and no instance, and the settings below are still read.
        ORB_LOG_ERROR("MaterialXml::MaterialXml: can't read texture for material %s", getName().text.c_str());
    }

    // Once the element is present, both directions are read; without it both keep their initial
    // modes. The filter element works the same way for its three settings.
    if (const TiXmlElement* address = element.FirstChildElement("address"))
    {
        texture.addressU = readKeyword(*address, "u", AddressModes);
        texture.addressV = readKeyword(*address, "v", AddressModes);
    }
    if (const TiXmlElement* filter = element.FirstChildElement("filter"))
    {
        texture.minFilter = readKeyword(*filter, "min", Filters);
        // The magnification filter is spelled "max" in the XML.
        texture.magFilter = readKeyword(*filter, "max", Filters);
        texture.mipFilter = readKeyword(*filter, "mip", MipFilters);
    }
    if (const TiXmlElement* bias = element.FirstChildElement("framebias"))
        texture.frameBias = TiXmlExt::readAttrChecked<unsigned>(bias, "bias");
}

void MaterialXml::readAlphaBlend(const TiXmlElement& element)
{
    alphaBlend_.enabled = TiXmlExt::readAttrChecked<bool>(&element, "enabled");
    // A disabled blend may leave out its factors, since they are not read.
    if (!alphaBlend_.enabled)
        return;
    alphaBlend_.srcFactor = readKeyword(element, "srcfactor", BlendFactors);
    alphaBlend_.destFactor = readKeyword(element, "destfactor", BlendFactors);
    // One of the two alpha attributes is enough to have both read, so they belong in the file as a
    // pair. With neither, the alpha factors keep their initial values.
    if (TiXmlExt::attributeText(&element, "alpha_srcfactor") || TiXmlExt::attributeText(&element, "alpha_destfactor"))
    {
        alphaBlend_.alphaSrcFactor = readKeyword(element, "alpha_srcfactor", BlendFactors);
        alphaBlend_.alphaDestFactor = readKeyword(element, "alpha_destfactor", BlendFactors);
    }
}

void MaterialXml::forEachOwnTexture(const std::function<void(const TextureInst&)>& visitor) const
{
    // Passes over samplers without a texture and textures given by id, since readTexture creates
    // an instance for src alone.
    for (const auto& [stage, sampler] : samplers_)
        if (sampler.texture && sampler.texture->textureInst)
            visitor(*sampler.texture->textureInst);
}

int MaterialXml::getRenderQueueKind() const
{
    // This flag wins over blending: a material with both gives 3. Otherwise blending gives 2 and
    // no blending gives 1.
    if (afterTranslucent_)
        return 3;
    return alphaBlend_.enabled ? 2 : 1;
}
