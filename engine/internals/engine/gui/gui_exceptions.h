#pragma once

#include <string>

namespace Gui
{
// Errors of layout loading; thrown by value, caught by reference.
class Exception
{
public:
    virtual ~Exception() = default;
};

class ExceptionFileReadError : public Exception
{
public:
    explicit ExceptionFileReadError(std::string path) : path(std::move(path)) {}
    std::string path;
};

class ExceptionXml : public Exception
{
public:
    explicit ExceptionXml(int code) : code(code) {}
    int code;
};

class ExceptionXml_InvalidXml : public ExceptionXml
{
public:
    explicit ExceptionXml_InvalidXml(std::string path) : ExceptionXml(1), path(std::move(path)) {}
    std::string path;
};

class ExceptionXml_InvalidRootElement : public ExceptionXml
{
public:
    explicit ExceptionXml_InvalidRootElement(std::string path) : ExceptionXml(2), path(std::move(path)) {}
    std::string path;
};

class ExceptionXml_RequiredElementMissing : public ExceptionXml
{
public:
    ExceptionXml_RequiredElementMissing(std::string name, std::string context)
        : ExceptionXml(3), name(std::move(name)), context(std::move(context))
    {
    }
    std::string name;
    std::string context;
};

class ExceptionXml_RequiredAttributeMissing : public ExceptionXml
{
public:
    ExceptionXml_RequiredAttributeMissing(std::string name, std::string context)
        : ExceptionXml(4), name(std::move(name)), context(std::move(context))
    {
    }
    std::string name;
    std::string context;
};

class ExceptionXml_BadValueFormat : public ExceptionXml
{
public:
    ExceptionXml_BadValueFormat() : ExceptionXml(5) {}
};

class ExceptionXml_InvalidTemplatePath : public ExceptionXml
{
public:
    explicit ExceptionXml_InvalidTemplatePath(std::string text) : ExceptionXml(6), text(std::move(text)) {}
    std::string text;
};

// A layout, included or template file that is reached again while it is
// being loaded: loading it would never end.
class ExceptionXml_RecursiveReference : public ExceptionXml
{
public:
    explicit ExceptionXml_RecursiveReference(std::string path) : ExceptionXml(7), path(std::move(path)) {}
    std::string path;
};

// The exception's class and what it points at (a path or an element), for logs.
std::string describe(const Exception& error);
}
