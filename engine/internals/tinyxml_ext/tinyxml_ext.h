#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <string_view>

// Checked reading of TinyXML documents. Missing required data is logged at
// the error level and thrown as a TiXmlExt::Exception for the loader to catch.
namespace TiXmlExt
{
// Converts an attribute's text; returns false (after logging) when it does
// not convert, leaving out untouched. Other areas add specialisations for
// their own enumerations.
template <class T>
bool convert(const char* text, T& out);

template <>
bool convert<float>(const char* text, float& out);
template <>
bool convert<int>(const char* text, int& out);
template <>
bool convert<unsigned int>(const char* text, unsigned int& out);
template <>
bool convert<std::string>(const char* text, std::string& out);
// True for a first character of 1, t, T, y or Y.
template <>
bool convert<bool>(const char* text, bool& out);

// "<" + value + ">" of every node from the outermost ancestor down to node.
std::string getElementPath(const TiXmlNode* node);

// The attribute's text, or null when absent (a null name is a failed check).
const char* attributeText(const TiXmlElement* element, const char* attrName);
// The attribute's text; logs and throws AttributeException when absent.
const char* attributeTextChecked(const TiXmlElement* element, const char* attrName);
// Thrown after a present attribute failed to convert.
[[noreturn]] void throwBadAttribute(const TiXmlElement* element, const char* attrName);

// The attribute converted to T, or defaultValue when it is absent or does not convert.
template <class T>
T readAttr(const TiXmlElement* element, const char* attrName, const T& defaultValue)
{
    const char* text = attributeText(element, attrName);
    if (!text)
        return defaultValue;
    T value = defaultValue;
    return convert<T>(text, value) ? value : defaultValue;
}

// The attribute converted to T; throws AttributeException when it is absent
// or does not convert.
template <class T>
T readAttrChecked(const TiXmlElement* element, const char* attrName)
{
    const char* text = attributeTextChecked(element, attrName);
    T value{};
    if (!convert<T>(text, value))
        throwBadAttribute(element, attrName);
    return value;
}

template <class T>
T readAttrChecked(const TiXmlElement& element, const char* attrName)
{
    return readAttrChecked<T>(&element, attrName);
}

// No file of the game holds a number beyond this: one that does is damage,
// which would put what it places far off screen or make a time endless.
inline constexpr float plausibleMagnitude = 1e6f;

// The checked number readers log one line with the element's path and throw
// AttributeException when the attribute is absent, does not convert or is
// out of what the reader allows.
// A finite float within plus or minus bound.
float readFloatChecked(const TiXmlElement* element, const char* attrName, float bound = plausibleMagnitude);
inline float readFloatChecked(const TiXmlElement& element, const char* attrName, float bound = plausibleMagnitude)
{
    return readFloatChecked(&element, attrName, bound);
}
// A whole number within plus or minus bound.
int readIntChecked(const TiXmlElement& element, const char* attrName, int bound = int(plausibleMagnitude));
// The attributes "x", "y" and "z", each read as readFloatChecked reads it.
Vector3 readPositionChecked(const TiXmlElement* element);
inline Vector3 readPositionChecked(const TiXmlElement& element)
{
    return readPositionChecked(&element);
}
// Any finite float.
float readFiniteAttrChecked(const TiXmlElement& element, const char* attrName);
// defaultValue when absent or when it does not convert, as readAttr; refused when not finite.
float readFiniteAttr(const TiXmlElement& element, const char* attrName, float defaultValue);
// A finite float above 0: for speeds, and for times a step divides by.
float readPositiveAttrChecked(const TiXmlElement& element, const char* attrName);

// The first child element with that tag; logs and throws ElementException when there is none.
const TiXmlElement* getFirstChildChecked(const TiXmlElement* element, const char* childName);
TiXmlElement* getFirstChildChecked(TiXmlElement* element, const char* childName);
// The same for walking a document whose shape is required throughout.
inline const TiXmlElement& getFirstChildChecked(const TiXmlElement& element, const char* childName)
{
    return *getFirstChildChecked(&element, childName);
}

// Parses text that need not end with a terminator; false on a parse error
// (the document holds the parser's description).
bool parseDocument(TiXmlDocument& document, std::string_view text);

// A document parsed from a file of the virtual file system, or null (logged).
std::unique_ptr<TiXmlDocument> loadDocumentFromFile(const char* path);

// Appends a new element with that tag as parent's last child.
TiXmlElement* addChildElement(TiXmlNode* parent, const char* name);

// The required float attributes "x", "y" and "z".
Vector3 readVector3(const TiXmlElement* element);
// The required float attributes "r", "g", "b" and "a".
Vector4 readColor(const TiXmlElement* element);

// The number of child elements with that tag.
int countChildElements(const TiXmlElement* element, const char* name);
}
