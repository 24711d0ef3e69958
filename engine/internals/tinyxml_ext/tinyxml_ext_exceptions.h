#pragma once

#include <string>

namespace TiXmlExt
{
// Thrown for errors found in loaded data; the base of the required readers' exceptions.
class Exception
{
public:
    virtual ~Exception() = default;
};

// An element lacks a required attribute, or its text does not convert.
class AttributeException : public Exception
{
public:
    AttributeException(std::string elementName, std::string attrName)
        : elementName(std::move(elementName)), attrName(std::move(attrName))
    {
    }

    std::string elementName;
    std::string attrName;
};

// An element lacks a required child element.
class ElementException : public Exception
{
public:
    ElementException(std::string elementName, std::string childName)
        : elementName(std::move(elementName)), childName(std::move(childName))
    {
    }

    std::string elementName;
    std::string childName;
};

// What the exception names, for messages: the attribute or element, or the
// exception's class.
std::string describe(const Exception& error);
}
