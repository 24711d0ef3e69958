#include "program.h"

#include "main_loop.h"
#include "fsm/root_base.h"

#include "logger/logger.h"
#include "platform/system/message_box.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <exception>
#include <string>

namespace
{
void reportFatalError(const ProgramServices& services, const std::string& text)
{
    if (services.canLog())
        ORB_LOG(LogLevel::Emergency, "%s", text.c_str());
    Platform::showErrorMessage("Error", text);
}
}

int runProgram(const ProgramSetup& setup)
{
    ProgramServices services;
    try
    {
        if (const auto refusal = services.start(setup))
        {
            Platform::showErrorMessage("Error", refusal->message);
            return static_cast<int>(refusal->status);
        }
        MainLoop(services.root()).run();
        return static_cast<int>(ExitStatus::Ended);
    }
    catch (int code)
    {
        reportFatalError(services, "The game stopped on a fatal error (code " + std::to_string(code) + ").");
    }
    catch (const TiXmlExt::Exception& error)
    {
        reportFatalError(services, "The game stopped on damaged data: " + TiXmlExt::describe(error) + ".");
    }
    catch (const std::exception& error)
    {
        reportFatalError(services, std::string("The game stopped on a fatal error: ") + error.what());
    }
    return static_cast<int>(ExitStatus::FatalError);
}
