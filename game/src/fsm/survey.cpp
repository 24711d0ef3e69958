/*
 * Opens the survey's link when the survey edition quits. The opener is a replaceable function that
 * calls the desktop by default.
 */
#include "game/src/fsm/survey.h"

#include "fini/state_registration.h"
#include "platform/system/desktop_open.h"

#include <physfs.h>

#include <string>
#include <utility>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Survey> surveyRegistration;

void openOnDesktop(const std::string& path)
{
    // Whether the desktop could open it changes nothing for the game.
    Platform::openWithDesktop(path);
}

Survey::LinkOpener& linkOpener()
{
    // Built on first use, so it exists whenever it is asked for.
    static Survey::LinkOpener opener = openOnDesktop;
    return opener;
}
}

void Survey::setLinkOpener(LinkOpener opener)
{
    linkOpener() = opener ? std::move(opener) : LinkOpener(openOnDesktop);
}

void Survey::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Survey, FsmEvents::Quit>(desc);
}

Fini::Result Survey::react(const FsmEvents::Quit&)
{
    if (ancestor<Root>().getConfig().edition_ == Edition::Survey)
    {
        // The base directory ends in a separator, so the file name follows directly; without one
        // the path is relative.
        const char* baseDir = PHYSFS_getBaseDir();
        linkOpener()(std::string(baseDir ? baseDir : "") + linkFile);
    }
    return Fini::Result::unhandled();
}
}
