/*
 * Turns a variable of the model into a double according to its stored type, with 0 as the answer
 * when there is no usable number.
 */
#include "game/src/gamecore/variable_number.h"

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/logger/logger.h"

#include <cstdlib>
#include <optional>

namespace Gamecore
{
double readNumberVariable(const Model& model, const std::string& name)
{
    const std::optional<VariableVal> value = model.getVariable(name);
    if (!value)
        return 0.0;
    switch (value->getType())
    {
    case VariableVal::VVT_Number:
        return value->getNumber();
    case VariableVal::VVT_String:
    {
        const std::string& text = value->getString();
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        // strtod skips blanks before a number but stops at those after it, so "12 " needs this
        // loop to pass as 12. "12abc" stops at the 'a' and ends in the error below.
        while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
            ++end;
        if (end != text.c_str() && end && *end == '\0')
            return number;
        ORB_LOG_ERROR("Variable '%s' holds '%s', not a number", name.c_str(), text.c_str());
        return 0.0;
    }
    default:
        ORB_LOG_ERROR("Variable '%s' is not a number", name.c_str());
        return 0.0;
    }
}
}
