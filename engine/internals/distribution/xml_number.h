#pragma once

#include <tinyxml.h>

#include <cstdio>

// Numbers written into particle layouts: floats with nine significant digits,
// so they read back exactly.
namespace XmlNumber
{
inline void set(TiXmlElement* element, const char* name, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    element->SetAttribute(name, text);
}

inline void set(TiXmlElement* element, const char* name, unsigned int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    element->SetAttribute(name, text);
}

inline void set(TiXmlElement* element, const char* name, int value)
{
    element->SetAttribute(name, value);
}
}
