#pragma once

#include "engine/internals/animation/animation.h"
#include "engine/internals/engine/zoom_value.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"

#include <string>

class TiXmlElement;

// Readers of the ".anim" format: key animations ("keys") and constant
// animations ("const"), also used for the inline members of ".animset"
// files. They return null (logged) for data they cannot read; a key without
// its required "time" throws the XML reader's AttributeException.
AnimationPtr loadKeysAnimationFromXml(const TiXmlElement* element, const std::string& path);
AnimationPtr loadConstAnimationFromXml(const TiXmlElement* element, const std::string& path);

// A value of T from its text; throws boost::bad_lexical_cast (after logging
// for vectors and zooms) when the text does not read.
template <class T>
T parseStringValue(const char* text);

template <>
float parseStringValue<float>(const char* text);
template <>
Vector2 parseStringValue<Vector2>(const char* text);
template <>
Vector3 parseStringValue<Vector3>(const char* text);
template <>
Vector4 parseStringValue<Vector4>(const char* text);
template <>
ZoomValue parseStringValue<ZoomValue>(const char* text);
