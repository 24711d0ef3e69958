/*
 * Rethrows the exception being handled so that the catch clauses can sort it by type into a text.
 */
#include "game/src/fsm/script_binding/caught_exception.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <exception>

namespace ScriptBinding
{
std::string caughtExceptionText()
{
    try
    {
        // With no exception being handled, a bare throw ends in std::terminate, which the
        // catch-all cannot stop.
        throw;
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (const Gui::Exception& error)
    {
        return Gui::describe(error);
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
