#pragma once

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/text_layout.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdint>
#include <optional>
#include <string>

// Values of widget elements: a number that is there but does not convert
// fails the load instead of quietly becoming a default.
namespace Gui::LayoutAttributes
{
// Layouts give angles in degrees.
inline constexpr float kRadiansPerDegree = 0.017453292f;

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

// "left", "center", "right" (case included); anything else throws ExceptionXml_BadValueFormat.
TextAlignHor horizontalAlignment(const std::string& word);
// "top", "center", "bottom"; anything else throws ExceptionXml_BadValueFormat.
TextAlignVert verticalAlignment(const std::string& word);

// Up to eight hexadecimal digits, ARGB; the fallback when none can be read.
// The colour texts default to when a layout gives none.
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
std::uint32_t colourOr(const char* text, std::uint32_t fallback);
}
