#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/state_impl.h"

namespace Fini
{
class StateDesc;
}
namespace Gamecore
{
class Tutorial;
}

namespace FsmStates
{
// No step of the main tutorial is shown; a refresh opens the pop-up of the
// step the model holds. Entering it asks for a refresh, so a step that came
// while a pop-up closed, or before play began, shows at once.
class TutorialClosed : public Fini::DefaultState<Gameplay, TutorialClosed, Gameplay::TutorialRegion>
{
public:
    TutorialClosed();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::RefreshTutorial& event);
};

// The pop-up for the kind of the record's step: object steps (0) get
// objectPopup, information steps (2) infoPopup. None without a step; an
// unknown kind is a check failure and opens nothing.
const Fini::StateDesc* tutorialPopupFor(const Gamecore::Tutorial& tutorial, const Fini::StateDesc* objectPopup,
                                        const Fini::StateDesc* infoPopup);
}
