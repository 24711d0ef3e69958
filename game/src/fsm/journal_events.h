#pragma once

#include "fini/event.h"

// What the journal screen asks the states below it, at once. A state that
// handles a request vetoes it: the closed journal is neither updated nor drawn.
namespace JournalEvents
{
// Before the journal's layouts are updated.
struct RequestUpdate : Fini::EventTyped<RequestUpdate>
{
};

// Before the journal's layouts are drawn.
struct RequestRender : Fini::EventTyped<RequestRender>
{
};

// After the layouts were drawn, so that the states below can draw on top.
struct Render : Fini::EventTyped<Render>
{
};
}
