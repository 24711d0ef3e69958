/*
 * Keeps the main tutorial's region idle until the model holds a step, then opens the pop-up that
 * fits the step's kind. The constructor posts the same refresh event that the reaction answers, so
 * entering the state and a later refresh take one path. The choice by kind is a free function that
 * gets the pop-ups as arguments, which lets the journal's closed state share it.
 */
#include "game/src/fsm/tutorial/tutorial_closed.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/tutorial/tutorial_opened_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_object.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialClosed> tutorialClosedRegistration;
}

const Fini::StateDesc* tutorialPopupFor(const Gamecore::Tutorial& tutorial, const Fini::StateDesc* objectPopup,
                                        const Fini::StateDesc* infoPopup)
{
    const auto& step = tutorial.getActive();
    if (!step)
        return nullptr;
    switch (step->kind_)
    {
    case Gamecore::Tutorial::Active::Object:
        return objectPopup;
    case Gamecore::Tutorial::Active::Information:
        return infoPopup;
    default:
        ORB_NOENTRY();
        return nullptr;
    }
}

TutorialClosed::TutorialClosed()
{
    // Posted, since a constructor has no result through which it could make the transition itself.
    postEvent(GameplayEvents::RefreshTutorial());
}

void TutorialClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TutorialClosed, GameplayEvents::RefreshTutorial>(desc);
}

Fini::Result TutorialClosed::react(const GameplayEvents::RefreshTutorial&)
{
    const GameBase& game = ancestor<Game>();
    // Without a model there is no record to read; the state stays as it is until another refresh
    // comes.
    if (!game.hasModel())
        return Fini::Result::handled();
    // Null, and so no transition, when the record holds no step.
    if (const Fini::StateDesc* popup =
            tutorialPopupFor(game.getModel().getTutorial(), &TutorialOpenedObject::getStateDescriptor(),
                             &TutorialOpenedInfo::getStateDescriptor()))
        return transit(popup);
    return Fini::Result::handled();
}
}
