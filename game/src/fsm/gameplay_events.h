#pragma once

#include "fini/event.h"

// Events of the gameplay screen; the gameplay state and its regions add theirs here.
namespace GameplayEvents
{
// Takes any gameplay fade off the screen at once.
struct ForceRemoveFade : Fini::EventTyped<ForceRemoveFade>
{
};
}
