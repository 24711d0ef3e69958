/*
 * Builds key and constant animations from XML elements. The type attribute picks a C++ value type,
 * and loadKeys or loadConst then reads the values through parseValue, which either parses floats
 * or loads a texture. A malformed value travels up to those two as boost::bad_lexical_cast, where
 * it is logged and becomes a null animation. The path handed down through the calls is the base
 * for relative picture paths.
 */
#include "engine/internals/engine/animation_reader.h"

#include "engine/internals/animation/animation_constant.h"
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/engine/animation_texture_value.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine/zoom_value.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/lexical_cast.hpp>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace
{
// Gives the names of a value type for log messages and, for types made of several floats, the
// number of tokens parseTokens must find. The primary template has no definition, so using a type
// without a specialization fails to compile.
template <class T>
struct ValueFormat;

template <>
struct ValueFormat<float>
{
    static constexpr const char* keysName = "Float";
};
template <>
struct ValueFormat<Vector2>
{
    static constexpr const char* keysName = "Vector2";
    static constexpr const char* typeName = "Vector2";
    static constexpr std::size_t tokens = 2;
};
template <>
struct ValueFormat<Vector3>
{
    static constexpr const char* keysName = "Vector3";
    static constexpr const char* typeName = "Vector3";
    static constexpr std::size_t tokens = 3;
};
template <>
struct ValueFormat<Vector4>
{
    static constexpr const char* keysName = "Vector4";
    static constexpr const char* typeName = "Vector4";
    static constexpr std::size_t tokens = 4;
};
template <>
struct ValueFormat<ZoomValue>
{
    static constexpr const char* keysName = "Zoom";
    static constexpr const char* typeName = "ZoomValue";
    static constexpr std::size_t tokens = 5;
};
template <>
struct ValueFormat<TextureInstPtr>
{
    static constexpr const char* keysName = "Picture";
};

// The first count space-separated tokens of text as floats; later ones are
// ignored.
template <class T>
std::array<float, ValueFormat<T>::tokens> parseTokens(const char* text)
{
    using Format = ValueFormat<T>;
    std::array<float, Format::tokens> values{};
    // Null text becomes an empty view, so an element without text ends in the "not enough tokens"
    // error below.
    std::string_view rest = text ? text : "";
    std::size_t found = 0;
    while (found < Format::tokens)
    {
        // Only the space character separates tokens. A tab or line break stays inside a token and
        // makes the cast throw.
        const std::size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            break;
        rest.remove_prefix(begin);
        // The last token has no space after it, so find gives npos and the length of the rest is
        // used. For "1 25" the first token ends at 1; the rest is then "25", and its end is 2.
        const std::size_t end = std::min(rest.find(' '), rest.size());
        try
        {
            values[found++] = boost::lexical_cast<float>(std::string(rest.substr(0, end)));
        }
        catch (const boost::bad_lexical_cast&)
        {
            ORB_LOG_ERROR("parseStringValue<%s>(): wrong float value in one of tokens!", Format::typeName);
            // Passed on after logging, so that loadKeys and loadConst can drop the animation as a
            // whole.
            throw;
        }
        rest.remove_prefix(end);
    }
    if (found < Format::tokens)
    {
        // ZoomValue is the one format here with five tokens, so the count is enough to pick its
        // message.
        if constexpr (Format::tokens == 5)
            ORB_LOG_ERROR("parseStringValue<ZoomValue>(): not enough tokens for ZoomValue! (5 floats expected)");
        else
            ORB_LOG_ERROR("parseStringValue<%s>(): not enough tokens for %s!", Format::typeName, Format::typeName);
        throw boost::bad_lexical_cast();
    }
    return values;
}

// Each call makes a new instance of the texture, which itself comes from TextureMan. Missing text
// throws the same exception as a malformed number, so callers need a single handler.
TextureInstPtr loadPicture(const char* text, const std::string& path)
{
    if (!text)
        throw boost::bad_lexical_cast();
    const boost::intrusive_ptr<Texture> texture =
        TextureMan::instance()->loadResource(makeAbsoluteResourcePath(text, path));
    return texture->createInst();
}

template <class T>
T parseValue(const char* text, const std::string& path)
{
    // The choice is made at compile time: the branch not taken is not instantiated, so no
    // parseStringValue for pictures has to exist.
    if constexpr (std::is_same_v<T, TextureInstPtr>)
        return loadPicture(text, path);
    else
        return parseStringValue<T>(text);
}

// Zoom keys use one interpolator whatever name the file gives. As a non-template, this overload is
// preferred to the template below.
void changeAnimInterpolator(const char*, AnimationKeys<ZoomValue>& keys)
{
    keys.setInterpolator(AnimationKeysInterpolatorLinear2dZoom::instance());
}

// Pictures switch from key to key without blending, so the name is ignored here too.
void changeAnimInterpolator(const char*, AnimationKeys<TextureInstPtr>& keys)
{
    keys.setInterpolator(AnimationKeysInterpolatorConst<TextureInstPtr>::instance());
}

template <class T>
void changeAnimInterpolator(const char* name, AnimationKeys<T>& keys)
{
    if (std::strcmp(name, "catmull-rom") == 0)
        keys.setInterpolator(AnimationKeysInterpolatorCatmullRom<T>::instance());
    else if (std::strcmp(name, "const") == 0)
        keys.setInterpolator(AnimationKeysInterpolatorConst<T>::instance());
    else
    {
        // Both "linear" and unknown names end up here; only the unknown ones are logged.
        if (std::strcmp(name, "linear") != 0)
            ORB_LOG_ERROR("Unrecognized animation interpolator type: \"%s\"; using linear", name);
        keys.setInterpolator(AnimationKeysInterpolatorLinear<T>::instance());
    }
}

// Reads the keys of one value type. Keys with "relative_time" follow the
// previous one; others are inserted at their "time" ("vector2" keys only
// ever follow).
template <class Keys>
AnimationPtr loadKeys(const TiXmlElement* values, bool cyclic, const char* interp, const std::string& path)
{
    using T = typename Keys::ValueType;
    // Owned from the start, so the keys read so far are freed when a later one throws.
    boost::intrusive_ptr<Keys> keys = new Keys;
    keys->setCyclic(cyclic);
    changeAnimInterpolator(interp, *keys);
    try
    {
        for (const TiXmlElement* key = values->FirstChildElement("key"); key; key = key->NextSiblingElement("key"))
        {
            const bool fictive = TiXmlExt::readAttr<bool>(key, "fictive", false);
            // For Vector2 the "time" attribute is not read: a key without "relative_time" gets a
            // step of 0.
            if (std::is_same_v<T, Vector2> || TiXmlExt::attributeText(key, "relative_time"))
            {
                const float step = TiXmlExt::readAttr<float>(key, "relative_time", 0.0f);
                keys->appendKey(parseValue<T>(key->GetText(), path), step, fictive);
            }
            else
            {
                const float time = TiXmlExt::readAttrChecked<float>(key, "time");
                keys->insertKey(parseValue<T>(key->GetText(), path), time, fictive);
            }
        }
        // An animation is evaluated through its keys: none is no animation.
        if (keys->getNumKeys() == 0)
            throw boost::bad_lexical_cast();
    }
    catch (const boost::bad_lexical_cast&)
    {
        // A single bad key discards the whole animation, not just that key.
        ORB_LOG_ERROR("loadKeys%sAnimationFromXml() failed - bad value format!", ValueFormat<T>::keysName);
        return nullptr;
    }
    return keys;
}

template <class T>
AnimationPtr loadConst(const char* text, const std::string& path)
{
    try
    {
        return new AnimationConstant<T>(parseValue<T>(text, path));
    }
    catch (const boost::bad_lexical_cast&)
    {
        ORB_LOG_ERROR("loadConstAnimationFromXml() failed - bad value format!");
        return nullptr;
    }
}
} // namespace

