/*
 * Registers three fake sections with their open and closed states, and keeps the one list of hook
 * lines that they share and the tests read.
 */
#include "game/src/fsm/hud/tests/fake_sections.h"

#include "fini/state_registration.h"

namespace FakeSections
{
namespace
{
const Fini::StateRegistration<SectionA> sectionA;
const Fini::StateRegistration<OpenA> openA;
const Fini::StateRegistration<ClosedA> closedA;
const Fini::StateRegistration<SectionB> sectionB;
const Fini::StateRegistration<OpenB> openB;
const Fini::StateRegistration<ClosedB> closedB;
const Fini::StateRegistration<SectionC> sectionC;
const Fini::StateRegistration<OpenC> openC;
const Fini::StateRegistration<ClosedC> closedC;
}

std::vector<std::string>& hooks()
{
    // Lives as long as the process, so lines noted by an earlier test stay until the list is
    // cleared.
    static std::vector<std::string> noted;
    return noted;
}

std::vector<std::string> hooksOf(char name)
{
    std::vector<std::string> own;
    // An empty line would have no letter to compare; note() always writes the letter first.
    for (const std::string& line : hooks())
        if (line[0] == name)
            own.push_back(line);
    return own;
}

void note(char name, const std::string& what)
{
    hooks().push_back(std::string(1, name) + " " + what);
}
}
