#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/tutorial/tutorial_opened_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// A main tutorial step pointing at an explore object. It has no closing input
// of its own: it closes when the step is dropped, such as by the object's
// script.
class TutorialOpenedObject
    : public Fini::Ex::State<Gameplay, TutorialOpenedObject, Gameplay::TutorialRegion, TutorialOpenedBase>
{
public:
    TutorialOpenedObject();
};
}
