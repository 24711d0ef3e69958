#pragma once

#include "fini/event.h"

namespace Gamecore
{
class Section;
}

// Events of the gameplay screen; the gameplay state and its regions add theirs here.
namespace GameplayEvents
{
// Takes any gameplay fade off the screen at once.
struct ForceRemoveFade : Fini::EventTyped<ForceRemoveFade>
{
};

struct NotifyLocationChanged : Fini::EventTyped<NotifyLocationChanged>
{
};

struct NotifySectionChanging : Fini::EventTyped<NotifySectionChanging>
{
};

// Drops the item held at the cursor.
struct DropInventoryItem : Fini::EventTyped<DropInventoryItem>
{
    explicit DropInventoryItem(bool immediate) : immediate(immediate) {}
    bool immediate;
};

// Processed at once: a state that lets a skip or hint happen answers it.
struct QueryPuzzleSkipOrHint : Fini::EventTyped<QueryPuzzleSkipOrHint>
{
};

// Processed at once by Gameplay::queryIncrementSkipPuzzleProgress: a state
// that handles it before the gameplay state holds the skip progress back.
struct QueryIncrementSkipPuzzleProgress : Fini::EventTyped<QueryIncrementSkipPuzzleProgress>
{
};

// Processed at once before the player leaves the current section: a state
// that handles it before the gameplay state keeps the player there.
struct QueryExitCurrentSection : Fini::EventTyped<QueryExitCurrentSection>
{
};

// Sets the HUD's sections up for the section entered; none means the current one.
struct InitHudSectionStates : Fini::EventTyped<InitHudSectionStates>
{
    explicit InitHudSectionStates(Gamecore::Section* section = nullptr) : section(section) {}
    Gamecore::Section* section;
};
}
