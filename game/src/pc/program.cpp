/*
 * Runs the game from start-up to exit status and turns every refusal and each caught exception
 * into a message box. The services live outside the try block, so the handlers can still ask them
 * whether logging works, and they are stopped only when the function returns, after the message
 * was shown.
 */
#include "game/src/pc/program.h"

#include "game/src/pc/main_loop.h"
#include "game/src/fsm/root_base.h"

#include "engine/internals/logger/logger.h"
#include "platform/system/message_box.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <exception>
#include <optional>
#include <string>

namespace
{
// The log keeps the bare message; the player is shown a friendlier text.
void reportFatalError(const ProgramServices& services, const std::string& message, const std::string& shown)
{
    // A failure before the start-up options exist, such as in the file system or the lock, is only
    // shown.
    if (services.canLog())
        ORB_LOG_ERROR("Exception!!! %s", message.c_str());
    Platform::showErrorMessage("Error", shown);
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
        // Saving comes after the loop but while the services still run. A failed save is shown,
        // yet the run still counts as ended normally.
        const std::optional<std::string> failure = services.root() ? services.root()->saveAtClosing() : std::nullopt;
        if (failure)
            Platform::showErrorMessage("Error", *failure);
        return static_cast<int>(ExitStatus::Ended);
    }
    catch (int code)
    {
        // A thrown 7 is logged as "code 7" and shown as "The game stopped on a fatal error (code
        // 7).".
        const std::string message = "code " + std::to_string(code);
        reportFatalError(services, message, "The game stopped on a fatal error (" + message + ").");
    }
    catch (const TiXmlExt::Exception& error)
    {
        const std::string message = TiXmlExt::describe(error);
        reportFatalError(services, message, "The game stopped on damaged data: " + message + ".");
    }
    catch (const std::exception& error)
    {
        reportFatalError(services, error.what(), std::string("The game stopped on a fatal error: ") + error.what());
    }
    return static_cast<int>(ExitStatus::FatalError);
}
