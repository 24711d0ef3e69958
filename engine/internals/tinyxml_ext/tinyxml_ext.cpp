/*
 * Turns the text of XML attributes into typed values and loads documents. attributeText finds the
 * text and convert makes a value of it; the checked number readers add their own rules, such as
 * finite, positive or within a bound. An absent name or a number that breaks a rule logs a line
 * with the path from getElementPath and then throws an exception holding the names, which describe
 * can put into words. Loading goes through parseDocument, which also serves text already in
 * memory.
 */
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <boost/lexical_cast.hpp>
#include <typeinfo>

#include <charconv>
#include <cmath>
#include <vector>

namespace TiXmlExt
{
namespace
{
template <class T>
bool lexicalConvert(const char* text, T& out, const char* typeName)
{
    try
    {
        // The cast throws before the assignment, so out keeps its old value when the text is
        // refused.
        out = boost::lexical_cast<T>(text);
        return true;
    }
    catch (const boost::bad_lexical_cast&)
    {
        ORB_LOG_ERROR("Bad lexical cast '%s' -> '%s'", text, typeName);
        return false;
    }
}

// A plain decimal, what data files mostly hold, read without the stream the
// cast goes through; both round to the nearest float. Anything else (signs,
// exponents, words, numbers out of range) is left to the cast.
bool readPlainDecimal(const char* text, float& out)
{
    // A minus may lead: "-2.5" is read here, while "+1.5" has no digit at the start and goes to
    // the cast.
    const char* end = text + (*text == '-' ? 1 : 0);
    const char* digits = end;
    while (*end >= '0' && *end <= '9')
        ++end;
    if (end == digits)
        return false;
    if (*end == '.')
    {
        const char* fraction = ++end;
        while (*end >= '0' && *end <= '9')
            ++end;
        if (end == fraction)
            return false;
    }
    if (*end != '\0')
        return false;
    // Parsed into a local so that out changes on success alone.
    float value = 0.0f;
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end)
        return false;
    out = value;
    return true;
}

const char* orUnnamed(const char* name)
{
    // Neither %s nor std::string may be given a null pointer.
    return name ? name : "";
}
}

template <>
bool convert<float>(const char* text, float& out)
{
    return readPlainDecimal(text, out) || lexicalConvert(text, out, "float");
}

template <>
bool convert<int>(const char* text, int& out)
{
    return lexicalConvert(text, out, "int");
}

template <>
bool convert<unsigned int>(const char* text, unsigned int& out)
{
    return lexicalConvert(text, out, "unsigned int");
}

template <>
bool convert<std::string>(const char* text, std::string& out)
{
    out = orUnnamed(text);
    return true;
}

template <>
bool convert<bool>(const char* text, bool& out)
{
    const char first = text ? text[0] : '\0';
    switch (first)
    {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        out = true;
        return true;
    case '0':
    case 'f':
    case 'F':
    case 'n':
    case 'N':
        out = false;
        return true;
    // Returns true, so the caller sees a converted false and not a failed conversion.
    default:
        ORB_LOG_ERROR("Bad bool value in XML attribute: \"%s\"! Defaulting to false.", orUnnamed(text));
        out = false;
        return true;
    }
}

std::string getElementPath(const TiXmlNode* node)
{
    // The walk goes from the node up to its root, so the chain is written out backwards: item,
    // config, document gives <><config><item>.
    std::vector<const TiXmlNode*> chain;
    for (; node; node = node->Parent())
        chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        path += '<';
        path += (*it)->ValueStr();
        path += '>';
    }
    return path;
}

const char* attributeText(const TiXmlElement* element, const char* attrName)
{
    ORB_CHECK(attrName);
    // ORB_CHECK reports a null name but execution goes on, so null is handled here like an absent
    // attribute.
    return attrName ? element->Attribute(attrName) : nullptr;
}

// Logs before throwing, since the exception holds just the names while the log has the whole path.
const char* attributeTextChecked(const TiXmlElement* element, const char* attrName)
{
    const char* text = attributeText(element, attrName);
    if (!text)
    {
        ORB_LOG_ERROR("%s: absent attribute \"%s\"", getElementPath(element).c_str(), orUnnamed(attrName));
        throw AttributeException(element->ValueStr(), orUnnamed(attrName));
    }
    return text;
}

// Writes no line itself; the refuse functions log the reason before they call it.
void throwBadAttribute(const TiXmlElement* element, const char* attrName)
{
    throw AttributeException(element->ValueStr(), orUnnamed(attrName));
}

namespace
{
// Doesn't return, which is why the checks that call it can go on to return the value without an
// else.
[[noreturn]] void refuseNumber(const TiXmlElement* element, const char* attrName, const char* what, double value)
{
    ORB_LOG_ERROR("%s: attribute \"%s\" is %s (%g)", getElementPath(element).c_str(), orUnnamed(attrName), what, value);
    throwBadAttribute(element, attrName);
}

[[noreturn]] void refuseBeyond(const TiXmlElement* element, const char* attrName, double bound, double value)
{
    ORB_LOG_ERROR("%s: attribute \"%s\" is beyond %g (%g)", getElementPath(element).c_str(), orUnnamed(attrName), bound,
                  value);
    throwBadAttribute(element, attrName);
}

float finiteOrRefused(const TiXmlElement& element, const char* attrName, float value)
{
    if (!std::isfinite(value))
        refuseNumber(&element, attrName, "not a finite number", value);
    return value;
}
}

