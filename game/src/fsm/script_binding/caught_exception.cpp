#include "fsm/script_binding/caught_exception.h"

#include "engine/gui/gui_exceptions.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <exception>
#include <typeinfo>

namespace ScriptBinding
{
namespace
{
std::string describe(const Gui::Exception& error)
{
    std::string text = boost::core::demangle(typeid(error).name());
    const auto quoted = [&text](const std::string& what) { text += " \"" + what + "\""; };
    if (const auto* file = dynamic_cast<const Gui::ExceptionFileReadError*>(&error))
        quoted(file->path);
    else if (const auto* xml = dynamic_cast<const Gui::ExceptionXml_InvalidXml*>(&error))
        quoted(xml->path);
    else if (const auto* root = dynamic_cast<const Gui::ExceptionXml_InvalidRootElement*>(&error))
        quoted(root->path);
    else if (const auto* element = dynamic_cast<const Gui::ExceptionXml_RequiredElementMissing*>(&error))
        text += " <" + element->name + "> in <" + element->context + ">";
    else if (const auto* attribute = dynamic_cast<const Gui::ExceptionXml_RequiredAttributeMissing*>(&error))
        text += " \"" + attribute->name + "\" of <" + attribute->context + ">";
    else if (const auto* templatePath = dynamic_cast<const Gui::ExceptionXml_InvalidTemplatePath*>(&error))
        quoted(templatePath->text);
    else if (const auto* recursive = dynamic_cast<const Gui::ExceptionXml_RecursiveReference*>(&error))
        quoted(recursive->path);
    return text;
}
}

std::string caughtExceptionText()
{
    try
    {
        throw;
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (const Gui::Exception& error)
    {
        return describe(error);
    }
    catch (const TiXmlExt::Exception& error)
    {
        return TiXmlExt::describe(error);
    }
    catch (...)
    {
        return "unknown C++ exception";
    }
}
}
