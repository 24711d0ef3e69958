/*
 * Reads values back out of an XML tree by moving a cursor, xmlCurrent_, along sibling elements.
 * The value overloads go through loadValue, which checks the element's type name, takes its text
 * and steps on; numeric text is then parsed strictly. Values must therefore be asked for in the
 * order in which they lie in the tree. A nested object moves the cursor down into its own element
 * while its serialize call runs, and the cursor then goes on behind that element.
 */
#include "engine/internals/serialize/serialize_archive_xml_loading.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/wide_text.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <charconv>
#include <cstring>

namespace
{
// The whole text as a number of type T; anything else is damaged data.
template <class T>
T parseNumber(const std::string& text, const char* typeName)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Both tests are needed: from_chars reads "12x" as 12 without an error but stops before the
    // end, while an empty text or a number too large for T sets ec. It accepts no leading space or
    // plus sign, and no minus sign for an unsigned T.
    if (result.ec != std::errc() || result.ptr != end)
    {
        ORB_LOG_ERROR("Serialize: can't read '%s' as %s", text.c_str(), typeName);
        throw TiXmlExt::Exception();
    }
    return value;
}
}

// A null archiveElement, like one without children, leaves the cursor null: maxValuesLeft() is
// then 0 and asking for a value is a versioning error.
SerializeArchiveXmlLoading::SerializeArchiveXmlLoading(TiXmlElement* archiveElement)
    : xmlCurrent_(archiveElement ? archiveElement->FirstChildElement() : nullptr)
{
}

// Counts the siblings from the cursor on, at the present nesting level only: a nested object
// counts as one, however much it holds. The list is walked anew on each call.
std::uint64_t SerializeArchiveXmlLoading::maxValuesLeft() const
{
    std::uint64_t count = 0;
    for (const TiXmlElement* element = xmlCurrent_; element; element = element->NextSiblingElement())
        ++count;
    return count;
}

std::string SerializeArchiveXmlLoading::loadValue(const char* typeName)
{
    ORB_CHECK(xmlCurrent_);
    if (!xmlCurrent_)
    {
        ORB_LOG_ERROR("Serialize: versioning error. Absent element in loaded data");
        throw TiXmlExt::Exception();
    }
    // The name must match exactly, case included. When this throws, the cursor still stands on the
    // offending element.
    if (std::strcmp(xmlCurrent_->Value(), typeName) != 0)
    {
        ORB_LOG_ERROR("Serialize: versioning error. Unexpected type '%s' (expecting '%s')", xmlCurrent_->Value(),
                      typeName);
        throw TiXmlExt::Exception();
    }
    std::string text = TiXmlExt::readAttrChecked<std::string>(xmlCurrent_, "value");
    xmlCurrent_ = xmlCurrent_->NextSiblingElement();
    return text;
}

template <class T>
SerializeArchive& SerializeArchiveXmlLoading::loadNumber(const char* typeName, T& value)
{
    // When the text is no valid T, the exception leaves value as it was, but loadValue has already
    // moved the cursor past the element.
    value = parseNumber<T>(loadValue(typeName), typeName);
    return *this;
}

// The text "300" loads into a std::uint8_t as 44 (300 - 256) and "200" into a std::int8_t as -56,
// where loadNumber would refuse both. Text outside the 32-bit range is still an error.
template <class T>
SerializeArchive& SerializeArchiveXmlLoading::loadByte(const char* typeName, T& value)
{
    // Bytes are read as 32-bit numbers and keep their low eight bits.
    value = static_cast<T>(parseNumber<std::int32_t>(loadValue(typeName), typeName));
    return *this;
}

SerializeArchive& SerializeArchiveXmlLoading::operator%(Serializable& object)
{
    ORB_CHECK(xmlCurrent_);
    if (!xmlCurrent_)
    {
        ORB_LOG_ERROR("Serialize: versioning error. element absent");
        throw TiXmlExt::Exception();
    }
    if (std::strcmp(xmlCurrent_->Value(), "serializable") != 0)
    {
        ORB_LOG_ERROR("Serialize: versioning error. Types differs for element in loaded data");
        throw TiXmlExt::Exception();
    }
    // Remembered before going down, because afterwards the cursor stands somewhere among the
    // children or is null. It also lets an object leave trailing children unread without upsetting
    // the values that follow it.
    TiXmlElement* next = xmlCurrent_->NextSiblingElement();
    // Null for an element without children: an object that reads nothing gets through, one that
    // asks for a value gets the versioning error.
    xmlCurrent_ = xmlCurrent_->FirstChildElement();
    object.serialize(*this);
    xmlCurrent_ = next;
    return *this;
}

SerializeArchive& SerializeArchiveXmlLoading::operator%(std::wstring& value)
{
    value = WideText::fromUtf8(loadValue("wstring"));
    return *this;
}

SerializeArchive& SerializeArchiveXmlLoading::operator%(std::string& value)
{
    value = loadValue("string");
    return *this;
}

SerializeArchive& SerializeArchiveXmlLoading::operator%(double& value)
{
    return loadNumber("double", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(float& value)
{
    return loadNumber("float", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::uint64_t& value)
{
    return loadNumber("uint64", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::int64_t& value)
{
    return loadNumber("int64", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::uint32_t& value)
{
    return loadNumber("uint", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::int32_t& value)
{
    return loadNumber("int", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::uint16_t& value)
{
    return loadNumber("uint16", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::int16_t& value)
{
    return loadNumber("int16", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::uint8_t& value)
{
    return loadByte("uint8", value);
}
SerializeArchive& SerializeArchiveXmlLoading::operator%(std::int8_t& value)
{
    return loadByte("int8", value);
}

SerializeArchive& SerializeArchiveXmlLoading::operator%(bool& value)
{
    const std::string str = loadValue("bool");
    // Only the exact text "1" gives true; other text loads as false, and the check below then
    // expects "0".
    value = str == "1";
    if (!value)
        ORB_CHECK(str == "0");
    return *this;
}

// Passes one element whatever its type, a nested object together with all it holds. At the end of
// the list the cursor stays null.
void SerializeArchiveXmlLoading::skip()
{
    ORB_CHECK(xmlCurrent_);
    if (xmlCurrent_)
        xmlCurrent_ = xmlCurrent_->NextSiblingElement();
}