float readFloatChecked(const TiXmlElement* element, const char* attrName, float bound)
{
    // Finiteness comes first because NaN compares false with the bound and would pass the test
    // below.
    const float value = finiteOrRefused(*element, attrName, readAttrChecked<float>(element, attrName));
    if (std::fabs(value) > bound)
        refuseBeyond(element, attrName, bound, value);
    return value;
}

int readIntChecked(const TiXmlElement& element, const char* attrName, int bound)
{
    const int value = readAttrChecked<int>(element, attrName);
    // Compares with both ends instead of taking the absolute value, which overflows for the
    // smallest int.
    if (value < -bound || value > bound)
        refuseBeyond(&element, attrName, bound, value);
    return value;
}

Vector3 readPositionChecked(const TiXmlElement* element)
{
    // Read into locals because the order of evaluating constructor arguments isn't fixed; this way
    // the first bad component in x, y, z order is the one reported.
    const float x = readFloatChecked(element, "x");
    const float y = readFloatChecked(element, "y");
    const float z = readFloatChecked(element, "z");
    return Vector3(x, y, z);
}

float readFiniteAttrChecked(const TiXmlElement& element, const char* attrName)
{
    return finiteOrRefused(element, attrName, readAttrChecked<float>(element, attrName));
}

float readFiniteAttr(const TiXmlElement& element, const char* attrName, float defaultValue)
{
    // The default goes through the same check, so it has to be finite too.
    return finiteOrRefused(element, attrName, readAttr<float>(&element, attrName, defaultValue));
}

float readPositiveAttrChecked(const TiXmlElement& element, const char* attrName)
{
    const float value = readAttrChecked<float>(element, attrName);
    // NaN > 0 is false, so the negated test refuses NaN along with 0 and the negatives; isfinite
    // is there for infinity.
    if (!(value > 0.0f && std::isfinite(value)))
        refuseNumber(&element, attrName, "not a finite number above 0", value);
    return value;
}

const TiXmlElement* getFirstChildChecked(const TiXmlElement* element, const char* childName)
{
    ORB_CHECK(childName);
    const TiXmlElement* child = childName ? element->FirstChildElement(childName) : nullptr;
    if (!child)
    {
        ORB_LOG_ERROR("%s: absent tag \"%s\"", getElementPath(element).c_str(), orUnnamed(childName));
        throw ElementException(element->ValueStr(), orUnnamed(childName));
    }
    return child;
}

TiXmlElement* getFirstChildChecked(TiXmlElement* element, const char* childName)
{
    // The cast to const picks the other overload; without it the call would recurse forever.
    // Casting back is allowed because the caller's element was not const.
    return const_cast<TiXmlElement*>(getFirstChildChecked(static_cast<const TiXmlElement*>(element), childName));
}

bool parseDocument(TiXmlDocument& document, std::string_view text)
{
    // After a multi-byte character cut by the end of the text the parser reads
    // up to three bytes past the terminator; the padding keeps them in the copy.
    std::string padded;
    padded.reserve(text.size() + 4);
    padded.append(text);
    padded.append(4, '\0');
    // Parse needs a terminated string, which a view doesn't promise; it also stops at the first
    // zero byte in the text.
    document.Parse(padded.c_str());
    return !document.Error();
}

std::unique_ptr<TiXmlDocument> loadDocumentFromFile(const char* path)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path);
    if (!text)
    {
        ORB_LOG_ERROR("TiXmlExt::loadDocumentFromFile(): Could not open file \"%s\"!", orUnnamed(path));
        return nullptr;
    }
    auto document = std::make_unique<TiXmlDocument>();
    if (!parseDocument(*document, text.get()))
    {
        ORB_LOG_ERROR("TiXmlExt::loadDocumentFromFile(): could not parse file \"%s\": %s", path, document->ErrorDesc());
        return nullptr;
    }
    return document;
}

TiXmlElement* addChildElement(TiXmlNode* parent, const char* name)
{
    // LinkEndChild takes ownership of the new element, so the caller must not delete the result.
    return parent->LinkEndChild(new TiXmlElement(orUnnamed(name)))->ToElement();
}

Vector3 readVector3(const TiXmlElement* element)
{
    const float x = readAttrChecked<float>(element, "x");
    const float y = readAttrChecked<float>(element, "y");
    const float z = readAttrChecked<float>(element, "z");
    return Vector3(x, y, z);
}

Vector4 readColor(const TiXmlElement* element)
{
    const float r = readAttrChecked<float>(element, "r");
    const float g = readAttrChecked<float>(element, "g");
    const float b = readAttrChecked<float>(element, "b");
    const float a = readAttrChecked<float>(element, "a");
    return Vector4(r, g, b, a);
}

int countChildElements(const TiXmlElement* element, const char* name)
{
    int count = 0;
    // Counts direct children alone; the same name deeper down is passed over.
    for (const TiXmlElement* child = element->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        ++count;
    return count;
}
}

std::string TiXmlExt::describe(const Exception& error)
{
    // The type at run time picks the wording: an absent count gives: attribute "count" of <item>.
    // A type that is neither of the two falls through to its demangled class name.
    if (const auto* attribute = dynamic_cast<const AttributeException*>(&error))
        return "attribute \"" + attribute->attrName + "\" of <" + attribute->elementName + ">";
    if (const auto* element = dynamic_cast<const ElementException*>(&error))
        return "element <" + element->childName + "> in <" + element->elementName + ">";
    return boost::core::demangle(typeid(error).name());
}
