#pragma once

#include "fini/event.h"

// Events of the cutscene states; they add theirs here.
namespace CutsceneEvents
{
// The model's pending cutscene changed.
struct RefreshCutscene : Fini::EventTyped<RefreshCutscene>
{
    explicit RefreshCutscene(bool flag) : flag(flag) {}
    bool flag;
};
}
