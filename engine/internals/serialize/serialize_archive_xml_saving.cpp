/*
 * Builds an XML tree by appending one child element per value to the element that xmlCurrent_
 * points at. The overloads turn their value into text and hand it to saveValue with the type name
 * that the loading archive compares against. A nested object redirects xmlCurrent_ to its own new
 * element while its serialize call runs, so the same overloads then write below it. Values land in
 * call order, which loading has to follow.
 */
#include "engine/internals/serialize/serialize_archive_xml_saving.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/wide_text.h"

#include <tinyxml.h>

#include <charconv>
#include <cstdio>

namespace
{
TiXmlElement* appendChild(TiXmlElement& parent, const char* name)
{
    // LinkEndChild takes ownership of the new element, so nothing is deleted here.
    TiXmlNode* child = parent.LinkEndChild(new TiXmlElement(name));
    ORB_CHECK(child);
    return child ? child->ToElement() : nullptr;
}
}

// The saving methods dereference this pointer without a test, so it must not be null and must stay
// valid while values are saved.
SerializeArchiveXmlSaving::SerializeArchiveXmlSaving(TiXmlElement* archiveElement) : xmlCurrent_(archiveElement) {}

SerializeArchive& SerializeArchiveXmlSaving::saveValue(const char* typeName, const std::string& text)
{
    if (TiXmlElement* child = appendChild(*xmlCurrent_, typeName))
        child->SetAttribute("value", text);
    return *this;
}

template <class T>
SerializeArchive& SerializeArchiveXmlSaving::saveInteger(const char* typeName, T value)
{
    // The longest 64-bit numbers, such as -9223372036854775808, take 20 characters, so the 23
    // offered to to_chars suffice. The last byte is held back for the terminator, which to_chars
    // does not write.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return saveValue(typeName, text);
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(Serializable& object)
{
    TiXmlElement* parent = xmlCurrent_;
    TiXmlElement* nested = appendChild(*parent, "serializable");
    if (!nested)
        return *this;
    // From here on the object's values become children of the new element; parent is put back
    // afterwards so that later values become its siblings.
    xmlCurrent_ = nested;
    object.serialize(*this);
    xmlCurrent_ = parent;
    return *this;
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(std::wstring& value)
{
    return saveValue("wstring", WideText::toUtf8(value));
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(std::string& value)
{
    return saveValue("string", value);
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(double& value)
{
    char text[32];
    // Seventeen significant digits bring a finite double back exactly. The longest text, such as
    // -1.2345678901234567e-308, has 24 characters and fits.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return saveValue("double", text);
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(float& value)
{
    char text[32];
    // Nine digits do the same for a float: 0.1f goes out as 0.100000001 and reads back as the same
    // float.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return saveValue("float", text);
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(std::uint64_t& value)
{
    return saveInteger("uint64", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::int64_t& value)
{
    return saveInteger("int64", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::uint32_t& value)
{
    return saveInteger("uint", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::int32_t& value)
{
    return saveInteger("int", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::uint16_t& value)
{
    return saveInteger("uint16", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::int16_t& value)
{
    return saveInteger("int16", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::uint8_t& value)
{
    return saveInteger("uint8", value);
}
SerializeArchive& SerializeArchiveXmlSaving::operator%(std::int8_t& value)
{
    return saveInteger("int8", value);
}

SerializeArchive& SerializeArchiveXmlSaving::operator%(bool& ref)
{
    ORB_CHECK((int(ref) == 0) || (int(ref) == 1));
    return saveValue("bool", int(ref) == 1 ? "1" : "0");
}