template <>
float parseStringValue<float>(const char* text)
{
    // The whole text must be one number: unlike in parseTokens, a space before or after it makes
    // the cast fail.
    const char* str = text;
    ORB_CHECK(str);
    if (!str)
        throw boost::bad_lexical_cast();
    return boost::lexical_cast<float>(str);
}

template <>
Vector2 parseStringValue<Vector2>(const char* text)
{
    const auto v = parseTokens<Vector2>(text);
    return {v[0], v[1]};
}

template <>
Vector3 parseStringValue<Vector3>(const char* text)
{
    const auto v = parseTokens<Vector3>(text);
    return {v[0], v[1], v[2]};
}

template <>
Vector4 parseStringValue<Vector4>(const char* text)
{
    const auto v = parseTokens<Vector4>(text);
    return {v[0], v[1], v[2], v[3]};
}

template <>
ZoomValue parseStringValue<ZoomValue>(const char* text)
{
    // The first two tokens fill the first vector, the next two the second, and the fifth is the
    // scalar: "1 2 3 4 5" gives {1, 2}, {3, 4} and 5.
    const auto v = parseTokens<ZoomValue>(text);
    return ZoomValue({v[0], v[1]}, {v[2], v[3]}, v[4]);
}

AnimationPtr loadKeysAnimationFromXml(const TiXmlElement* element, const std::string& path)
{
    // The type is used twice: as the name of the child element that holds the keys, and below to
    // pick the value type.
    const char* type = TiXmlExt::attributeText(element, "type");
    if (!type)
    {
        ORB_LOG_ERROR("loadKeysAnimationFromXml(): type attribute not found!");
        return nullptr;
    }
    const TiXmlElement* values = element->FirstChildElement(type);
    if (!values)
    {
        ORB_LOG_ERROR("loadKeysAnimationFromXml(): <%s> element not found!", type);
        return nullptr;
    }
    const TiXmlElement* cyclicElement = element->FirstChildElement("cyclic");
    // Cyclic needs a <cyclic> child whose value is exactly 1; a missing element or any other
    // number means not cyclic.
    const bool cyclic = cyclicElement && TiXmlExt::readAttr<int>(cyclicElement, "value", 0) == 1;
    const std::string interp = TiXmlExt::readAttr<std::string>(element, "interp", "linear");
    // The names are matched exactly, including case. An unknown one gives null without a message
    // from here.
    const std::string_view kind = type;
    if (kind == "float")
        return loadKeys<AnimationKeysFloat>(values, cyclic, interp.c_str(), path);
    if (kind == "vector2")
        return loadKeys<AnimationKeysVector2>(values, cyclic, interp.c_str(), path);
    if (kind == "vector3")
        return loadKeys<AnimationKeysVector3>(values, cyclic, interp.c_str(), path);
    if (kind == "vector4")
        return loadKeys<AnimationKeysVector4>(values, cyclic, interp.c_str(), path);
    if (kind == "zoom")
        return loadKeys<AnimationKeys<ZoomValue>>(values, cyclic, interp.c_str(), path);
    if (kind == "picture")
        return loadKeys<AnimationKeysPicture>(values, cyclic, interp.c_str(), path);
    return nullptr;
}

AnimationPtr loadConstAnimationFromXml(const TiXmlElement* element, const std::string& path)
{
    const char* type = TiXmlExt::attributeText(element, "type");
    if (!type)
    {
        ORB_LOG_ERROR("loadConstAnimationFromXml(): type attribute not found!");
        return nullptr;
    }
    // The value is the text of the element itself; there is no child named after the type as there
    // is for keys.
    const char* text = element->GetText();
    if (!text)
    {
        ORB_LOG_ERROR("loadConstAnimationFromXml(): <%s> element has no text inside!", element->Value());
        return nullptr;
    }
    // Constants come in four kinds. The "vector4" and "zoom" kinds that key animations accept give
    // null here.
    const std::string_view kind = type;
    if (kind == "float")
        return loadConst<float>(text, path);
    if (kind == "vector2")
        return loadConst<Vector2>(text, path);
    if (kind == "vector3")
        return loadConst<Vector3>(text, path);
    if (kind == "picture")
        return loadConst<TextureInstPtr>(text, path);
    return nullptr;
}
