#pragma once

#include "engine/gui/gui_exceptions.h"
#include "tinyxml_ext/tinyxml_ext.h"

#include <optional>

// Numbers of widget elements: a value that is there but does not convert
// fails the load instead of quietly becoming a default.
namespace Gui::LayoutAttributes
{
// Throws the reader's exception when absent, ExceptionXml_BadValueFormat when malformed.
template <class T>
T readRequired(const TiXmlElement& element, const char* name)
{
    const char* text = TiXmlExt::attributeTextChecked(&element, name);
    T value{};
    if (!TiXmlExt::convert<T>(text, value))
        throw ExceptionXml_BadValueFormat();
    return value;
}

template <class T>
std::optional<T> readOptional(const TiXmlElement& element, const char* name)
{
    if (!TiXmlExt::attributeText(&element, name))
        return std::nullopt;
    return readRequired<T>(element, name);
}
}
