/*
 * Turns a GUI exception into one line of text: the readable name of its actual type, followed by
 * the path, element or attribute it carries.
 */
#include "engine/internals/engine/gui/gui_exceptions.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace Gui
{
std::string describe(const Exception& error)
{
    // Through a reference to a polymorphic class, typeid gives the thrown type, not the base.
    std::string text = boost::core::demangle(typeid(error).name());
    const auto quoted = [&text](const std::string& what) { text += " \"" + what + "\""; };
    // The first matching type decides what is added, and a type not listed gives its name alone. A
    // missing attribute reads like: "src" of <view>.
    if (const auto* file = dynamic_cast<const ExceptionFileReadError*>(&error))
        quoted(file->path);
    else if (const auto* xml = dynamic_cast<const ExceptionXml_InvalidXml*>(&error))
        quoted(xml->path);
    else if (const auto* root = dynamic_cast<const ExceptionXml_InvalidRootElement*>(&error))
        quoted(root->path);
    else if (const auto* element = dynamic_cast<const ExceptionXml_RequiredElementMissing*>(&error))
        text += " <" + element->name + "> in <" + element->context + ">";
    else if (const auto* attribute = dynamic_cast<const ExceptionXml_RequiredAttributeMissing*>(&error))
        text += " \"" + attribute->name + "\" of <" + attribute->context + ">";
    else if (const auto* templatePath = dynamic_cast<const ExceptionXml_InvalidTemplatePath*>(&error))
        quoted(templatePath->text);
    else if (const auto* recursive = dynamic_cast<const ExceptionXml_RecursiveReference*>(&error))
        quoted(recursive->path);
    return text;
}
}
