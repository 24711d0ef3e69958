#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/root.h"

#include "fini/state_impl.h"

#include <functional>
#include <string>

namespace FsmStates
{
// The root's region 2 for as long as the machine runs. In the survey edition
// every quit, however it comes, opens the link file "survey.url" beside the
// executable with the desktop's opener.
class Survey : public Fini::DefaultState<Root, Survey, 2>
{
public:
    static constexpr const char* linkFile = "survey.url";

    // Hands a file to the desktop; tests put a recorder in its place.
    using LinkOpener = std::function<void(const std::string& path)>;
    // Empty restores the desktop's opener.
    static void setLinkOpener(LinkOpener opener);

    static void declare(Fini::StateDesc& desc);

    // Not consumed: the rest of the machine quits too.
    Fini::Result react(const FsmEvents::Quit& event);
};
}
